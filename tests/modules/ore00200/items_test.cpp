// Items and pricing through the window against the application server over the demo data, typed
// into the items grid as a clerk types: the two total formulas, the floors, the numbering across
// orders, the posting chain's failures, the stock at the delivery day the header shows, the
// client's discount patterns, the lead time with the operator's confirmation (and a forged release
// the server refuses), repricing against another base price table, the freight row, the bulk
// presentation change, child reductions and the enabling while an item is being edited.

#include "demo_window_fixture.h"

#include "dialogs/cli_ore00205.h"
#include "order_window/items/item_entry.h"
#include "order_window/items/lead_time.h"
#include "order_window/shell/window_frame.h"

#include "data/number_format.h"
#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/dateedit.h"
#include "host/controls/dbgrid.h"
#include "host/controls/numberedit.h"
#include "host/forms/pagecontrol.h"
#include "host/screen_modules.h"
#include "host/search/pesquisar_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

// Drives the order window's items grid with simulated keys and clicks, then checks the row, the
// header, the messages shown and what the server stores. The Items fixture holds the typing steps;
// the parameterised fixtures derived from it run one scenario over a table of cases. Dialogs are
// answered through a queue in DialogHook, so an answer has to be queued before the key or click
// that opens its dialog. Messages pile up in the same hook until clearShown, which is why many
// checks ask for an empty list. Steps reach a cell by focus and current row, so the page, the
// focus and the cursor must be right before typing starts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace ore00200;
using testing_support::DemoWindow;

// The literals hold accented Portuguese as UTF-8, which fromLatin1 would garble. An empty literal
// gives an empty text, and enterItem takes that as "do not type this cell".
QString q(const char* text) { return QString::fromUtf8(text); }

// Counts from the day of the run, so the delivery dates stay in the future whenever the tests are
// run. addDays carries over month and year ends; the day it gives is a real one, so the result of
// fromYmd is dereferenced directly.
data::Date dayFromToday(int days) {
    const QDate day = QDate::currentDate().addDays(days);
    return *data::Date::fromYmd(day.year(), day.month(), day.day());
}

// These two texts are compared whole, accents and full stop included: typeProduct uses them to
// recognise the floor's message, and the floor cases use them as the expected result.
constexpr const char* kBelowBasePrice = "O valor do item não pode ser menor que o valor do seu preço base.";
constexpr const char* kBelowCost = "O valor do produto não pode ser menor que o seu preço de custo.";

// Common steps for the tests below. Many of them are void helpers with ASSERT checks: a failed
// ASSERT returns from the helper alone, and the calling test runs on with whatever state was
// reached.
class Items : public DemoWindow {
protected:
    // The window's own record set, not a copy: setting a field or moving its cursor here changes
    // what the grid shows and what Confirm sends.
    data::RecordSet& items() { return ctx().cdsItemOrcaEven; }
    host::DBGrid* grid() { return ui().dbgItemOrca; }
    // The field's stored value with the blanks around it cut, where cellText gives what the grid
    // displays. For the presentation this one returns "P" and cellText returns "Preparado".
    std::string itemText(const char* field) {
        return std::string(data::text_util::trimmed(items().field(field).asString()));
    }
    // Asked anew for each key, because the focus moves from the grid to a cell editor and back
    // while a row is typed. It is null when no widget has the focus, so the callers put the focus
    // in the window first.
    QWidget* focused() { return QApplication::focusWidget(); }

    /// New from the list page with the delivery `days` ahead at `hour` (HHMM).
    void startNewOrder(int days = 3, const char* hour = "1430") {
        // The page in front decides what the New button creates: an order from the list page, an
        // item from the items page, as newItem does. Without this step the header would not go
        // into Insert.
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(window->sbtIncluir()->isEnabled());
        window->sbtIncluir()->click();
        ASSERT_EQ(header().state(), data::DataSetState::Insert);
        ui().depEntrega->setDate(QDate::currentDate().addDays(days));
        type(ui().medHrEntrega, QString::fromLatin1(hour));
        // Leaving the hour edit lets the window take in the typed hour before the items page comes
        // to the front.
        leaveTo(ui().dbeReferencia);
        showItems();
    }
    /// The items page of a listed order in front, the focus in its grid.
    void openItems(const char* number, const char* sequence = "00") {
        window->showPage(window->tshFolhaDados());
        // select takes number and sequence together: "0000000003" with "01" is a child order, and
        // the default "00" is the order itself.
        ASSERT_TRUE(select(number, sequence)) << number << "/" << sequence;
        showItems();
    }
    // The page has to be in front before the grid can take the focus, and the events are processed
    // so that the focus has arrived when the next key is sent.
    void showItems() {
        window->showPage(ui().tshItens);
        grid()->setFocus();
        QApplication::processEvents();
    }
    /// New on the items page, as the toolbar button does it.
    void newItem() {
        ASSERT_TRUE(window->sbtIncluir()->isEnabled());
        window->sbtIncluir()->click();
        QApplication::processEvents();
        ASSERT_EQ(items().state(), data::DataSetState::Insert);
    }
    // Goes to whatever holds the focus, which may be the open cell editor and not the grid.
    // Pending events run afterwards, so that work queued by the key is done before the test looks
    // at the result.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(focused(), k, modifiers);
        QApplication::processEvents();
    }
    /// Types into the grid's current cell key by key; characters outside ASCII go as key texts.
    void typeKeys(const QString& text) {
        // The target is looked up for each character: the first one goes to the grid and opens the
        // editor, the following ones have to reach that editor. In "Crú" the C and the r go as
        // ordinary key clicks and the ú as a key event with its text.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(focused(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), {});
        }
        QApplication::processEvents();
    }
    /// Replaces the text of a digits-only code edit as a clerk does (the selection by keys that
    /// carry no text).
    void typeCode(QWidget* edit, const QString& text) {
        // Focus comes first, since the check of a code runs when its edit is left. An empty text
        // leaves the edit blank after the deletion, which the test of the missing base price
        // needs.
        window->focusControl(edit);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) QTest::keyClick(edit, c.toLatin1());
    }
    /// Types into a pick-list cell: its editor opens on the first key with the text it had, which
    /// the clerk then selects and types over.
    void typePickList(const char* field, const QString& text) {
        // For "Crú" the keys are C to open the editor, Ctrl+A to select the text the editor
        // brought along, then C, r, ú over it. Without the selection the new text would be mixed
        // with the old one.
        clickCell(field);
        typeKeys(text.left(1));
        key(Qt::Key_A, Qt::ControlModifier);
        typeKeys(text);
    }
    /// Clicks the cell of `field` on the current row, unless the grid is on it already (a click
    /// on the current cell would open its editor a moment later).
    void clickCell(const char* field) {
        // The column is looked up by field name, so a test does not depend on the order of the
        // grid's columns. A field without a column gives a negative index and stops here.
        const int column = host::IndiceCol(*grid(), QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        if (grid()->hasFocus() && grid()->currentIndex().column() == column && grid()->currentIndex().row() == items().recNo())
            return;
        // A negative record number is taken as row 0. The cell is scrolled into view before its
        // rectangle is read, because the click is given in viewport coordinates and the centre of
        // a cell out of view would miss the grid.
        const QModelIndex index = grid()->model()->index(std::max(items().recNo(), 0), column);
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
        QApplication::processEvents();
    }
    void typeCell(const char* field, const QString& text) {
        clickCell(field);
        typeKeys(text);
    }
    /// A cell of the row of `product` as the grid holds it, without moving the cursor (a move
    /// would post the row being edited).
    data::Value itemValue(const char* product, const char* field) {
        // Compares the product code in its dotted form, such as "1.01.001", and returns the first
        // row that has it. When there is none the test is marked as failed and goes on with an
        // empty value.
        const std::size_t code = items().field("CDARVPROD").index(), wanted = items().field(field).index();
        for (int row = 0; row < items().recordCount(); ++row)
            if (data::text_util::trimmed(items().valueAt(row, code).toString()) == product) return items().valueAt(row, wanted);
        ADD_FAILURE() << "no row of " << product;
        return {};
    }
    /// Types a product code and leaves it for the unit value: with the unit still empty the
    /// floor moves the clerk there with its message, which is taken as read.
    void typeProduct(const QString& code) {
        typeCell("CDARVPROD", code);
        clickCell("VRITEMORCEVE");
        // Messages are cleared when the last one is a floor's message. Another last message, such
        // as that of an unknown product, stays in the list, and the posting tests find it there.
        const QStringList shown = host::DialogHook::messages();
        if (!shown.isEmpty() && (shown.back() == q(kBelowBasePrice) || shown.back() == q(kBelowCost)))
            host::DialogHook::clearShown();
    }
    /// A new row of `code` at `unit` x `quantity`, typed as a clerk does, and posted.
    void enterItem(const QString& code, const QString& quantity, const QString& unit, const QString& discount = {},
                   const QString& surcharge = {}) {
        // The product goes first because its check fills the row and may move the clerk to the
        // unit value. Discount and surcharge are skipped when empty, which is not the same as
        // typing "0": a typed zero keeps the product's own discount away.
        typeProduct(code);
        typeCell("VRITEMORCEVE", unit);
        typeCell("QTITEMORCEVE", quantity);
        if (!discount.isEmpty()) typeCell("VRDESCITOREV", discount);
        if (!surcharge.isEmpty()) typeCell("VRACREITOREV", surcharge);
        postRow();
    }
    /// Arrow down on the last row posts it and opens an empty one, which leaving drops.
    void postRow() {
        // If the post is refused no empty row opens, so Escape is not sent and the typed row stays
        // in Insert or Edit for the test to examine. If Escape were sent without the check, it
        // could throw away the very row under test.
        key(Qt::Key_Down);
        if (isUntouchedNewItem(items())) key(Qt::Key_Escape);
    }
    /// The grid's text of `field` on the current row.
    QString cellText(const char* field) {
        // Reads through the grid's model, so the text carries the display format, with a decimal
        // comma or the name of a presentation.
        const int column = host::IndiceCol(*grid(), QString::fromLatin1(field));
        return grid()->model()->index(items().recNo(), column).data().toString();
    }
    // Moves the cursor to the row, which posts a row still being edited; itemValue reads without
    // that effect. The code is the dotted one: "202002" is typed, "2.02.002" is looked up.
    bool locateItem(const char* product) {
        return items().locate("CDARVPROD", {data::Value(product)});
    }
    /// The stored items of an order, as GetEncomenda gives them now.
    data::DataPacket storedItems() {
        // The second element of the answer holds the item rows. It asks the server anew at each
        // call, so a packet taken before Confirm does not show what Confirm saved.
        return ctx()
            .rdmEncomenda.GetEncomenda(QStringLiteral("0001"), {}, {}, std::nullopt, std::nullopt, {}, {}, {}, QStringLiteral("1"), {})
            .asArray()
            .at(1)
            .asPacket();
    }
    // The first row with this order number and product, or nullopt. The sequence is not compared,
    // so rows of an order and of its children are not told apart, and the codes are compared
    // untrimmed.
    static std::optional<std::size_t> storedRow(const data::DataPacket& packet, const std::string& number, const std::string& product) {
        for (std::size_t row = 0; row < packet.rowCount(); ++row)
            if (packet.value(row, "NRORCAEVENTO").toString() == number && packet.value(row, "CDARVPROD").toString() == product)
                return row;
        return std::nullopt;
    }
    static QString lastMessage() {
        const QStringList shown = host::DialogHook::messages();
        return shown.isEmpty() ? QString() : shown.back();
    }
    /// Works at another branch: its code typed and left, the filter confirmed as it opens.
    void workAtBranch(const char* branch) {
        type(ui().medCdFilial, QString::fromLatin1(branch));
        // Queued before the focus moves, because leaving the branch code is what opens the filter.
        // Had the answer come later, the filter would have met an empty queue.
        host::DialogHook::answer([](QDialog& filter) {
            filter.findChild<QAbstractButton*>(QStringLiteral("sbtConfirma"))->click();
        });
        window->dbgPadrao()->setFocus();
        // The filter opens from the event loop, so events are pumped until the queued answer is
        // used up. A hundred rounds bound the wait, and the next check fails if the filter did not
        // open.
        for (int round = 0; round < 100 && host::DialogHook::pending() > 0; ++round) QApplication::processEvents();
        ASSERT_EQ(host::DialogHook::pending(), 0u);
        host::DialogHook::clearShown();
    }
    /// Another clerk's order, saved on the server directly: branch 0001 delivering `days` ahead
    /// at 14:30 with `lines` (product code, quantity, unit value).
    void orderSavedElsewhere(int days, const std::vector<std::tuple<const char*, double, double>>& lines) {
        // Separate record sets built on the window's field definitions: their deltas have the
        // layout the server is given by the window, while the window's own rows stay untouched.
        data::RecordSet orders("cdsOrcaEvento", ctx().cdsOrcaEvento.fieldDefs());
        orders.createDataSet();
        orders.append();
        // No order number is among the values. The delivery moment joins the day and 14:30, as one
        // date and time field holds both.
        const std::pair<const char*, data::Value> fields[] = {
            {"CDFILIAL", data::Value("0001")}, {"NRSEQORCAEVE", data::Value("00")}, {"IDSITUORCEVE", data::Value("1")},
            {"IDTPORCAEVEN", data::Value("E")}, {"CDEMPRESAORCA", data::Value("01")}, {"IDSITCLIOREV", data::Value("C")},
            {"CDCLIENTE", data::Value("F98765432100")},
            {"DTHRENTROREV", data::Value(*data::DateTime::fromParts(dayFromToday(days), 14, 30))}};
        for (const auto& [field, value] : fields) orders.field(field).setValue(value);
        orders.post();
        data::RecordSet rows("cdsItemOrcaEven", ctx().cdsItemOrcaEven.fieldDefs());
        rows.createDataSet();
        int number = 0;
        for (const auto& [product, quantity, unit] : lines) {
            rows.append();
            rows.field("CDFILIAL").setValue(data::Value("0001"));
            rows.field("NRSEQORCAEVE").setValue(data::Value("00"));
            // The counter is raised before use, so the first line is number 1, brought to the ten
            // places of an item number.
            rows.field("NRITEMORCEVE").setValue(data::Value(host::Ajusta(QString::number(++number), 10).toStdString()));
            // This is the internal product code, not the one typed in the grid: the product typed
            // as 101001 and shown as 1.01.001 is "1001" here.
            rows.field("CDPRODUTO").setValue(data::Value(product));
            rows.field("QTITEMORCEVE").setValue(data::Value(quantity));
            rows.field("VRITEMORCEVE").setValue(data::Value(unit));
            rows.post();
        }
        ctx().rdmEncomenda.SetEncomenda(rpc::Variant(orders.delta()), rpc::Variant(rows.delta()), nullptr, QStringLiteral("ALTERA"),
                                        nullptr, nullptr, nullptr, nullptr);
    }
    // The button has to be enabled before it is clicked, since a click on a disabled button does
    // nothing and the later checks would then blame the saving.
    void confirm() {
        ASSERT_TRUE(window->sbtConfirmar()->isEnabled());
        window->sbtConfirmar()->click();
        QApplication::processEvents();
    }
};

