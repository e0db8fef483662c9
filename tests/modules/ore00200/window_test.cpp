// The order window on the offscreen platform against a real server on loopback: creation and the
// first load, a browsed order shown in the form, refresh keeping the order, the branch panel, the
// filter dialog and the payment page.

#include "order_window_fixture.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_state.h"
#include "order_window/shell/module_entry.h"
#include "order_window/shell/window_frame.h"

#include "ui_cli_ore00200.h"
#include "ui_cli_ore00201.h"

#include "host/controls/dateedit.h"
#include "host/controls/dbgrid.h"
#include "host/controls/dbrichmemo.h"
#include "host/controls/datasource.h"
#include "host/controls/maskedit.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace ore00200;
using namespace ore00200::testing_support;

// Pins the ten arguments of the load call. Compared with the filter dialog test further down,
// position 0 is the branch, 1 and 2 the order number range, 5 the seller list, 8 the status digits
// and 9 the new client's name. A fresh filter therefore asks for status "1" alone, with no branch.
TEST_F(OrderWindow, CreationLoadsPendingOrdersForNoBranchYet) {
    open();
    ASSERT_EQ(server.loads(), 1u);
    const rpc::Array expected{"", "", "", nullptr, nullptr, "", "", "", "1", ""};
    EXPECT_TRUE(server.lastLoad() == expected);
    EXPECT_TRUE(state.boStCriado);
    EXPECT_TRUE(ctx().cdsOrcaEvento.active());
    // The auxiliary sets must be open as soon as the window exists, not only when their pages are
    // first shown.
    EXPECT_TRUE(ctx().cdsErro.active() && ctx().cdsLocalImpre.active() && ctx().cdsPrecoZero.active());
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
}

// A control that names a field but has no data source would just stay blank on screen, so the
// links are checked by walking the form rather than by listing the edits.
TEST_F(OrderWindow, EveryBoundControlOfTheFormHasItsLink) {
    open();
    int bound = 0;
    for (auto* edit : window->findChildren<host::BoundLineEdit*>()) {
        // Edits without a field name are plain inputs and are not expected to have a source.
        if (edit->dataField().isEmpty()) continue;
        ++bound;
        EXPECT_NE(edit->dataSource(), nullptr) << edit->objectName().toStdString();
    }
    // Keeps the loop from passing without checking anything, as it would if findChildren matched
    // no bound edit.
    EXPECT_GT(bound, 0);
    for (auto* grid : {ui().dbgItemOrca, ui().dbgPrazoPgClie, ui().dbgObsInt})
        EXPECT_NE(grid->dataSource(), nullptr) << grid->objectName().toStdString();
    // Having a source is not enough: these three check that it leads to the right record set, one
    // each for items, orders and internal notes.
    EXPECT_EQ(ui().dbgItemOrca->dataSource()->dataSet(), &ctx().cdsItemOrcaEven);
    EXPECT_EQ(ui().dbeVendedor->dataSource()->dataSet(), &ctx().cdsOrcaEvento);
    EXPECT_EQ(ui().memObsInt->dataSource()->dataSet(), &ctx().cdsObsInt);
}

// While the window is open the entry function returns the existing one. Closing clears boStCriado,
// and the next call has to build again.
TEST_F(OrderWindow, EntryTwiceShowsTheSameWindowAndAfterCloseANewOne) {
    TfrmEncomenda& first = open();
    EXPECT_EQ(CriaLancOrcaFesta(services, state), &first);
    first.close();
    EXPECT_FALSE(state.boStCriado);
    TfrmEncomenda* second = CriaLancOrcaFesta(services, state);
    EXPECT_NE(second, nullptr);
    // The second load is the proof of a new window. The pointers are not asserted to differ,
    // because a new object may get the address of an old one.
    EXPECT_EQ(server.loads(), 2u);
    if (second != &first) delete second;
}

TEST_F(OrderWindow, AServerThatIsDownIsReportedOnceAndTheWindowStillOpens) {
    int freePort = 0;
    {
        // The probe only serves to obtain a port number. Its scope ends before the window opens,
        // so the connection goes to a port where nothing listens any more.
        rpc::RpcServer probe;
        freePort = probe.start("127.0.0.1");
    }
    services.setServer(QStringLiteral("127.0.0.1"), freePort);
    // The failed load has to end as one message to the user and a closed order set, not as an
    // exception out of the window's creation.
    ASSERT_NO_THROW(open());
    EXPECT_EQ(host::DialogHook::messages().size(), 1);
    EXPECT_FALSE(ctx().cdsOrcaEvento.active());
}

