// The client of an order against the application server itself (embedded, over a fresh demo
// SQLite file), driven as a clerk does: typing a registration number and leaving it, choosing
// "Novo Cliente", typing a new client's name, the client search. The demo's clients: Padaria
// Central (a company, with two remarks, payment by form "03" in two terms at branch 0001), João
// Silva (a person, fixed-day payment), Maria Oliveira (no payment settings), Eventos Alfa
// (inactive).

#include "demo_window_fixture.h"

#include "order_window/header/client_selection.h"
#include "order_window/header/new_client.h"

#include "host/controls/datasource.h"
#include "host/forms/pagecontrol.h"
#include "host/plugin.h"
#include "host/search/pesquisar_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using namespace ore00200;
using host::DialogHook;

// Typed with punctuation on purpose: the order stores 11222333000181 for this one, while the
// search list shows the punctuated form.
const QString padariaCentral = QStringLiteral("11.222.333/0001-81");
const QString joaoSilva = QStringLiteral("123.456.789-09");
const QString mariaOliveira = QStringLiteral("987.654.321-00");
const QString newestPadariaRemark = QStringLiteral("Cliente pediu para confirmar por telefone na véspera de cada entrega.");

/// One logged change of the payment terms: operation, order number, days.
using TermChange = std::tuple<data::ChangeOp, std::string, double>;

// Turns the record set's change log into plain tuples, so a test can tell rows that were replaced
// from rows left alone even when the visible values are equal. A closed or unchanged set gives an
// empty list without asking for its delta.
std::vector<TermChange> termChanges(const data::RecordSet& terms) {
    std::vector<TermChange> changes;
    if (!terms.active() || terms.changeCount() == 0) return changes;
    const data::Delta delta = terms.delta();
    const data::RowLayout& layout = *delta.layout;
    const auto number = static_cast<std::size_t>(layout.indexOf("NRORCAEVENTO"));
    const auto days = static_cast<std::size_t>(layout.indexOf("QTDIASPGTOREV"));
    for (const data::Change& change : delta.changes) {
        // A deleted row's values are read from the old image, those of an insert or an update from
        // the new one.
        const data::Row& row = change.op == data::ChangeOp::Delete ? change.old : change.row;
        changes.emplace_back(change.op, row.value(layout, number).toString(), row.value(layout, days).toDouble());
    }
    // Sorted so that the expected lists do not depend on the order in which the changes were
    // logged; they must be written in the same order, by operation, then number, then days.
    std::sort(changes.begin(), changes.end());
    return changes;
}

/// The terms shown, as (order number, days, percentage), in their order.
std::vector<std::tuple<std::string, double, double>> termRows(data::RecordSet& terms) {
    std::vector<std::tuple<std::string, double, double>> rows;
    // Rows are read by position and left unsorted, so their order is part of what the tests
    // compare.
    for (int position = 0; position < terms.recordCount(); ++position)
        rows.emplace_back(terms.valueAt(position, terms.field("NRORCAEVENTO").index()).toString(),
                          terms.valueAt(position, terms.field("QTDIASPGTOREV").index()).toDouble(),
                          terms.valueAt(position, terms.field("VRPERCPGTOREV").index()).toDouble());
    return rows;
}

/// The record set behind the data source the new-client screen was given at `index`.
data::RecordSet& moduleRows(const host::ModuleParams& params, qsizetype index) {
    auto* source = host::paramObject<host::DataSource>(params, index);
    // An exception rather than an ASSERT, because a function that returns a reference has nothing
    // to return on failure.
    if (!source || !source->dataSet()) throw std::runtime_error("ORE00105 was given no data source");
    return *source->dataSet();
}

// Gives the text an aborted action carries, or an empty string when it runs to its end. Other
// exceptions pass through and fail the test.
QString abortText(const std::function<void()>& action) {
    try {
        action();
    } catch (const host::AbortError& error) {
        return error.text();
    }
    return {};
}

// Drives the order window with the opening of other screens replaced by a recorder. A module the
// window asks for is noted in `opened` with its parameters, and `onModuleOpen` then plays what the
// clerk would do in it. Remark dialogs must be given their answer before the action that shows
// them.
class ClientSelectionTest : public testing_support::DemoWindow {
protected:
    void SetUp() override {
        DemoWindow::SetUp();
        services.setModuleLoader([this](const QString& code, const host::ModuleParams& params) {
            // Noted before the callback runs, so the request is on record even if the callback
            // throws.
            opened.push_back({code, params});
            if (onModuleOpen) onModuleOpen(params);
        });
    }