// ---- totals

struct TotalCase {
    const char* name;
    // Typed text with a decimal comma. In this table the unit comes before the quantity, while
    // enterItem takes the quantity first.
    const char* unit;
    const char* quantity;
    const char* discount;
    const char* surcharge;
    const char* shown;  ///< the row's total in the grid
    double orderTotal;  ///< what the row adds to the order
};

// Prints the case by its name in a failure report. Without an overload that argument-dependent
// lookup can find, GoogleTest would dump the bytes of the struct, here mostly pointers.
void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.name; }

class Totals : public Items, public testing::WithParamInterface<TotalCase> {};

// The grid's row total and the order's total come from two formulas that may differ by a cent, and
// both values are kept. The Browse state and the empty message list prove first that the row was
// posted.
TEST_P(Totals, TheRowShowsOneRoundingAndTheOrderSumsAnother) {
    const TotalCase& c = GetParam();
    startNewOrder();
    enterItem(QStringLiteral("202002"), q(c.quantity), q(c.unit), q(c.discount), q(c.surcharge));
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    ASSERT_EQ(items().state(), data::DataSetState::Browse);
    ASSERT_TRUE(locateItem("2.02.002"));
    EXPECT_EQ(cellText("VRTOTALITEM"), q(c.shown));
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), c.orderTotal);
}

// First case: 10,004 becomes 10,00 and three of them make 30,00, where rounding the product would
// give 30,01. Second case: the row shows 10 - 0,004 + 0,008 = 10,004, so 10,00, while the order
// rounds the discount to 0,00 and the surcharge to 0,01 and sums 10,01. The case name becomes part
// of the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, Totals,
    testing::Values(TotalCase{"UnitRoundedBeforeTheProduct", "10,004", "3", "", "", "30,00", 30.00},
                    TotalCase{"DiscountAndSurchargeRoundedOneByOne", "10,00", "1", "0,004", "0,008", "10,00", 10.01}),
    [](const testing::TestParamInfo<TotalCase>& named) { return std::string(named.param.name); });

// ---- floors

struct FloorCase {
    const char* name;
    const char* branch;
    const char* unit;
    const char* message;  ///< "" when the value passes
};

void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }

class Floors : public Items, public testing::WithParamInterface<FloorCase> {};

TEST_P(Floors, TheUnitValueIsHeldAboveItsFloorAtTwoDecimals) {
    const FloorCase& c = GetParam();
    // Compared as std::string, because == on two char pointers compares addresses. The branch is
    // changed before the order is started, so that the new order belongs to it.
    if (std::string(c.branch) != "0001") workAtBranch(c.branch);
    startNewOrder();
    typeProduct(QStringLiteral("202002"));
    EXPECT_EQ(itemText("NMPRODUTO"), "Pão de queijo");
    typeCell("VRITEMORCEVE", q(c.unit));
    typeCell("QTITEMORCEVE", QStringLiteral("1"));
    postRow();
    if (*c.message == '\0') {
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
        EXPECT_EQ(items().state(), data::DataSetState::Browse);
    } else {
        // A refused row stays in Insert with the unit value current, so the clerk can type over it
        // at once.
        EXPECT_EQ(lastMessage(), q(c.message));
        EXPECT_EQ(items().state(), data::DataSetState::Insert);
        EXPECT_EQ(grid()->selectedField(), QStringLiteral("VRITEMORCEVE")) << "the value to correct";
    }
}

// In branch 0001 the floor is the base price of 10,00: 9,995 rounds up to it and passes, 9,994
// rounds to 9,99 and fails. In branch 0002 the cost rounds to 10,00 as well: 10,004 passes once
// both are rounded, and 9,99 falls one cent short.
INSTANTIATE_TEST_SUITE_P(
    Items, Floors,
    testing::Values(FloorCase{"BasePriceRoundsUp", "0001", "9,995", ""},
                    FloorCase{"BasePriceOneCentBelow", "0001", "9,994", kBelowBasePrice},
                    FloorCase{"CostBothRoundToTheSameCents", "0002", "10,004", ""},
                    FloorCase{"CostOneCentBelow", "0002", "9,99", kBelowCost}),
    [](const testing::TestParamInfo<FloorCase>& named) { return std::string(named.param.name); });

// ---- a code typed and left with Tab