// Checks three layers for the same record: the controls, the calculated description and the
// display texts made from stored codes. The two orders differ in client kind, delivery type and
// time, so a control that is not refreshed shows up after the move to the second one.
TEST_F(OrderWindow, ABrowsedOrderShowsWhatItHolds) {
    open();
    loadBranch();
    EXPECT_EQ(ui().medNrOrcamento->Text(), QStringLiteral("0000000007"));
    EXPECT_EQ(ui().edtNrSeq->text(), QStringLiteral("01"));
    EXPECT_EQ(ui().depEntrega->GetDate(), data::Date::fromYmd(2026, 12, 24));
    EXPECT_EQ(ui().medHrEntrega->Text(), QStringLiteral("0930"));
    EXPECT_EQ(ui().cbbTpEntrega->currentIndex(), 1);
    EXPECT_TRUE(ui().rbtJaCad->isChecked());
    EXPECT_FALSE(ui().rbtNovoClie->isChecked());
    EXPECT_EQ(ui().dbeVendedor->text(), QStringLiteral("0007"));
    EXPECT_EQ(ui().dbeNmVendedor->text(), QStringLiteral("JOSE"));
    EXPECT_EQ(ui().dbeEndereco->text(), QStringLiteral("RUA A, 10"));
    EXPECT_EQ(ui().dbeNmPais->text(), QStringLiteral("BRASIL"));
    EXPECT_EQ(ui().dbeCliente->text(), QStringLiteral("123.456.789-01"));
    // The description joins number, sequence and client name. Order 5 below has no "/" part: its
    // sequence is "00", as the payment terms built for it later in these tests show.
    EXPECT_EQ(ctx().cdsOrcaEvento.field("DSORCAEVEN").asString(), "0000000007/01 - ANA");
    EXPECT_EQ(ctx().cdsOrcaEvento.field("IDSITUORCEVE").displayText(), "Pendente");
    EXPECT_EQ(ctx().cdsOrcaEvento.field("IDENDENTOREV").displayText(), "Entrega no Cliente");
    EXPECT_EQ(ctx().cdsOrcaEvento.field("IDTPFORMPGTOREV").displayText(), "E");

    // Moving the record must also flip the radio pair, take the combo from index 1 to 2 and the
    // time from 0930 to 1400.
    ctx().cdsOrcaEvento.next();
    EXPECT_EQ(ctx().cdsOrcaEvento.field("DSORCAEVEN").asString(), "0000000005 - BETO");
    EXPECT_EQ(ctx().cdsOrcaEvento.field("NMCLIENTE").asString(), "BETO");
    EXPECT_TRUE(ui().rbtNovoClie->isChecked());
    EXPECT_FALSE(ui().rbtJaCad->isChecked());
    EXPECT_EQ(ui().cbbTpEntrega->currentIndex(), 2);
    EXPECT_EQ(ui().medHrEntrega->Text(), QStringLiteral("1400"));
}

// The second order is made current first, since a reload that simply landed on the first row would
// otherwise pass unnoticed.
TEST_F(OrderWindow, RefreshKeepsTheCurrentOrderWhenStillListed) {
    open();
    loadBranch();
    ctx().cdsOrcaEvento.next();
    ASSERT_EQ(ctx().cdsOrcaEvento.field("NRORCAEVENTO").asString(), "0000000005");
    window->sbtVerificarClick();
    EXPECT_EQ(ctx().cdsOrcaEvento.field("NRORCAEVENTO").asString(), "0000000005");
    // The refresh has to repeat the branch in its first argument, not fall back to the branchless
    // load made at creation.
    EXPECT_TRUE(server.lastLoad().at(0) == rpc::Variant("0001"));
}