    /// The order in front on the form page, in edit, as Change leaves it.
    void change(const char* number) {
        // The form page comes first because the fields the tests type into are on it; the state
        // check at the end proves that the click really put the order in edit.
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(select(number)) << number;
        QTest::mouseClick(window->sbtAlterar(), Qt::LeftButton);
        ASSERT_EQ(header().state(), data::DataSetState::Edit);
    }
    /// Clicks a radio button on its mark, as a clerk does.
    static void click(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }
    /// Types a registration number into dbeCliente and leaves it.
    void enterClient(const QString& number) {
        // A modal dialog shown before leaves the window inactive on the offscreen platform.
        QApplication::setActiveWindow(window);
        // Typing alone does not validate the client; moving the focus to the delivery date does.
        // The events are then processed so that work queued by the focus change is done before the
        // test looks.
        type(ui().dbeCliente, number);
        leaveTo(ui().depEntrega);
        QApplication::processEvents();
    }
    /// The next "Atenção" dialog is answered with Enter, its title and remark kept.
    void answerRemarks() {
        DialogHook::answer([this](QDialog& dialog) {
            // Title and text are copied while the dialog exists; the Enter key then closes it,
            // which lets the action that opened it go on.
            remarksTitles << dialog.windowTitle();
            remarks << dialog.findChild<QTextEdit*>(QStringLiteral("memObservacao"))->toPlainText();
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
    }
    /// Branch 0001 asks for the new client's address when the order is entered.
    void requireNewClientAddress() {
        // Posted to the window's record set in memory; a test that wants the saved value again has
        // the window reload its parameters.
        data::RecordSet& parameters = ctx().cdsParamOrcaEve;
        parameters.edit();
        parameters.field("IDETAPENDCLIINF").setValue("L");
        parameters.post();
    }
    std::string rowText(data::RecordSet& rows, const char* field) {
        // Trailing blanks are cut, so a value compares equal however its column is padded: "00  "
        // reads as "00".
        std::string text = rows.field(field).asString();
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    struct Opened {
        QString code;
        host::ModuleParams params;
    };
    std::vector<Opened> opened;
    // Left empty, the screen counts as opened and closed without a change.
    std::function<void(const host::ModuleParams&)> onModuleOpen;
    QStringList remarksTitles, remarks;
};

TEST_F(ClientSelectionTest, EachModeClearsTheOthersClient) {
    change("0000000001");  // Padaria Central, delivered at the client
    click(ui().rbtNovoClie);
    EXPECT_TRUE(ui().rbtNovoClie->isChecked());
    EXPECT_FALSE(ui().rbtJaCad->isChecked());
    EXPECT_TRUE(ui().dbeNovoClie->isEnabled());
    EXPECT_FALSE(ui().dbeCliente->isEnabled());
    // A new client has no registered addresses to list.
    EXPECT_FALSE(ui().sbtEndeClie->isEnabled());
    // The delivery address flag goes with the client's fields: order 1 was delivered at the
    // client, and the new client has no registered address it could refer to.
    for (const char* field : {"CDCLIENTE", "NRINSJURCLIE", "IDTPIJURCLIE", "NMFANTCLIE", "NMRAZSOCCLIE", "IDENDENTOREV"})
        EXPECT_EQ(headerText(field), "") << field;
    EXPECT_TRUE(ctx().cdsEndeNovoClie.editing()) << "the new client's row is started";

    type(ui().dbeNovoClie, QStringLiteral("Festa da Ana"));
    // The name reaches the header while the field still has the focus, so switching back has
    // something to clear.
    EXPECT_EQ(headerText("NMCLIEORCEVE"), "Festa da Ana");
    click(ui().rbtJaCad);
    EXPECT_TRUE(ui().rbtJaCad->isChecked());
    EXPECT_FALSE(ui().rbtNovoClie->isChecked());
    EXPECT_EQ(headerText("NMCLIEORCEVE"), "");
    EXPECT_TRUE(ui().dbeCliente->isEnabled());
    EXPECT_FALSE(ui().dbeNovoClie->isEnabled());
    EXPECT_TRUE(ui().sbtEndeClie->isEnabled()) << "delivered at the client, pending, sequence 00";
    EXPECT_EQ(shownMessages(), "");
}

// Eleven digits are stored as a person, F, and fourteen as a company, J. The client code joins
// both: J and 11222333000181 give J11222333000181. The third case is typed without punctuation and
// must end in the same form.
TEST_F(ClientSelectionTest, APunctuatedNumberIsStoredBareUnderItsKind) {
    const struct {
        QString typed;
        const char* number;
        const char* kind;
        const char* name;
        bool remarks;
    } cases[] = {
        {padariaCentral, "11222333000181", "J", "Padaria Central", true},
        {joaoSilva, "12345678909", "F", "João Silva", false},
        {QStringLiteral("98765432100"), "98765432100", "F", "Maria Oliveira", false},
    };
    change("0000000006");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Of the three, Padaria Central has remarks. The answer is queued for it alone, so a
        // remark dialog for another client would have no answer waiting.
        if (c.remarks) answerRemarks();
        enterClient(c.typed);
        EXPECT_EQ(headerText("NRINSJURCLIE"), c.number);
        EXPECT_EQ(headerText("IDTPIJURCLIE"), c.kind);
        EXPECT_EQ(headerText("CDCLIENTE"), std::string(c.kind) + c.number);
        EXPECT_EQ(headerText("NMFANTCLIE"), c.name);
        EXPECT_EQ(ui().dbeNmCliente->text().toStdString(), c.name);
        EXPECT_EQ(shownMessages(), "");
        // Nothing may be left in the queue: an unused answer would mean the expected remark was
        // not shown, and it would be given to a later dialog.
        EXPECT_EQ(DialogHook::pending(), 0u);
    }
}

TEST_F(ClientSelectionTest, AClientThatIsNotActiveIsRefusedWithTheFocusOnItsNumber) {
    change("0000000006");
    // A company number, a person's number and plain letters all get the same message, so the clerk
    // is not told why the client was refused.
    for (const QString& typed : {QStringLiteral("44.555.666/0001-72"), QStringLiteral("111.111.111-11"), QStringLiteral("abc")}) {
        SCOPED_TRACE(typed.toStdString());
        // The list of dialogs builds up over the rounds, so it is emptied to compare exactly one
        // message each time.
        DialogHook::clearShown();
        enterClient(typed);
        EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Cliente não cadastrado.")});
        EXPECT_EQ(QApplication::focusWidget(), ui().dbeCliente);
    }
}

TEST_F(ClientSelectionTest, TheMandatoryCheckNamesTheMissingClientOfEachMode) {
    change("0000000001");
    enterClient(QString());
    EXPECT_EQ(shownMessages(), "") << "leaving an empty number does nothing";

    ClientSelection& client = window->clientSelection();
    // The focus is moved away first, so finding it on the client field afterwards proves that the
    // check itself put it there.
    leaveTo(ui().depEntrega);
    // Leaving an empty number was silent above, but the same emptiness aborts here: this direct
    // call is the mandatory check made when the order is posted.
    EXPECT_EQ(abortText([&] { client.Vd_Cliente(true, false); }), QStringLiteral("Cliente deve ser informado."));
    EXPECT_EQ(QApplication::focusWidget(), ui().dbeCliente);

    click(ui().rbtNovoClie);
    leaveTo(ui().depEntrega);
    EXPECT_EQ(abortText([&] { client.Vd_Cliente(true, false); }), QStringLiteral("Novo cliente deve ser informado."));
    EXPECT_EQ(QApplication::focusWidget(), ui().dbeNovoClie);

    // With a name typed the same call ends without aborting, which gives the empty text expected
    // below.
    type(ui().dbeNovoClie, QStringLiteral("Festa da Ana"));
    leaveTo(ui().depEntrega);
    EXPECT_EQ(abortText([&] { client.Vd_Cliente(true, false); }), QString());
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
}

TEST_F(ClientSelectionTest, TheClientsNewestRemarkIsShownEachTimeItIsValidatedButPaymentComesOnlyOnLeaving) {
    change("0000000006");
    answerRemarks();
    enterClient(padariaCentral);
    EXPECT_EQ(remarksTitles, QStringList{QStringLiteral("Atenção")});
    EXPECT_EQ(remarks, QStringList{newestPadariaRemark});
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "V");

    // A value that differs from the client's own V, so an import of the payment settings during
    // the next call would show.
    header().field("IDTPFORMPGTOREV").setValue("E");  // the clerk chose no payment form
    answerRemarks();
    window->clientSelection().Vd_Cliente(true, false);  // as the header's post does
    // The remark appears a second time while the payment stays at E: validating shows remarks on
    // both paths, but the settings are copied when the field is left.
    EXPECT_EQ(remarks, (QStringList{newestPadariaRemark, newestPadariaRemark}));
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "E");
    for (const host::ShownDialog& dialog : DialogHook::shown())
        if (dialog.kind == QStringLiteral("frmObsCliente")) {
            EXPECT_TRUE(dialog.answered);
        }
}