TEST_F(Items, TabFromATypedCodeLandsInTheUnitValueOnceAndAPriceCanBeTyped) {
    startNewOrder();
    // A click near the top left corner of the viewport, in the first row. A click on the current
    // cell opens its editor after the double-click interval, hence the wait that follows.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    // The clerk types once the click's editor is open.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    typeKeys(QStringLiteral("202002"));
    {
        // The box as the clerk meets it: modal, taking the focus from the cell and giving it back.
        testing_support::RealBoxes boxes;
        // The box has to appear once for this key. The later click on the unit value and the
        // second wait show that neither the returning focus nor a delayed editor raises it again.
        key(Qt::Key_Tab);
        QTest::qWait(200);
        EXPECT_EQ(boxes.texts, QStringList{q(kBelowBasePrice)});
        clickCell("VRITEMORCEVE");
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        EXPECT_TRUE(boxes.texts.size() == 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(itemText("CDARVPROD"), "2.02.002");
    EXPECT_EQ(grid()->selectedField(), QStringLiteral("VRITEMORCEVE"));
    // Both the selected field and the view's current index are checked: the grid could name one
    // column while the next key went to another.
    EXPECT_EQ(grid()->currentIndex().column(), host::IndiceCol(*grid(), QStringLiteral("VRITEMORCEVE")));
    typeKeys(QStringLiteral("12,5"));
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    typeCell("QTITEMORCEVE", QStringLiteral("2"));
    postRow();
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(items().state(), data::DataSetState::Browse);
    ASSERT_TRUE(locateItem("2.02.002"));
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 12.5);
}

// ---- Tab in the grid

TEST_F(Items, TabPassesOverTheReadOnlyColumns) {
    openItems("0000000006");
    clickCell("CDARVPROD");
    // The order in which Tab has to reach the columns after the product code. The two steps back
    // run from the discount over the unit value to the quantity.
    const QStringList expected = {QStringLiteral("QTITEMORCEVE"), QStringLiteral("VRITEMORCEVE"), QStringLiteral("VRDESCITOREV")};
    QStringList reached;
    for (int step = 0; step < expected.size(); ++step) {
        key(Qt::Key_Tab);
        reached << grid()->selectedField();
    }
    EXPECT_EQ(reached, expected) << "neither \"Nome do Produto\" nor \"Un.\"";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid()->selectedField(), QStringLiteral("QTITEMORCEVE"));
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
}

// ---- the shortcuts after Confirm

TEST_F(Items, AfterConfirmFromTheGridTheShortcutsWorkWhateverHasTheFocus) {
    openItems("0000000006");
    typeCell("QTITEMORCEVE", QStringLiteral("3"));
    ASSERT_EQ(header().state(), data::DataSetState::Edit);
    // Sent with the quantity's editor still open, so F10 also has to bring the typed 3 into the
    // row and post it before the order is saved.
    key(Qt::Key_F10);
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    ASSERT_EQ(header().state(), data::DataSetState::Browse);
    // Saving may leave focus changes waiting in the event queue. A few rounds let them settle, so
    // that press looks up the focus where it comes to rest.
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    // The keys go where the focus is, or to the window when no widget has it.
    const auto press = [this](Qt::Key k) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_TRUE(target);
        QTest::keyClick(target, k);
        QApplication::processEvents();
    };
    press(Qt::Key_F3);
    EXPECT_EQ(header().state(), data::DataSetState::Edit) << "F3 changes the order";
    press(Qt::Key_F10);
    ASSERT_EQ(header().state(), data::DataSetState::Browse) << shownMessages();
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    // F6 has to come before F2: with the list in front F2 starts an order, while on the items page
    // the same command would start an item.
    press(Qt::Key_F6);
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFolhaDados()) << "F6 shows the list";
    press(Qt::Key_F2);
    EXPECT_EQ(header().state(), data::DataSetState::Insert) << "F2 starts a new order";
}

// ---- numbering

TEST_F(Items, ANewRowIsNumberedAfterTheLargestNumberOfEveryLoadedOrder) {
    // Order 1 holds items up to 0000000003; order 2 only up to 0000000002.
    openItems("0000000002");
    newItem();
    // The largest number among the loaded orders is 3, held by order 1, so the row gets 4 though
    // its own order reaches only 2.
    EXPECT_EQ(itemText("NRITEMORCEVE"), "0000000004");
    EXPECT_EQ(itemText("IDITOREVPROD"), "N");
    EXPECT_EQ(cellText("IDAPRPROENTR"), QStringLiteral("Preparado"));
    EXPECT_EQ(grid()->selectedField(), QStringLiteral("CDARVPROD"));
    typeProduct(QStringLiteral("202002"));
    typeCell("VRITEMORCEVE", QStringLiteral("10"));
    typeCell("QTITEMORCEVE", QStringLiteral("1"));
    postRow();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    // The order is being edited now: the next row comes from the grid.
    key(Qt::Key_Insert);
    ASSERT_EQ(items().state(), data::DataSetState::Insert);
    EXPECT_EQ(itemText("NRITEMORCEVE"), "0000000005");
    // A cancelled insert gives its number back.
    key(Qt::Key_Escape);
    ASSERT_EQ(items().state(), data::DataSetState::Browse);
    key(Qt::Key_Insert);
    ASSERT_EQ(items().state(), data::DataSetState::Insert);
    // The number follows from the rows present and not from a running counter: the row numbered 5
    // was cancelled, so the largest is 4 again and 5 is given once more.
    EXPECT_EQ(itemText("NRITEMORCEVE"), "0000000005");
}

// ---- the posting chain

struct ChainCase {
    const char* name;
    const char* code;
    const char* unit;
    const char* quantity;
    const char* discount;  ///< pasted, so that a minus reaches the cell
    const char* message;
    const char* column;  ///< the cell to correct
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// One case for each check that can stop a row. The table's empty strings mean that the cell is
// left untouched.
class PostingChain : public Items, public testing::WithParamInterface<ChainCase> {};

TEST_P(PostingChain, TheFirstFailingCheckSpeaksAndKeepsTheRow) {
    const ChainCase& c = GetParam();
    openItems("0000000006");
    newItem();
    // The clerk types until a message stops the row.
    const auto quiet = [] { return host::DialogHook::messages().isEmpty(); };
    // Each step is skipped once a message has been shown, so the case fails at its first check and
    // exactly one message is left to count. The floor's message after a valid product does not
    // stop the typing, because typeProduct clears it.
    if (*c.code) typeProduct(q(c.code));
    if (quiet() && *c.unit) typeCell("VRITEMORCEVE", q(c.unit));
    if (quiet() && *c.quantity) typeCell("QTITEMORCEVE", q(c.quantity));
    if (quiet() && *c.discount) {
        // Pasted: a key without text reaches the cell unfiltered.
        clickCell("VRDESCITOREV");
        key(Qt::Key_F2);
        QApplication::clipboard()->setText(q(c.discount));
        key(Qt::Key_V, Qt::ControlModifier);
        // Leaves the discount, so its check may already speak here. The next step then finds a
        // message and does not post, which would ask the same thing twice.
        key(Qt::Key_Tab);
    }
    if (quiet()) postRow();
    // The count matters as much as the text: a second message would mean that the chain went on
    // after the check that failed.
    ASSERT_EQ(host::DialogHook::messages().size(), 1) << shownMessages();
    EXPECT_EQ(lastMessage(), q(c.message));
    EXPECT_TRUE(items().editing()) << "the row stays for correction";
    EXPECT_EQ(grid()->selectedField(), QString::fromLatin1(c.column));
    EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshItens);
}

// A row of 2 at 10 totals 20,00, so a discount of 20,01 is the smallest one too large. Unknown and
// inactive products give the same message and need no further cells, as the row stops at the code.
INSTANTIATE_TEST_SUITE_P(
    Items, PostingChain,
    testing::Values(ChainCase{"NoProduct", "", "10", "1", "", "Produto deve ser informado.", "CDARVPROD"},
                    ChainCase{"UnknownProduct", "999999", "", "", "", "Produto não cadastrado.", "CDARVPROD"},
                    ChainCase{"InactiveProduct", "101099", "", "", "", "Produto não cadastrado.", "CDARVPROD"},
                    ChainCase{"NoQuantity", "202002", "10", "", "", "Quantidade do produto deve ser informada.", "QTITEMORCEVE"},
                    ChainCase{"ZeroQuantityInAParentOrder", "202002", "10", "0", "",
                              "Quantidade do produto deve ser maior que zero.", "QTITEMORCEVE"},
                    ChainCase{"DiscountAboveTheRowsTotal", "202002", "10", "2", "20,01",
                              "Valor de desconto não pode ser superior ao valor total do item.", "VRDESCITOREV"},
                    ChainCase{"NegativeDiscount", "202002", "10", "2", "-1",
                              "Valor do desconto deve ser maior ou igual a zero.", "VRDESCITOREV"}),
    [](const testing::TestParamInfo<ChainCase>& named) { return std::string(named.param.name); });


// ---- stock at the delivery day

TEST_F(Items, AShortageAtTheDeliveryDayTheHeaderShowsBlocksOrWarns) {
    // Another order takes 13 of the 20 cakes (blocking) and 9.5 of the 10 lemon pies (warning)
    // of the day six days ahead.
    orderSavedElsewhere(6, {{"1001", 13.0, 65.0}, {"1002", 9.5, 45.0}});
    // The messages name the day, so it is formatted by the function that serves for typing the
    // date below.
    const QString day = QString::fromStdString(data::formatDate(dayFromToday(6)));

    // Order 6 delivers in three days; its date edit now says six, not yet posted.
    openItems("0000000006");
    // The check has to read the date edit, not the stored field: three days ahead nothing of this
    // other order counts, and 10 cakes would not be refused with 7,00 left.
    type(ui().depEntrega, day);
    showItems();
    key(Qt::Key_Insert);
    enterItem(QStringLiteral("101001"), QStringLiteral("10"), QStringLiteral("65"));
    EXPECT_EQ(lastMessage(), q("Não há quantidade disponível para atender a encomenda. Quantidade disponível na data ") + day +
                                 q(" é 7,00. Operação bloqueada."));
    EXPECT_EQ(items().state(), data::DataSetState::Insert) << "blocked";
    host::DialogHook::clearShown();
    // Exactly what is left, 20 - 13 = 7, is accepted. The refused row is still in Insert, so
    // correcting the quantity is enough.
    typeCell("QTITEMORCEVE", QStringLiteral("7"));
    postRow();
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(items().state(), data::DataSetState::Browse);

    key(Qt::Key_Insert);
    enterItem(QStringLiteral("101002"), QStringLiteral("1"), QStringLiteral("45"));
    // 10 - 9,5 leaves half a pie, less than the one asked for. The number format writes no zero
    // before the comma, so the message reads ",50".
    EXPECT_EQ(lastMessage(), q("Não há quantidade disponível para atender a encomenda. Quantidade disponível na data ") + day +
                                 q(" é ,50. "));
    EXPECT_EQ(host::DialogHook::shown().back().buttons.size(), 1) << "told, not asked";
    EXPECT_EQ(items().state(), data::DataSetState::Browse) << "only warned: the row is posted";
}

