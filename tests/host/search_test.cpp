// The search dialog, the multi-choice list and the search button over a record set.

#include "gui_fixture.h"

#include "host/controls/btnpesquisa.h"
#include "host/search/pesquisalista.h"
#include "host/search/pesquisar.h"
#include "host/search/pesquisar_dialog.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <cstring>

namespace {

// Drives the record-set searches the way a clerk would, with keys and clicks inside the modal
// dialog. Each test first queues a handler with DialogHook::answer, then makes the call that opens
// the dialog; the handler runs while that call is waiting, and the checks after it look at the
// return value and at `rows`. The fixture supplies `rows`, `window` and `source`, with Bolo, Torta
// and Pão at positions 0, 1 and 2 under the codes 0001, 0002 and 0003. Expected rows and code
// lists depend on that order.
class Search : public hosttest::GuiTest {};

// Looks the button up by object name and returns null if there is none. The result goes straight
// to QTest::mouseClick, so the name has to match the dialog's.
QPushButton* button(QDialog& d, const char* name)
{
    return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST_F(Search, TypingFindsARowAndOKMakesItCurrent)
{
    host::DialogHook::answer([](QDialog& d) {
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Produto"));
        QTest::keyClicks(dialog.searchBox(), "tor");
        // Rows count from 0, so Torta, the second product, is row 1 here and recNo() 1 after OK.
        EXPECT_EQ(dialog.selectedRow(), 1);
        QTest::mouseClick(button(d, "btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(host::Pesquisar(*rows, QStringLiteral("Produto"), false, true, window.get()));
    EXPECT_EQ(rows->recNo(), 1);
    EXPECT_EQ(rows->field("NMPRODUTO").asString(), "Torta");
}

TEST_F(Search, CancelLeavesTheRecordSetWhereItWas)
{
    // Starts away from Bolo at row 0, so that a cursor moved by typing "bo" and not put back would
    // show.
    rows->moveTo(2);
    host::DialogHook::answer([](QDialog& d) {
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        QTest::keyClicks(dialog.searchBox(), "bo");
        QTest::mouseClick(button(d, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(host::Pesquisar(*rows, QStringLiteral("Produto"), false, true, window.get()));
    EXPECT_EQ(rows->recNo(), 2);
}

TEST_F(Search, NarrowingKeepsOnlyMatchingRows)
{
    host::DialogHook::answer([](QDialog& d) {
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        auto* list = static_cast<QAbstractItemView*>(dialog.list());
        QTest::mouseClick(list, Qt::LeftButton);
        dialog.findChild<QLineEdit*>(QStringLiteral("edtProcura"))->setText(QStringLiteral("0003"));
        // The remaining match is row 0 of the narrowed list but row 2 of the record set. Checking
        // the product code after the call proves that the choice is carried back to the right
        // record.
        EXPECT_EQ(list->model()->rowCount(), 1);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_TRUE(host::Pesquisar(*rows, QStringLiteral("Produto"), true, true, window.get()));
    EXPECT_EQ(rows->field("CDPRODUTO").asString(), "0003");
}

/// The names the list shows, in order.
QStringList shownNames(host::PesquisarDialog& dialog)
{
    auto* view = static_cast<QAbstractItemView*>(dialog.list());
    QStringList names;
    // Counts the model's rows after narrowing and reads column 1, which holds the name.
    for (int r = 0; r < view->model()->rowCount(); ++r)
        names << view->model()->index(r, 1).data().toString();
    return names;
}

TEST_F(Search, TheSearchBoxNarrowsTheListAsTheClerkTypes)
{
    // `selected` counts in the whole record set, not in the narrowed list: "pao" leaves Pão alone
    // at list position 0, yet 2 is expected. The rows also fix that case and accents are ignored,
    // that codes match as well as names, and that no match gives -1.
    const struct {
        const char* typed;
        QStringList shown;
        int selected;  ///< record-set row
    } cases[] = {
        {"tor", {QStringLiteral("Torta")}, 1},
        {"TOR", {QStringLiteral("Torta")}, 1},
        {"pao", {QStringLiteral("Pão")}, 2},
        {"0002", {QStringLiteral("Torta")}, 1},
        {"000", {QStringLiteral("Bolo"), QStringLiteral("Torta"), QStringLiteral("Pão")}, 0},
        // Every row holds a "P" in its presentation; the name that starts with it is chosen.
        {"p", {QStringLiteral("Bolo"), QStringLiteral("Torta"), QStringLiteral("Pão")}, 2},
        {"xyz", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList shown, afterErasing;
        // -2 is a result no case expects, so a handler that never ran cannot pass for the "nothing
        // found" value -1.
        int selected = -2;
        host::DialogHook::answer([&](QDialog& d) {
            auto& dialog = static_cast<host::PesquisarDialog&>(d);
            QTest::keyClicks(dialog.searchBox(), QString::fromUtf8(c.typed));
            shown = shownNames(dialog);
            selected = dialog.selectedRow();
            // Sends one Backspace per byte. That equals the number of characters because the typed
            // texts are plain ASCII; an "ã" would count as two.
            for (std::size_t i = 0; i < std::strlen(c.typed); ++i)
                QTest::keyClick(dialog.searchBox(), Qt::Key_Backspace);
            afterErasing = shownNames(dialog);
        });
        // The handler ends without pressing OK, and the search then reports that nothing was
        // chosen.
        EXPECT_FALSE(host::Pesquisar(*rows, QStringLiteral("Produto")));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(selected, c.selected);
        // Erasing has to bring back all three rows in record-set order, also after "xyz" had
        // emptied the list.
        EXPECT_EQ(afterErasing, (QStringList{QStringLiteral("Bolo"), QStringLiteral("Torta"), QStringLiteral("Pão")}));
    }
}

TEST_F(Search, AColumnsTitleLimitsTheNarrowingToThatColumn)
{
    host::DialogHook::answer([](QDialog& d) {
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        auto* view = static_cast<QTableView*>(dialog.list());
        QHeaderView* header = view->horizontalHeader();
        // The point is the middle of section 1. sectionViewportPosition() gives viewport
        // coordinates, so the click goes to the header's viewport and not to the header itself.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
        QTest::keyClicks(dialog.searchBox(), "p");
        // The same "p" keeps all three rows when no column title has been clicked.
        EXPECT_EQ(shownNames(dialog), QStringList{QStringLiteral("Pão")});
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
    });
    EXPECT_TRUE(host::Pesquisar(*rows, QStringLiteral("Produto")));
    EXPECT_EQ(rows->field("NMPRODUTO").asString(), "Pão");
}

TEST_F(Search, MultiChoiceListKeepsTheOrderOfChoosing)
{
    // The list is both input and output: codes in it on entry are shown already checked, here row
    // 2.
    QString list = QStringLiteral("0003");
    host::DialogHook::answer([](QDialog& d) {
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        auto* view = static_cast<QAbstractItemView*>(dialog.list());
        QAbstractItemModel* model = view->model();
        EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked) << "chosen before";
        EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // Space toggles the current row, so row 0 is made current before the key is sent.
        view->setCurrentIndex(model->index(0, 0));
        QTest::keyClick(view, Qt::Key_Space);
        // The caller passes "Produto|Nível 2"; the part from the bar on does not appear in the
        // title.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Produto"));
        QTest::mouseClick(button(d, "btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(host::PesquisaLista(*rows, QStringLiteral("CDPRODUTO"), QStringLiteral("Produto|Nível 2"), list, window.get()));
    // A new choice is added behind the earlier ones: 0003 stays first although 0001 precedes it in
    // the record set.
    EXPECT_EQ(list, QStringLiteral("0003,0001"));

    // Unmarking happens in the dialog alone; without OK nothing of it may reach `list`.
    host::DialogHook::answer([](QDialog& d) {
        QTest::mouseClick(button(d, "btnDesmarcar"), Qt::LeftButton);
        QTest::mouseClick(button(d, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(host::PesquisaLista(*rows, QStringLiteral("CDPRODUTO"), QStringLiteral("Produto"), list, window.get()));
    EXPECT_EQ(list, QStringLiteral("0003,0001")) << "cancel keeps the list";

    host::DialogHook::answer([](QDialog& d) {
        QTest::mouseClick(button(d, "btnMarcar"), Qt::LeftButton);
        QTest::mouseClick(button(d, "btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(host::PesquisaLista(*rows, QStringLiteral("CDPRODUTO"), QStringLiteral("Produto"), list, window.get()));
    // Marking everything keeps 0003 and 0001 where they were and appends the one code not yet
    // chosen, 0002.
    EXPECT_EQ(list, QStringLiteral("0003,0001,0002"));
}

TEST_F(Search, AnUnknownKeyFieldIsAClearError)
{
    QString list;
    // No handler is queued, because the call fails on the key field before a list is offered.
    // runGuarded turns the error into a message and returns false.
    EXPECT_FALSE(host::runGuarded(
        [&] { host::PesquisaLista(*rows, QStringLiteral("NAOHA"), QStringLiteral("x"), list, window.get()); }));
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Campo chave NAOHA não existe na lista.")});
}

TEST_F(Search, SearchButtonPreparesSearchesAndReports)
{
    host::BtnPesquisa btn(window.get());
    btn.setListSource(source.get());
    btn.setTitle(QStringLiteral("Produto"));
    btn.setEmptyMessage(QStringLiteral("Não há produto cadastrado."));
    // The spies have to be connected before search(), or the signals of the first search would be
    // missed.
    QSignalSpy before(&btn, &host::BtnPesquisa::beforePesq);
    QSignalSpy after(&btn, &host::BtnPesquisa::afterPesq);

    int shown = -1;
    host::DialogHook::answer([&](QDialog& d) {
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        QTest::keyClicks(dialog.searchBox(), "pa");
        shown = static_cast<QAbstractItemView*>(dialog.list())->model()->rowCount();
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
    });
    EXPECT_TRUE(btn.search());
    EXPECT_EQ(shown, 1) << "the button's search narrows the list";
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(rows->field("NMPRODUTO").asString(), "Pão");

    rows->emptyDataSet();
    EXPECT_FALSE(btn.search());
    // The count is still 1 from the first search: an empty record set ends in the message, without
    // afterPesq.
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Não há produto cadastrado.")});
}

}  // namespace
