// Column widths of the bound grid over an order list: what a column shows fits, and what the user
// or the screen set stays.

#include "gui_fixture.h"

#include "data/data_packet.h"
#include "host/controls/dbgrid.h"

#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

struct Order {
    std::string number;
    std::string client;
    std::string delivery;  ///< "B", "C" or "F"
};

// The order matters: the rows of orderList fill these fields by position, and the Column values
// follow the same sequence.
data::FieldDefs orderListFields()
{
    return {data::textField("NRORCAEVENTO", 10, "Nr. Encomenda"), data::fixedField("NRSEQORCAEVE", 2, "Seq."),
            data::textField("NMCLIENTE", 100, "Cliente"), data::dateTimeField("DTHRENTROREV", "Data da Entrega"),
            data::textField("IDENDENTOREV", 1, "Tipo da Entrega")};
}

// Sequence and delivery moment are the same in every row, so between data sets only the number,
// client and delivery type can change a column's fit.
data::DataPacket orderList(const std::vector<Order>& orders)
{
    data::DataPacket packet(orderListFields());
    const data::DateTime moment = *data::DateTime::fromParts(*data::Date::fromYmd(2026, 12, 23), 10, 30, 0);
    for (const Order& order : orders)
        packet.addRow({order.number, "01", order.client, moment, order.delivery});
    return packet;
}

// Indexes both the column vector in showColumns and the columns of the grid, so its order must
// match the name list there.
enum Column { Number, Sequence, Client, Delivery, DeliveryType };

