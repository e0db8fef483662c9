// Closing orders, child orders and printing through the window against the application server
// over the demo data, with the real screens ORE00105 and ORE00610: each answer of the closing
// (sales orders generated, generation failures, products without department, production
// orders), the set-up errors in the window's words, a new client registered at the closing, two
// clerks closing one order at once, a child order under its parent's number, and the order's
// report printed to PDF and read back.

#include "demo_window_fixture.h"

#include "dialogs/cli_ore00203.h"
#include "order_window/operations/order_closing.h"
#include "order_window/shell/window_frame.h"

#include "host/controls/dateedit.h"
#include "host/controls/dbgrid.h"
#include "host/forms/pagecontrol.h"
#include "host/screen_modules.h"
#include "server/store.h"

#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

using namespace ore00200;
using host::DialogHook;
using testing_support::DemoWindow;

/// What a list screen (ORE00202 or ORE00610) showed: its message and its rows.
struct ShownList {
    QString message;
    // Stays -1 until readNextList fills it, so a list that never opened is told apart from one
    // that opened with no rows.
    int rows = -1;
};

class OrderClosingTest : public DemoWindow {
protected:
    // The base fixture sets itself up first; the loader is in place before a test clicks anything,
    // because the closing opens its screens (ORE00202, ORE00610, ORE00105) from inside that click.
    void SetUp() override {
        DemoWindow::SetUp();
        modules.installLoader();
    }

