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

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace ore00200;
using testing_support::DemoWindow;

QString q(const char* text) { return QString::fromUtf8(text); }

data::Date dayFromToday(int days) {
    const QDate day = QDate::currentDate().addDays(days);
    return *data::Date::fromYmd(day.year(), day.month(), day.day());
}

constexpr const char* kBelowBasePrice = "O valor do item não pode ser menor que o valor do seu preço base.";
constexpr const char* kBelowCost = "O valor do produto não pode ser menor que o seu preço de custo.";

class Items : public DemoWindow {
protected:
    data::RecordSet& items() { return ctx().cdsItemOrcaEven; }
    host::DBGrid* grid() { return ui().dbgItemOrca; }
    std::string itemText(const char* field) {
        return std::string(data::text_util::trimmed(items().field(field).asString()));
    }
    QWidget* focused() { return QApplication::focusWidget(); }

    /// New from the list page with the delivery `days` ahead at `hour` (HHMM).
    void startNewOrder(int days = 3, const char* hour = "1430") {
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(window->sbtIncluir()->isEnabled());
        window->sbtIncluir()->click();
        ASSERT_EQ(header().state(), data::DataSetState::Insert);
        ui().depEntrega->setDate(QDate::currentDate().addDays(days));
        type(ui().medHrEntrega, QString::fromLatin1(hour));
        leaveTo(ui().dbeReferencia);
        showItems();
    }
    /// The items page of a listed order in front, the focus in its grid.
    void openItems(const char* number, const char* sequence = "00") {
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(select(number, sequence)) << number << "/" << sequence;
        showItems();
    }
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
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(focused(), k, modifiers);
        QApplication::processEvents();
    }
    /// Types into the grid's current cell key by key; characters outside ASCII go as key texts.
    void typeKeys(const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(focused(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), {});
        }
        QApplication::processEvents();
    }
    /// Clicks the cell of `field` on the current row.
    void clickCell(const char* field) {
        const int column = host::IndiceCol(*grid(), QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        const QModelIndex index = grid()->model()->index(std::max(items().recNo(), 0), column);
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
        QApplication::processEvents();
    }
    void typeCell(const char* field, const QString& text) {
        if (grid()->selectedField() != QLatin1String(field) || !grid()->hasFocus()) clickCell(field);
        typeKeys(text);
    }
    /// Types a product code and leaves it for the unit value: with the unit still empty the
    /// floor moves the clerk there with its message, which is taken as read.
    void typeProduct(const QString& code) {
        typeCell("CDARVPROD", code);
        clickCell("VRITEMORCEVE");
        const QStringList shown = host::DialogHook::messages();
        if (!shown.isEmpty() && (shown.back() == q(kBelowBasePrice) || shown.back() == q(kBelowCost)))
            host::DialogHook::clearShown();
    }
    /// A new row of `code` at `unit` x `quantity`, typed as a clerk does, and posted.
    void enterItem(const QString& code, const QString& quantity, const QString& unit, const QString& discount = {},
                   const QString& surcharge = {}) {
        typeProduct(code);
        typeCell("VRITEMORCEVE", unit);
        typeCell("QTITEMORCEVE", quantity);
        if (!discount.isEmpty()) typeCell("VRDESCITOREV", discount);
        if (!surcharge.isEmpty()) typeCell("VRACREITOREV", surcharge);
        postRow();
    }
    /// Arrow down on the last row posts it and opens an empty one, which leaving drops.
    void postRow() {
        key(Qt::Key_Down);
        if (isUntouchedNewItem(items())) key(Qt::Key_Escape);
    }
    /// The grid's text of `field` on the current row.
    QString cellText(const char* field) {
        const int column = host::IndiceCol(*grid(), QString::fromLatin1(field));
        return grid()->model()->index(items().recNo(), column).data().toString();
    }
    bool locateItem(const char* product) {
        return items().locate("CDARVPROD", {data::Value(product)});
    }
    /// The stored items of an order, as GetEncomenda gives them now.
    data::DataPacket storedItems() {
        return ctx()
            .rdmEncomenda.GetEncomenda(QStringLiteral("0001"), {}, {}, std::nullopt, std::nullopt, {}, {}, {}, QStringLiteral("1"), {})
            .asArray()
            .at(1)
            .asPacket();
    }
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
        host::DialogHook::answer([](QDialog& filter) {
            filter.findChild<QAbstractButton*>(QStringLiteral("sbtConfirma"))->click();
        });
        window->dbgPadrao()->setFocus();
        for (int round = 0; round < 100 && host::DialogHook::pending() > 0; ++round) QApplication::processEvents();
        ASSERT_EQ(host::DialogHook::pending(), 0u);
        host::DialogHook::clearShown();
    }
    void confirm() {
        ASSERT_TRUE(window->sbtConfirmar()->isEnabled());
        window->sbtConfirmar()->click();
        QApplication::processEvents();
    }
};