TEST_F(ClientSelectionTest, TheClientsTermsReplaceTheOrdersWithTheirDeletesLogged) {
    using enum data::ChangeOp;
    change("0000000005");  // saved by form "03" in 30 and 60 days
    data::RecordSet& terms = ctx().cdsPrazoPgto;

    answerRemarks();
    enterClient(padariaCentral);
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "V");
    EXPECT_EQ(headerText("CDFORMPGTO"), "03");
    EXPECT_EQ(headerText("NMFORMPGTO"), "Boleto 30/60");
    // These rows look just like the ones the order was saved with, 30 and 60 days at 50 percent
    // each, so they cannot prove a replacement. The change log below can: two inserts and two
    // deletes.
    EXPECT_EQ(termRows(terms), (std::vector<std::tuple<std::string, double, double>>{
                                   {"0000000005", 30, 50}, {"0000000005", 60, 50}}));
    EXPECT_EQ(termChanges(terms), (std::vector<TermChange>{{Insert, "0000000005", 30},
                                                           {Insert, "0000000005", 60},
                                                           {Delete, "0000000005", 30},
                                                           {Delete, "0000000005", 60}}));

    enterClient(joaoSilva);  // fixed day 10 in 3 instalments from next month, no terms
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "F");
    EXPECT_EQ(header().field("NRDIAPGTOREV").asFloat(), 10);
    EXPECT_EQ(header().field("QTPARCPGTOREV").asFloat(), 3);
    EXPECT_EQ(headerText("IDMESINIPGTOREV"), "E");
    EXPECT_EQ(headerText("CDFORMPGTO"), "");
    EXPECT_EQ(terms.recordCount(), 0);
    // The two rows imported from Padaria Central were not yet saved, so removing them cancels
    // their inserts. What stays in the log is the deletion of the order's two saved rows.
    EXPECT_EQ(termChanges(terms), (std::vector<TermChange>{{Delete, "0000000005", 30}, {Delete, "0000000005", 60}}));
    EXPECT_EQ(shownMessages(), "");
}

