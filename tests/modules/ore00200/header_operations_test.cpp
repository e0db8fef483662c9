// A clerk's day at the order window against the application server over the demo data, with
// the real screens ORE00105 and ORE00610: a new client left without data at a branch that asks
// for it, a delivery address edited by hand, the closing's question and what stays in front
// after it, the registered client taken into the header at the closing, a child order's form
// and its Cancel, the branch the shell names, Delete from the list, printing without a printer
// and the destination branch's group.

#include "demo_window_fixture.h"
#include "order_window_fixture.h"

#include "dialogs/cli_ore00203.h"
#include "order_window/items/item_entry.h"
#include "order_window/shell/window_frame.h"

#include "host/forms/pagecontrol.h"
#include "host/screen_modules.h"
#include "server/store.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using namespace ore00200;
using host::DialogHook;
using testing_support::DemoWindow;

// Fixture for tests that drive the real window over the demo database. A test acts through the
// widgets, then checks two places: the window's own header data and, through store(), the rows in
// the database. Dialog answers are queued with DialogHook::answer before the action that opens the
// dialog, and they are used up in the order they were queued.
class ClerkDay : public DemoWindow {
protected:
    // The base setup runs first; installing the loader then lets screen codes such as ORE00105
    // open the real modules from TEST_MODULES_DIR.
    void SetUp() override {
        DemoWindow::SetUp();
        modules.installLoader();
    }
    // Opened on first use, because the path has to come from the running server, and then kept for
    // the rest of the test. It is a connection of its own to the server's SQLite file, so it shows
    // what was really written and not what the window holds.
    server::Store& store() {
        if (!store_) store_ = std::make_unique<server::Store>(server::DatabaseUrl::parse("sqlite:" + server->databasePath()));
        return *store_;
    }
    // The column name is spliced into the SQL because a column cannot be a bound parameter, so
    // pass literals only; the three keys are bound. A missing row and a NULL both come back as "",
    // so an expected "" does not tell the two apart, unless the column is one of the keys matched
    // in the WHERE.
    std::string stored(const char* column, const char* branch, const char* number, const char* sequence = "00") {
        const auto value = store().scalar(std::string("SELECT ") + column +
                                              " FROM ORCAEVENTO WHERE CDFILIAL = :P_FIL AND NRORCAEVENTO = :P_NR AND NRSEQORCAEVE = :P_SEQ",
                                          {{"P_FIL", data::Value(branch)}, {"P_NR", data::Value(number)}, {"P_SEQ", data::Value(sequence)}});
        return value && !value->isNull() ? value->toString() : std::string();
    }
    // COUNT(*) yields a row even for a branch without orders, so the result is dereferenced
    // directly. Child orders are counted too, as the sequence is not part of the condition.
    long long ordersOf(const char* branch) {
        return store().scalar("SELECT COUNT(*) FROM ORCAEVENTO WHERE CDFILIAL = :P_FIL", {{"P_FIL", data::Value(branch)}})->toInteger();
    }
    /// The branch typed into the panel and its orders loaded, as the filter's confirmation does.
    void workAt(const char* branch) {
        ui().medCdFilial->setValueText(QString::fromLatin1(branch));
        window->sbtVerificarClick();
    }
    void listAllStatuses() {
        // The filter holds one character per status: in these tests "1" is pending and "3" is
        // closed. Setting it does not reload the list; the click that follows does.
        ctx().Filtro.Situacao = QStringLiteral("137");
        window->sbtVerificarClick();
    }
    // Clicks 8 pixels from the left edge instead of at the centre, because a radio button reacts
    // only over its indicator and label, and the centre of a widget wider than its text can miss
    // both.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }
    // Selects the order in the list and puts it in edit. A failed ASSERT leaves only this helper,
    // so the calling test still runs on from there.
    void change(const char* number) {
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(select(number)) << number;
        window->sbtAlterar()->click();
        ASSERT_EQ(header().state(), data::DataSetState::Edit);
    }
    const EncomendaFrame& frame() { return window->frame(); }
    /// How often the new-client screen opened (and was closed at once, as it came).
    int closeNewClientScreenAsItCame() {
        // The hook runs later, when a dialog opens, so the value returned here is the count before
        // that. Tests read newClientScreens after the action instead. Another dialog taking this
        // answer is rejected too, but not counted.
        DialogHook::answer([this](QDialog& dialog) {
            if (dialog.findChild<host::TfrmPadrao*>(QStringLiteral("ORE00105"))) ++newClientScreens;
            dialog.reject();
        });
        return newClientScreens;
    }

    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
    // Null until store() is first called.
    std::unique_ptr<server::Store> store_;
    int newClientScreens = 0;
};