    /// The demo database the server of this suite serves, to set up orders and read them back.
    server::Store& store() {
        // Opened at the first call and kept for the rest of the test. It works on the server's own
        // SQLite file and goes past the window, so a row written here shows on screen only after
        // reloadAllStatuses.
        if (!store_) store_ = std::make_unique<server::Store>(server::DatabaseUrl::parse("sqlite:" + server->databasePath()));
        return *store_;
    }
    // A date counted from today, with a negative `days` for the past, so that the demo orders
    // never grow old: moment(5, 18) is 18:00 five days from now.
    static data::Value moment(int days, int hour) {
        return data::Value(*data::DateTime::fromParts(*data::Date::fromYmd(QDate::currentDate().addDays(days).year(),
                                                                           QDate::currentDate().addDays(days).month(),
                                                                           QDate::currentDate().addDays(days).day()),
                                                      hour, 0));
    }
    /// A pending order of branch 0001 for the registered client J11222333000181, delivered at
    /// the client in five days, with one item per product given (quantity 2, value 50).
    void insertOrder(const char* number, std::initializer_list<const char*> products, const char* status = "1",
                     const char* priceTable = "01", const char* newClientName = nullptr) {
        // A name turns the row into a new client's order: CDCLIENTE is left null, NMCLIEORCEVE
        // takes the name and IDSITCLIOREV is "N". Without a name the registered code is written,
        // the name is null and the flag is "C".
        const bool newClient = newClientName != nullptr;
        store().execCount(
            "INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, CDALTEORCEVE, DTINCLORCEVE, CDOPEINCOREV,"
            " CDVENDEDOR, CDCLIENTE, NMCLIEORCEVE, IDSITCLIOREV, DTHRENTROREV, IDENDENTOREV, IDSITUORCEVE, DSENDENTOREV,"
            " CDPAIS, SGESTADO, CDMUNICIPIO, CDBAIRRO, NMBAIENTOREV, CDPRECOBASE, IDTPORCAEVEN, CDTPRECEOREV,"
            " IDTPFORMPGTOREV, CDEMPRESAORCA) VALUES ('0001', :P_NR, '00', :P_NR, :P_INCL, '000000000001', '0001',"
            " :P_CLIENTE, :P_NOME, :P_SIT, :P_ENTREGA, 'C', :P_STATUS, 'Av. Ibirapuera, 2100', '0055', 'SP', '0001',"
            " '0000000002', 'Moema', :P_TABELA, 'E', '02', 'E', '01')",
            {{"P_NR", data::Value(number)},
             {"P_INCL", moment(-1, 10)},
             {"P_CLIENTE", newClient ? data::Value() : data::Value("J11222333000181")},
             {"P_NOME", newClient ? data::Value(newClientName) : data::Value()},
             {"P_SIT", data::Value(newClient ? "N" : "C")},
             {"P_ENTREGA", moment(5, 18)},
             {"P_STATUS", data::Value(status)},
             {"P_TABELA", data::Value(priceTable)}});
        // Items are numbered from 1 in the order the products are given. Each is worth 2 x 50 =
        // 100, which gives the totals that the tests expect.
        int item = 0;
        for (const char* product : products) {
            // Nine zeros and the counter make the ten-character number, "0000000001" for the first
            // item. That width holds for up to nine products; a tenth would give eleven
            // characters.
            const std::string itemNumber = "000000000" + std::to_string(++item);
            store().execCount("INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO,"
                              " QTITEMORCEVE, VRITEMORCEVE, IDITOREVPROD, IDAPRPROENTR, VRDESCITOREV, VRACREITOREV)"
                              " VALUES ('0001', :P_NR, '00', :P_ITEM, :P_PRODUTO, 2, 50, 'N', 'P', 0, 0)",
                              {{"P_NR", data::Value(number)}, {"P_ITEM", data::Value(itemNumber)}, {"P_PRODUTO", data::Value(product)}});
        }
    }
    // `share` is a percentage of the order, not an amount: the terms of one order are given as
    // 100, or as 40 and 60.
    void insertTerm(const char* number, double days, double share) {
        store().execCount("INSERT INTO PRAZOPGTOREV (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, QTDIASPGTOREV, VRPERCPGTOREV)"
                          " VALUES ('0001', :P_NR, '00', :P_DIAS, :P_PERC)",
                          {{"P_NR", data::Value(number)}, {"P_DIAS", data::Value(days)}, {"P_PERC", data::Value(share)}});
    }
    /// The window loads the branch again (as Refresh does), with every status listed.
    void reloadAllStatuses() {
        // The filter joins the status codes in one string, "13" being statuses 1 and 3. An order
        // that goes from 1 to 3 by being closed therefore stays in the list, and select still
        // finds it after the closing's reload.
        ctx().Filtro.Situacao = QStringLiteral("13");
        window->sbtVerificar()->click();
    }
    // Reads the status from the database, not from the window's copy. An order that doesn't exist
    // gives an empty string, which matches no expected status. Sequence "00" is the order itself;
    // its children follow from "01".
    std::string storedStatus(const char* number, const char* sequence = "00") {
        const auto status = store().scalar(
            "SELECT IDSITUORCEVE FROM ORCAEVENTO WHERE CDFILIAL = '0001' AND NRORCAEVENTO = :P_NR AND NRSEQORCAEVE = :P_SEQ",
            {{"P_NR", data::Value(number)}, {"P_SEQ", data::Value(sequence)}});
        return status ? status->toString() : std::string();
    }
    // Counts by branch and order number alone, so sales orders of every sequence under that number
    // are included. COUNT returns a row even when nothing matches, so the result can be read
    // without a check.
    long long salesOrdersOf(const char* number) {
        return store()
            .scalar("SELECT COUNT(*) FROM PEDIDO WHERE CDFILIORCA = '0001' AND NRORCAEVENTO = :P_NR", {{"P_NR", data::Value(number)}})
            ->toInteger();
    }
    /// The next list screen (the error list dialog or ORE00610) is read and closed with OK.
    void readNextList(ShownList& into) {
        // Only queues the answer and returns at once, so it must be called before the click that
        // opens the list. `into` is captured by reference and filled while the dialog is open: it
        // has to outlive that click. Both list screens are read through the same child names.
        DialogHook::answer([&into](QDialog& dialog) {
            into.message = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memInforma"))->toPlainText();
            into.rows = dialog.findChild<host::DBGrid*>()->model()->rowCount();
            dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
    }
    /// The closing's question ("Confirma o fechamento ...?") is answered Yes; queued before the
    /// answers to the screens the closing opens.
    static void confirmClosing() { DialogHook::answer(host::mrYes); }
    // The sequence is fixed at 00, so this gives the question for an order itself and not for a
    // child.
    static QString question(const char* number) {
        return QStringLiteral("Confirma o fechamento da encomenda %1/00?").arg(QLatin1String(number));
    }
    /// Closes the order `number` from the list page, as the clerk does with "Gerar Pedidos".
    void closeOrder(const char* number) {
        // Every answer must be queued before this call, since the click returns only when the
        // closing is over. A failed ASSERT leaves just this helper: the test goes on, so its later
        // lines, such as restoring a set-up row or joining a thread, still run.
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(select(number)) << number;
        ASSERT_TRUE(frame().sbtGeraPed->isEnabled());
        frame().sbtGeraPed->click();
    }
    const EncomendaFrame& frame() { return window->frame(); }

    // Built on the base fixture's services, which exist by then because a base class is
    // constructed before the members of the derived one.
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
    std::unique_ptr<server::Store> store_;
};

// Shown only when the order was closed. The refusal tests look for its absence, next to the stored
// status and the number of sales orders.
const QString sucesso = QStringLiteral("Encomenda fechada com sucesso.");

// Three items in two departments: 1001 and 1003 share 001 and go into one sales order, 9001 goes
// into another, hence two sales orders and two print locations.
TEST_F(OrderClosingTest, ClosingGeneratesOneSalesOrderPerDepartmentAndSaysSo) {
    insertOrder("0000000101", {"1001", "1003", "9001"});  // departments 001, 001 and 004
    reloadAllStatuses();
    confirmClosing();
    closeOrder("0000000101");
    // Comparing the whole list, and not looking for one text, also proves the order of the
    // messages and that nothing else was shown.
    EXPECT_EQ(DialogHook::messages(), (QStringList{question("0000000101"), sucesso}));
    EXPECT_EQ(storedStatus("0000000101"), "3");
    EXPECT_EQ(salesOrdersOf("0000000101"), 2);
    ASSERT_EQ(ctx().cdsLocalImpre.recordCount(), 2) << "the print locations of the two departments";
    EXPECT_EQ(ctx().cdsLocalImpre.field("DSLOCALIMPRE").asString(), "Impressora Confeitaria");
    EXPECT_TRUE(select("0000000101")) << "the closed order is current again after the reload";
    EXPECT_EQ(headerText("IDSITUORCEVE"), "3");
    // The reload after the closing must leave the header at rest, with no edit open on the order
    // that was just closed.
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
}

// Two dialogs come up in turn, the question and then the error list, and the answers are queued in
// that same order.
TEST_F(OrderClosingTest, ProductsWithoutDepartmentAreListedAndNothingIsClosed) {
    insertOrder("0000000102", {"1001", "2003"});  // the quibe has no department
    reloadAllStatuses();
    ShownList list;
    confirmClosing();
    readNextList(list);
    closeOrder("0000000102");
    EXPECT_EQ(list.message,
              QStringLiteral("Encomenda não pode ser fechada. Não há departamento parametrizado para os seguintes produtos:"));
    EXPECT_EQ(list.rows, 1) << "only the product without department";
    EXPECT_FALSE(DialogHook::messages().contains(sucesso)) << shownMessages();
    EXPECT_EQ(storedStatus("0000000102"), "1");
    // One bad product holds back the whole order: 1001 has a department, yet no sales order may
    // exist for it either.
    EXPECT_EQ(salesOrdersOf("0000000102"), 0);
}

// Closes an order with an item in production and then a good one in the same window, so that the
// lists of the first answer can't leak into the second.
TEST_F(OrderClosingTest, ProductionOrdersAreListedThroughTheListScreenAndNothingIsClosed) {
    ShownList list;
    confirmClosing();
    readNextList(list);
    closeOrder("0000000006");  // the demo's order whose coxinha is in production
    EXPECT_EQ(list.message,
              QStringLiteral("Existe ordem de produção para os seguintes produtos. Orçamento não pode ser executado."));
    EXPECT_EQ(list.rows, 1);
    EXPECT_FALSE(DialogHook::messages().contains(sucesso)) << shownMessages();
    EXPECT_EQ(storedStatus("0000000006"), "1");

    // A later closing whose answer carries none of the lists says it closed.
    insertOrder("0000000103", {"1002"});
    reloadAllStatuses();
    // Drops the messages of the refused closing. The comparison below takes the full list, so the
    // first question would otherwise make it fail.
    DialogHook::clearShown();
    confirmClosing();
    closeOrder("0000000103");
    EXPECT_EQ(DialogHook::messages(), (QStringList{question("0000000103"), sucesso}));
}

TEST_F(OrderClosingTest, GenerationFailuresAreListedAndNothingIsClosed) {
    // Closing by the base price table: table 02 has no price for the brigadeiro.
    insertOrder("0000000104", {"1001", "1003"}, "1", "02");
    reloadAllStatuses();
    // The parameter is changed in the window's own record set and not through store(), after the
    // reload, which could load the branch's stored value over it.
    data::RecordSet& parameters = ctx().cdsParamOrcaEve;
    parameters.edit();
    parameters.field("IDTPPRODPEDOREV").setValue("C");
    parameters.post();
    ShownList list;
    confirmClosing();
    readNextList(list);
    closeOrder("0000000104");
    EXPECT_EQ(list.message, QStringLiteral("Não foi possível gerar os pedidos para alguns orçamentos. Eles não foram fechados."));
    EXPECT_EQ(list.rows, 1);
    EXPECT_FALSE(DialogHook::messages().contains(sucesso)) << shownMessages();
    EXPECT_EQ(storedStatus("0000000104"), "1");
    // The item that does have a price leaves no sales order behind: generation succeeds for the
    // whole order or for none of it.
    EXPECT_EQ(salesOrdersOf("0000000104"), 0);
}

TEST_F(OrderClosingTest, AMissingSetUpIsShownInTheWindowsWordsWithTheBranch) {
    insertOrder("0000000105", {"1001"});
    reloadAllStatuses();
    // Deleted only after the reload, so the window is already loaded and the missing set-up is met
    // at the closing itself.
    store().execCount("DELETE FROM PARAMPEDIDO WHERE CDFILIAL = '0001'");
    confirmClosing();
    closeOrder("0000000105");
    // The server's database serves the whole suite, so the row is put back at once, before the
    // expectations, for the tests that follow.
    store().execCount("INSERT INTO PARAMPEDIDO (CDFILIAL, IDLANCPED, CDMODPGTO, IDTABPRECO) VALUES ('0001', 'A', '00001', 'O')");
    EXPECT_EQ(DialogHook::messages(),
              (QStringList{question("0000000105"),
                           QStringLiteral("Não há parametrização de pedidos para a filial 0001. Operação Bloqueada.")}));
    EXPECT_EQ(storedStatus("0000000105"), "1");
}

// A set-up error comes as a code, with the branch after a bar when there is one. The cases cover a
// code with a branch, a code without one, an unknown code and plain text; the last two must come
// through unchanged.
TEST_F(OrderClosingTest, ServerTextsNamingASetUpAreTranslated) {
    const struct {
        const char* server;
        const char* shown;
    } cases[] = {
        {"N_PARAM_PED|0002", "Não há parametrização de pedidos para a filial 0002. Operação Bloqueada."},
        {"N_PARAM_IDLANCPED|0001",
         "O campo \"Lançamento Pedido\" deve ser informado na tela Parâmetros de Pedidos para a filial (0001)."},
        {"N_PARAM_SERIE", "Série de entrada deve ser parametrizada."},
        {"N_PARAM_DESCONHECIDO|0001", "N_PARAM_DESCONHECIDO|0001"},  // no text of its own: the server's
        {"Encomenda não está pendente.", "Encomenda não está pendente."},
    };
    // The server's text is printed on failure, since the loop would not otherwise tell which case
    // broke.
    for (const auto& c : cases)
        EXPECT_EQ(traduzErroServidor(ctx(), QString::fromUtf8(c.server)), QString::fromUtf8(c.shown)) << c.server;
}

TEST_F(OrderClosingTest, AnEmptyDeliveryAddressStopsTheClosingBeforeTheServer) {
    insertOrder("0000000106", {"1001"});
    // insertOrder fills in the address for every order, so it is cleared here, before the reload
    // that brings the order to the window.
    store().execCount("UPDATE ORCAEVENTO SET DSENDENTOREV = NULL WHERE CDFILIAL = '0001' AND NRORCAEVENTO = '0000000106'");
    reloadAllStatuses();
    confirmClosing();
    closeOrder("0000000106");
    EXPECT_EQ(DialogHook::messages(),
              (QStringList{question("0000000106"), QStringLiteral("Endereço de entrega deve ser informado.")}));
    // The clerk is taken from the list to the form page, where the address can be typed in.
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
    EXPECT_EQ(storedStatus("0000000106"), "1");
}

TEST_F(OrderClosingTest, ANewClientRegisteredAtTheClosingIsTheClosedOrdersClient) {
    insertOrder("0000000107", {"2001"}, "1", "01", "Festa do Bairro");
    // The new client's address row. ORE00105 must find it already loaded, which the record count
    // inside the dialog's answer checks.
    store().execCount("INSERT INTO ENDENOVOCLIE (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, DSENDECLIORE, NMFANTCLIE)"
                      " VALUES ('0001', '0000000107', '00', 'Rua Harmonia, 45', 'Festa do Bairro')");
    reloadAllStatuses();
    // Stays false if ORE00105 never opens or if an ASSERT in the answer returns early, as such an
    // ASSERT ends the lambda and not the test.
    bool registered = false;
    confirmClosing();
    DialogHook::answer([&](QDialog& frame) {
        auto* screen = frame.findChild<host::TfrmPadrao*>();
        ASSERT_NE(screen, nullptr) << "ORE00105 opened";
        data::RecordSet& client = ctx().cdsEndeNovoClie;
        ASSERT_EQ(client.recordCount(), 1) << "the order's saved new-client row";
        // The person type and registration number are set straight in the window's record set,
        // without typing into the screen's controls. They are left unposted when the register
        // button is clicked.
        client.edit();
        client.field("IDTPINJUORCA").setValue("F");
        client.field("NRINSJURORCA").setValue("123");
        auto* registrar = screen->findChild<QToolButton*>(QStringLiteral("sbtRegistrar"));
        ASSERT_NE(registrar, nullptr);
        registrar->click();
        // The screen hides itself when the registration is accepted; if it is still visible, the
        // client was refused.
        registered = !screen->isVisible();
    });
    closeOrder("0000000107");
    EXPECT_TRUE(registered);
    EXPECT_TRUE(DialogHook::messages().contains(sucesso)) << shownMessages();
    EXPECT_EQ(storedStatus("0000000107"), "3");
    const auto client = store().scalar(
        "SELECT CDCLIENTE || '/' || IDSITCLIOREV FROM ORCAEVENTO WHERE CDFILIAL = '0001' AND NRORCAEVENTO = '0000000107'");
    // The client code is the type followed by the number, "F" and "123" giving "F123", and the
    // order's client flag has gone from "N" to "C".
    EXPECT_EQ(client->toString(), "F123/C");
    EXPECT_FALSE(header().editing()) << "nothing is left on screen to confirm";
    // The closing changes the client on the header too. No change may stay pending, or the clerk
    // would be asked to confirm an order that is already closed.
    EXPECT_EQ(header().changeCount(), 0);
}

TEST_F(OrderClosingTest, ANewClientWithoutRegistrationNumberIsNotClosed) {
    insertOrder("0000000108", {"2001"}, "1", "01", "Sem Inscrição");
    reloadAllStatuses();
    confirmClosing();
    // Rejecting the dialog doesn't abort the closing by itself: the closing goes on to check the
    // registration number and refuses because there is none.
    DialogHook::answer([](QDialog& frame) { frame.reject(); });  // ORE00105 closed as it came
    closeOrder("0000000108");
    EXPECT_EQ(DialogHook::messages(),
              (QStringList{question("0000000108"),
                           QStringLiteral("Encomenda não pode ser aprovada. Inscrição jurídica deve ser informada.")}));
    EXPECT_EQ(storedStatus("0000000108"), "1");
}

TEST_F(OrderClosingTest, TwoClerksClosingOneOrderAtOnceCloseItOnce) {
    insertOrder("0000000109", {"1001", "2001"});
    reloadAllStatuses();
    // The second clerk has separate services, login and connection, so the server sees two
    // sessions and not two calls of one.
    host::HostServices second;
    login(second, "000000000002", "ENCOMENDA");
    host::NetConnection net(second, QString::fromLatin1(services::ServidorEncomenda));
    // Holds the other thread in a loop until the window is about to close the order, so that the
    // two requests overlap as far as possible. Either may win, and the expectations accept both
    // outcomes.
    std::atomic<bool> go = false;
    QString secondAnswer;
    std::thread other([&] {
        while (!go) std::this_thread::yield();
        try {
            // Calls the server directly, without a window. A refusal arrives as an exception,
            // whose text is kept as the answer.
            net.callChecked(QStringLiteral("FechaEncomenda"), {"0001", "0000000109", "00", "000000000002", "0001"});
            secondAnswer = QStringLiteral("fechou");
        } catch (const std::exception& error) {
            secondAnswer = QString::fromUtf8(error.what());
        }
    });
    go = true;
    confirmClosing();
    closeOrder("0000000109");
    // The thread writes secondAnswer without a lock, so it may be read only after the join.
    other.join();
    const bool windowClosed = DialogHook::messages().contains(sucesso);
    const bool otherClosed = secondAnswer == QLatin1String("fechou");
    // Two booleans that differ mean exactly one closing succeeded: both true and both false fail
    // alike.
    EXPECT_NE(windowClosed, otherClosed) << shownMessages() << " / " << secondAnswer.toStdString();
    const QString refused = QStringLiteral("Encomenda não está pendente.");
    EXPECT_TRUE(windowClosed ? secondAnswer == refused : DialogHook::messages().contains(refused))
        << shownMessages() << " / " << secondAnswer.toStdString();
    // The products belong to two departments, so one closing makes two sales orders; if both
    // clerks had got through there would be four.
    EXPECT_EQ(salesOrdersOf("0000000109"), 2);
    EXPECT_EQ(storedStatus("0000000109"), "3");
}

// Adds the step from a closed order to a saved child. The children reuse the order rows and the
// server access of the closing tests.
class ChildOrderTest : public OrderClosingTest {
protected:
    /// Derives a child of the closed order `number` and confirms it with one item of `product`.
    void deriveAndConfirm(const char* number, const char* product) {
        // The parent must already be stored as closed and listed by reloadAllStatuses. The click
        // opens an unsaved child in the header, the item is filled in, and Confirm sends both to
        // the server.
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(select(number)) << number;
        ASSERT_TRUE(frame().sbtEncoFilha->isEnabled());
        frame().sbtEncoFilha->click();
        ASSERT_EQ(header().state(), data::DataSetState::Insert) << shownMessages();
        // "*" holds the place of the sequence until the child is saved, when the server's number
        // replaces it; the order number is the parent's from the start.
        EXPECT_EQ(headerText("NRSEQORCAEVE"), "*");
        EXPECT_EQ(headerText("NRORCAEVENTO"), number);
        EXPECT_EQ(headerText("IDSITUORCEVE"), "1");
        data::RecordSet& items = ctx().cdsItemOrcaEven;
        ASSERT_EQ(items.state(), data::DataSetState::Insert) << "a first empty item";
        items.field("CDPRODUTO").setValue(product);
        // The tree code and the name are fixed and don't follow `product`; both callers pass 1002.
        items.field("CDARVPROD").setValue("1.01.002");
        items.field("NMPRODUTO").setValue("Torta de limão");
        items.field("QTITEMORCEVE").setValue(1.0);
        items.field("VRITEMORCEVE").setValue(45.0);
        items.field("IDAPRPROENTR").setValue("P");
        items.field("IDITOREVPROD").setValue("N");
        items.field("NRITEMORCEVE").setValue("0000000001");
        ASSERT_TRUE(window->sbtConfirmar()->isEnabled());
        window->sbtConfirmar()->click();
    }
};

TEST_F(ChildOrderTest, AChildIsSavedUnderItsParentsNumberWithTheServersSequenceAndWithoutTerms) {
    // Stored directly with status 3: a child needs a closed parent, and no closing has to run for
    // that.
    insertOrder("0000000110", {"1001"}, "3");
    insertTerm("0000000110", 30, 100);
    reloadAllStatuses();
    // Reads the last order number the branch has drawn. It is a lambda because it is read twice,
    // before the child and after it is saved; equal values show that the child drew no number of
    // its own.
    const auto counter = [this] {
        return store().scalar("SELECT NRULTIMO FROM CONTADOR WHERE CDFILIAL = '0001' AND NMCONTADOR = 'ORCAEVENTO'")->toInteger();
    };
    const auto numberBefore = counter();
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000110"));
    // Clicked here and not through deriveAndConfirm, so that what was copied from the parent can
    // be checked before anything is saved.
    frame().sbtEncoFilha->click();
    ASSERT_EQ(ctx().cdsPrazoPgto.recordCount(), 1) << "the parent's terms are shown";
    EXPECT_EQ(ctx().cdsPrazoPgto.field("QTDIASPGTOREV").asFloat(), 30.0);
    EXPECT_EQ(ui().cbbTpEntrega->currentIndex(), 1) << "the parent's delivery at the client";
    // The parent's delivery is moment(5, 18), split over two controls: the date five days from now
    // and the time as "1800", without a colon.
    EXPECT_EQ(ui().depEntrega->date(), QDate::currentDate().addDays(5));
    EXPECT_EQ(ui().medHrEntrega->Text(), QStringLiteral("1800"));
    EXPECT_EQ(headerText("CDCLIENTE"), "J11222333000181");
    EXPECT_EQ(headerText("DSCOMPENDORCEVE"), "") << "the address complement is not copied";
    // The clerk cancels the child and starts it again.
    DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
    // The parent's number kept for the child must go with the cancelled child, or it would still
    // be set for the next order.
    EXPECT_TRUE(state.stNrOrcaFilho.isEmpty());
    deriveAndConfirm("0000000110", "1002");
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000110") << shownMessages();
    EXPECT_EQ(headerText("NRSEQORCAEVE"), "01") << "the sequence the server gave";
    EXPECT_EQ(counter(), numberBefore) << "no new order number";
    EXPECT_EQ(storedStatus("0000000110", "01"), "1");
    // The parent's term was on screen while the child was being made, so this count shows that it
    // was displayed but not stored.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM PRAZOPGTOREV WHERE NRORCAEVENTO = '0000000110' AND NRSEQORCAEVE = '01'")->toInteger(), 0)
        << "a child's terms are never sent";
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ITEMORCAEVEN WHERE NRORCAEVENTO = '0000000110' AND NRSEQORCAEVE = '01'")->toInteger(), 1);
}

// The parent has a name but no client code, so the child must carry over both the "N" flag and the
// name to keep its client.
TEST_F(ChildOrderTest, AChildOfANewClientsOrderStaysANewClientsOrder) {
    insertOrder("0000000111", {"1001"}, "3", "01", "Festa da Escola");
    reloadAllStatuses();
    deriveAndConfirm("0000000111", "1002");
    EXPECT_EQ(headerText("NRSEQORCAEVE"), "01") << shownMessages();
    const auto stored = store().scalar(
        "SELECT IDSITCLIOREV || '/' || NMCLIEORCEVE FROM ORCAEVENTO WHERE NRORCAEVENTO = '0000000111' AND NRSEQORCAEVE = '01'");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toString(), "N/Festa da Escola");
}

// The result is a position in the printer list. The whole name has to match: "Impressora Cozinha"
// gives 2 and not 0, where plain "Cozinha" stands. An unknown or empty location gives no printer.
TEST_F(OrderClosingTest, ThePrintLocationPicksItsPrinterWhateverTheCase) {
    const QStringList printers = {QStringLiteral("Cozinha"), QStringLiteral("Impressora Confeitaria"), QStringLiteral("IMPRESSORA COZINHA")};
    EXPECT_EQ(printerOfLocation(printers, QStringLiteral("impressora confeitaria")), 1);
    EXPECT_EQ(printerOfLocation(printers, QStringLiteral("Impressora Cozinha")), 2);
    EXPECT_EQ(printerOfLocation(printers, QStringLiteral("Expedição")), std::nullopt);
    EXPECT_EQ(printerOfLocation(printers, QString()), std::nullopt);
}

TEST_F(OrderClosingTest, TheOrderPrintedToPdfShowsThatOrderOnly) {
    insertOrder("0000000112", {"1002", "2001"});  // 2 x 50 each: total 200
    insertTerm("0000000112", 30, 40);
    insertTerm("0000000112", 60, 60);
    // Present only to be left out: its product must not turn up in the report of the other order.
    insertOrder("0000000113", {"3001"});
    reloadAllStatuses();
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000112"));
    ASSERT_TRUE(window->sbtImprimir()->isEnabled());
    window->sbtImprimir()->click();
    // The print button leaves its dialog open and returns, so the test reaches it through this
    // global pointer.
    TfrmDadosGerRel1* dialog = frmDadosGerRel1;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->number(), QStringLiteral("0000000112"));
    EXPECT_EQ(dialog->sequence(), QStringLiteral("00"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Editar Relatório"));

    // Removed with the PDF in it when the test ends.
    QTemporaryDir pdfFolder;
    const QString pdf = pdfFolder.filePath(QStringLiteral("encomenda.pdf"));
    QString suggested;
    DialogHook::answer([&pdf, &suggested](QDialog& chooser) {
        auto& files = static_cast<QFileDialog&>(chooser);
        // Read before selectFile, which replaces the suggested name in this field. "fileNameEdit"
        // is the name that Qt's own file dialog gives to its line edit.
        suggested = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        files.selectFile(pdf);
        // accept() is protected in QFileDialog but public in QDialog, so it is called through the
        // base; being virtual, it still runs the file dialog's version.
        static_cast<QDialog&>(files).accept();
    });
    // The destination must be chosen before printing, as it decides that a file is asked for and
    // written.
    dialog->lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::PdfFile);
    dialog->sbtPrint()->click();
    ASSERT_TRUE(QFile::exists(pdf)) << shownMessages();
    EXPECT_EQ(suggested, QStringLiteral("encomenda-0000000112-00.pdf"));
    dialog->close();

    QProcess pdftotext;
    // "-layout" keeps the words of a line together as on the page, and the last "-" sends the text
    // to standard output. The pdftotext program must be on the path, or the wait below fails.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The product names have room on the page: each stays on one line.
    for (const char* expected : {"Encomenda 0000000112/00", "Torta de limão", "Coxinha de frango", "Total: 200,00", "30 dias: 40,00 %",
                                 "60 dias: 60,00 %", "Av. Ibirapuera, 2100"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Buffet completo"))) << "another order's item";
}

}  // namespace