// The narrowing of the items follows the current order only while the items page is in front, so
// the page must be shown before the counts mean anything.
TEST_F(OrderWindow, TheItemsPageShowsOnlyTheCurrentOrdersItemsAndItsTotal) {
    open();
    loadBranch();
    window->showPage(ui().tshItens);
    EXPECT_EQ(ctx().cdsItemOrcaEven.recordCount(), 2);
    // 10,004 x 3 shows 30,00; 10,00 x 1 - 0,004 + 0,008 adds 10,01 to the order: 40,01.
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), 40.01);
    ctx().cdsOrcaEvento.next();
    EXPECT_EQ(ctx().cdsItemOrcaEven.recordCount(), 1);
    EXPECT_DOUBLE_EQ(ui().nedTotLiq->value(), 1.0);
    // Going back to the first order behind the form page leaves the single item of the second
    // order in view. A count of 2 here would mean that the narrowing also ran for a hidden page.
    window->showPage(window->tshFormulario());
    ctx().cdsOrcaEvento.first();
    EXPECT_EQ(ctx().cdsItemOrcaEven.recordCount(), 1) << "with the form page in front the items are not narrowed";
}

// One way through the field: the text the user types, the one-letter code kept in the record and
// the text displayed for that code.
struct PresentationCase {
    const char* typed;
    const char* stored;
    const char* shown;
};

class ItemPresentation : public OrderWindow, public testing::WithParamInterface<PresentationCase> {};

TEST_P(ItemPresentation, IsTypedAndShownByItsCatalogueText) {
    const PresentationCase& c = GetParam();
    open();
    loadBranch();
    data::RecordSet& items = ctx().cdsItemOrcaEven;
    items.first();
    // The row must be in edit state before setText, which takes the typed text through the field's
    // own conversion instead of storing it as it is.
    items.edit();
    items.field("IDAPRPROENTR").setText(c.typed);
    // On the edited row: posting runs the item chain, whose server calls this server does not
    // answer (the typed presentation through the whole post is in the items test).
    EXPECT_EQ(items.field("IDAPRPROENTR").asString(), c.stored);
    EXPECT_EQ(items.field("IDAPRPROENTR").displayText(), c.shown);
    items.cancel();
}

// The last case is the fallback: "qualquer" matches no catalogue text, is stored as D and so reads
// back as "Desmontado".
INSTANTIATE_TEST_SUITE_P(Codes, ItemPresentation,
                         testing::Values(PresentationCase{"Crú", "C", "Crú"}, PresentationCase{"Preparado", "P", "Preparado"},
                                         PresentationCase{"Desmontado", "D", "Desmontado"},
                                         PresentationCase{"qualquer", "D", "Desmontado"}));

// Searches the hook's record of dialogs shown, so it also finds one that has already closed. That
// record outlives single actions, which is why tests call clearShown before the step they want to
// observe.
bool filterDialogShown() {
    for (const auto& dialog : host::DialogHook::shown())
        if (dialog.kind == QLatin1String("frmFiltroEnco")) return true;
    return false;
}

// For tests where entering or leaving the branch code is the trigger, so they need an active
// window and real focus changes instead of direct handler calls.
class BranchPanelFocus : public OrderWindow {
protected:
    // Qt gives keyboard focus only within the active window, hence the wait for activation.
    // Clearing the record last makes filterDialogShown answer only for what the test does
    // afterwards. The function returns void because the ASSERT macros require it.
    void showWindow() {
        open();
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
        host::DialogHook::clearShown();
    }
    // Types the code key by key and then moves the focus to the list grid, which is what sets off
    // the panel's check. Waiting for the focus first lets the entry into the field finish before
    // it is cleared. An empty code sends no keys and leaves the field cleared.
    void typeBranchAndLeave(const char* code) {
        ui().medCdFilial->setFocus();
        ASSERT_TRUE(waitFor([this] { return ui().medCdFilial->hasFocus(); }));
        ui().medCdFilial->clear();
        QTest::keyClicks(ui().medCdFilial, QString::fromLatin1(code));
        window->dbgPadrao()->setFocus();
    }
};

// The window starts with a branch already filled in and named, yet "new" stays disabled until the
// user has left the panel. The first activation also uses up boPrimVez.
TEST_F(BranchPanelFocus, TheFirstActivationWaitsInTheBranchCodeWithNewDisabled) {
    showWindow();
    EXPECT_EQ(ui().medCdFilial->Text(), QStringLiteral("0001"));
    EXPECT_EQ(ui().edtNmFilial->text(), QStringLiteral("MATRIZ"));
    EXPECT_TRUE(ui().medCdFilial->isEnabled());
    EXPECT_FALSE(window->sbtIncluir()->isEnabled());
    EXPECT_FALSE(state.boPrimVez);
}