// ---- a new client left without data where the branch asks for it

TEST_F(ClerkDay, ANewClientLeftEmptyAtABranchThatAsksForItsAddressIsNotSaved) {
    workAt("0002");  // IDETAPENDCLIINF "L"
    // Taken before the new order starts, so the later comparisons do not depend on how many orders
    // the demo data has for this branch.
    const long long before = ordersOf("0002");
    window->showPage(window->tshFolhaDados());
    window->sbtIncluir()->click();
    ASSERT_EQ(header().state(), data::DataSetState::Insert);
    click(ui().rbtNovoClie);
    closeNewClientScreenAsItCame();
    type(ui().dbeNovoClie, QStringLiteral("Festa da Lia"));
    leaveTo(ui().depEntrega);  // Tab: ORE00105 opens and is closed unfilled
    ASSERT_EQ(newClientScreens, 1) << shownMessages();

    // The first answer was used up when the name was left, so the opening caused by Confirm needs
    // one of its own.
    closeNewClientScreenAsItCame();
    window->sbtConfirmar()->click();
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Endereço do cliente deve ser informado.")});
    EXPECT_EQ(newClientScreens, 2) << "the new-client screen opens again";
    EXPECT_EQ(header().state(), data::DataSetState::Insert);
    EXPECT_EQ(ordersOf("0002"), before) << "nothing is sent";
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ENDENOVOCLIE WHERE CDFILIAL = '0002'")->toInteger(), 0);

    // With an address given there, Confirm goes on to the header's own checks.
    DialogHook::clearShown();
    // Puts the address straight into the record set the window shares with the screen, then closes
    // the screen by rejecting it. The value stays in the record set despite the reject.
    DialogHook::answer([this](QDialog& dialog) {
        ctx().cdsEndeNovoClie.field("DSENDECLIORE").setValue("Rua das Flores, 8");
        dialog.reject();
    });
    // Confirm finds the address missing before the screen opens and the hook fills it in, so this
    // round still gives the warning. Only the next Confirm starts with an address present.
    window->sbtConfirmar()->click();
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Endereço do cliente deve ser informado.")})
        << "the row left without address is reopened once more";
    // messages() accumulates, so the warning already seen has to be cleared before its absence can
    // be checked.
    DialogHook::clearShown();
    window->sbtConfirmar()->click();
    EXPECT_FALSE(DialogHook::messages().contains(QStringLiteral("Endereço do cliente deve ser informado."))) << shownMessages();
    // Still unsaved: the address no longer stops the order, but Confirm goes no further than the
    // header's checks.
    EXPECT_EQ(ordersOf("0002"), before);
}

TEST_F(ClerkDay, LeavingTheNameOfAnOrderTurnedToARegisteredClientOpensItsNewClientData) {
    change("0000000002");  // Carla Mendes, not registered, with her data saved
    QStringList opened;
    // Adds an entry only for a dialog that has the lblEncomenda caption, so the length of the list
    // is the number of times the client data opened. It is queued once per expected opening.
    const auto readScreen = [&opened](QDialog& dialog) {
        if (auto* caption = dialog.findChild<QLabel*>(QStringLiteral("lblEncomenda"))) opened << caption->text();
        dialog.reject();
    };
    type(ui().dbeNovoClie, QStringLiteral("Carla Mendes Souza"));  // her data are being changed
    DialogHook::answer(readScreen);
    click(ui().rbtJaCad);  // the name is left on the way: a new name opens her data
    ASSERT_EQ(opened.size(), 1) << shownMessages();
    ASSERT_TRUE(ui().rbtJaCad->isChecked());
    ASSERT_EQ(ctx().cdsEndeNovoClie.state(), data::DataSetState::Edit);

    DialogHook::answer(readScreen);
    // The signal is emitted directly because the focus has already left the name field; this
    // repeats the exit without moving it back.
    emit ui().dbeNovoClie->exit();  // left again, now for a registered client
    // The same caption twice shows that the second opening works on order 0000000002/00 again,
    // although the header now points to a registered client.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Encomenda 0000000002/00 - Filial 0001"),
                                   QStringLiteral("Encomenda 0000000002/00 - Filial 0001")}));
    // Edit and not Insert: the saved row of this order is reopened, and no second one is started.
    EXPECT_EQ(ctx().cdsEndeNovoClie.state(), data::DataSetState::Edit);
    EXPECT_EQ(ctx().cdsEndeNovoClie.field("NRORCAEVENTO").asString(), "0000000002");
}