// Covers an order that has no saved date at all: the eight cakes are held against the 7 left on
// the typed day.
TEST_F(Items, ANewOrderIsCheckedAtTheDateTypedAndNeedsOne) {
    orderSavedElsewhere(8, {{"1001", 13.0, 65.0}});
    startNewOrder(8);
    enterItem(QStringLiteral("101001"), QStringLiteral("8"), QStringLiteral("65"));
    EXPECT_TRUE(lastMessage().contains(q("é 7,00. Operação bloqueada."))) << shownMessages();

    host::DialogHook::clearShown();
    // Clears the date under the row that was refused. The row is still being inserted, so posting
    // it again runs the chain once more, and this time it stops at the missing date and takes the
    // focus to it.
    ui().depEntrega->SetDate(std::nullopt);
    showItems();
    clickCell("QTITEMORCEVE");
    postRow();
    EXPECT_EQ(lastMessage(), q("Data de entrega deve ser informada."));
    EXPECT_EQ(focused(), ui().depEntrega);
}

// ---- automatic discounts

struct DiscountCase {
    const char* name;
    const char* order;
    const char* sequence;
    const char* code;
    const char* presentation;  ///< as typed in the grid; "" keeps "Preparado"
    const char* quantity;
    const char* unit;
    const char* typedDiscount;
    // The amount expected on the row in money, not the percentage of the rule.
    double discount;
};

void PrintTo(const DiscountCase& c, std::ostream* os) { *os << c.name; }

class Discounts : public Items, public testing::WithParamInterface<DiscountCase> {};

// Rules are tried in the client's order and the first that fits decides, even if a later one would
// give more. The product's own discount counts when no rule fits and the discount cell was left
// empty.
TEST_P(Discounts, TheRowGetsTheFirstRuleOfTheClientThatCoversIt) {
    const DiscountCase& c = GetParam();
    openItems(c.order, c.sequence);
    key(Qt::Key_Insert);
    typeProduct(q(c.code));
    typeCell("VRITEMORCEVE", q(c.unit));
    typeCell("QTITEMORCEVE", q(c.quantity));
    // Looks at the first character of the text, so "0" is typed and "" is not. The two lead to
    // different discounts in the last two cases.
    if (*c.typedDiscount) typeCell("VRDESCITOREV", q(c.typedDiscount));
    if (*c.presentation) typePickList("IDAPRPROENTR", q(c.presentation));
    postRow();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    // Turns the typed code into the dotted one for the two products used in this table. A case
    // with a third product needs this choice extended.
    ASSERT_TRUE(locateItem(c.code[0] == '1' ? "1.01.002" : "2.01.001"));
    EXPECT_NEAR(items().field("VRDESCITOREV").asFloat(), c.discount, 1e-9);
}

// Two pies at 45 make 90: 5% is 4,50 and 10% is 9,00. Two units at 90 make 180: 2% is 3,60 and
// 7,5% is 13,50. In the second case the typed 2,00 gives way to the rule's 4,50.
INSTANTIATE_TEST_SUITE_P(
    Items, Discounts,
    testing::Values(
        // Padaria Central: the subgroup rule (5%) comes before the rule of the product (10% prepared).
        DiscountCase{"SubgroupRuleFirst", "0000000005", "00", "101002", "", "2", "45", "", 4.50},
        DiscountCase{"ARuleReplacesATypedDiscount", "0000000005", "00", "101002", "", "2", "45", "2", 4.50},
        // João: the product's rule comes first; it is for prepared rows only.
        DiscountCase{"ProductRuleFirst", "0000000003", "01", "101002", "", "2", "45", "", 9.00},
        DiscountCase{"ProductRuleOfAnotherPresentation", "0000000003", "01", "101002", "Crú", "2", "45", "", 4.50},
        // João has no rule for the salgados' subgroup: his rule without subgroup (2%) counts.
        DiscountCase{"RuleWithoutSubgroup", "0000000003", "01", "201001", "", "2", "90", "", 3.60},
        // Maria has no rules: the product's own discount for her (7.5% prepared) when none is typed.
        DiscountCase{"ProductDiscountWhenNoneTyped", "0000000006", "00", "201001", "", "2", "90", "", 13.50},
        DiscountCase{"ATypedZeroKeepsTheProductDiscountAway", "0000000006", "00", "201001", "", "2", "90", "0", 0.0}),
    [](const testing::TestParamInfo<DiscountCase>& named) { return std::string(named.param.name); });


// ---- lead time

struct LeadTimeCase {
    const char* name;
    const char* code;
    const char* hour;  ///< of the delivery the day after tomorrow, the clock at 10:00 today
    bool asks;
};

void PrintTo(const LeadTimeCase& c, std::ostream* os) { *os << c.name; }

class LeadTimes : public Items, public testing::WithParamInterface<LeadTimeCase> {};

TEST_P(LeadTimes, AProductInsideItsLeadTimeAsksForAnOperator) {
    const LeadTimeCase& c = GetParam();
    // Fixes the clock of the lead time check before the product is typed. With the real clock the
    // one-minute cases would depend on the hour of the run.
    window->leadTime().now = [] { return *data::DateTime::fromParts(dayFromToday(0), 10, 0); };
    startNewOrder(2, c.hour);
    // typeCell and not typeProduct, which may clear the list of shown dialogs that is searched
    // next.
    typeCell("CDARVPROD", q(c.code));
    clickCell("VRITEMORCEVE");  // no confirmation is queued: the dialog is cancelled
    const auto& shown = host::DialogHook::shown();
    const bool asked = std::any_of(shown.begin(), shown.end(), [](const host::ShownDialog& d) { return d.kind == QLatin1String("frmConfereSenha"); });
    EXPECT_EQ(asked, c.asks);
    if (c.asks) {
        // First the message with the reason, then the dialog that asks for the operator, in that
        // order.
        ASSERT_EQ(shown.size(), 2u) << shownMessages();
        EXPECT_EQ(shown[0].text, q("Produto fora do prazo de lançamento. Para confirmar o lançamento será nescessário informar a senha."));
        EXPECT_EQ(shown[1].title, QStringLiteral("Operador"));
        EXPECT_TRUE(itemText("CDPRODUTO").empty()) << "nobody confirmed: the row is as it was";
        EXPECT_EQ(grid()->selectedField(), QStringLiteral("CDARVPROD"));
    } else {
        EXPECT_FALSE(itemText("CDPRODUTO").empty());
        EXPECT_TRUE(itemText("CDOPLIBPRORE").empty());
    }
}

// From 10:00 today to 10:00 the day after tomorrow is exactly 48 hours, which is enough. Delivery
// at 09:59 leaves 47 hours and 59 minutes, so an operator is asked for, unless the product has no
// lead time.
INSTANTIATE_TEST_SUITE_P(Items, LeadTimes,
                         testing::Values(LeadTimeCase{"FortyEightHoursAhead", "101001", "1000", false},
                                         LeadTimeCase{"OneMinuteSooner", "101001", "0959", true},
                                         LeadTimeCase{"NoLeadTime", "101002", "0959", false}),
                         [](const testing::TestParamInfo<LeadTimeCase>& named) { return std::string(named.param.name); });

/// Confirms in the operator dialog as a clerk does: operator code, password, Confirm.
host::DialogHook::DialogAction confirmsAs(const char* operatorCode, const char* password) {
    // The action runs later, when the dialog opens, and it captures the two pointers and not the
    // texts. The callers pass string literals or members of the case table, which live long
    // enough.
    return [=](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edtOperador")), QString::fromLatin1(operatorCode));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha")), QString::fromLatin1(password));
        dialog.findChild<QPushButton*>(QStringLiteral("sbtConfirma"))->click();
    };
}

// Works with the real clock. Even at midnight, 23:00 tomorrow is 47 hours away, so a product with
// 48 hours of lead time asks at whatever hour the test runs.
class LeadTimeRelease : public Items {
protected:
    /// Order 6 moved to tomorrow at 23:00, less than two days ahead, its items page in front.
    void orderDeliveringTomorrow() {
        openItems("0000000006");
        type(ui().depEntrega, QString::fromStdString(data::formatDate(dayFromToday(1))));
        type(ui().medHrEntrega, QStringLiteral("2300"));
        showItems();
        key(Qt::Key_Insert);
    }
};