TEST_F(ClientSelectionTest, AClientWithoutSettingsChangesNothingAndAnotherOrdersTermsAreNeverTouched) {
    using enum data::ChangeOp;
    // Order 5's saved terms are on the payment page; then order 6 is changed.
    ASSERT_TRUE(select("0000000005"));
    // Showing the payment page loads order 5's two terms. They are still in the record set when
    // order 6 is changed, which is the situation this test is about.
    window->showPage(ui().tshFormPag);
    data::RecordSet& terms = ctx().cdsPrazoPgto;
    ASSERT_EQ(terms.recordCount(), 2);
    change("0000000006");

    enterClient(mariaOliveira);
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "E");
    // A client without settings must not clear the terms either; a delete logged here would remove
    // the rows of order 5.
    EXPECT_EQ(termChanges(terms), std::vector<TermChange>{});

    answerRemarks();
    enterClient(padariaCentral);
    EXPECT_EQ(termRows(terms), (std::vector<std::tuple<std::string, double, double>>{
                                   {"0000000006", 30, 50}, {"0000000006", 60, 50}}));
    const auto imported = std::vector<TermChange>{{Insert, "0000000006", 30}, {Insert, "0000000006", 60}};
    // Two inserts under order 6 and no delete: order 5's rows left the record set without being
    // logged as removed, so saving order 6 would not touch them.
    EXPECT_EQ(termChanges(terms), imported);

    header().field("IDTPFORMPGTOREV").setValue("E");  // the clerk chose no payment form
    enterClient(mariaOliveira);
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "E");
    // The form code and the terms imported from the previous client stay, because a client without
    // settings overwrites nothing, not even the E set by hand.
    EXPECT_EQ(headerText("CDFORMPGTO"), "03");
    EXPECT_EQ(termChanges(terms), imported);
    EXPECT_EQ(shownMessages(), "");
}