// ---- an address edited by hand

struct HandEditCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // A further change made after the complement is typed and before Confirm. It takes a ClerkDay
    // because TypedAddress is declared only below.
    std::function<void(ClerkDay&)> alsoChange;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const HandEditCase& c, std::ostream* os) { *os << c.name; }

// Gives the case lambdas public access to fixture helpers that are protected; they are not members
// and could not call them otherwise.
class TypedAddress : public ClerkDay, public testing::WithParamInterface<HandEditCase> {
public:
    void typeInto(QWidget* edit, const QString& text) { type(edit, text); }
    void leave(QWidget* next) { leaveTo(next); }
    Ui::TfrmEncomenda& form() { return ui(); }
};

TEST_P(TypedAddress, IsKeptAndSavedWhenNeitherClientNorDeliveryTypeChanged) {
    change("0000000001");  // Padaria Central, delivered at the client, complement "Loja 4"
    type(ui().dbeCompEndEnt, QStringLiteral("Loja 4, fundos"));
    GetParam().alsoChange(*this);
    DialogHook::answer([](QDialog& dialog) { dialog.accept(); });  // the client's remarks, at the post
    // Confirm must not fetch the client's address again: that would bring back "Loja 4" over the
    // typed "Loja 4, fundos".
    window->sbtConfirmar()->click();
    EXPECT_EQ(stored("DSCOMPENDORCEVE", "0001", "0000000001"), "Loja 4, fundos") << shownMessages();
    EXPECT_EQ(headerText("DSCOMPENDORCEVE"), "Loja 4, fundos");
    // The street was not touched, so it must be saved as it was, next to the changed complement.
    EXPECT_EQ(stored("DSENDENTOREV", "0001", "0000000001"), "Av. Ibirapuera, 2100");
}

INSTANTIATE_TEST_SUITE_P(
    Clerk, TypedAddress,
    testing::Values(HandEditCase{"Alone", [](ClerkDay&) {}},
                    HandEditCase{"WithTheDeliveryHour",
                                 [](ClerkDay& day) {
                                     // The downcast holds because these lambdas are called only
                                     // from the TypedAddress test, which passes itself.
                                     auto& typed = static_cast<TypedAddress&>(day);
                                     typed.typeInto(typed.form().medHrEntrega, QStringLiteral("1900"));
                                     // Focus has to leave the hour field for its exit handling to
                                     // run, as it would for a clerk.
                                     typed.leave(typed.form().dbeReferencia);
                                 }},
                    HandEditCase{"WithTheDeliveryDate",
                                 [](ClerkDay& day) {
                                     auto& typed = static_cast<TypedAddress&>(day);
                                     // Counted from today, so the delivery date lies ahead
                                     // whenever the test runs.
                                     typed.form().depEntrega->setDate(QDate::currentDate().addDays(6));
                                 }}),
    [](const testing::TestParamInfo<HandEditCase>& p) { return std::string(p.param.name); });