TEST_F(BranchPanelFocus, AKnownCodeIsPaddedNamedAndLeavingOpensTheFilter) {
    showWindow();
    typeBranchAndLeave("1");
    // Polled, because the dialog need not be open yet when the call that moves the focus returns.
    ASSERT_TRUE(waitFor(filterDialogShown));
    EXPECT_EQ(ui().medCdFilial->Text(), QStringLiteral("0001"));
    EXPECT_EQ(ui().edtNmFilial->text(), QStringLiteral("MATRIZ"));
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
    // The focus stays where the user took it, so the list the filter loads is not closed again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->dbgPadrao()->hasFocus());
}

// Uses a real Tab key instead of setFocus on the grid, because the route the focus takes is the
// point of the test.
TEST_F(BranchPanelFocus, TabOutOfTheCodeInsideTheMdiFrameOpensTheFilter) {
    // As the shell shows it: Tab passes the focus through the MDI frame on its way out.
    QMdiArea area;
    open();
    area.addSubWindow(window);
    area.show();
    window->show();
    // Once the window is embedded, the area is the top-level widget, so activation is requested
    // from it and awaited on it.
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(waitFor([&area] { return area.isActiveWindow(); }));
    host::DialogHook::clearShown();
    ui().medCdFilial->setFocus();
    ASSERT_TRUE(waitFor([this] { return ui().medCdFilial->hasFocus(); }));
    QTest::keyClick(ui().medCdFilial, Qt::Key_Tab);
    EXPECT_TRUE(waitFor(filterDialogShown));
    // The area is a local object and would destroy the embedded window along with its frame.
    // Taking the window out first leaves it alive for the fixture.
    area.removeSubWindow(window);
}

// The code is padded before it is looked up, so the refused "9" stays in the field as "0009". The
// filter is checked last, after the focus has come back, when a wrongly opened dialog would
// already be on record.
TEST_F(BranchPanelFocus, AnUnknownCodeIsRefusedAndTheFocusReturns) {
    showWindow();
    typeBranchAndLeave("9");
    ASSERT_TRUE(waitFor([] { return !host::DialogHook::messages().isEmpty(); }));
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Filial não cadastrada.")});
    EXPECT_TRUE(waitFor([this] { return ui().medCdFilial->hasFocus(); }));
    EXPECT_EQ(ui().medCdFilial->Text(), QStringLiteral("0009"));
    EXPECT_FALSE(filterDialogShown());
}

// A missing code has a message of its own, distinct from the one for a code that is not
// registered.
TEST_F(BranchPanelFocus, AnEmptyCodeIsRefused) {
    showWindow();
    typeBranchAndLeave("");
    ASSERT_TRUE(waitFor([] { return !host::DialogHook::messages().isEmpty(); }));
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Filial deve ser informada.")});
}

TEST_F(BranchPanelFocus, EnteringThePanelEmptiesTheListAndShowsTheListPage) {
    showWindow();
    loadBranch();
    window->showPage(window->tshFormulario());
    // The focus has to be outside the panel first. If it were already in the code field, the later
    // setFocus would change nothing and the entry handling would not run.
    window->dbgPadrao()->setFocus();
    waitFor([this] { return !ui().medCdFilial->hasFocus(); });
    ui().medCdFilial->setFocus();
    ASSERT_TRUE(waitFor([this] { return !ctx().cdsOrcaEvento.active(); }));
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFolhaDados());
}

// The setting must be made before the window opens. The record of dialogs is not cleared after
// showing, since the filter opens by itself at that moment and would be lost.
TEST_F(OrderWindow, ATiedModuleLocksThePanelAndOpensTheFilterAtOnce) {
    services.setModuFili(true);
    open();
    window->show();
    ASSERT_TRUE(waitFor(filterDialogShown));
    EXPECT_FALSE(ui().medCdFilial->isEnabled());
    EXPECT_FALSE(ui().btnFilial->isEnabled());
}

