// Browsing the order list: the window's state on small screens, the captions and list texts of
// the orders, the details and total of the page in front after a reload, and the delivery address
// (shown as stored while browsing, filled from its source while a main order is edited, marked as
// required with the stage "L").

#include "order_window_fixture.h"

#include "order_window/header/delivery_address.h"
#include "order_window/shell/form_bindings.h"

#include "host/controls/dbgrid.h"
#include "host/controls/numberedit.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"

#include <QAbstractItemModel>
#include <QRadioButton>
#include <QToolButton>

namespace {

using namespace ore00200;
using namespace ore00200::testing_support;

// ---- the window's state by screen size

struct ScreenCase {
    // Becomes the test's name suffix through the generator passed to INSTANTIATE_TEST_SUITE_P, so
    // it has to be unique within the suite and made of letters, digits or underscores.
    const char* name;
    QSize screen;
    // Expected state for the first opening. The test derives the second expectation by negating
    // it.
    bool maximized;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the type. Failure messages then show the case's name instead of its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenSize : public OrderWindow, public testing::WithParamInterface<ScreenCase> {};

// Each case runs the rule in both directions: 640x480 opens maximized and is restored once the
// screen is 1024x768, while 640x400 and 800x480 open normal and become maximized at 640x480. Those
// two cases each match one dimension, so a rule that compared just the width or just the height
// would fail here.
TEST_P(ScreenSize, MaximizesOnlyExactly640By480) {
    const ScreenCase& c = GetParam();
    // Set before open(), because the first expectation is about the state the window gets while
    // opening.
    services.setScreenSize(c.screen);
    open();
    EXPECT_EQ(window->windowState().testFlag(Qt::WindowMaximized), c.maximized);
    // A later entry applies the rule again to the screen it finds.
    services.setScreenSize(c.maximized ? QSize(1024, 768) : QSize(640, 480));
    // A second entry with the same state has to hand back the window already open, not build
    // another; the next check relies on that same pointer.
    EXPECT_EQ(CriaLancOrcaFesta(services, state), window);
    EXPECT_EQ(window->windowState().testFlag(Qt::WindowMaximized), !c.maximized);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSize,
                         testing::Values(ScreenCase{"Exactly640x480", {640, 480}, true},
                                         ScreenCase{"Short640x400", {640, 400}, false},
                                         ScreenCase{"Wide800x480", {800, 480}, false}),
                         [](const testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

// ---- captions and the list's texts

struct CaptionCase {
    // Stored as NRSEQORCAEVE of the first order. It also feeds the test's name.
    const char* sequence;
    const char* caption;
};

class OrderCaption : public OrderWindow, public testing::WithParamInterface<CaptionCase> {};

// The caption is checked twice, in the record's DSORCAEVEN field and on the navigator. Sequence
// "01" adds "/01" after the number, whereas "00" and "*" leave it out, giving "0000000007 - ANA".
TEST_P(OrderCaption, NamesTheChildOrdersSequence) {
    server.headers[0]["NRSEQORCAEVE"] = GetParam().sequence;
    open();
    loadBranch();
    EXPECT_EQ(ctx().cdsOrcaEvento.field("DSORCAEVEN").asString(), GetParam().caption);
    EXPECT_EQ(window->dbnPadrao()->caption(), QString::fromLatin1(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(Sequences, OrderCaption,
                         testing::Values(CaptionCase{"01", "0000000007/01 - ANA"}, CaptionCase{"00", "0000000007 - ANA"},
                                         CaptionCase{"*", "0000000007 - ANA"}),
                         [](const testing::TestParamInfo<CaptionCase>& p) {
                             // A "*" is not allowed in a GoogleTest name, so that case gets a
                             // word; the others become "Sequence01" and "Sequence00".
                             return std::string(p.param.sequence) == "*" ? std::string("Unsaved")
                                                                         : "Sequence" + std::string(p.param.sequence);
                         });

struct ListTextCase {
    const char* name;
    int column;  ///< of the list page's grid
    // Overrides merged field by field into the first order; whatever is not named here keeps the
    // fixture's value.
    Fields row;  ///< what the first order holds
    const char* shown;
};

void PrintTo(const ListTextCase& c, std::ostream* os) { *os << c.name; }

class ListText : public OrderWindow, public testing::WithParamInterface<ListTextCase> {};

// The text is read through the grid's model rather than from the record, so the translation from
// code to text is part of what is tested. Codes without a text, such as status "9" or delivery
// type "X", have to give an empty cell.
TEST_P(ListText, ShowsTheCodesText) {
    for (const auto& [field, value] : GetParam().row) server.headers[0][field] = value;
    open();
    loadBranch();
    const QAbstractItemModel* list = window->dbgPadrao()->model();
    ASSERT_NE(list, nullptr);
    // Decoded as UTF-8 because expected texts such as "Executado pela Produção" hold accented
    // letters.
    EXPECT_EQ(list->data(list->index(0, GetParam().column)).toString(), QString::fromUtf8(GetParam().shown));
}

// Zero-based column positions in the list grid's model. If the grid's columns are reordered, these
// have to follow, or the cases will read another column.
constexpr int Cliente = 2, TipoEntrega = 4, Situacao = 5;

INSTANTIATE_TEST_SUITE_P(
    Columns, ListText,
    testing::Values(
        ListTextCase{"Pending", Situacao, {{"IDSITUORCEVE", "1"}}, "Pendente"},
        ListTextCase{"Closed", Situacao, {{"IDSITUORCEVE", "3"}}, "Fechado"},
        ListTextCase{"DoneByProduction", Situacao, {{"IDSITUORCEVE", "4"}}, "Executado pela Produção"},
        ListTextCase{"Cancelled", Situacao, {{"IDSITUORCEVE", "8"}}, "Cancelado"},
        ListTextCase{"UnknownStatus", Situacao, {{"IDSITUORCEVE", "9"}}, ""},
        ListTextCase{"AtTheBuffet", TipoEntrega, {{"IDENDENTOREV", "P"}}, "Entrega no Buffet"},
        ListTextCase{"AtTheClient", TipoEntrega, {{"IDENDENTOREV", "C"}}, "Entrega no Cliente"},
        ListTextCase{"AtAnotherBranch", TipoEntrega, {{"IDENDENTOREV", "D"}}, "Entrega em outra Filial"},
        ListTextCase{"NoDeliveryType", TipoEntrega, {{"IDENDENTOREV", ""}}, ""},
        ListTextCase{"UnknownDeliveryType", TipoEntrega, {{"IDENDENTOREV", "X"}}, ""},
        ListTextCase{"RegisteredClient", Cliente, {{"IDSITCLIOREV", "C"}, {"NMCLIEORCEVE", "DIGITADO"}}, "ANA"},
        ListTextCase{"NewClient", Cliente, {{"IDSITCLIOREV", "N"}, {"NMCLIEORCEVE", "DIGITADO"}}, "DIGITADO"},
        ListTextCase{"NoSituation", Cliente, {{"IDSITCLIOREV", ""}, {"NMCLIEORCEVE", "DIGITADO"}}, "DIGITADO"}),
    [](const testing::TestParamInfo<ListTextCase>& p) { return std::string(p.param.name); });

// ---- the page in front after a reload

struct ReloadCase {
    const char* name;
    bool firstOrderStays;  ///< the remembered order is still the list's first row
    // Counted in the server's list as it stands before any order is removed.
    std::size_t current;   ///< header row of the order current after the reload
    int items;
    double total;
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadOnTheItemsPage : public OrderWindow, public testing::WithParamInterface<ReloadCase> {};

// The items page stays in front during the reload, so its rows and total have to be refreshed
// without a page change. With the first order kept, the new item adds 5.00 x 2 to 40.01, giving
// 50.01 over three items. With it gone, 0000000005 becomes current, with its single item now at
// 2.00.
TEST_P(ReloadOnTheItemsPage, NarrowsAndTotalsTheNewItems) {
    const ReloadCase& c = GetParam();
    open();
    loadBranch();
    window->showPage(ui().tshItens);
    // Fixes the starting total, so that the value after the reload proves a new calculation. It is
    // an ASSERT because the later sums build on it.
    ASSERT_DOUBLE_EQ(ui().nedTotLiq->value(), 40.01);
    // The second load: order 0000000007 gains an item, 0000000005's item costs 2,00.
    server.items.push_back({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000007"}, {"NRSEQORCAEVE", "01"},
                            {"NRITEMORCEVE", "0000000004"}, {"VRITEMORCEVE", 5.0}, {"QTITEMORCEVE", 2.0}});
    server.items[2]["VRITEMORCEVE"] = 2.0;
    // Copied before the erase below, which shifts the rows: index 1 would no longer mean the same
    // order afterwards.
    const Fields expected = server.headers.at(c.current);
    if (!c.firstOrderStays) server.headers.erase(server.headers.begin());
    window->sbtVerificarClick();
    EXPECT_EQ(ctx().cdsOrcaEvento.field("NRORCAEVENTO").asString(), expected.at("NRORCAEVENTO").toString());
    EXPECT_EQ(ctx().cdsItemOrcaEven.recordCount(), c.items);
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), c.total);
}

INSTANTIATE_TEST_SUITE_P(Reloads, ReloadOnTheItemsPage,
                         testing::Values(ReloadCase{"SameFirstOrder", true, 0, 3, 50.01},
                                         ReloadCase{"RememberedOrderGone", false, 1, 1, 2.0}),
                         [](const testing::TestParamInfo<ReloadCase>& p) { return std::string(p.param.name); });

// ---- the delivery address

/// Addresses of the branches and clients the server knows; order 0000000005 (the main order)
/// belongs to the registered client F1 and names branch 0002 as its destination.
class DeliveryAddressFill : public OrderWindow {
protected:
    void SetUp() override {
        // The base has to run first, since the lines below change order rows it is expected to
        // have put in the server.
        OrderWindow::SetUp();
        server.branchAddresses["0001"] = {{"CDFILIAL", "0001"}, {"DSENDEFILI", "AV FILIAL, 1"}, {"CDPAIS", "0001"},
                                          {"NMPAIS", "BRASIL"}, {"NMBAIRFILI", "CENTRO"}, {"NMCONTFILI", "GERENTE"}};
        server.branchAddresses["0002"] = {{"CDFILIAL", "0002"}, {"DSENDEFILI", "RUA OUTRA, 2"}, {"CDPAIS", "0001"},
                                          {"NMBAIRFILI", "PORTO"}, {"NMCONTFILI", "LIA"}};
        // Two addresses for one client: the cases expect the first, so the second shows up in a
        // failure if the wrong row is taken.
        server.clientAddresses["F1"] = {
            {{"DSENDECLIE", "RUA CLIENTE, 3"}, {"NMBAIRRO", "JARDIM"}, {"DSPTOREFECLI", "PERTO DA PRACA"}, {"CDPAIS", "0001"}},
            {{"DSENDECLIE", "SEGUNDO ENDERECO"}}};
        server.newClientData = {{{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                                 {"DSENDECLIORE", "RUA NOVO, 4"}, {"DSPTOREFEORE", "ESQUINA"}, {"NMBAIRCLIORE", "VILA"}}};
        Fields& main = server.headers[1];
        main["CDCLIENTE"] = "F1";
        main["CDFILDESTENC"] = "0002";
        // The stored street and reference differ from every source's texts, so a test can tell an
        // untouched order from a refilled one.
        main["DSENDENTOREV"] = "GUARDADO, 9";
        main["DSREFENDOREV"] = "REFERENCIA GUARDADA";
    }
    // Reads the current order's record, not the edit on the form; some tests check both.
    std::string header(const char* field) { return ctx().cdsOrcaEvento.field(field).asString(); }
};

// The clicks end with First and Next, which lands on the second order however long the list is.
// None of the moves may ask the server for an address or raise a message.
TEST_F(DeliveryAddressFill, ABrowsedOrderShowsItsStoredAddressAndAsksNothing) {
    open();
    loadBranch();
    for (auto button : {host::DBNavigator::Button::Next, host::DBNavigator::Button::Last,
                        host::DBNavigator::Button::Prior, host::DBNavigator::Button::First,
                        host::DBNavigator::Button::Next})
        window->dbnPadrao()->button(button)->click();
    ASSERT_EQ(header("NRORCAEVENTO"), "0000000005");
    EXPECT_EQ(ui().dbeEndereco->text(), QStringLiteral("GUARDADO, 9"));
    EXPECT_EQ(ui().dbeReferencia->text(), QStringLiteral("REFERENCIA GUARDADA"));
    EXPECT_EQ(server.addressCalls(), 0);
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
}

struct FillCase {
    const char* name;
    // 0 is the buffet, 1 the client, 2 another branch.
    int deliveryType;   ///< position in cbbTpEntrega
    const char* client; ///< IDSITCLIOREV
    const char* destination;
    // The server method that has to be called, exactly once and with no other address call beside
    // it.
    const char* method;
    const char* street;
    const char* reference;
    const char* neighbourhood;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class DeliveryAddressSource : public DeliveryAddressFill, public testing::WithParamInterface<FillCase> {};

// Prepares the main order for one delivery type, runs the fill once by hand, then checks the
// server call, the record and the form. Empty results count too: branch 0002 has no reference, so
// the stored "REFERENCIA GUARDADA" has to be replaced by an empty text.
TEST_P(DeliveryAddressSource, FillsAMainOrderBeingEdited) {
    const FillCase& c = GetParam();
    server.headers[1]["IDSITCLIOREV"] = c.client;
    // Stored for another branch: the destination given below changes the address's source.
    server.headers[1]["CDFILDESTENC"] = c.deliveryType == 2 ? "0009" : c.destination;
    open();
    loadBranch();
    ctx().cdsOrcaEvento.next();
    ctx().cdsOrcaEvento.edit();
    // Set after edit(), as a change to the record itself. For the unnamed branch it goes from
    // "0009" to empty, and the lookup is still expected, leaving all three address texts blank.
    if (c.deliveryType == 2) ctx().cdsOrcaEvento.field("CDFILDESTENC").setValue(c.destination);
    {
        DetachedReactions byHand{&ctx().depEntregaChange};  // the fill below is the one counted
        ui().cbbTpEntrega->setCurrentIndex(c.deliveryType);
    }
    int codeReactions = 0;
    // Replaces the real reaction with a counter, so the test sees whether writing the country code
    // during the fill triggers it.
    ctx().dbePaisChange.handler = [&codeReactions] { ++codeReactions; };
    window->deliveryAddress().EnderecodeEntrega();
    EXPECT_EQ(server.calls(c.method), 1);
    // Together with the line above, this rules out a second lookup in another source.
    EXPECT_EQ(server.addressCalls(), 1);
    EXPECT_EQ(header("DSENDENTOREV"), c.street);
    EXPECT_EQ(header("DSREFENDOREV"), c.reference);
    EXPECT_EQ(header("NMBAIENTOREV"), c.neighbourhood);
    EXPECT_EQ(ui().dbeEndereco->text(), QString::fromLatin1(c.street));
    EXPECT_EQ(codeReactions, 0) << "the codes are written with their reactions detached";
    EXPECT_TRUE(ctx().dbePaisChange.attached);
    // "0002" differs from the "0001" held by the branches and the client, so the text really
    // changes and the reaction has to fire.
    ui().dbePais->setText(QStringLiteral("0002"));
    EXPECT_EQ(codeReactions, 1) << "and attached again afterwards";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DeliveryAddressSource,
    testing::Values(
        FillCase{"AtTheBuffet", 0, "C", "0002", "GetEndeFili", "AV FILIAL, 1", "AV FILIAL, 1", "CENTRO"},
        FillCase{"AtARegisteredClient", 1, "C", "0002", "GetCliente", "RUA CLIENTE, 3", "PERTO DA PRACA", "JARDIM"},
        FillCase{"AtANewClient", 1, "N", "0002", "GetGeral", "RUA NOVO, 4", "ESQUINA", "VILA"},
        FillCase{"AtAnotherBranch", 2, "C", "0002", "GetEnderecoFilial", "RUA OUTRA, 2", "", "PORTO"},
        FillCase{"AtAnUnnamedBranch", 2, "C", "", "GetEnderecoFilial", "", "", ""}),
    [](const testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

// Two separate conditions block the fill: the order is itself a child (sequence "01"), or it is a
// main order while stNrOrcaFilho holds a number. The delivery type's reaction stays attached here,
// so neither the selection nor the direct call may refill.
TEST_F(DeliveryAddressFill, AChildOrderOrOneBeingStartedIsNeverRefilled) {
    open();
    loadBranch();  // 0000000007/01
    ctx().cdsOrcaEvento.edit();
    ui().cbbTpEntrega->setCurrentIndex(0);
    window->deliveryAddress().EnderecodeEntrega();
    EXPECT_EQ(header("DSENDENTOREV"), "RUA A, 10");
    // Ends the first half's edit before moving on, so its delivery type change is dropped rather
    // than carried along.
    ctx().cdsOrcaEvento.cancel();

    ctx().cdsOrcaEvento.next();  // the main order, while a child order is being started
    ctx().cdsOrcaEvento.edit();
    state.stNrOrcaFilho = QStringLiteral("0000000005");
    ui().cbbTpEntrega->setCurrentIndex(0);
    window->deliveryAddress().EnderecodeEntrega();
    EXPECT_EQ(header("DSENDENTOREV"), "GUARDADO, 9");
    // Counts over both halves, so it also covers the child order above.
    EXPECT_EQ(server.addressCalls(), 0);
}

struct StageCase {
    const char* stage;
    bool required;
};

class DeliveryAddressStage : public OrderWindow, public testing::WithParamInterface<StageCase> {};

TEST_P(DeliveryAddressStage, MarksAndDemandsTheStreetOnlyWithStageL) {
    // Given before open(), because the colours are checked before any branch is loaded.
    server.parameters = {{"IDETAPENDENTINF", GetParam().stage}};
    open();
    // The casts give the list one element type, which the loop needs because the edits may be of
    // different classes.
    for (QWidget* edit : {static_cast<QWidget*>(ui().dbeEndereco), static_cast<QWidget*>(ui().dbePais),
                          static_cast<QWidget*>(ui().dbeEstado), static_cast<QWidget*>(ui().dbeCdMuni),
                          static_cast<QWidget*>(ui().dbeCdBairro)})
        EXPECT_EQ(edit->property("fieldColour").toString() == QLatin1String(CorObrigatoria), GetParam().required)
            << edit->objectName().toStdString();
    loadBranch();
    ctx().cdsOrcaEvento.next();  // 0000000005 has no street address
    ctx().cdsOrcaEvento.edit();
    QString error;
    try {
        // Signals a missing street by throwing. When nothing is thrown, error stays empty, which
        // is what the other stages expect.
        window->deliveryAddress().Vd_EnderecoEntrega();
    } catch (const host::AbortError& e) {
        error = e.text();
    }
    EXPECT_EQ(error, GetParam().required ? QStringLiteral("Endereço de entrega deve ser informado.") : QString());
    if (GetParam().required) {
        // The refusal also brings the form page to the front, where the street can be typed.
        EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, DeliveryAddressStage,
                         testing::Values(StageCase{"L", true}, StageCase{"N", false}, StageCase{"", false}),
                         [](const testing::TestParamInfo<StageCase>& p) {
                             // Tests the first character: an empty stage would otherwise be named
                             // just "Stage", so it gets "NoStage".
                             return *p.param.stage ? "Stage" + std::string(p.param.stage) : std::string("NoStage");
                         });

}  // namespace