// Follows a release from the dialog through the row to the server and then through two later
// changes: one that needs no new confirmation and one that does.
TEST_F(LeadTimeRelease, TheConfirmingOperatorIsKeptOnTheRowAndTheServerAcceptsTheRelease) {
    orderDeliveringTomorrow();
    host::DialogHook::answer(confirmsAs("2", "encomenda"));
    typeProduct(QStringLiteral("101001"));
    // The code was typed as "2" and is kept padded to twelve digits, the form that the server
    // returns below as well.
    EXPECT_EQ(itemText("CDOPLIBPRORE"), "000000000002");
    typeCell("VRITEMORCEVE", QStringLiteral("65"));
    typeCell("QTITEMORCEVE", QStringLiteral("1"));
    postRow();
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    const data::DataPacket stored = storedItems();
    const auto row = storedRow(stored, "0000000006", "1.01.001");
    ASSERT_TRUE(row);
    EXPECT_EQ(stored.value(*row, "CDOPLIBPRORE").toString(), "000000000002");
    EXPECT_EQ(stored.value(*row, "DTLIBPRODORE").toDate(), dayFromToday(0)) << "the server's date of the release";

    // A change of the quantity keeps the release; another product asks again.
    showItems();
    ASSERT_TRUE(locateItem("1.01.001"));
    typeCell("QTITEMORCEVE", QStringLiteral("2"));
    postRow();
    // The dialog list and not only the messages has to be empty: the operator dialog counts as
    // shown too.
    EXPECT_TRUE(host::DialogHook::shown().empty()) << shownMessages();
    EXPECT_EQ(itemText("CDOPLIBPRORE"), "000000000002");
    typeCell("CDARVPROD", QStringLiteral("301001"));  // 72 hours
    clickCell("QTITEMORCEVE");
    // No answer is queued for this product, so the dialog is cancelled and the row goes back to
    // product 1001 with the release it had.
    EXPECT_EQ(host::DialogHook::shown().back().kind, QStringLiteral("frmConfereSenha"));
    EXPECT_EQ(itemText("CDPRODUTO"), "1001") << "cancelled: the row keeps its product";
}

TEST_F(LeadTimeRelease, AReleaseNamedWithoutTheConfirmationIsRefusedByTheServer) {
    // Taken before anything is typed, to compare with the count after the refusal.
    const std::size_t storedBefore = storedItems().rowCount();
    orderDeliveringTomorrow();
    // A client that skips the dialog and names the releaser itself.
    items().field("CDOPLIBPRORE").setValue(data::Value("000000000002"));
    typeProduct(QStringLiteral("101001"));
    typeCell("VRITEMORCEVE", QStringLiteral("65"));
    typeCell("QTITEMORCEVE", QStringLiteral("1"));
    // The row already names a releaser, so the client does not ask and posts it. The refusal comes
    // with Confirm, from the server's own check, in the words the client uses.
    postRow();
    ASSERT_TRUE(host::DialogHook::shown().empty()) << shownMessages();
    window->sbtConfirmar()->click();
    EXPECT_EQ(lastMessage(), q("Produto fora do prazo de lançamento. Para confirmar o lançamento será nescessário informar a senha."));
    // After a refusal the changes have to stay in the client, so that the clerk can correct the
    // row and confirm again.
    EXPECT_TRUE(ctx().hasUnsentChanges()) << "nothing typed is lost";
    EXPECT_EQ(storedItems().rowCount(), storedBefore) << "nothing saved";
}

struct OperatorCase {
    const char* name;
    const char* operatorCode;
    const char* password;
    const char* message;  ///< "" when accepted
    // The object name of the edit that has the focus after a refusal; "" where the dialog closes.
    const char* focused;
};

void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

class OperatorDialog : public Items, public testing::WithParamInterface<OperatorCase> {};

TEST_P(OperatorDialog, OnlyAnOperatorOfTheGroupWithItsPasswordConfirms) {
    const OperatorCase& c = GetParam();
    bool stillOpen = false;
    QString focusedName;
    // The local variables are captured by reference, which works because CriaConfirmaSenha returns
    // only after the dialog is done. Visibility and focus are read right after the click, while
    // the dialog still exists.
    host::DialogHook::answer([&](QDialog& dialog) {
        confirmsAs(c.operatorCode, c.password)(dialog);
        stillOpen = dialog.isVisible();
        focusedName = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
    });
    // Returns the padded code of the operator who confirmed, or an empty text when the dialog ends
    // without a confirmation.
    const QString result = CriaConfirmaSenha(services, QStringLiteral("02"), QStringLiteral("Operador"), QStringLiteral("Operador"),
                                             QStringLiteral("1001"), window);
    if (*c.message == '\0') {
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
        EXPECT_EQ(result, QStringLiteral("000000000002"));
        EXPECT_FALSE(stillOpen);
    } else {
        EXPECT_EQ(lastMessage(), q(c.message));
        EXPECT_TRUE(stillOpen) << "the clerk may correct and confirm again";
        EXPECT_EQ(focusedName, QString::fromLatin1(c.focused));
        EXPECT_TRUE(result.isEmpty());
    }
}

// A password in lower case is accepted. An operator outside group 02 gets the same message as an
// unknown one, and the focus goes to the edit at fault: the password, or the operator's code.
INSTANTIATE_TEST_SUITE_P(
    Items, OperatorDialog,
    testing::Values(OperatorCase{"LowerCasePassword", "2", "encomenda", "", ""},
                    OperatorCase{"WrongPassword", "2", "ERRADA", "Senha inválida", "edtSenha"},
                    OperatorCase{"NotOfTheGroup", "3", "ENCOMENDA", "Operador não cadastrado.", "edtOperador"},
                    OperatorCase{"Unknown", "77", "ENCOMENDA", "Operador não cadastrado.", "edtOperador"},
                    OperatorCase{"NoOperator", "", "ENCOMENDA", "Operador deve ser informado.", "edtOperador"}),
    [](const testing::TestParamInfo<OperatorCase>& named) { return std::string(named.param.name); });

TEST_F(Items, TheOperatorDialogNamesTheOperatorShowsTheWholeCodeAndEnterInThePasswordConfirms) {
    QString name;
    bool wholeCodeShows = false;
    host::DialogHook::answer([&](QDialog& dialog) {
        auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("edtOperador"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha"));
        // Qt delivers focus events within the active window, and the name is looked up when the
        // code loses the focus. Without this step the name would stay empty.
        QApplication::setActiveWindow(&dialog);
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("2"));
        QTest::keyClick(code, Qt::Key_Tab);
        password->setFocus();
        QApplication::processEvents();
        name = dialog.findChild<QLineEdit*>(QStringLiteral("edtNmOperador"))->text();
        QTest::keyClicks(password, QStringLiteral("ENCOMENDA"));
        QTest::keyClick(password, Qt::Key_Return);
        // Measured after the code was left, when it has been padded to twelve digits, and with 4
        // pixels set aside for the margins of the edit.
        wholeCodeShows = code->fontMetrics().horizontalAdvance(code->text()) <= code->contentsRect().width() - 4;
    });
    EXPECT_EQ(CriaConfirmaSenha(services, QStringLiteral("02"), QStringLiteral("Operador"), QStringLiteral("Operador"), {}, window),
              QStringLiteral("000000000002"));
    EXPECT_EQ(name, QStringLiteral("Regina Prado")) << "the name shows once the code is left";
    EXPECT_TRUE(wholeCodeShows) << "the padded code fits its edit";
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
}

TEST_F(Items, TheOperatorSearchListsTheGroupOnly) {
    int listed = -1;
    // Two answers are queued, and the order is that of the dialogs: the first serves the operator
    // dialog, the second the search it opens. The click on the search button returns once the
    // search has closed, so the name can be checked on the next line.
    host::DialogHook::answer([&](QDialog& dialog) {
        dialog.findChild<QToolButton*>(QStringLiteral("sbtOperador"))->click();
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtNmOperador"))->text(), QStringLiteral("Regina Prado"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha")), QStringLiteral("ENCOMENDA"));
        dialog.findChild<QPushButton*>(QStringLiteral("sbtConfirma"))->click();
    });
    host::DialogHook::answer([&](QDialog& search) {
        // The cast holds because the second dialog to open is the search; were the queue in
        // another order it would be applied to the wrong class.
        auto& dialog = static_cast<host::PesquisarDialog&>(search);
        listed = static_cast<QAbstractItemView*>(dialog.list())->model()->rowCount();
        QTest::keyClicks(dialog.searchBox(), "000000000002");
        search.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_EQ(CriaConfirmaSenha(services, QStringLiteral("02"), QStringLiteral("Operador"), QStringLiteral("Operador"), {}, window),
              QStringLiteral("000000000002"));
    EXPECT_EQ(listed, 2) << "the two operators of group 02";
}

// ---- base price table

TEST_F(Items, ChangingTheTableRepricesEveryRowOnScreenSavedOrNot) {
    openItems("0000000006");
    key(Qt::Key_Insert);
    enterItem(QStringLiteral("202002"), QStringLiteral("1"), QStringLiteral("10"));
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    // Typed as one digit and padded to "02" when the edit is left. Leaving it for the grid is also
    // what starts the repricing.
    typeCode(ui().dbePrcBase, QStringLiteral("2"));
    leaveTo(grid());
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("CDPRECOBASE"), "02");
    EXPECT_EQ(ui().edtPrcBase->text(), QStringLiteral("Tabela Eventos"));
    ASSERT_TRUE(locateItem("2.01.001"));
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 80.0) << "a saved row";
    ASSERT_TRUE(locateItem("2.02.002"));
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 9.0) << "a row not saved yet";
    // The unsaved row has to reach the server at its new value of 9,00 and not at the 10 it was
    // typed with.
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    const data::DataPacket stored = storedItems();
    EXPECT_DOUBLE_EQ(stored.value(*storedRow(stored, "0000000006", "2.01.001"), "VRITEMORCEVE").toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(stored.value(*storedRow(stored, "0000000006", "2.02.002"), "VRITEMORCEVE").toDouble(), 9.0);
}