TEST_F(OrderWindow, TheFilterDialogStoresItsChoicesAndReloads) {
    open();
    loadBranch();
    const std::size_t loadsBefore = server.loads();
    // Answers are queued before the click because the dialog is modal: sbtFiltroClick returns only
    // after it has closed.
    host::DialogHook::answer([](QDialog& dialog) {
        auto* de = dialog.findChild<host::MaskEdit*>(QStringLiteral("medDeEnco"));
        auto* ate = dialog.findChild<host::MaskEdit*>(QStringLiteral("medAteEnco"));
        de->setValueText(QStringLiteral("2"));
        ate->setValueText(QStringLiteral("9"));
        dialog.findChild<QCheckBox*>(QStringLiteral("chbFechado"))->setChecked(true);
        dialog.findChild<QCheckBox*>(QStringLiteral("chbEncerrado"))->setChecked(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("edtNovoClie"))->setText(QStringLiteral("Ana"));
        static_cast<TfrmFiltroEnco&>(dialog).sbtConfirma()->click();
    });
    window->sbtFiltroClick();
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
    // Confirming must cause exactly one reload; a second one would mean that the list is also
    // fetched from elsewhere.
    ASSERT_EQ(server.loads(), loadsBefore + 1);
    // The typed 2 and 9 are padded to ten digits. The two ticked boxes add their digits to the "1"
    // of the pending status already chosen, giving "137".
    const rpc::Array expected{"0001", "0000000002", "0000000009", nullptr, nullptr, "", "", "", "137", "Ana"};
    EXPECT_TRUE(server.lastLoad() == expected);
    EXPECT_EQ(ctx().Filtro.Situacao, QStringLiteral("137"));
}

// Two dialogs are nested here: the search button pressed in the first answer opens the list, so
// the second answer runs while the first is still in progress. The answers must be queued in that
// order.
TEST_F(OrderWindow, TheSellerListIsChosenInTheMultiChoiceSearch) {
    server.lookups["ORE00201.qryVendedor"] = {
        {data::textField("CDVENDEDOR", 4), data::textField("NMFANVEN", 50)},
        {{{"CDVENDEDOR", "0001"}, {"NMFANVEN", "ANA"}}, {{"CDVENDEDOR", "0002"}, {"NMFANVEN", "BIA"}}}};
    open();
    loadBranch();
    host::DialogHook::answer([](QDialog& dialog) {
        // Choosing the list option comes before the search, whose button is then expected to be
        // enabled.
        dialog.findChild<QRadioButton*>(QStringLiteral("rbtLVendedor"))->setChecked(true);
        auto* search = dialog.findChild<QToolButton*>(QStringLiteral("sbtVendedor"));
        ASSERT_TRUE(search->isEnabled());
        search->click();
        static_cast<TfrmFiltroEnco&>(dialog).sbtConfirma()->click();
    });
    host::DialogHook::answer([](QDialog& list) {
        auto* grid = list.findChild<QTableView*>(QStringLiteral("grdLista"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->model()->rowCount(), 2);
        // Ticks row 1, the second seller, so a result taken from the first row or from the whole
        // list would give a different text than "0002".
        grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        list.accept();
    });
    window->sbtFiltroClick();
    // An empty queue proves that both dialogs really opened; otherwise the assertions inside an
    // answer would never have run.
    EXPECT_TRUE(host::DialogHook::unanswered().empty());
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
    EXPECT_FALSE(ctx().Filtro.Vendedor.Geral);
    EXPECT_EQ(ctx().Filtro.Vendedor.Lista, QStringLiteral("0002"));
    EXPECT_TRUE(server.lastLoad().at(5) == rpc::Variant("0002"));
}

// With no rows to offer, the search reports the fact instead of opening an empty list, so only the
// filter dialog gets an answer.
TEST_F(OrderWindow, ASellerSearchOverNoSellersSaysSo) {
    server.lookups["ORE00201.qryVendedor"] = {{data::textField("CDVENDEDOR", 4), data::textField("NMFANVEN", 50)}, {}};
    open();
    host::DialogHook::answer([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("rbtLVendedor"))->setChecked(true);
        dialog.findChild<QToolButton*>(QStringLiteral("sbtVendedor"))->click();
    });
    window->sbtFiltroClick();
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Não há vendedor cadastrado.")});
}