// The starting rows show "Entrega no Buffet" and "Entrega no Cliente". Both are shorter than
// "Entrega em outra Filial", which tests bring in later to force a wider column.
class DBGridLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::DialogHook::arm();
        list.setFieldDefs(orderListFields());
        // The field stores one letter but shows a phrase, so a width taken from the field's size
        // or raw value would be far too small. Unknown codes are shown as stored.
        list.field("IDENDENTOREV").onGetText = [](const data::Field& f, bool) {
            const std::string code = f.asString();
            return code == "B"   ? std::string("Entrega no Buffet")
                   : code == "C" ? std::string("Entrega no Cliente")
                   : code == "F" ? std::string("Entrega em outra Filial")
                                 : code;
        };
        list.setData(orderList({{"0000000001", "Padaria Central", "B"}, {"0000000002", "Ana", "C"}}));
        source = std::make_unique<host::DataSource>(&list);
        window.resize(900, 400);
        auto* layout = new QVBoxLayout(&window);
        grid = new host::DBGrid(&window);
        layout->addWidget(grid);
    }

    void TearDown() override
    {
        // A dialog that a test did not expect fails it here, before the hook is disarmed.
        EXPECT_TRUE(host::DialogHook::unanswered().empty());
        host::DialogHook::disarm();
    }

    /// The list page's columns, none with a width unless given.
    void showColumns(int deliveryTypeWidth = -1)
    {
        std::vector<host::DBGridColumn> columns;
        for (const char* name : {"NRORCAEVENTO", "NRSEQORCAEVE", "NMCLIENTE", "DTHRENTROREV", "IDENDENTOREV"}) {
            host::DBGridColumn column;
            column.fieldName = QString::fromLatin1(name);
            columns.push_back(column);
        }
        // Overrides one column after the loop; -1 stands for no width given, which leaves the
        // column to be fitted.
        columns[DeliveryType].width = deliveryTypeWidth;
        grid->setColumns(columns);
        grid->setDataSource(source.get());
        grid->setReadOnly(true);
        window.show();
        // Widths are read only once the window is really on screen, when the layout has given the
        // grid its size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    /// The width a cell's text is drawn in: the style's focus margins and the grid line are not.
    int textRoom(int column) const
    {
        // Qt's item delegate leaves one pixel more than the style's focus margin on each side.
        // With a style margin of 2, a column of 100 pixels has 100 - 6 - 1 = 93 left for text.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        return grid->columnWidth(column) - 2 * margin - 1;
    }

    int advance(const QString& text) const { return grid->fontMetrics().horizontalAdvance(text); }

    QString shown(int row, int column) const
    {
        return grid->gridModel().data(grid->gridModel().index(row, column)).toString();
    }

    /// Drags the right edge of a column's title by `dx` pixels, as a user does.
    void dragColumnEdge(int column, int dx)
    {
        QHeaderView* header = grid->horizontalHeader();
        // The last pixel of the section lies within the header's resize grip; a press nearer the
        // middle would not start a resize.
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        // Moves in two steps, as a real drag sends several moves: for -40 the pointer passes -20
        // first.
        QTest::mouseMove(header->viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(header->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }

    // Members are destroyed in reverse order, so the window and its grid go first, then the
    // source, then the record set they depend on. Keep this order when adding members.
    data::RecordSet list{"cdsLista"};
    std::unique_ptr<host::DataSource> source;
    QWidget window;
    // Owned by the window through its Qt parent, so it is not deleted here.
    host::DBGrid* grid = nullptr;
};

TEST_F(DBGridLayoutTest, ColumnsWithoutAWidthShowTheirTitleAndWhatTheirFieldShowsWhole)
{
    // The longest delivery text sits in the middle row, so measuring just the first or last row
    // would not be enough.
    list.setData(orderList({{"0000000001", "Padaria Central", "B"},
                            {"0000000002", "Ana", "F"},
                            {"0000000003", "Bruno", "C"}}));
    showColumns();
    // Makes sure the date is displayed in the form that is measured below; otherwise the width
    // check would prove nothing.
    ASSERT_EQ(shown(0, Delivery), QStringLiteral("23/12/2026 10:30:00"));
    const struct {
        Column column;
        QString text;
    } cases[] = {
        {Number, QStringLiteral("0000000001")},
        {Client, QStringLiteral("Padaria Central")},
        {Delivery, QStringLiteral("23/12/2026 10:30:00")},
        {DeliveryType, QStringLiteral("Entrega em outra Filial")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_GE(textRoom(c.column), advance(c.text));
    }
    // Titles are drawn with the header's own font and margins, so cell metrics would not do for
    // them.
    const QHeaderView* header = grid->horizontalHeader();
    const int headerMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QString title = grid->gridModel().headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_GE(grid->columnWidth(column) - headerMargin, header->fontMetrics().horizontalAdvance(title));
    }
}

TEST_F(DBGridLayoutTest, ALongTextFieldGetsRoomForItsSizeUpToTheCap)
{
    // The client field holds 100 characters and this value fills it with the widest letter, so
    // fitting the text itself would far exceed the cap.
    list.setData(orderList({{"0000000001", std::string(100, 'W'), "B"}}));
    showColumns();
    const int average = grid->fontMetrics().averageCharWidth();
    // The cap counts average character widths. The room must reach it and may exceed it by less
    // than two characters, which leaves space for rounding and margins.
    EXPECT_GE(textRoom(Client), host::DBGrid::fittedChars * average);
    EXPECT_LT(textRoom(Client), (host::DBGrid::fittedChars + 2) * average) << "a hundred wide letters do not widen it";
}

TEST_F(DBGridLayoutTest, ReplacedDataAreMeasuredAgainAndShorterOnesDoNotNarrowTheColumn)
{
    showColumns();
    const QString longest = QStringLiteral("Entrega em outra Filial");
    // Guards the test: if the long text already fitted, the widening below would go unseen.
    ASSERT_LT(textRoom(DeliveryType), advance(longest)) << "the first rows show shorter texts";

    list.setData(orderList({{"0000000003", "Carla", "F"}}));
    EXPECT_GE(textRoom(DeliveryType), advance(longest));
    const int widened = grid->columnWidth(DeliveryType);

    // Going back to a shorter text must not shrink the column, so columns do not jump each time
    // the list is reloaded.
    list.setData(orderList({{"0000000004", "Davi", "B"}}));
    EXPECT_EQ(grid->columnWidth(DeliveryType), widened);
}

TEST_F(DBGridLayoutTest, OnlyTheFirstRowsAreMeasured)
{
    // The long text is in the very last row, 49 rows beyond the measured ones, so the column must
    // stay too narrow for it while still fitting the common text.
    std::vector<Order> orders(static_cast<std::size_t>(host::DBGrid::measuredRows) + 50, Order{"0000000001", "Ana", "B"});
    orders.back().delivery = "F";
    list.setData(orderList(orders));
    showColumns();
    EXPECT_LT(textRoom(DeliveryType), advance(QStringLiteral("Entrega em outra Filial")));
    EXPECT_GE(textRoom(DeliveryType), advance(QStringLiteral("Entrega no Buffet")));
}

TEST_F(DBGridLayoutTest, AWidthTheUserDraggedIsKeptWhenTheDataAreReplaced)
{
    showColumns();
    const int fitted = grid->columnWidth(DeliveryType);
    dragColumnEdge(DeliveryType, -40);
    const int dragged = grid->columnWidth(DeliveryType);
    // Without a real narrowing, an unchanged width later would say nothing about the drag being
    // kept.
    ASSERT_LT(dragged, fitted) << "the drag narrowed the column";

    // Brings in the longest text, which would widen this column if its width were still fitted.
    list.setData(orderList({{"0000000003", "Carla", "F"}, {"0000000004", "Davi", "C"}}));
    EXPECT_EQ(grid->columnWidth(DeliveryType), dragged);
    EXPECT_GE(textRoom(Delivery), advance(QStringLiteral("23/12/2026 10:30:00"))) << "the other columns are fitted";

    // Closing empties the grid before the new data arrive, a different path from replacing the
    // data of an open list.
    list.close();
    list.setData(orderList({{"0000000005", "Elisa", "F"}}));
    EXPECT_EQ(grid->columnWidth(DeliveryType), dragged) << "also across closing and opening";
}

TEST_F(DBGridLayoutTest, AWidthTheScreenGivesWinsOverTheFittedOne)
{
    // 50 pixels is narrower than the shown texts need, so any fitting would change it.
    showColumns(50);
    EXPECT_EQ(grid->columnWidth(DeliveryType), 50);
    list.setData(orderList({{"0000000003", "Carla", "F"}}));
    EXPECT_EQ(grid->columnWidth(DeliveryType), 50);

    dragColumnEdge(DeliveryType, 30);
    // 50 plus the 30 dragged: the drag starts from the screen's width, not from a fitted one.
    ASSERT_EQ(grid->columnWidth(DeliveryType), 80);
    list.setData(orderList({{"0000000004", "Davi", "B"}}));
    EXPECT_EQ(grid->columnWidth(DeliveryType), 80) << "the user's drag outlives the data";

    // Changing the column alone is not enough; refreshColumns brings the new width to the view.
    // The last explicit setting wins, whether it came from the user or the screen.
    grid->column(DeliveryType).width = 120;
    grid->refreshColumns();
    EXPECT_EQ(grid->columnWidth(DeliveryType), 120) << "a width the screen sets later replaces the drag";
}

}  // namespace