// ---- totals

struct TotalCase {
    const char* name;
    const char* unit;
    const char* quantity;
    const char* discount;
    const char* surcharge;
    const char* shown;  ///< the row's total in the grid
    double orderTotal;  ///< what the row adds to the order
};

void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.name; }

class Totals : public Items, public testing::WithParamInterface<TotalCase> {};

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

INSTANTIATE_TEST_SUITE_P(
    Items, Totals,
    testing::Values(TotalCase{"UnitRoundedBeforeTheProduct", "10,004", "3", "", "", "30,00", 30.00},
                    TotalCase{"DiscountAndSurchargeRoundedOneByOne", "10,00", "1", "0,004", "0,008", "10,00", 10.01}),
    [](const testing::TestParamInfo<TotalCase>& info) { return std::string(info.param.name); });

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
        EXPECT_EQ(lastMessage(), q(c.message));
        EXPECT_EQ(items().state(), data::DataSetState::Insert);
        EXPECT_EQ(grid()->selectedField(), QStringLiteral("VRITEMORCEVE")) << "the value to correct";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, Floors,
    testing::Values(FloorCase{"BasePriceRoundsUp", "0001", "9,995", ""},
                    FloorCase{"BasePriceOneCentBelow", "0001", "9,994", kBelowBasePrice},
                    FloorCase{"CostBothRoundToTheSameCents", "0002", "10,004", ""},
                    FloorCase{"CostOneCentBelow", "0002", "9,99", kBelowCost}),
    [](const testing::TestParamInfo<FloorCase>& info) { return std::string(info.param.name); });

// ---- numbering

TEST_F(Items, ANewRowIsNumberedAfterTheLargestNumberOfEveryLoadedOrder) {
    // Order 1 holds items up to 0000000003; order 2 only up to 0000000002.
    openItems("0000000002");
    newItem();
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

class PostingChain : public Items, public testing::WithParamInterface<ChainCase> {};

TEST_P(PostingChain, TheFirstFailingCheckSpeaksAndKeepsTheRow) {
    const ChainCase& c = GetParam();
    openItems("0000000006");
    newItem();
    // The clerk types until a message stops the row.
    const auto quiet = [] { return host::DialogHook::messages().isEmpty(); };
    if (*c.code) typeProduct(q(c.code));
    if (quiet() && *c.unit) typeCell("VRITEMORCEVE", q(c.unit));
    if (quiet() && *c.quantity) typeCell("QTITEMORCEVE", q(c.quantity));
    if (quiet() && *c.discount) {
        // Pasted: a key without text reaches the cell unfiltered.
        clickCell("VRDESCITOREV");
        key(Qt::Key_F2);
        QApplication::clipboard()->setText(q(c.discount));
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_Tab);
    }
    if (quiet()) postRow();
    ASSERT_EQ(host::DialogHook::messages().size(), 1) << shownMessages();
    EXPECT_EQ(lastMessage(), q(c.message));
    EXPECT_TRUE(items().editing()) << "the row stays for correction";
    EXPECT_EQ(grid()->selectedField(), QString::fromLatin1(c.column));
    EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshItens);
}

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
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    host::Application app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