// The walk goes row by row and ends at the first product without a value: rows before it have the
// new price, it is left in Edit at zero, and rows after it keep the old price.
TEST_F(Items, AProductWithoutAValueInTheNewTableIsListedAndStopsTheRepricing) {
    // The list of products is a form loaded from a screen module, so the loader is installed
    // before the repricing can ask for it. The object stays in scope until the test ends, while
    // the form is in use.
    host::ScreenModules modules(services, {QStringLiteral(TEST_MODULES_DIR)});
    modules.installLoader();
    QString message;
    QStringList listed;
    host::DialogHook::answer([&](QDialog& list) {
        message = list.findChild<QPlainTextEdit*>(QStringLiteral("memInforma"))->toPlainText();
        auto* rows = list.findChild<host::DBGrid*>(QStringLiteral("dbgLinhas"));
        // The first two columns are joined, code and name, and copied out while the list is open,
        // as its grid belongs to the dialog.
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            listed << rows->model()->index(row, 0).data().toString() + QLatin1Char(' ') + rows->model()->index(row, 1).data().toString();
    });
    openItems("0000000001");
    typeCode(ui().dbePrcBase, QStringLiteral("2"));
    leaveTo(grid());
    EXPECT_EQ(message, q("Existem produtos fora da data de validade ou sem valor cadastrado na tabela de preço base informada."));
    EXPECT_EQ(listed, QStringList{q("1.02.001 Brigadeiro gourmet")});
    EXPECT_TRUE(ctx().cdsPrecoZero.isEmpty());
    // Read with itemValue and not locateItem: the stopped row is in Edit, and moving the cursor
    // would try to post it.
    EXPECT_DOUBLE_EQ(itemValue("1.01.001", "VRITEMORCEVE").toDouble(), 58.0) << "repriced before the product without value";
    // Four units at 58,00 make 232,00, and the client's 5% of that is 11,60: the discount follows
    // the new price and does not keep the old amount.
    EXPECT_DOUBLE_EQ(itemValue("1.01.001", "VRDESCITOREV").toDouble(), 4 * 5 * 58.0 / 100) << "the client's rule at the new value";
    EXPECT_EQ(lastMessage(), q("Produto não cadastrado."));
    EXPECT_EQ(items().state(), data::DataSetState::Edit) << "the row without value waits to be corrected";
    EXPECT_EQ(itemText("CDARVPROD"), "1.02.001");
    EXPECT_DOUBLE_EQ(itemValue("1.02.001", "VRITEMORCEVE").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(itemValue("9.01.001", "VRITEMORCEVE").toDouble(), 35.0) << "the walk stopped before it";
}

// ---- repricing with a row in edit

class RepricingWithARowInEdit;

// The case holds a function on the fixture, and the fixture is parameterised by the case. The
// forward declaration above breaks that circle.
struct RowInEditCase {
    const char* name;
    std::function<void(RepricingWithARowInEdit&)> leaveInEdit;
};

void PrintTo(const RowInEditCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make these helpers public, because the functions in the case table are
// lambdas outside the class and could not call protected members.
class RepricingWithARowInEdit : public Items, public testing::WithParamInterface<RowInEditCase> {
public:
    using Items::clickCell;
    using Items::items;
    using Items::key;
    using Items::locateItem;
    using Items::typeKeys;
};

// Changing the table must work the same when the grid holds a row not yet posted. Both cases end
// with the same list, the same prices and a total that fits the rows.
TEST_P(RepricingWithARowInEdit, ListsTheProductsWithoutValueRepricesAndTotalsTheRowsShown) {
    host::ScreenModules modules(services, {QStringLiteral(TEST_MODULES_DIR)});
    modules.installLoader();
    QStringList listed;
    host::DialogHook::answer([&](QDialog& list) {
        auto* rows = list.findChild<host::DBGrid*>(QStringLiteral("dbgLinhas"));
        for (int row = 0; row < rows->model()->rowCount(); ++row) listed << rows->model()->index(row, 0).data().toString();
    });
    openItems("0000000001");
    GetParam().leaveInEdit(*this);
    // Makes sure that the case really left a row open; otherwise the test would repeat the plain
    // repricing above.
    ASSERT_TRUE(items().editing());
    typeCode(ui().dbePrcBase, QStringLiteral("2"));
    leaveTo(grid());
    EXPECT_EQ(listed, QStringList{q("1.02.001")}) << "the products without a value are listed";
    EXPECT_DOUBLE_EQ(itemValue("1.01.001", "VRITEMORCEVE").toDouble(), 58.0) << "repriced";
    EXPECT_EQ(lastMessage(), q("Produto não cadastrado.")) << "the walk stops at the product without value";
    // Summed through valueAt, which leaves the cursor and the row in edit alone. The total in the
    // window has to match these rows even though the walk ended halfway.
    double shown = 0;
    for (int row = 0; row < items().recordCount(); ++row) shown += items().valueAt(row, items().field("VRTOTALITEM").index()).toDouble();
    EXPECT_NEAR(ui().nedTotLiq->value(), shown, 0.001) << "the total is the rows shown";
}

// In the first case a quantity of 5 is typed and its editor stays open. In the second, Down on the
// last row opens an empty row, which has no product that could be repriced.
INSTANTIATE_TEST_SUITE_P(
    Items, RepricingWithARowInEdit,
    testing::Values(RowInEditCase{"AQuantityBeingTyped",
                                  [](RepricingWithARowInEdit& clerk) {
                                      ASSERT_TRUE(clerk.locateItem("1.01.001"));
                                      clerk.clickCell("QTITEMORCEVE");
                                      clerk.typeKeys(QStringLiteral("5"));
                                  }},
                    RowInEditCase{"AFreshRow",
                                  [](RepricingWithARowInEdit& clerk) {
                                      clerk.items().last();
                                      clerk.clickCell("QTITEMORCEVE");
                                      clerk.key(Qt::Key_Down);
                                  }}),
    [](const testing::TestParamInfo<RowInEditCase>& named) { return std::string(named.param.name); });

TEST_F(Items, ATablePickedInTheSearchRepricesToo) {
    openItems("0000000006");
    host::DialogHook::answer([](QDialog& search) {
        QTest::keyClicks(static_cast<host::PesquisarDialog&>(search).searchBox(), "02");
        search.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    // The click returns once the search has closed, and the repricing is done by then: unlike a
    // typed code, a picked one does not wait for the edit to be left.
    ui().btnPrcBase->click();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("CDPRECOBASE"), "02");
    ASSERT_TRUE(locateItem("2.01.001"));
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 80.0);
}

TEST_F(Items, TheTableCodeIsPaddedAndChecked) {
    openItems("0000000006");
    typeCode(ui().dbePrcBase, QStringLiteral("9"));
    leaveTo(grid());
    EXPECT_EQ(lastMessage(), q("Preço base não cadastrado."));
    EXPECT_EQ(focused(), ui().dbePrcBase);
    // The padded code stays in the header although it was refused, and the focus returns to the
    // edit, so the clerk sees what was rejected.
    EXPECT_EQ(headerText("CDPRECOBASE"), "09");
    host::DialogHook::clearShown();
    typeCode(ui().dbePrcBase, QString());
    leaveTo(grid());
    EXPECT_EQ(lastMessage(), q("Preço base deve ser informado."));
}

// ---- freight row

struct FreightCase {
    const char* name;
    // The index in the delivery type list: 0 in the case at the buffet, 1 in the cases with a
    // delivery route.
    int deliveryType;
    const char* state;
    const char* city;
    const char* neighbourhood;
    // Zero and nullopt are different results: a free route still gives a row, with the value 0,
    // while a neighbourhood without a route gives none.
    std::optional<double> freight;  ///< the freight row's value; nullopt: no row
};

void PrintTo(const FreightCase& c, std::ostream* os) { *os << c.name; }

class Freight : public Items, public testing::WithParamInterface<FreightCase> {};

// The freight row is added when the price panel is left and the order has no items, so the address
// has to be complete before the focus passes through that panel.
TEST_P(Freight, LeavingThePricePanelOfAnOrderWithoutItemsAddsTheFreightOfItsNeighbourhood) {
    const FreightCase& c = GetParam();
    startNewOrder();
    ui().cbbTpEntrega->setCurrentIndex(c.deliveryType);
    type(ui().dbePais, QStringLiteral("0055"));
    type(ui().dbeEstado, QString::fromLatin1(c.state));
    type(ui().dbeCdMuni, QString::fromLatin1(c.city));
    type(ui().dbeCdBairro, QString::fromLatin1(c.neighbourhood));
    // Goes into the price panel first and out of it next. A jump from the address straight to the
    // grid would not leave the panel.
    leaveTo(ui().dbePrcBase);
    leaveTo(grid());
    QApplication::processEvents();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    if (!c.freight) {
        // Entering the grid may have opened an empty row of its own, which does not count as an
        // item.
        EXPECT_TRUE(items().isEmpty() || isUntouchedNewItem(items())) << "no freight row";
        return;
    }
    ASSERT_EQ(items().recordCount(), 1);
    EXPECT_EQ(items().state(), data::DataSetState::Browse);
    EXPECT_EQ(itemText("NRITEMORCEVE"), "0000000001");
    EXPECT_EQ(itemText("CDARVPROD"), "9.01.001");
    EXPECT_EQ(itemText("NMPRODUTO"), "Frete");
    EXPECT_DOUBLE_EQ(items().field("QTITEMORCEVE").asFloat(), 1.0);
    // Checked for null separately, as a null value read as a number could pass for the free
    // route's zero.
    EXPECT_FALSE(items().field("VRITEMORCEVE").isNull());
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), *c.freight);
    EXPECT_EQ(itemText("IDAPRPROENTR"), "P");
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), *c.freight) << "the total shows the freight";
}

INSTANTIATE_TEST_SUITE_P(Items, Freight,
                         testing::Values(FreightCase{"RouteWithFreight", 1, "SP", "0001", "0000000001", 25.0},
                                         FreightCase{"RouteFreeOfCharge", 1, "RJ", "0001", "0000000002", 0.0},
                                         FreightCase{"NoRoute", 1, "SP", "0001", "0000000003", std::nullopt},
                                         FreightCase{"AtTheBuffet", 0, "SP", "0001", "0000000001", std::nullopt}),
                         [](const testing::TestParamInfo<FreightCase>& named) { return std::string(named.param.name); });

