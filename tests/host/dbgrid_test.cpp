// The bound grid's editing behaviour on a small record set.

#include "gui_fixture.h"

#include "host/consiste.h"
#include "host/controls/dbgrid.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Drives a bound grid with real key events on a small record set and checks both ends of the
// binding: the state and values of the record set, and the rows, headers and cell editor of the
// grid. SetUp binds four columns to the fixture's rows through its data source. The tests then
// place the cell with goTo, send keys and look at where the cursor and the edit state ended up.
// Control runs both ways, as keys in the grid edit, post, insert and delete records, while cursor
// moves, filters and reloads in the record set must show in the grid.
class DBGridTest : public hosttest::GuiTest {
protected:
    // The base SetUp runs first because the window, the record set and the source it makes are
    // used from the next line on. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        GuiTest::SetUp();
        auto& pres = rows->field("IDAPRES");
        // Display text for the stored codes: "C" reads "Crú" and "P" reads "Preparado", while
        // another value, including an empty one, is shown as stored.
        pres.onGetText = [](const data::Field& f, bool) {
            const std::string code = f.asString();
            return code == "C" ? std::string("Crú") : code == "P" ? std::string("Preparado") : code;
        };
        // The way back from text to code. Whatever is not exactly "Crú" is stored as "P", so the
        // literal has to match both the text above and the pick list below.
        pres.onSetText = [](data::Field& f, std::string_view text) { f.setValue(text == "Crú" ? "C" : "P"); };
        auto* layout = new QVBoxLayout(window.get());
        grid = new host::DBGrid(window.get());
        layout->addWidget(grid);
        grid->setDataSource(source.get());
        std::vector<host::DBGridColumn> columns(4);
        columns[0].fieldName = QStringLiteral("CDPRODUTO");
        columns[0].title = QStringLiteral("Código");
        columns[0].width = 105;
        columns[0].ellipsis = true;
        columns[1].fieldName = QStringLiteral("NMPRODUTO");
        columns[2].fieldName = QStringLiteral("QTITEM");
        columns[2].titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        columns[3].fieldName = QStringLiteral("IDAPRES");
        columns[3].pickList = {QStringLiteral("Preparado"), QStringLiteral("Crú")};
        grid->setColumns(columns);
        // In Fatal mode an inconsistent model signal or index ends the run on the spot, so each
        // test here also checks the model's row bookkeeping without saying so.
        tester = std::make_unique<QAbstractItemModelTester>(&grid->gridModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        show();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    }

    // Moves through the grid, not through the record set, so the record set has to follow. Columns
    // count as in SetUp: 0 CDPRODUTO, 1 NMPRODUTO, 2 QTITEM, 3 IDAPRES.
    void goTo(int row, int column)
    {
        grid->setCurrentIndex(grid->gridModel().index(row, column));
    }