TEST_F(OrderWindow, TheProductListNamesTheBranchUnderItsTitle) {
    server.lookups["ORE00201.qryProduto"] = {
        {data::textField("CDPRODUTO", 10), data::textField("CDARVPROD", 20), data::textField("NMPRODUTO", 50),
         data::textField("SGUNIDADE", 10)},
        {{{"CDPRODUTO", "0000000001"}, {"CDARVPROD", "1.01.001"}, {"NMPRODUTO", "BOLO"}, {"SGUNIDADE", "KG"}}}};
    open();
    loadBranch();
    // The texts are copied out while the list is open, because the dialog cannot be relied on once
    // the click has returned. The branch must be loaded beforehand, as the subtitle is made from
    // it.
    QString title, subtitle;
    host::DialogHook::answer([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("rbtLProduto"))->setChecked(true);
        dialog.findChild<QToolButton*>(QStringLiteral("sbtProduto"))->click();
    });
    host::DialogHook::answer([&title, &subtitle](QDialog& list) {
        title = list.windowTitle();
        subtitle = list.findChild<QLabel*>(QStringLiteral("lblSubtitulo"))->text();
    });
    window->sbtFiltroClick();
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
    EXPECT_EQ(title, QStringLiteral("Produto"));
    EXPECT_EQ(subtitle, QStringLiteral("Filial 0001"));
}

// The key goes to the radio button, not to the search button beside it. The second answer runs
// only if a list opens, so its flag is the evidence.
TEST_F(OrderWindow, F9OnAListButtonRunsItsSearch) {
    server.lookups["ORE00201.qryCliente"] = {
        {data::textField("CDCLIENTE", 21), data::textField("NRINSJURCLIE", 20), data::textField("NMFANTCLIE", 50),
         data::textField("NMRAZSOCCLIE", 50), data::textField("IDTPIJURCLIE", 1)},
        {{{"CDCLIENTE", "F12345678909"}, {"NRINSJURCLIE", "12345678909"}, {"NMFANTCLIE", "ANA"}, {"IDTPIJURCLIE", "F"}}}};
    open();
    bool listShown = false;
    host::DialogHook::answer([](QDialog& dialog) {
        auto* lista = dialog.findChild<QRadioButton*>(QStringLiteral("rbtLCliente"));
        lista->setChecked(true);
        QTest::keyClick(lista, Qt::Key_F9);
    });
    host::DialogHook::answer([&listShown](QDialog&) { listShown = true; });
    window->sbtFiltroClick();
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
}

/// The pending parent order 0000000005 paid by payment form 01 with the given shares (30, 60, ...
/// days), with the payment page in front and the order being edited.
class PaymentPage : public OrderWindow {
protected:
    // The server's data is prepared before the window opens so that the loads bring it in. Each
    // share gets a term 30 days after the previous one: {50, 50} becomes 50% at 30 days and 50% at
    // 60. Record 1 of the headers is order 5, which next() makes current, and edit() comes after
    // the page is shown.
    void openWithShares(const std::vector<double>& shares) {
        server.headers[1]["IDTPFORMPGTOREV"] = "V";
        server.headers[1]["CDFORMPGTO"] = "01";
        int days = 0;
        for (double share : shares)
            server.paymentTerms.push_back({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                                           {"QTDIASPGTOREV", double(days += 30)}, {"VRPERCPGTOREV", share}});
        server.lookups["ORE00200.qryFormPgto"] = {{data::textField("CDFORMPGTO", 2), data::textField("NMFORMPGTO", 30)},
                                                  {{{"CDFORMPGTO", "01"}, {"NMFORMPGTO", "BOLETO"}}}};
        open();
        loadBranch();
        ctx().cdsOrcaEvento.next();
        window->showPage(ui().tshFormPag);
        ctx().cdsOrcaEvento.edit();
        host::DialogHook::clearShown();
    }
};

// The shares of one order and whether their sum lets the user leave the payment page.
struct SharesCase {
    const char* name;
    std::vector<double> shares;
    bool leaves;
};

// Found by GoogleTest through the argument's namespace; it prints the case name in failure reports
// instead of the raw bytes of the struct.
void PrintTo(const SharesCase& c, std::ostream* os) { *os << c.name; }

class PaymentShares : public PaymentPage, public testing::WithParamInterface<SharesCase> {};