TEST_F(ClientSelectionTest, DeliveredAtTheClientTheAddressFollowsTheValidatedClient) {
    const struct {
        int deliveryType;
        const char* whileTyping;
        const char* afterLeaving;
    } cases[] = {
        {1, "", "Av. Ibirapuera, 2100"},  // the client's main address
        {0, "Rua dos Pinheiros, 1200", "Rua dos Pinheiros, 1200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deliveryType);
        change("0000000006");  // Maria Oliveira, delivered at the buffet
        // The delivery type is set before the client is typed, since it decides what happens to
        // the address. With index 1 the address is empty while typing and becomes the client's on
        // leaving; with index 0 the order's own address stays throughout.
        ui().cbbTpEntrega->setCurrentIndex(c.deliveryType);
        type(ui().dbeCliente, padariaCentral);
        EXPECT_EQ(headerText("DSENDENTOREV"), c.whileTyping);
        // Queued between typing and leaving, because it is the leaving that validates the client
        // and shows the remark.
        answerRemarks();
        leaveTo(ui().depEntrega);
        EXPECT_EQ(headerText("DSENDENTOREV"), c.afterLeaving);
        // Dropping the changes lets the second round start from the saved order again.
        header().cancel();
    }
    EXPECT_EQ(shownMessages(), "");
}

TEST_F(ClientSelectionTest, TheSearchShowsMaskedNumbersAndCopiesTheChosenClient) {
    // The order is only selected, not put in edit; the Edit state expected after the search is
    // therefore the work of the choice itself.
    ASSERT_TRUE(select("0000000006"));
    window->showPage(window->tshFormulario());
    QStringList numbers;
    DialogHook::answer([&numbers](QDialog& d) {
        // The numbers are read while the dialog is open and before the search text is typed, so
        // the list still holds both clients looked for below.
        auto& dialog = static_cast<host::PesquisarDialog&>(d);
        const QAbstractItemModel* model = static_cast<QAbstractItemView*>(dialog.list())->model();
        for (int row = 0; row < model->rowCount(); ++row) numbers << model->index(row, 0).data().toString();
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Inscrição"));
        QTest::keyClicks(dialog.searchBox(), "Padaria");
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(ui().btnCliente, Qt::LeftButton);
    EXPECT_TRUE(numbers.contains(padariaCentral)) << numbers.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(numbers.contains(joaoSilva)) << numbers.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    EXPECT_EQ(headerText("CDCLIENTE"), "J11222333000181");
    EXPECT_EQ(headerText("NMFANTCLIE"), "Padaria Central");
    EXPECT_EQ(headerText("NMRAZSOCCLIE"), "Padaria Central Comércio Ltda");
    EXPECT_EQ(QApplication::focusWidget(), ui().dbeCliente) << "leaving it validates the chosen client";

    // The chosen client's fields were copied by the search, but its remark and payment settings
    // come with the validation, so the answer is queued before the field is left.
    answerRemarks();
    leaveTo(ui().depEntrega);
    EXPECT_EQ(remarks.size(), 1);
    EXPECT_EQ(headerText("CDFORMPGTO"), "03");
}

TEST_F(ClientSelectionTest, LeavingANewNameOpensTheNewClientScreenWithTheOrdersSevenValues) {
    change("0000000001");
    click(ui().rbtNovoClie);
    // Plays the clerk filling in the address. Parameter 5 leads to the order's own record set, so
    // the value must be found there after the screen closes.
    onModuleOpen = [](const host::ModuleParams& params) {
        moduleRows(params, 5).field("DSENDECLIORE").setValue("Rua Nova, 10");
    };
    type(ui().dbeNovoClie, QStringLiteral("Festa da Ana"));
    leaveTo(ui().depEntrega);
    ASSERT_EQ(opened.size(), 1u);
    const host::ModuleParams& params = opened[0].params;
    EXPECT_EQ(opened[0].code, QStringLiteral("ORE00105"));
    ASSERT_EQ(params.size(), 7);
    EXPECT_EQ(host::paramText(params, 0), QStringLiteral("Encomenda"));
    EXPECT_EQ(host::paramText(params, 1), QStringLiteral("0001"));
    EXPECT_EQ(host::paramText(params, 2), QStringLiteral("0000000001"));
    EXPECT_EQ(host::paramText(params, 3), QStringLiteral("00"));
    EXPECT_EQ(params[4], QVariant(false));
    // The same data source objects as the window's, not copies: what the screen changes lands
    // directly in the order.
    EXPECT_EQ(host::paramObject<host::DataSource>(params, 5), ctx().dtsEndeNovoClie);
    EXPECT_EQ(host::paramObject<host::DataSource>(params, 6), ctx().dtsInteclieOrev);

    data::RecordSet& row = ctx().cdsEndeNovoClie;
    EXPECT_EQ(rowText(row, "DSENDECLIORE"), "Rua Nova, 10");
    // Leaving the field opens the screen when the name differs from the last one handled. The
    // count goes 1, 1, 2: first name, same name, changed name.
    type(ui().dbeNovoClie, QStringLiteral("Festa da Ana"));
    leaveTo(ui().depEntrega);
    EXPECT_EQ(opened.size(), 1u) << "the same name again opens nothing";
    type(ui().dbeNovoClie, QStringLiteral("Festa da Ana Paula"));
    leaveTo(ui().depEntrega);
    EXPECT_EQ(opened.size(), 2u);

    // The test sets no key fields, so branch, number and sequence must be filled by the time the
    // row is posted. One row in the end shows that the second opening went on with the first row.
    row.post();  // as Confirm posts it
    EXPECT_EQ(rowText(row, "CDFILIAL"), "0001");
    EXPECT_EQ(rowText(row, "NRORCAEVENTO"), "0000000001");
    EXPECT_EQ(rowText(row, "NRSEQORCAEVE"), "00");
    EXPECT_EQ(row.recordCount(), 1);
    EXPECT_EQ(shownMessages(), "");
}

TEST_F(ClientSelectionTest, ANewOrdersClientRowTakesTheHeadersKeyNotAStaleSequence) {
    // Leaves 01 in the form's sequence box, the stale value that must not find its way into the
    // new order's row.
    ASSERT_TRUE(select("0000000003", "01"));  // a child order: the form shows sequence 01
    ASSERT_EQ(ui().edtNrSeq->text(), QStringLiteral("01"));
    QTest::mouseClick(window->sbtIncluir(), Qt::LeftButton);
    ASSERT_EQ(header().state(), data::DataSetState::Insert);
    // The new order may already start in this mode, so the button is clicked only when it is not
    // checked.
    if (!ui().rbtNovoClie->isChecked()) click(ui().rbtNovoClie);
    type(ui().dbeNovoClie, QStringLiteral("Festa da Ana"));
    leaveTo(ui().depEntrega);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(host::paramText(opened[0].params, 2), QString()) << "a new order has no number yet";
    EXPECT_EQ(host::paramText(opened[0].params, 3).toStdString(), headerText("NRSEQORCAEVE"));

    data::RecordSet& row = ctx().cdsEndeNovoClie;
    row.post();
    EXPECT_EQ(rowText(row, "CDFILIAL"), "0001");
    // The number stays empty because the new order has none yet; the sequence is compared with the
    // header's, and the last check rules out the 01 of the order shown before.
    EXPECT_EQ(rowText(row, "NRORCAEVENTO"), "");
    EXPECT_EQ(rowText(row, "NRSEQORCAEVE"), headerText("NRSEQORCAEVE"));
    EXPECT_NE(rowText(row, "NRSEQORCAEVE"), "01");
}

TEST_F(ClientSelectionTest, TheNewClientRowStartedIsAlwaysTheCurrentOrders) {
    data::RecordSet& row = ctx().cdsEndeNovoClie;
    change("0000000002");  // Carla Mendes, saved with her address
    type(ui().dbeNovoClie, QStringLiteral("Carla Mendes Souza"));
    // Edit, not Insert: the saved row is loaded and changed, so the address given earlier is kept
    // under the new name.
    ASSERT_EQ(row.state(), data::DataSetState::Edit);
    EXPECT_EQ(rowText(row, "NRORCAEVENTO"), "0000000002");
    EXPECT_EQ(rowText(row, "DSENDECLIORE"), "Rua Harmonia, 45");
    row.cancel();
    header().cancel();

    change("0000000001");  // order 2's row is still loaded
    click(ui().rbtNovoClie);
    // Insert proves that order 2's row was not taken up again. Editing it instead would give Carla
    // Mendes's row the address typed for order 1.
    EXPECT_EQ(row.state(), data::DataSetState::Insert);
    row.field("DSENDECLIORE").setValue("Rua Nova, 10");
    row.post();
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(rowText(row, "NRORCAEVENTO"), "0000000001");
    EXPECT_EQ(rowText(row, "DSENDECLIORE"), "Rua Nova, 10");
}

TEST_F(ClientSelectionTest, TheAddressCheckReadsASavedOrdersNewClientFirst) {
    requireNewClientAddress();
    change("0000000002");  // Carla Mendes, saved with her address
    data::RecordSet& row = ctx().cdsEndeNovoClie;
    // Makes sure the check has to fetch the row itself; with the row already loaded the test would
    // prove nothing.
    ASSERT_TRUE(row.isEmpty()) << "nothing of the new client is loaded yet";

    // Lowered by hand so that a flag raised by the check can be told from one left over.
    state.boValidaEndNovoCli = false;
    window->newClient().Vd_EnderecoCliente();  // as Confirm runs it
    EXPECT_FALSE(state.boValidaEndNovoCli);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(shownMessages(), "");
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(rowText(row, "DSENDECLIORE"), "Rua Harmonia, 45");
    // Reading the saved row must leave no trace: no logged change and no open edit that a later
    // save would send.
    EXPECT_EQ(row.changeCount(), 0);
    EXPECT_FALSE(row.editing());
}

TEST_F(ClientSelectionTest, WithoutTheNewClientsDataTheAddressCheckAsksForThemWhenTheBranchSaysSo) {
    for (const bool required : {true, false}) {
        SCOPED_TRACE(required);
        opened.clear();
        DialogHook::clearShown();
        if (required) requireNewClientAddress();
        change("0000000001");
        click(ui().rbtNovoClie);
        // The clerk adds a person, then cancels the new client's screen.
        onModuleOpen = [](const host::ModuleParams& params) {
            data::RecordSet& persons = moduleRows(params, 6);
            persons.append();
            persons.field("NMINTECLIEOREV").setValue("Roberta");
            persons.post();
            moduleRows(params, 5).cancel();
        };
        type(ui().dbeNovoClie, QStringLiteral("Festa da Ana"));
        leaveTo(ui().depEntrega);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(ctx().cdsInteclieOrev.changeCount(), 0) << "cancelling the client drops the persons too";
        EXPECT_TRUE(ctx().cdsEndeNovoClie.isEmpty());

        // The next opening must leave the client's row as it stands, so that its editing state can
        // be checked afterwards.
        onModuleOpen = nullptr;
        state.boValidaEndNovoCli = false;
        window->newClient().Vd_EnderecoCliente();
        EXPECT_EQ(state.boValidaEndNovoCli, required);
        // One opening came from leaving the name. The check adds a second when the branch asks for
        // the address, giving 2, and none otherwise.
        EXPECT_EQ(opened.size(), required ? 2u : 1u);
        EXPECT_EQ(DialogHook::messages(),
                  required ? QStringList{QStringLiteral("Endereço do cliente deve ser informado.")} : QStringList{});
        // When the address is asked for, a new row is started and stays open, since the recorder
        // neither posts nor cancels it.
        EXPECT_EQ(ctx().cdsEndeNovoClie.editing(), required);

        // The row and the header are both cancelled so that the second round, without the
        // requirement, can put the same order in edit again.
        ctx().cdsEndeNovoClie.cancel();
        header().cancel();
        window->sbtVerificarClick();  // the branch's parameters as saved
    }
}

}  // namespace