TEST_F(Items, AnOrderWithItemsGetsNoFreightRow) {
    openItems("0000000001");  // at the client, in Moema
    const int rows = items().recordCount();
    // The panel is left just as in the freight cases, so the items already there are what keeps
    // the row away.
    typeCode(ui().dbePrcBase, QStringLiteral("1"));
    leaveTo(grid());
    QApplication::processEvents();
    EXPECT_EQ(items().recordCount(), rows);
}

TEST_F(Items, TheFreightProductTypedTakesTheFreightOfTheCurrentNeighbourhood) {
    openItems("0000000001");  // Moema: 35.00
    key(Qt::Key_Insert);
    typeProduct(QStringLiteral("901001"));
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 35.0);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    // The first order has to be given up before the second is opened, since the list page is
    // closed to the clerk while an order is being edited. The answer to the question is queued
    // ahead of the click.
    host::DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    ASSERT_EQ(header().state(), data::DataSetState::Browse);
    openItems("0000000002");  // Pinheiros: 25.00
    key(Qt::Key_Insert);
    typeProduct(QStringLiteral("901001"));
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 25.0);
}

// ---- presentation

TEST_F(Items, TheBulkPresentationChangeAsksAndPostsEveryRowThroughTheChain) {
    openItems("0000000005");
    const double before = ui().nedTotLiq->value();
    // Custom buttons are numbered from mrFirstCustom in the order shown, so + 3 is the fourth,
    // "Cancelar", and + 1 below is "Crú".
    host::DialogHook::answer(host::mrFirstCustom + 3);  // "Cancelar"
    window->frame().sbtCadEntregaCru->click();
    const host::ShownDialog asked = host::DialogHook::shown().back();
    EXPECT_EQ(asked.text, q("A apresentação de todos os itens da encomenda será alterada. Escolha a opção desejada."));
    EXPECT_EQ(asked.buttons, (QStringList{q("Preparado"), q("Crú"), q("Desmontado"), q("Cancelar")}));
    EXPECT_EQ(asked.defaultAnswer, host::mrFirstCustom + 3) << "Enter changes nothing";
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), before);
    EXPECT_EQ(header().state(), data::DataSetState::Browse) << "nothing changed";

    host::DialogHook::answer(host::mrFirstCustom + 1);  // "Crú"
    window->frame().sbtCadEntregaCru->click();
    // The two messages are the question asked twice. A third would mean that a row was refused
    // while it was being posted.
    ASSERT_EQ(host::DialogHook::messages().size(), 2) << shownMessages();
    for (items().first(); !items().eof(); items().next()) EXPECT_EQ(cellText("IDAPRPROENTR"), q("Crú"));
    ASSERT_TRUE(locateItem("1.01.002"));
    // Five pies at 45 make 225, and 5% of that is 11,25. The other row, 90 with 3%, gets 2,70.
    EXPECT_DOUBLE_EQ(items().field("VRDESCITOREV").asFloat(), 5 * 5 * 45.0 / 100) << "the subgroup's rule";
    ASSERT_TRUE(locateItem("2.01.001"));
    EXPECT_DOUBLE_EQ(items().field("VRDESCITOREV").asFloat(), 1 * 3 * 90.0 / 100) << "the rule for raw products";
    // 225 - 11,25 = 213,75 and 90 - 2,70 = 87,30, so the order totals 301,05 with the new
    // discounts.
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), 213.75 + 87.30);
    EXPECT_EQ(header().state(), data::DataSetState::Edit) << "confirmed with the order";
}

struct PresentationCase {
    const char* typed;
    const char* code;
};

// The grid takes the name and the field keeps one letter. The cases run on the same row one after
// another: the text that is not in the list comes last, when the row holds D, and D is expected
// after it too.
TEST_F(Items, APresentationTypedStoresItsCode) {
    openItems("0000000006");
    for (const PresentationCase& c : {PresentationCase{"Crú", "C"}, PresentationCase{"Preparado", "P"},
                                      PresentationCase{"Desmontado", "D"}, PresentationCase{"Qualquer", "D"}}) {
        typePickList("IDAPRPROENTR", q(c.typed));
        key(Qt::Key_Return);
        EXPECT_EQ(itemText("IDAPRPROENTR"), c.code) << c.typed;
        // The code is turned into std::string for the comparison, since comparing two char
        // pointers would compare addresses.
        EXPECT_EQ(cellText("IDAPRPROENTR"), c.code == std::string("C") ? q("Crú") : c.code == std::string("P") ? q("Preparado") : q("Desmontado"));
    }
}

// ---- keys of the numeric columns

struct KeysCase {
    const char* name;
    const char* order;
    const char* sequence;
    const char* column;
    const char* typed;
    const char* kept;
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class NumericKeys : public Items, public testing::WithParamInterface<KeysCase> {};

// Looks at the text in the open editor before the cell is left, so it tests the filter on the keys
// and not the checks that run on leaving. The order matters for the minus sign: sequence "01" is a
// child order.
TEST_P(NumericKeys, TheCellTakesOnlyTheKeysOfANumber) {
    const KeysCase& c = GetParam();
    openItems(c.order, c.sequence);
    key(Qt::Key_Insert);
    typeProduct(QStringLiteral("202002"));
    host::DialogHook::clearShown();
    typeCell(c.column, q(c.typed));
    // With no editor open the next line would dereference a null pointer, so this one has to be an
    // ASSERT.
    ASSERT_TRUE(grid()->cellEditor());
    EXPECT_EQ(grid()->cellEditor()->text(), q(c.kept));
}

// A refused key is dropped and the typing goes on: "2e3" leaves 23, "1.2 3" leaves 123, and the
// tenth digit of "1234567890" is lost. A minus is taken in the quantity of a child order, as its
// first character, and there alone among these cases.
INSTANTIATE_TEST_SUITE_P(
    Items, NumericKeys,
    testing::Values(KeysCase{"NoLeadingComma", "0000000006", "00", "QTITEMORCEVE", ",5", "5"},
                    KeysCase{"OneCommaOnly", "0000000006", "00", "QTITEMORCEVE", "1,,5", "1,5"},
                    KeysCase{"NoPlus", "0000000006", "00", "VRITEMORCEVE", "+2", "2"},
                    KeysCase{"NoMinusInAParentOrder", "0000000006", "00", "QTITEMORCEVE", "-2", "2"},
                    KeysCase{"NoMinusInADiscount", "0000000003", "01", "VRDESCITOREV", "-2", "2"},
                    KeysCase{"ALeadingMinusInAChildOrdersQuantity", "0000000003", "01", "QTITEMORCEVE", "-2", "-2"},
                    KeysCase{"NoMinusInside", "0000000003", "01", "QTITEMORCEVE", "2-", "2"},
                    KeysCase{"NoExponent", "0000000006", "00", "VRACREITOREV", "2e3", "23"},
                    KeysCase{"NoLetters", "0000000006", "00", "QTITEMORCEVE", "2abc5", "25"},
                    KeysCase{"NoThousandsDotOrSpace", "0000000006", "00", "VRITEMORCEVE", "1.2 3", "123"},
                    KeysCase{"AtMostNineDigits", "0000000006", "00", "QTITEMORCEVE", "1234567890", "123456789"}),
    [](const testing::TestParamInfo<KeysCase>& named) { return std::string(named.param.name); });

// ---- child orders

struct ReductionCase {
    const char* name;
    bool editTheSavedRow;     ///< else a new row
    const char* unsentFirst;  ///< a reduction posted before, not saved; "" for none
    const char* quantity;
    const char* message;      ///< "" when accepted
};

void PrintTo(const ReductionCase& c, std::ostream* os) { *os << c.name; }

class ChildReductions : public Items, public testing::WithParamInterface<ReductionCase> {};

// A child order may take away what the parent and its children hold together, down to zero. The
// sum counts unsaved rows and leaves out the old quantity of the row being edited.
TEST_P(ChildReductions, AChildOrderReducesNoMoreThanTheOrderHolds) {
    // Order 3 holds 6 lemon pies in its closed parent and 2 in its pending child 3/01.
    const ReductionCase& c = GetParam();
    openItems("0000000003", "01");
    // Leaves the quantity with its editor open and does not post, so that the caller decides
    // whether the cell is left or the row is posted.
    const auto newReduction = [this](const char* quantity) {
        key(Qt::Key_Insert);
        typeProduct(QStringLiteral("101002"));
        typeCell("VRITEMORCEVE", QStringLiteral("45"));
        typeCell("QTITEMORCEVE", q(quantity));
    };
    if (*c.unsentFirst) {
        newReduction(c.unsentFirst);
        postRow();
        ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    }
    if (c.editTheSavedRow) {
        // Found by item number, which names the saved row itself and not just its product.
        ASSERT_TRUE(items().locate("NRITEMORCEVE", {data::Value("0000000001")}));
        typeCell("QTITEMORCEVE", q(c.quantity));
    } else {
        newReduction(c.quantity);
    }
    // Leaving the cell is enough to run the check, so a refusal shows here, before the row is
    // posted.
    key(Qt::Key_Tab);
    if (*c.message == '\0') {
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
        postRow();
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
        EXPECT_EQ(items().state(), data::DataSetState::Browse);
    } else {
        EXPECT_EQ(lastMessage(), q(c.message));
        EXPECT_EQ(grid()->selectedField(), QStringLiteral("QTITEMORCEVE"));
    }
}

// 6 + 2 = 8, so -8 leaves zero and passes while -9 does not. Editing the saved row takes its own 2
// out: 6 remain and -7 is refused. After an unsent -5 there are 3 left, so -4 is refused. The
// expected texts end with a space, which belongs to the message.
INSTANTIATE_TEST_SUITE_P(
    Items, ChildReductions,
    testing::Values(
        ReductionCase{"NewRowDownToNothing", false, "", "-8", ""},
        ReductionCase{"NewRowBelowNothing", false, "", "-9",
                      "A soma da quantidade do orçamento (8) com a quantidade informada (-9,00) deve ser maior ou igual a zero. "},
        ReductionCase{"TheSavedRowWithoutItsOldQuantity", true, "", "-6", ""},
        ReductionCase{"TheSavedRowBelowNothing", true, "", "-7",
                      "A soma da quantidade do orçamento (6) com a quantidade informada (-7,00) deve ser maior ou igual a zero. "},
        ReductionCase{"WithTheUnsentRows", false, "-5", "-4",
                      "A soma da quantidade do orçamento (3) com a quantidade informada (-4,00) deve ser maior ou igual a zero. "}),
    [](const testing::TestParamInfo<ReductionCase>& named) { return std::string(named.param.name); });

// ---- enabling

TEST_F(Items, TypingInTheGridPutsTheOrderIntoEditAndOnlyConfirmAndCancelLeadOut) {
    openItems("0000000002");
    ASSERT_TRUE(window->sbtVerificar()->isEnabled());
    // One typed digit is enough: the row goes into Edit and takes the header with it, and the
    // buttons below follow the header's state.
    typeCell("QTITEMORCEVE", QStringLiteral("5"));
    EXPECT_EQ(items().state(), data::DataSetState::Edit);
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    const int code = host::IndiceCol(*grid(), QStringLiteral("CDARVPROD"));
    EXPECT_TRUE(grid()->column(code).ellipsis) << "the product search while editing";
    EXPECT_TRUE(window->sbtConfirmar()->isEnabled());
    EXPECT_TRUE(window->sbtCancelar()->isEnabled());
    const EncomendaFrame& frame = window->frame();
    // The commands that leave or change the order are listed one by one, so a new command needs
    // its place here to be covered.
    for (QToolButton* command : {window->sbtVerificar(), window->sbtIncluir(), window->sbtAlterar(), window->sbtExcluir(),
                                 window->sbtImprimir(), window->sbtSair(), frame.sbtFiltro, frame.sbtGeraPed,
                                 frame.sbtEncoFilha, frame.sbtCadEntregaCru})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    EXPECT_FALSE(window->pgcPadrao()->isPageEnabled(window->tshFolhaDados()));

    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_EQ(items().state(), data::DataSetState::Browse);
    // The search button in the product column goes away with the end of the row's editing,
    // although the order itself has not been cancelled here.
    EXPECT_FALSE(grid()->column(code).ellipsis);
}

// ---- searching and saving

/// The cells of a list whose text does not fit its column, as "row,column: text".
QStringList cutCells(const QTableView& list) {
    QStringList cut;
    const QAbstractItemModel& model = *list.model();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString text = model.index(row, column).data().toString();
            // The visible part of a column may be smaller than its width: one 100 pixels wide that
            // starts at 250 in a viewport of 300 shows 50. With the margin of 6 pixels, a text of
            // 46 needs 52 and is reported as cut.
            const int shown = std::min(list.columnWidth(column), list.viewport()->width() - list.columnViewportPosition(column));
            if (list.fontMetrics().horizontalAdvance(text) + 6 > shown)
                cut << QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(text);
        }
    return cut;
}