TEST_P(PaymentShares, MustAddUpTo100ToLeaveThePage) {
    const SharesCase& c = GetParam();
    openWithShares(c.shares);
    ASSERT_EQ(ctx().cdsPrazoPgto.recordCount(), static_cast<int>(c.shares.size()));
    // As a click on the form page's tab (the list page is closed while the order is edited).
    window->pgcPadrao()->setCurrentWidget(window->tshFormulario());
    // A refusal shows in two ways: the payment page is in front again and exactly one message was
    // given. When leaving is allowed, there must be no message at all.
    if (c.leaves) {
        EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
        EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << host::DialogHook::messages().join(QLatin1Char('|')).toStdString();
    } else {
        EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshFormPag);
        EXPECT_EQ(host::DialogHook::messages(),
                  QStringList{QStringLiteral("Soma do(s) percentual(is) do(s) prazo(s) de pagamento deve totalizar 100%.")});
    }
}

// The sum is judged in hundredths, not as raw doubles. 1.07 + 64.57 + 34.36 is 107 + 6457 + 3436 =
// 10000 hundredths and passes, while 50 + 49.99 gives 9999 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Sums, PaymentShares,
    testing::Values(SharesCase{"HalfAndHalf", {50, 50}, true}, SharesCase{"ShortByACent", {50, 49.99}, false},
                    SharesCase{"ThirdsExactlyHundred", {33.33, 33.33, 33.34}, true},
                    SharesCase{"HundredInHundredthsThoughNotInDoubles", {1.07, 64.57, 34.36}, true}),
    [](const testing::TestParamInfo<SharesCase>& p) { return std::string(p.param.name); });