TEST_F(ClerkDay, AnotherClientOrDeliveryTypeBringsItsAddress) {
    change("0000000001");
    type(ui().dbeCompEndEnt, QStringLiteral("Loja 4, fundos"));
    // Index 0 delivers at the branch and index 1 at the client. Changing the type is meant to
    // replace the address, including what was typed by hand.
    ui().cbbTpEntrega->setCurrentIndex(0);
    EXPECT_EQ(headerText("DSENDENTOREV"), "Rua dos Pinheiros, 1200") << "the branch's address";
    ui().cbbTpEntrega->setCurrentIndex(1);
    EXPECT_EQ(headerText("DSENDENTOREV"), "Av. Ibirapuera, 2100");
    // The complement returns as "Loja 4", without ", fundos": the hand edit is gone once the type
    // has changed.
    EXPECT_EQ(headerText("DSCOMPENDORCEVE"), "Loja 4") << "the client's address again";
    type(ui().dbeCliente, QStringLiteral("98765432100"));
    // The new client's address arrives when the client field is left, not while the number is
    // typed.
    leaveTo(ui().depEntrega);
    EXPECT_EQ(headerText("DSENDENTOREV"), "Rua Cambuí, 77") << shownMessages();
}

// ---- closing

TEST_F(ClerkDay, ClosingAsksFirstAndNoLeavesTheOrderPending) {
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000001"));
    // Queued before the key press, since the question is asked and answered while the key is being
    // handled.
    DialogHook::answer(host::mrNo);
    QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(DialogHook::shown().size(), 1u);
    const host::ShownDialog& asked = DialogHook::shown().front();
    EXPECT_EQ(asked.text, QStringLiteral("Confirma o fechamento da encomenda 0000000001/00?"));
    // With No as the default, a stray Enter does not close the order.
    EXPECT_EQ(asked.defaultAnswer, host::mrNo);
    EXPECT_EQ(stored("IDSITUORCEVE", "0001", "0000000001"), "1");
    // Still selectable, so it has not dropped out of the list of pending orders.
    EXPECT_TRUE(select("0000000001"));
}

TEST_F(ClerkDay, AClosedOrderStaysInFrontUnderTheFilterOfPendingOrders) {
    window->showPage(window->tshFolhaDados());
    // The test needs this start: under "1" alone an order that moves to status 3 would vanish from
    // the list.
    ASSERT_EQ(ctx().Filtro.Situacao, QStringLiteral("1"));
    ASSERT_TRUE(select("0000000001"));
    DialogHook::answer(host::mrYes);
    frame().sbtGeraPed->click();
    EXPECT_EQ(DialogHook::messages().last(), QStringLiteral("Encomenda fechada com sucesso.")) << shownMessages();
    EXPECT_EQ(stored("IDSITUORCEVE", "0001", "0000000001"), "3");
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000001") << "the closed order is in front";
    EXPECT_EQ(headerText("IDSITUORCEVE"), "3");
    // The closing has widened the filter by "3", which is what keeps the closed order in view.
    EXPECT_TRUE(ctx().Filtro.Situacao.contains(QLatin1Char('3')));
}