TEST_F(Items, TheProductSearchFillsTheRowAtTheTablesValue) {
    startNewOrder();
    host::DialogHook::answer([](QDialog& search) {
        EXPECT_EQ(search.windowTitle(), QStringLiteral("Produto"));
        // Lets the list take its final layout before the widths are measured.
        QApplication::processEvents();
        EXPECT_EQ(cutCells(*search.findChild<QTableView*>(QStringLiteral("grdLista"))), QStringList()) << "columns fit their values";
        QTest::keyClicks(static_cast<host::PesquisarDialog&>(search).searchBox(), "2.02.002");
        search.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    clickCell("CDARVPROD");
    // F2 opens the editor of the product cell, and Ctrl+Return in it asks for the search. The
    // answer was queued above, since this key returns after the search has closed.
    key(Qt::Key_F2);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(itemText("CDARVPROD"), "2.02.002");
    EXPECT_EQ(itemText("NMPRODUTO"), "Pão de queijo");
    EXPECT_EQ(itemText("SGUNIDADE"), "UN");
    EXPECT_DOUBLE_EQ(items().field("VRITEMORCEVE").asFloat(), 10.0);
    EXPECT_DOUBLE_EQ(items().field("VRCUSTOESTPROD").asFloat(), 4.0);
    // Leaves the product cell, which runs its check once more on the picked code. The check has to
    // accept it without a message and without emptying the row.
    clickCell("QTITEMORCEVE");
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(itemText("CDARVPROD"), "2.02.002") << "leaving the cell keeps the code picked";
}

// While the search is open the focus is away from the grid, and an untouched new row could be
// dropped at that moment. The picked product would then land on the row before it.
TEST_F(Items, TheProductSearchFillsTheFreshRowItWasAskedFromAndNoOther) {
    openItems("0000000005");
    window->sbtAlterar()->click();
    ASSERT_EQ(header().state(), data::DataSetState::Edit);
    showItems();
    // Rows count from 0, so this is the second and last of the order's two rows. Down from it
    // opens the third, which is number 2 below.
    items().moveTo(1);
    clickCell("QTITEMORCEVE");
    key(Qt::Key_Down);
    ASSERT_EQ(items().recordCount(), 3);
    ASSERT_EQ(items().state(), data::DataSetState::Insert);
    host::DialogHook::answer([](QDialog& search) {
        QTest::keyClicks(static_cast<host::PesquisarDialog&>(search).searchBox(), "3.01.001");
        // The clerk looks at the list a moment: the dialog holds the focus meanwhile.
        QTest::qWait(50);
        search.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    clickCell("CDARVPROD");
    key(Qt::Key_F2);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(host::DialogHook::pending(), 0u);
    ASSERT_EQ(items().recordCount(), 3) << "the fresh row is still there";
    EXPECT_EQ(items().recNo(), 2);
    EXPECT_EQ(itemText("CDARVPROD"), "3.01.001");
    // The row the cursor came from must keep its quantity and price; its values are checked here
    // in the grid and again in the store after Confirm.
    EXPECT_EQ(itemValue("2.01.001", "QTITEMORCEVE").toDouble(), 1.0) << "the row before keeps its product";
    EXPECT_EQ(itemValue("2.01.001", "VRITEMORCEVE").toDouble(), 90.0);
    QApplication::setActiveWindow(window);  // as the desktop does when the dialog closes
    typeCell("QTITEMORCEVE", QStringLiteral("2"));
    confirm();
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    const data::DataPacket stored = storedItems();
    const auto row = [&](const char* product) { return storedRow(stored, "0000000005", product); };
    ASSERT_TRUE(row("2.01.001") && row("3.01.001") && row("1.01.002"));
    EXPECT_EQ(stored.value(*row("2.01.001"), "QTITEMORCEVE").toDouble(), 1.0);
    EXPECT_EQ(stored.value(*row("2.01.001"), "VRITEMORCEVE").toDouble(), 90.0);
    EXPECT_EQ(stored.value(*row("3.01.001"), "QTITEMORCEVE").toDouble(), 2.0);
}

// Compares the entered rows with what the server returns, once for a new order and once for a
// changed one, and the window's total before and after saving.
TEST_F(Items, ItemsEnteredInANewAndAnExistingOrderComeBackFromTheServerAsEntered) {
    startNewOrder(4);
    window->focusControl(ui().dbeVendedor);
    type(ui().dbeVendedor, QStringLiteral("1"));
    type(ui().dbeCdTipoRece, QStringLiteral("1"));
    type(ui().dbeCliente, QStringLiteral("98765432100"));  // Maria: no remarks, no rules for these
    leaveTo(ui().dbeEndereco);
    showItems();
    enterItem(QStringLiteral("202002"), QStringLiteral("3"), QStringLiteral("10,004"));
    // enterItem has dropped the empty row that its last Down opened, so another Down is needed to
    // get a row for the next product.
    key(Qt::Key_Down);
    enterItem(QStringLiteral("101002"), QStringLiteral("2"), QStringLiteral("45"), QStringLiteral("1"));
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    // The first row counts 3 x 10,00 = 30, with 10,004 rounded for the total. The second is 2 x 45
    // - 1 = 89.
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), 30.0 + 89.0);
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    // A new order has its number once it is saved, so it is read from the header after Confirm and
    // used to find the rows in the store.
    const std::string number = headerText("NRORCAEVENTO");
    ASSERT_FALSE(number.empty());
    showItems();
    EXPECT_EQ(items().recordCount(), 2);
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), 119.0);
    data::DataPacket stored = storedItems();
    const auto bread = storedRow(stored, number, "2.02.002");
    const auto pie = storedRow(stored, number, "1.01.002");
    ASSERT_TRUE(bread && pie);
    // The unit value is stored as typed, with its third decimal. The rounding belongs to the
    // totals and does not change the field.
    EXPECT_DOUBLE_EQ(stored.value(*bread, "VRITEMORCEVE").toDouble(), 10.004);
    EXPECT_DOUBLE_EQ(stored.value(*bread, "QTITEMORCEVE").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(stored.value(*pie, "VRDESCITOREV").toDouble(), 1.0);
    EXPECT_EQ(stored.value(*pie, "NMPRODUTO").toString(), "Torta de limão");

    // The existing order: one quantity changed, one item added.
    openItems("0000000006");
    ASSERT_TRUE(locateItem("2.01.001"));
    typeCell("QTITEMORCEVE", QStringLiteral("3"));
    // Posts the changed quantity and opens the row for the next product in one step.
    key(Qt::Key_Down);
    enterItem(QStringLiteral("202002"), QStringLiteral("4"), QStringLiteral("10,5"));
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    // Kept before saving, to show that loading the order again gives the same total and not one
    // summed another way.
    const double entered = ui().nedTotLiq->value();
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    stored = storedItems();
    EXPECT_DOUBLE_EQ(stored.value(*storedRow(stored, "0000000006", "2.01.001"), "QTITEMORCEVE").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(stored.value(*storedRow(stored, "0000000006", "2.02.002"), "VRITEMORCEVE").toDouble(), 10.5);
    showItems();
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), entered) << "the total of what was entered";
}

}  // namespace