// One term to add beside the existing one, which is 100% at 30 days.
struct TermCase {
    const char* name;
    double days;
    double share;
    const char* message;  ///< empty: the term is posted
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class PaymentTerm : public PaymentPage, public testing::WithParamInterface<TermCase> {};

TEST_P(PaymentTerm, IsCheckedWhenPosted) {
    const TermCase& c = GetParam();
    openWithShares({100});
    data::RecordSet& terms = ctx().cdsPrazoPgto;
    terms.append();
    terms.field("QTDIASPGTOREV").setValue(c.days);
    terms.field("VRPERCPGTOREV").setValue(c.share);
    QString error;
    // A refused post throws AbortError with the message for the user; its text is kept so that
    // accepted and refused cases share one comparison.
    try {
        terms.post();
    } catch (const host::AbortError& e) {
        error = e.text();
    }
    EXPECT_EQ(error, QString::fromUtf8(c.message));
    if (error.isEmpty()) {
        // The test never sets the order number, so finding it here shows that the new term was
        // tied to the current order.
        EXPECT_EQ(terms.field("NRORCAEVENTO").asString(), "0000000005");
        EXPECT_EQ(terms.recordCount(), 2);
    } else {
        // A refused term stays in edit state, so the user can correct it without typing it again.
        EXPECT_TRUE(terms.editing());
    }
    // Posting or refusing a term must not post or cancel the order that is being edited around it.
    EXPECT_TRUE(ctx().cdsOrcaEvento.editing());
}

// The limits as they are held: 0 days passes and -1 does not, 0.5% passes and 100.01% does not.
// The accepted cases take the total above 100%, which posting a term does not check; the sum
// matters only on leaving the page. 30 days repeats the term already there.
INSTANTIATE_TEST_SUITE_P(
    Terms, PaymentTerm,
    testing::Values(TermCase{"ZeroDays", 0, 10, ""}, TermCase{"NegativeDays", -1, 10, "Prazo (dias) deve ser maior que zero."},
                    TermCase{"RepeatedDays", 30, 10, "Prazo já cadastrado."},
                    TermCase{"ZeroShare", 45, 0, "Percentual deve ser maior que zero."},
                    TermCase{"ShareAbove100", 45, 100.01, "Percentual deve estar entre 1 e 100%."},
                    TermCase{"HalfPercent", 45, 0.5, ""}),
    [](const testing::TestParamInfo<TermCase>& p) { return std::string(p.param.name); });

// The search for a repeated term must leave out the row being edited, or its own 30 days would
// count against it. The shares then add up to 90%, which is no obstacle to posting.
TEST_F(PaymentPage, EditingATermWithoutChangingItsDaysIsNoRepeat) {
    openWithShares({50, 50});
    data::RecordSet& terms = ctx().cdsPrazoPgto;
    terms.first();
    terms.edit();
    terms.field("VRPERCPGTOREV").setValue(40.0);
    EXPECT_NO_THROW(terms.post());
}

// The dialog's inputs for one refusal and the only message expected from it.
struct FilterCase {
    const char* name;
    const char* de;
    const char* ate;
    const char* dataDe;
    const char* dataAte;
    bool pendente;
    bool listaCliente;
    const char* message;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterRefusal : public OrderWindow, public testing::WithParamInterface<FilterCase> {};

// The filter and the load count are noted beforehand, so a refusal that had already stored part of
// the input or reloaded the list would be noticed.
TEST_P(FilterRefusal, KeepsTheDialogOpenAndTheFilterUnchanged) {
    const FilterCase& c = GetParam();
    open();
    const TFiltro before = ctx().Filtro;
    const std::size_t loadsBefore = server.loads();
    bool stillOpen = false;
    host::DialogHook::answer([&c, &stillOpen](QDialog& dialog) {
        dialog.findChild<host::MaskEdit*>(QStringLiteral("medDeEnco"))->setValueText(QString::fromLatin1(c.de));
        dialog.findChild<host::MaskEdit*>(QStringLiteral("medAteEnco"))->setValueText(QString::fromLatin1(c.ate));
        dialog.findChild<host::DateEdit*>(QStringLiteral("depDeEntrega"))->setText(QString::fromLatin1(c.dataDe));
        dialog.findChild<host::DateEdit*>(QStringLiteral("depAteEntrega"))->setText(QString::fromLatin1(c.dataAte));
        dialog.findChild<QCheckBox*>(QStringLiteral("chbPendente"))->setChecked(c.pendente);
        if (c.listaCliente) dialog.findChild<QRadioButton*>(QStringLiteral("rbtLCliente"))->setChecked(true);
        static_cast<TfrmFiltroEnco&>(dialog).sbtConfirma()->click();
        // Has to be read inside the answer: by the time sbtFiltroClick returns, the dialog has
        // closed whether or not Confirm was refused.
        stillOpen = dialog.isVisible();
    });
    window->sbtFiltroClick();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(ctx().Filtro == before);
    EXPECT_EQ(server.loads(), loadsBefore);
}

// Each case breaks a single rule and leaves the rest acceptable, so the message identifies the
// check. "Reversed" uses 10 and 2 because, as unpadded text, "10" sorts before "2" and the mistake
// would slip through.
INSTANTIATE_TEST_SUITE_P(
    Checks, FilterRefusal,
    testing::Values(
        FilterCase{"FromMissing", "", "5", "", "", true, false, "Número da encomenda inicial deve ser informado."},
        FilterCase{"ToMissing", "5", "", "", "", true, false, "Número da encomenda final deve ser informado."},
        FilterCase{"Reversed", "10", "2", "", "", true, false,
                   "Encomenda inicial deve ser menor ou igual à encomenda final."},
        FilterCase{"DateFromMissing", "", "", "", "20/12/2026", true, false, "Data de entrega inicial deve ser informada."},
        FilterCase{"DateToMissing", "", "", "20/12/2026", "", true, false, "Data de entrega final deve ser informada."},
        FilterCase{"DatesReversed", "", "", "21/12/2026", "20/12/2026", true, false,
                   "Data de entrega inicial deve ser menor ou igual à data de entrega final."},
        FilterCase{"NoStatus", "", "", "", "", false, false, "Situação da encomenda deve ser informada."},
        FilterCase{"EmptyClientList", "", "", "", "", true, true, "Cliente deve ser informado."}),
    [](const testing::TestParamInfo<FilterCase>& p) { return std::string(p.param.name); });

// The filter is set directly, without the dialog. A seller list of 300 characters reaches the
// server as its first 255.
TEST_F(OrderWindow, AFilterListLongerThanAShortTextIsSentCut) {
    open();
    ctx().Filtro.Vendedor = {false, QString(300, QLatin1Char('1'))};
    loadBranch();
    EXPECT_TRUE(server.lastLoad().at(5) == rpc::Variant(std::string(255, '1')));
    // With Geral set, the argument goes out empty although Lista still holds its text: the flag
    // decides, not the content of the list.
    ctx().Filtro.Vendedor.Geral = true;
    window->sbtVerificarClick();
    EXPECT_TRUE(server.lastLoad().at(5) == rpc::Variant(""));
}

}  // namespace