    // Owned by the window through Qt's parent link, so it is not deleted here.
    host::DBGrid* grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DBGridTest, TitlesWidthsAndCurrentRowFollowTheColumnsAndTheRecordSet)
{
    EXPECT_EQ(grid->gridModel().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    // SetUp gives column 2 no title, so the heading has to come from the field.
    EXPECT_EQ(grid->gridModel().headerData(2, Qt::Horizontal).toString(), QStringLiteral("Qtde")) << "the label";
    EXPECT_EQ(grid->columnWidth(0), 105);
    EXPECT_EQ(grid->gridModel().data(grid->gridModel().index(1, 3)).toString(), QStringLiteral("Preparado"));
    rows->moveTo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The lower-case name still finds column 2, and a name no column has gives -1.
    EXPECT_EQ(host::IndiceCol(*grid, QStringLiteral("qtitem")), 2);
    EXPECT_EQ(host::IndiceCol(*grid, QStringLiteral("NAOHA")), -1);
}

TEST_F(DBGridTest, ARecordSetDestroyedFirstLeavesItsSourceAndGridNothingToReachBack)
{
    // A screen's record sets are members of its window, gone before the widgets (and the data
    // sources among them) that Qt deletes afterwards.
    rows.reset();
    EXPECT_EQ(source->dataSet(), nullptr);
    EXPECT_EQ(source->state(), data::DataSetState::Inactive);
    // The grid is still bound to the source at this point, so this also covers a source that goes
    // before its grid.
    source.reset();
}

TEST_F(DBGridTest, MovingTheCursorRedrawsOnlyTheMarkersOldAndNewRows)
{
    rows->moveTo(0);
    // Created after the move to row 0, so the list holds just the signals of the move from 0 to 2.
    QSignalSpy redrawn(&grid->gridModel(), &QAbstractItemModel::headerDataChanged);
    rows->moveTo(2);
    QList<std::pair<int, int>> ranges;
    // The signal carries orientation, first and last section. Two ranges, {0,0} and {2,2}, are
    // expected; a single {0,2} would repaint row 1 for nothing.
    for (const auto& call : redrawn)
        if (call.at(0).value<Qt::Orientation>() == Qt::Vertical)
            ranges.append({call.at(1).toInt(), call.at(2).toInt()});
    EXPECT_EQ(ranges, (QList<std::pair<int, int>>{{0, 0}, {2, 2}}));
    EXPECT_EQ(grid->gridModel().headerData(2, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    EXPECT_TRUE(grid->gridModel().headerData(0, Qt::Vertical).toString().isEmpty());
}

TEST_F(DBGridTest, TypingPutsTheRecordSetIntoEditAndLeavingTheRowPosts)
{
    goTo(0, 2);
    QTest::keyClick(grid, Qt::Key_5);
    ASSERT_TRUE(grid->cellEditor());
    EXPECT_EQ(rows->state(), data::DataSetState::Edit);
    EXPECT_EQ(grid->cellEditor()->text(), QStringLiteral("5")) << "the first key replaces the cell";
    EXPECT_DOUBLE_EQ(rows->field("QTITEM").asFloat(), 5.0) << "typed text reaches the field as typed";
    // Leaving the row is what posts: the state returns to Browse and one change is logged.
    hosttest::press(Qt::Key_Down);
    EXPECT_EQ(rows->state(), data::DataSetState::Browse);
    EXPECT_EQ(rows->recNo(), 1);
    EXPECT_EQ(rows->changeCount(), 1);
    // The cursor is already on row 1, so the posted quantity is read by row and field index and
    // not through field().
    EXPECT_DOUBLE_EQ(rows->valueAt(0, 2).toDouble(), 5.0);
}

TEST_F(DBGridTest, ArrowDownOnTheLastRowAppendsAndArrowUpDropsAnUntouchedRow)
{
    goTo(2, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(rows->state(), data::DataSetState::Insert);
    EXPECT_EQ(rows->recordCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    // The new row is still untouched, so a further Down must not stack a second blank one and the
    // count stays at 4.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(rows->recordCount(), 4) << "no second row while the new one is untouched";
    // Going up from an untouched new row discards it instead of posting: back to three records, on
    // index 2, with no change logged.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(rows->state(), data::DataSetState::Browse);
    EXPECT_EQ(rows->recordCount(), 3);
    EXPECT_EQ(rows->recNo(), 2);
    EXPECT_EQ(rows->changeCount(), 0);
}

TEST_F(DBGridTest, AnAppendedRowTypedIntoIsPostedOnLeaving)
{
    goTo(2, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    hosttest::typeText("0009");
    ASSERT_TRUE(grid->cellEditor());
    // The same key as in the untouched case, but typed text makes the row worth keeping. The code
    // is text, so "0009" keeps its zeros.
    hosttest::press(Qt::Key_Up);
    EXPECT_EQ(rows->recordCount(), 4);
    EXPECT_EQ(rows->state(), data::DataSetState::Browse);
    EXPECT_EQ(rows->valueAt(3, 0).toString(), "0009");
}

TEST_F(DBGridTest, InsertAddsARowAndEscapeCancelsIt)
{
    goTo(1, 0);
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(rows->state(), data::DataSetState::Insert);
    // Insert opens the new row at the current position, index 1, where Down on the last row adds
    // it at the end.
    EXPECT_EQ(rows->recNo(), 1);
    hosttest::typeText("77");
    ASSERT_TRUE(grid->cellEditor());
    // Cancelling takes two steps: this Escape closes the cell editor, and the next one, sent to
    // the grid, drops the row itself.
    hosttest::press(Qt::Key_Escape);
    EXPECT_FALSE(grid->cellEditor());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(rows->state(), data::DataSetState::Browse);
    EXPECT_EQ(rows->recordCount(), 3);
    EXPECT_EQ(rows->changeCount(), 0);
}

TEST_F(DBGridTest, EscapeInTheEditorRestoresTheCell)
{
    goTo(0, 2);
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_DOUBLE_EQ(rows->field("QTITEM").asFloat(), 9.0);
    // The 9 had already reached the field, so Escape has to write the old 1 back, not merely close
    // the editor.
    hosttest::press(Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(rows->field("QTITEM").asFloat(), 1.0);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(rows->state(), data::DataSetState::Browse);
    EXPECT_EQ(rows->changeCount(), 0);
}

TEST_F(DBGridTest, AbortInColumnExitKeepsTheCellAndShowsOneMessage)
{
    int exits = 0;
    QObject::connect(grid, &host::DBGrid::colExit, [&] {
        ++exits;
        if (grid->selectedField() == QLatin1String("QTITEM") && rows->field("QTITEM").asFloat() <= 0)
            host::MensErro(QStringLiteral("Quantidade do produto deve ser maior que zero."), true);
    });
    goTo(0, 2);
    // goTo may itself leave a column, so the count starts again just before the key under test.
    exits = 0;
    QTest::keyClick(grid, Qt::Key_0);
    // The typed 0 fails the check, and the abort must stop the move: one exit, the same cell, and
    // the record still in Edit.
    hosttest::press(Qt::Key_Tab);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(grid->selectedField(), QStringLiteral("QTITEM"));
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Quantidade do produto deve ser maior que zero.")});
    EXPECT_EQ(rows->state(), data::DataSetState::Edit);
}

TEST_F(DBGridTest, AFailedPostKeepsTheRow)
{
    // Runs as part of the post that Down sets off. 500 is above 100, so the abort leaves the
    // cursor on row 0 with the edit open for correction.
    rows->beforePost = [](data::RecordSet& rs) {
        if (rs.field("QTITEM").asFloat() > 100)
            host::MensErro(QStringLiteral("Quantidade acima do limite."), true);
    };
    goTo(0, 2);
    hosttest::typeText("500");
    hosttest::press(Qt::Key_Down);
    EXPECT_EQ(rows->recNo(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(rows->state(), data::DataSetState::Edit);
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Quantidade acima do limite.")});
}

TEST_F(DBGridTest, ReadOnlyColumnsTakeNoTyping)
{
    goTo(0, 1);
    hosttest::typeText("x");
    EXPECT_FALSE(grid->cellEditor());
    EXPECT_EQ(rows->state(), data::DataSetState::Browse);
}

TEST_F(DBGridTest, TheKeyHandlerSeesTheCellTextAndCanDropKeys)
{
    // The handler gets the key by reference and drops it by setting a null QChar. For "1,5,e" the
    // first comma passes because the cell reads "1", the second is dropped because it reads "1,5",
    // and the e is dropped outright. This works only if GridText returns the text being typed.
    grid->onKeyPress = [this](QChar& key) {
        if (key == QLatin1Char(',') && host::GridText(*grid, QStringLiteral("QTITEM"), 0).contains(QLatin1Char(',')))
            key = QChar();
        if (key == QLatin1Char('e'))
            key = QChar();
    };
    goTo(0, 2);
    hosttest::typeText("1,5,e");
    ASSERT_TRUE(grid->cellEditor());
    EXPECT_EQ(grid->cellEditor()->text(), QStringLiteral("1,5"));
    EXPECT_EQ(host::GridText(*grid, QStringLiteral("QTITEM"), 0), QStringLiteral("1,5"));
    // With 1 as the last argument the selected part is left out: selecting the "1" of "1,5" leaves
    // ",5".
    grid->cellEditor()->setSelection(0, 1);
    EXPECT_EQ(host::GridText(*grid, QStringLiteral("QTITEM"), 1), QStringLiteral(",5"));
    EXPECT_DOUBLE_EQ(rows->field("QTITEM").asFloat(), 1.5);
}

TEST_F(DBGridTest, TheEllipsisButtonAndCtrlEnterAskForTheSearch)
{
    QSignalSpy clicks(grid, &host::DBGrid::editButtonClick);
    goTo(0, 0);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->cellEditor());
    // The button is an action inside the line edit, found by object name; column 0 is the one
    // SetUp marks with ellipsis.
    auto* button = grid->cellEditor()->findChild<QAction*>(QStringLiteral("ellipsis"));
    ASSERT_TRUE(button);
    button->trigger();
    hosttest::press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(DBGridTest, APickListStoresThroughTheFieldsSetText)
{
    goTo(0, 3);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = grid->findChild<QComboBox*>(QStringLiteral("pickList"));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test sends it
    // itself. Entry 1 is "Crú", which onSetText turns into "C".
    emit combo->activated(1);
    EXPECT_EQ(rows->state(), data::DataSetState::Edit);
    EXPECT_EQ(rows->field("IDAPRES").asString(), "C");
    hosttest::press(Qt::Key_Down);
    EXPECT_EQ(grid->gridModel().data(grid->gridModel().index(0, 3)).toString(), QStringLiteral("Crú"));
}

TEST_F(DBGridTest, CtrlDeleteAsksAndDeletesOnYes)
{
    goTo(1, 0);
    // No comes first and must leave all three records; the same key answered Yes then removes one,
    // and the model's row count follows.
    host::DialogHook::answer(host::mrNo);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows->recordCount(), 3);
    host::DialogHook::answer(host::mrYes);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(grid->gridModel().rowCount(), 2);
}

TEST_F(DBGridTest, TypingIntoAnEmptyGridStartsItsFirstRow)
{
    rows->emptyDataSet();
    ASSERT_EQ(grid->gridModel().rowCount(), 0);
    // The first key has to create the row and open the editor without being lost, hence the full
    // "0005" in the editor.
    hosttest::typeText("0005");
    EXPECT_EQ(rows->state(), data::DataSetState::Insert);
    ASSERT_TRUE(grid->cellEditor());
    EXPECT_EQ(grid->cellEditor()->text(), QStringLiteral("0005"));
    hosttest::press(Qt::Key_Tab);
    EXPECT_EQ(rows->field("CDPRODUTO").asString(), "0005");
}

TEST_F(DBGridTest, TheModelFollowsFiltersAndReloads)
{
    rows->setFilter("CDPRODUTO = '0002'");
    rows->setFiltered(true);
    EXPECT_EQ(grid->gridModel().rowCount(), 1);
    rows->setFiltered(false);
    EXPECT_EQ(grid->gridModel().rowCount(), 3);
    // Loading the record set's own data again is a full reload with an unchanged result: the model
    // must come back to 3 rows, not 6.
    rows->setData(rows->data());
    EXPECT_EQ(grid->gridModel().rowCount(), 3);
    // Disabling the source empties the grid although the record set still holds its records.
    source->setEnabled(false);
    EXPECT_EQ(grid->gridModel().rowCount(), 0);
}

}  // namespace