TEST_F(ClerkDay, TheNewlyRegisteredClientIsTakenIntoTheHeaderAndStaysWhenTheClosingFails) {
    // Turns order 6 into one for an unregistered client: no client code, status 'N' and a
    // free-text name. The row inserted next gives that client an address.
    store().execCount("UPDATE ORCAEVENTO SET CDCLIENTE = NULL, IDSITCLIOREV = 'N', NMCLIEORCEVE = 'Festa da Rua'"
                      " WHERE CDFILIAL = '0001' AND NRORCAEVENTO = '0000000006'");
    store().execCount("INSERT INTO ENDENOVOCLIE (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, DSENDECLIORE, NMFANTCLIE)"
                      " VALUES ('0001', '0000000006', '00', 'Rua da Festa, 1', 'Festa da Rua')");
    store().execCount("DELETE FROM PARAMPEDIDO WHERE CDFILIAL = '0001'");  // the closing fails after the registration
    // The rows were changed behind the window's back, so the list must be loaded again before the
    // order is selected.
    window->sbtVerificarClick();
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000006"));
    ASSERT_TRUE(ui().rbtNovoClie->isChecked());
    // Two dialogs come from the one click below: Yes answers the closing question, and the second
    // answer works the new-client screen.
    DialogHook::answer(host::mrYes);
    DialogHook::answer([this](QDialog& dialog) {
        auto* screen = dialog.findChild<host::TfrmPadrao*>(QStringLiteral("ORE00105"));
        ASSERT_NE(screen, nullptr);
        data::RecordSet& client = ctx().cdsEndeNovoClie;
        client.edit();
        // Type "F" and number "11144477735" together make the client code expected below,
        // "F11144477735".
        client.field("IDTPINJUORCA").setValue("F");
        client.field("NRINSJURORCA").setValue("11144477735");
        screen->findChild<QToolButton*>(QStringLiteral("sbtRegistrar"))->click();
    });
    frame().sbtGeraPed->click();
    // A parameter row goes back in once the closing has failed, so the branch has one again for
    // the Confirm that follows.
    store().execCount("INSERT INTO PARAMPEDIDO (CDFILIAL, IDLANCPED, CDMODPGTO, IDTABPRECO) VALUES ('0001', 'A', '00001', 'O')");
    EXPECT_TRUE(DialogHook::messages().contains(QStringLiteral("Não há parametrização de pedidos para a filial 0001. Operação Bloqueada.")))
        << shownMessages();
    // The registration has reached the header but not the order's row; the header stays in edit
    // until Confirm saves it.
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    EXPECT_TRUE(ui().rbtJaCad->isChecked());
    EXPECT_EQ(headerText("CDCLIENTE"), "F11144477735");
    EXPECT_EQ(headerText("IDSITCLIOREV"), "C");
    // The free-text name is emptied when the client code takes over. The name still on the form,
    // checked below, therefore does not come from this field.
    EXPECT_EQ(headerText("NMCLIEORCEVE"), "");
    // The same number under its display mask: 11144477735 is shown as 111.444.777-35.
    EXPECT_EQ(ui().dbeCliente->text(), QStringLiteral("111.444.777-35"));
    EXPECT_EQ(ui().dbeNmCliente->text(), QStringLiteral("Festa da Rua"));

    // Confirm saves the registered client with the order.
    DialogHook::clearShown();
    window->sbtConfirmar()->click();
    EXPECT_EQ(stored("CDCLIENTE", "0001", "0000000006"), "F11144477735") << shownMessages();
    EXPECT_EQ(stored("IDSITCLIOREV", "0001", "0000000006"), "C");
}

// ---- what the clerk hears of each closing answer

struct AnswerCase {
    const char* name;
    // An absent element is sent as an empty Variant, while a present one is a packet that may have
    // no rows. The window must treat a packet without rows like an absent one.
    bool failures, products, production, locations;  ///< elements present
    // Applies to every element present in the case: "EmptyFailures" sends both failures and
    // locations, and both are empty.
    bool withRows;                                   ///< the list present holds a row
    const char* listShown;                           ///< ORE00610's text, or nullptr
    bool success;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Uses the window over a scripted server instead of the demo data, because each case needs an
// exact shape of closing answer.
class ClosingAnswer : public testing_support::OrderWindow, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ClosingAnswer, AlwaysTellsTheOutcomeAndListsOnlyRows) {
    const AnswerCase& c = GetParam();
    server.parameters["IDTPPRODPEDOREV"] = "O";
    // The reply is an array read by position: failures, products without department, production
    // orders, print locations. The case is captured by value, so the handler keeps its own copy.
    server.handle("FechaEncomenda", [c](const rpc::CallContext&, const rpc::Array&) {
        using testing_support::packetOf;
        const auto list = [&c](bool present, const layouts::Packet& layout, const testing_support::Fields& row) {
            if (!present) return rpc::Variant();
            return rpc::Variant(packetOf(layout, c.withRows ? std::vector<testing_support::Fields>{row}
                                                            : std::vector<testing_support::Fields>{}));
        };
        return rpc::Variant(rpc::Array{list(c.failures, layouts::erro(), {{"CDTABELA", "PEDIDO"}, {"CDERRO", "falhou"}}),
                                       list(c.products, layouts::prodSemDep(), {{"CDPRODUTO", "1"}, {"CDDEPTPEDORC", ""}}),
                                       list(c.production, layouts::pedidoOp(), {{"NRORDPROD", "0000000001"}}),
                                       list(c.locations, layouts::localImpre(), {{"DSLOCALIMPRE", "Cozinha"}})});
    });
    QStringList listsShown;
    // Stands in for the real loader: it notes the text passed as parameter 1 to ORE00610 and opens
    // nothing, so no list waits for an answer.
    services.setModuleLoader([&listsShown](const QString& code, const host::ModuleParams& params) {
        if (code == QLatin1String("ORE00610")) listsShown << host::paramText(params, 1);
    });
    open();
    loadBranch();  // 0000000007/01, pending
    DialogHook::answer(host::mrYes);
    // Queued only when products are sent, the one case here with a dialog after the closing
    // question. An answer left over would be waiting for a dialog that never comes.
    if (c.products) DialogHook::answer([](QDialog& dialog) { dialog.accept(); });
    window->frame().mnuGeraPed->trigger();
    // Exactly one call: accepting the products dialog must not send the closing a second time.
    EXPECT_EQ(server.calls("FechaEncomenda"), 1) << host::DialogHook::messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(listsShown, c.listShown ? QStringList{QString::fromUtf8(c.listShown)} : QStringList{});
    EXPECT_EQ(DialogHook::messages().contains(QStringLiteral("Encomenda fechada com sucesso.")), c.success);
}

// Both texts are constant-initialised, so the pointers are already set when the cases below are
// built during static initialisation.
const char* const erroPed = "Não foi possível gerar os pedidos para alguns orçamentos. Eles não foram fechados.";
const char* const pedidoOp = "Existe ordem de produção para os seguintes produtos. Orçamento não pode ser executado.";

INSTANTIATE_TEST_SUITE_P(
    Answers, ClosingAnswer,
    testing::Values(AnswerCase{"PrintLocations", false, false, false, true, true, nullptr, true},
                    AnswerCase{"NothingAtAll", false, false, false, false, false, nullptr, true},
                    AnswerCase{"Failures", true, false, false, false, true, erroPed, false},
                    AnswerCase{"EmptyFailures", true, false, false, true, false, nullptr, true},
                    AnswerCase{"ProductionOrders", false, false, true, false, true, pedidoOp, false},
                    AnswerCase{"EmptyProductionOrders", false, false, true, false, false, nullptr, true},
                    AnswerCase{"ProductsWithoutDepartment", false, true, false, false, true, nullptr, false}),
    [](const testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

// ---- child orders

TEST_F(ClerkDay, AChildShowsItsParentsFormAndCancelReturnsWhereItStarted) {
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000001"));
    window->sbtIncluir()->click();  // New remembers order 1 on the list page ...
    // Cancel asks before it drops the new order; Yes lets it go through.
    DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    ASSERT_EQ(header().state(), data::DataSetState::Browse);

    listAllStatuses();
    ASSERT_TRUE(select("0000000003"));  // ... the child starts from closed order 3 on its form
    window->showPage(window->tshFormulario());
    // The parent's texts are read before the child starts, because the same widgets show the child
    // afterwards.
    const QString parentNumber = ui().medNrOrcamento->Text();
    const QString parentClient = ui().dbeCliente->text();
    const QString parentCompany = ui().dbeNmEmpresa->text();
    ASSERT_EQ(parentClient, QStringLiteral("123.456.789-09"));
    // An empty company name would make the comparison with the child's form prove nothing.
    ASSERT_FALSE(parentCompany.isEmpty());
    frame().sbtEncoFilha->click();
    ASSERT_EQ(header().state(), data::DataSetState::Insert) << shownMessages();
    // The child keeps its parent's number; parent and child differ by the sequence.
    EXPECT_EQ(ui().medNrOrcamento->Text(), parentNumber);
    EXPECT_EQ(ui().dbeCliente->text(), parentClient);
    EXPECT_EQ(ui().dbeNmEmpresa->text(), parentCompany);

    DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
    // Cancel must return to order 3 on the form, where the child began, and not to order 1 on the
    // list, the place remembered by the earlier New.
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000003");
    EXPECT_EQ(headerText("NRSEQORCAEVE"), "00");
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
}

// ---- the branch, Delete, printing, the screen's own fields

TEST_F(ClerkDay, TheHostNamesTheBranchTheScreenWorksIn) {
    // Connected before the branch is typed, so no change signal is missed.
    QSignalSpy changed(&services, &host::HostServices::changed);
    window->focusControl(ui().medCdFilial);
    type(ui().medCdFilial, QStringLiteral("2"));
    // Commits the typed text to the field; moving the focus to the grid then runs the exit
    // handling, and processEvents delivers what is still queued.
    ui().medCdFilial->updateRecord();
    window->context().window.focusControl(window->dbgPadrao());
    QApplication::processEvents();
    // The short entry is padded to the four-digit code: "2" becomes "0002", and the shell's branch
    // and its name follow.
    EXPECT_EQ(ui().medCdFilial->Text(), QStringLiteral("0002"));
    EXPECT_EQ(services.FiliProc(), QStringLiteral("0002"));
    EXPECT_EQ(services.NomeFiliProc(), QStringLiteral("Filial Campinas"));
    // At least one, as the number of signals sent for one branch change is not fixed here.
    EXPECT_GE(changed.count(), 1);
}

TEST_F(ClerkDay, DeletingFromTheListStaysOnTheList) {
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000006"));
    DialogHook::answer(host::mrYes);
    window->sbtExcluir()->click();
    // stored() looks the row up by this same column, so "" can only mean that the row is gone.
    EXPECT_EQ(stored("NRORCAEVENTO", "0001", "0000000006"), "") << shownMessages();
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFolhaDados());
}

TEST_F(ClerkDay, PrintingToAPrinterOnAMachineWithoutOneSaysSo) {
    // The message depends on the machine having no printer, so the test is skipped where one is
    // installed.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000001"));
    window->sbtImprimir()->click();
    // Read after the click, which opens the dialog and returns while it is still open. That is why
    // the test can work its controls and has to close it at the end.
    TfrmDadosGerRel1* dialog = frmDadosGerRel1;
    ASSERT_NE(dialog, nullptr);
    // The rows of the destination list follow the enum, so the enum value serves as the row index.
    dialog->lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::Printer);
    dialog->sbtPrint()->click();
    EXPECT_EQ(DialogHook::messages(),
              QStringList{QStringLiteral("Não há impressora instalada neste computador. Escolha \"Visualizar\" ou \"Arquivo PDF\".")});
    dialog->close();
}

TEST_F(ClerkDay, TheItemsProductSearchShowsCodesUnderTheProductPicture) {
    EXPECT_EQ(QString::fromStdString(window->itemEntry().qryProduto().recordSet().field("CDARVPROD").def().editMask),
              services.DBPict(0));
    // Without this the comparison above would also pass if both masks were empty.
    EXPECT_FALSE(services.DBPict(0).isEmpty());
}

TEST_F(ClerkDay, APendingOrdersDestinationBranchIsTypedWhileBrowsingButAClosedOnesIsNot) {
    // Orders 3 and 6 get the same destination type and branch, so their status is the only
    // difference the test relies on.
    store().execCount("UPDATE ORCAEVENTO SET IDENDENTOREV = 'D', CDFILDESTENC = '0002' WHERE CDFILIAL = '0001'"
                      " AND NRORCAEVENTO IN ('0000000003', '0000000006') AND NRSEQORCAEVE = '00'");
    listAllStatuses();
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000003"));  // closed
    window->showPage(window->tshFormulario());
    EXPECT_FALSE(ui().dbeFiliDest->isEnabled());
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000006"));  // pending
    window->showPage(window->tshFormulario());
    // The field is open for typing although Change was not pressed; the order is still only being
    // browsed.
    ASSERT_EQ(header().state(), data::DataSetState::Browse);
    EXPECT_TRUE(ui().dbeFiliDest->isEnabled());
    window->focusControl(ui().dbeFiliDest);
    // The first keystroke alone takes the header from browse to edit.
    QTest::keyClick(ui().dbeFiliDest, Qt::Key_Backspace);
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
}

}  // namespace
