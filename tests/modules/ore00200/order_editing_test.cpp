// Entering and saving orders through the window against the application server over the demo
// data: New's defaults, the header's checks in their order (the first failing one speaks and
// takes the focus), numbering only once every check passed, Confirm's save read back from the
// server, Change and Cancel, and a second clerk's conflicting save.

#include "demo_window_fixture.h"

#include "order_window/items/item_entry.h"
#include "order_window/shell/window_frame.h"

#include "host/controls/dateedit.h"
#include "host/controls/dbgrid.h"
#include "host/forms/pagecontrol.h"
#include "server/store.h"

#include <QDate>

#include <algorithm>
#include <memory>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

using namespace ore00200;
using testing_support::DemoWindow;

// Acts through the window's own buttons and edits and reads the outcome back with a fresh call to
// the server, so what the screen shows and what is stored are checked separately. The ASSERT
// macros in these void helpers leave just the helper: after a failure in startNewOrder or confirm
// the calling test still runs on.
class OrderEntry : public DemoWindow {
protected:
    /// New from the list page, as the toolbar button does it.
    void startNewOrder() {
        window->showPage(window->tshFolhaDados());
        ASSERT_TRUE(window->sbtIncluir()->isEnabled());
        window->sbtIncluir()->click();
        ASSERT_EQ(header().state(), data::DataSetState::Insert);
    }
    /// A header that passes every check: delivery in three days at 14:30 at the buffet, seller,
    /// type, company and a registered client typed as a clerk types them.
    void fillHeader() {
        // The edit gets bare digits in day, month, year order, without separators: 5 March 2031 is
        // typed as 05032031.
        type(ui().depEntrega, QDate::currentDate().addDays(3).toString(QStringLiteral("ddMMyyyy")));
        type(ui().medHrEntrega, QStringLiteral("1430"));
        // Read back after the hour has been typed, so the check also covers what the date edit
        // does once another field takes the input.
        EXPECT_EQ(ui().depEntrega->date(), QDate::currentDate().addDays(3)) << "the date typed stays";
        type(ui().dbeVendedor, QStringLiteral("1"));
        type(ui().dbeCdTipoRece, QStringLiteral("1"));
        type(ui().dbeCliente, QStringLiteral("11222333000181"));
        // The answer is registered before the focus leaves the client, because the handler has to
        // be in place by the time the remarks open.
        host::DialogHook::answer([](QDialog& dialog) { dialog.accept(); });  // the client's remarks
        leaveTo(ui().dbeEndereco);
    }
    void confirm() {
        // Clicking a disabled button does nothing in Qt, so without this check a Confirm that is
        // switched off would look like a save without effect.
        ASSERT_TRUE(window->sbtConfirmar()->isEnabled());
        window->sbtConfirmar()->click();
    }
    /// The orders of branch 0001 as the server has them now, headers only.
    data::DataPacket storedHeaders() {
        // The second and third arguments pick orders by number. They are empty here to get the
        // whole branch, while the conflicting-save test passes 0000000002 in both to fetch one
        // order. Element 0 of the answer is the packet of headers.
        const rpc::Variant answer = ctx().rdmEncomenda.GetEncomenda(QStringLiteral("0001"), {}, {}, std::nullopt, std::nullopt,
                                                                    {}, {}, {}, QStringLiteral("1"), {});
        return answer.asArray().at(0).asPacket();
    }
    // Compares the number as text with its zeros, so "2" does not find 0000000002. The sequence is
    // not looked at: for an order with children, which share its number, the first matching row of
    // the packet is returned. An absent number gives nullopt.
    static std::optional<std::size_t> rowOf(const data::DataPacket& packet, const std::string& number) {
        for (std::size_t row = 0; row < packet.rowCount(); ++row)
            if (packet.value(row, "NRORCAEVENTO").toString() == number) return row;
        return std::nullopt;
    }
    // Cuts the blanks at the end so that a padded column compares equal to a plain literal: "01  "
    // becomes "01", and a value of blanks alone becomes empty. Leading blanks stay.
    std::string storedText(const data::DataPacket& packet, std::size_t row, const char* field) {
        std::string text = packet.value(row, field).toString();
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    /// The next number the server would hand out now (taking it).
    long long takeNextNumber() {
        // Each call uses up a number, so two calls with nothing between them differ by exactly
        // one. The tests count on this: a difference of two would mean that the window had taken a
        // number as well. The conversion drops the leading zeros.
        return std::stoll(ctx().rdmEncomenda.GetPrxEncomenda(QStringLiteral("0001"), {}).toValue().toString());
    }
};

TEST_F(OrderEntry, NewStartsAPendingOrderOfTheOperatorUnderTheBranchsCompany) {
    startNewOrder();
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
    // The record's fields are checked first and the controls after them, since a default could
    // reach the one without the other. The sequence already has its 00 while the order number
    // stays empty until Confirm.
    EXPECT_EQ(headerText("NRSEQORCAEVE"), "00");
    EXPECT_EQ(headerText("IDSITUORCEVE"), "1");
    EXPECT_EQ(headerText("IDTPORCAEVEN"), "E");
    EXPECT_EQ(headerText("CDOPEINCOREV"), "000000000001");
    EXPECT_EQ(headerText("NMOPERADOR"), "Administrador");
    EXPECT_EQ(headerText("CDEMPRESAORCA"), "01");
    EXPECT_EQ(headerText("NMEMPRESA"), "Doces & Eventos");
    EXPECT_EQ(ui().cbbTpEntrega->currentIndex(), 0);
    EXPECT_TRUE(ui().rbtJaCad->isChecked());
    EXPECT_TRUE(ui().medNrOrcamento->Text().isEmpty());
    EXPECT_TRUE(ui().depEntrega->isEmpty());
    EXPECT_TRUE(ui().medHrEntrega->Text().isEmpty());
    EXPECT_EQ(ui().edtNrSeq->text(), QStringLiteral("00"));
    EXPECT_EQ(QApplication::focusWidget(), ui().depEntrega);
    // Only Confirm and Cancel lead out of a new order.
    EXPECT_FALSE(window->pgcPadrao()->isPageEnabled(window->tshFolhaDados()));
    EXPECT_TRUE(window->sbtCancelar()->isEnabled());
    // This is the button that reads the list again, as refresh() uses it further down. It is off
    // here because the new order exists in the window alone.
    EXPECT_FALSE(window->sbtVerificar()->isEnabled());
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
}

TEST_F(OrderEntry, NewThenCancelReturnsToTheListAsItWasWithoutTakingANumber) {
    ASSERT_TRUE(select("0000000002"));
    const int orders = header().recordCount();
    // This call takes a number itself. If it returns 41, the call at the end must return 42, while
    // 43 would show that New or Cancel had used one.
    const long long before = takeNextNumber();
    startNewOrder();
    // Cancel asks before it drops the new order, so the Yes must be waiting when the button is
    // clicked.
    host::DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFolhaDados());
    EXPECT_EQ(header().recordCount(), orders);
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000002");
    EXPECT_TRUE(window->pgcPadrao()->isPageEnabled(window->tshFolhaDados()));
    EXPECT_TRUE(window->sbtIncluir()->isEnabled());
    EXPECT_EQ(takeNextNumber(), before + 1) << "starting and cancelling an order uses no number";
}

// One way to spoil a header that is otherwise valid. The date and the hour replace those from
// fillHeader, and a row leaves the one it does not test at a good value, so that the expected
// message can come from one check alone. As 99 marks a missing date, it cannot serve as a real
// offset.
struct CheckCase {
    const char* name;
    int dayFromToday;     ///< delivery date; 99: none
    const char* hour;
    const char* message;
    const char* focused;  ///< object name of the control with the focus
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its reports;
// without it the struct would appear as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Joins the order helpers with the parameter interface, which lets a TEST_P body call
// startNewOrder and fillHeader as well as GetParam.
class HeaderChecks : public OrderEntry, public testing::WithParamInterface<CheckCase> {};

TEST_P(HeaderChecks, TheFirstFailingCheckSpeaksAndTakesTheFocus) {
    const CheckCase& c = GetParam();
    const long long before = takeNextNumber();
    startNewOrder();
    fillHeader();
    // SetDate takes an optional and can therefore empty the edit, while setDate needs a real date.
    // An offset of -1 is yesterday and fails the date check; 3 passes it, so that the hour's
    // checks are reached.
    if (c.dayFromToday == 99)
        ui().depEntrega->SetDate(std::nullopt);
    else
        ui().depEntrega->setDate(QDate::currentDate().addDays(c.dayFromToday));
    type(ui().medHrEntrega, QString::fromLatin1(c.hour));
    // Filling the header may already have opened the client's remarks. Emptying the log here ties
    // the single message counted below to Confirm.
    host::DialogHook::clearShown();
    window->sbtConfirmar()->click();  // from the toolbar: the hour's edit is never left
    ASSERT_EQ(host::DialogHook::messages().size(), 1) << shownMessages();
    EXPECT_EQ(host::DialogHook::messages().front(), QString::fromUtf8(c.message));
    // Checked before the pointer is used: with no focus at all the next line would crash the test
    // program instead of failing this case.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focused));
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
    EXPECT_EQ(header().state(), data::DataSetState::Insert) << "nothing was saved";
    EXPECT_TRUE(ui().medNrOrcamento->Text().isEmpty());
    EXPECT_EQ(takeNextNumber(), before + 1) << "a refused order takes no number";
}

// "0000" has all four digits and still counts as a missing hour, with the same message as an empty
// edit. In "1260" the hour 12 is fine and the minutes 60 are not, so that row reaches the minutes'
// limit by itself. The lambda makes the case's name part of the test's name, so names must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Order, HeaderChecks,
    testing::Values(CheckCase{"NoDate", 99, "1430", "Data de entrega deve ser informada.", "depEntrega"},
                    CheckCase{"PastDate", -1, "1430", "Data deve ser maior ou igual data de processamento.", "depEntrega"},
                    CheckCase{"NoHour", 3, "", "Hora de entrega deve ser informada.", "medHrEntrega"},
                    CheckCase{"MidnightIsNoHour", 3, "0000", "Hora de entrega deve ser informada.", "medHrEntrega"},
                    CheckCase{"HourPast23", 3, "2560", "Não é uma hora válida.", "medHrEntrega"},
                    CheckCase{"MinutesPast59", 3, "1260", "Não é uma hora válida.", "medHrEntrega"}),
    [](const testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

TEST_F(OrderEntry, ConfirmSavesTheNewOrderUnderTheNextNumberAndShowsIt) {
    // The call takes one number and the order must get the one after it: if 41 comes back, 42 is
    // expected, which is shown and stored padded to ten digits as 0000000042.
    const long long expected = takeNextNumber() + 1;
    startNewOrder();
    fillHeader();
    // Read back below as DSREFENDOREV, which shows that Confirm takes over the text of an edit the
    // focus has not left yet.
    type(ui().dbeReferencia, QStringLiteral("Portão azul"));  // still focused when Confirm is clicked
    host::DialogHook::clearShown();
    confirm();
    // shown() also records dialogs that are not messages. One entry here and no message in the
    // next check mean that the remarks opened and that Confirm raised no complaint.
    EXPECT_EQ(host::DialogHook::shown().size(), 1u) << "the client's remarks once, as the header is posted";
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    const std::string number = QString::number(expected).rightJustified(10, QLatin1Char('0')).toStdString();
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
    EXPECT_EQ(headerText("NRORCAEVENTO"), number) << "the saved order is current";
    EXPECT_EQ(ui().medNrOrcamento->Text().toStdString(), number);
    EXPECT_FALSE(ctx().hasUnsentChanges());

    // Asked from the server anew, since the window's own record set would show the typed values
    // even if they had been stored differently.
    const data::DataPacket stored = storedHeaders();
    const auto row = rowOf(stored, number);
    ASSERT_TRUE(row);
    EXPECT_EQ(storedText(stored, *row, "NRSEQORCAEVE"), "00");
    EXPECT_EQ(storedText(stored, *row, "IDSITUORCEVE"), "1");
    EXPECT_EQ(storedText(stored, *row, "IDENDENTOREV"), "P");
    EXPECT_EQ(storedText(stored, *row, "IDSITCLIOREV"), "C");
    // The short codes typed in fillHeader are stored in full form: seller 1 becomes 0001, type 1
    // becomes 01, and the client 11222333000181 gets a J in front.
    EXPECT_EQ(storedText(stored, *row, "CDVENDEDOR"), "0001");
    EXPECT_EQ(storedText(stored, *row, "CDTPRECEOREV"), "01");
    EXPECT_EQ(storedText(stored, *row, "CDCLIENTE"), "J11222333000181");
    EXPECT_EQ(storedText(stored, *row, "CDEMPRESAORCA"), "01");
    EXPECT_EQ(storedText(stored, *row, "DSENDENTOREV"), "Rua dos Pinheiros, 1200") << "the buffet's address";
    EXPECT_EQ(storedText(stored, *row, "DSREFENDOREV"), "Portão azul");
    // The client's payment settings came with the client: its form and its two terms.
    EXPECT_EQ(storedText(stored, *row, "IDTPFORMPGTOREV"), "V");
    EXPECT_EQ(storedText(stored, *row, "CDFORMPGTO"), "03");
    const data::DataPacket terms =
        ctx().rdmEncomenda.GetPrazoPgto(QString::fromStdString(number), QStringLiteral("0001"), QStringLiteral("00")).asPacket();
    ASSERT_EQ(terms.rowCount(), 2u);
    // Adding the two terms makes the check independent of their order in the packet: 30 and 60
    // days would pass either way round.
    EXPECT_EQ(terms.value(0, "QTDIASPGTOREV").toDouble() + terms.value(1, "QTDIASPGTOREV").toDouble(), 90.0);
    const auto delivery = stored.value(*row, "DTHRENTROREV").toDateTime();
    ASSERT_TRUE(delivery);
    const QDate day = QDate::currentDate().addDays(3);
    // The date and the hour come from two edits but are stored in one field, so 14:30 has to land
    // on the day three days ahead. Both factory functions return optionals, hence the two
    // dereferences.
    EXPECT_EQ(*delivery, *data::DateTime::fromParts(*data::Date::fromYmd(day.year(), day.month(), day.day()), 14, 30));
}

TEST_F(OrderEntry, ChangeThenCancelRestoresWhatWasSaved) {
    ASSERT_TRUE(select("0000000002"));
    // Kept before the change, so that the test compares with what this order really had and not
    // with a literal from the demo data.
    const std::string street = headerText("DSENDENTOREV");
    window->sbtAlterar()->click();
    ASSERT_EQ(header().state(), data::DataSetState::Edit);
    type(ui().dbeEndereco, QStringLiteral("Rua Nova, 1"));
    // Leaving the edit moves its text into the record. The next check needs that, because it reads
    // the field and not the control, and the Cancel below then has a real change to undo.
    leaveTo(ui().dbeReferencia);
    EXPECT_EQ(headerText("DSENDENTOREV"), "Rua Nova, 1");
    host::DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000002");
    EXPECT_EQ(headerText("DSENDENTOREV"), street);
    // The control is checked beside the record: a field put back without telling its edit would
    // leave the old text on screen.
    EXPECT_EQ(ui().dbeEndereco->text().toStdString(), street);
    EXPECT_FALSE(ctx().hasUnsentChanges());
}

TEST_F(OrderEntry, AChangeConfirmedIsStoredAndTheOrderStaysCurrent) {
    ASSERT_TRUE(select("0000000002"));
    window->sbtAlterar()->click();
    // The focus stays in this edit up to Confirm, so the typed name has to be taken over by the
    // save itself.
    type(ui().dbeContCli, QStringLiteral("Dona Rosa"));
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000002");
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Dona Rosa");
    const data::DataPacket stored = storedHeaders();
    EXPECT_EQ(storedText(stored, *rowOf(stored, "0000000002"), "NMCONTCLIENC"), "Dona Rosa");
}

TEST_F(OrderEntry, AChangeOfAnOrderPaidByItsTermsSavesWithTheTermsItHas) {
    // Order 5 is paid by a payment form in two terms, loaded with the order.
    ASSERT_TRUE(select("0000000005"));
    window->sbtAlterar()->click();
    type(ui().dbeContCli, QStringLiteral("Dona Célia"));
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Dona Célia");
    // Read from the server for sequence 00 of the order. Terms lost with the save would give 0
    // rows, and terms inserted a second time would give 4.
    const rpc::Variant terms = ctx().rdmEncomenda.GetPrazoPgto(QStringLiteral("0000000005"), QStringLiteral("0001"),
                                                               QStringLiteral("00"));
    EXPECT_EQ(terms.asPacket().rowCount(), 2u) << "the terms stay as they were";
}

// The order of the steps makes the conflict: the window starts its change first, the second clerk
// then loads and saves the same order, and only after that does the window confirm, with a record
// that is no longer what the server has.
TEST_F(OrderEntry, AConflictingSaveKeepsTheClerksChangesUntilConfirmedOrCancelled) {
    ASSERT_TRUE(select("0000000002"));
    window->sbtAlterar()->click();
    type(ui().dbeContCli, QStringLiteral("Primeiro"));

    // A second clerk, logged in at the same time, saves the same order first.
    host::HostServices otherServices;
    login(otherServices, "000000000002", "ENCOMENDA");
    ModuleState otherState;
    {
        // The block ends the second clerk's connection before the window confirms. Locals are
        // destroyed in reverse order, so net, declared first, outlives the module that works
        // through it.
        host::NetConnection net(otherServices, QStringLiteral("ORE00200.rdmEncomenda"));
        services::RdmEncomenda other(net);
        // Built on the window's field definitions but with rows of its own; editing it leaves the
        // window's record set untouched, so the window cannot know of this change before it saves.
        data::RecordSet rows("cdsOrcaEvento", ctx().cdsOrcaEvento.fieldDefs());
        rows.setData(other.GetEncomenda(QStringLiteral("0001"), QStringLiteral("0000000002"), QStringLiteral("0000000002"),
                                        std::nullopt, std::nullopt, {}, {}, {}, QStringLiteral("1"), {})
                         .asArray()
                         .at(0)
                         .asPacket());
        rows.edit();
        rows.field("NMCONTCLIENC").setValue(data::Value("Segundo"));
        rows.post();
        // delta() holds what the post above changed, and that is what is sent instead of the full
        // packet. The other data arguments are null, as this clerk changed nothing but the header.
        other.SetEncomenda(rpc::Variant(rows.delta()), nullptr, nullptr, QStringLiteral("ALTERA"), nullptr, nullptr, nullptr,
                           nullptr);
    }

    window->sbtConfirmar()->click();
    ASSERT_EQ(host::DialogHook::messages().size(), 1) << shownMessages();
    EXPECT_EQ(host::DialogHook::messages().front(), QStringLiteral("Registro alterado por outro usuário."));
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Primeiro") << "what the clerk typed is still there";
    EXPECT_EQ(ui().dbeContCli->text(), QStringLiteral("Primeiro"));
    EXPECT_TRUE(ctx().hasUnsentChanges());
    // The order cannot be left while its changes are unsent; a reload asks first.
    EXPECT_FALSE(window->pgcPadrao()->isPageEnabled(window->tshFolhaDados()));
    EXPECT_TRUE(window->sbtConfirmar()->isEnabled());
    // The reload asks before it would replace unsent changes. No must keep Primeiro on screen; a
    // reload would bring Segundo.
    host::DialogHook::answer(host::mrNo);
    window->sbtVerificar()->click();
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Primeiro") << "answered No: nothing reloaded";
    // Drops the question just answered from the log, so that the count of one below belongs to the
    // filter button alone. A filter opened in spite of the No would make it two.
    host::DialogHook::clearShown();
    host::DialogHook::answer(host::mrNo);
    window->frame().sbtFiltro->click();
    ASSERT_EQ(host::DialogHook::shown().size(), 1u) << "the question, and no filter after No";
    EXPECT_EQ(host::DialogHook::shown().front().kind, QStringLiteral("message"));
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Primeiro");

    // Yes to dropping the changes. The contact must then be Segundo: falling back to the value
    // loaded before the edit would hide the other clerk's save.
    host::DialogHook::answer(host::mrYes);
    window->sbtCancelar()->click();
    EXPECT_FALSE(ctx().hasUnsentChanges());
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Segundo") << "the cancel shows what the server has now";
}

TEST_F(OrderEntry, TheWindowFitsA1024By768ScreenAndItsFormScrollsVertically) {
    // The screen's MDI frame and the shell take about 24 pixels of the width and 120 of the height.
    EXPECT_LE(window->minimumSizeHint().width(), 1000);
    // 1024 less 24 gives the width of 1000, and 768 less 120 leaves 648, of which 640 are used.
    window->resize(1000, 640);
    window->showPage(window->tshFormulario());
    // Layouts and scroll bars settle through queued events; measured before these have run, the
    // sizes would be those from before the resize.
    QApplication::processEvents();
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scbFormulario"));
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The casts give the list one element type, as the controls are of different classes. A
    // field's right edge is mapped into the scrolled widget: one starting at 700 and 250 wide ends
    // at 950, which must lie within the viewport, since there is no horizontal bar to reach the
    // rest.
    for (QWidget* field : {static_cast<QWidget*>(ui().dbeNmEmpresa), static_cast<QWidget*>(ui().dbeEstado),
                           static_cast<QWidget*>(ui().dbeNomeFiliDest)})
        EXPECT_LE(field->mapTo(scroll->widget(), QPoint(field->width(), 0)).x(), scroll->viewport()->width())
            << field->objectName().toStdString() << " is cut off";
}

TEST_F(OrderEntry, EnteringTheBranchPanelFromAnyPageLeavesTheFocusInTheBranchCode) {
    for (QWidget* page : {window->tshFormulario(), static_cast<QWidget*>(ui().tshItens),
                          static_cast<QWidget*>(ui().tshObservacao)}) {
        // Each round starts from another page, because the click has to bring the list page
        // forward and still keep the focus it was given.
        window->showPage(page);
        QApplication::processEvents();
        QTest::mouseClick(ui().medCdFilial, Qt::LeftButton);
        // Handling one event can queue others, and a late one could move the focus again. Several
        // passes let such events run before the focus is checked.
        for (int round = 0; round < 5; ++round) QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), ui().medCdFilial) << page->objectName().toStdString();
        EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFolhaDados());
        EXPECT_TRUE(host::DialogHook::shown().empty()) << "no filter while the clerk is in the panel";
        // Leaving the code opens the filter, whose confirmation loads the branch again.
        host::DialogHook::answer([](QDialog& filter) {
            filter.findChild<QAbstractButton*>(QStringLiteral("sbtConfirma"))->click();
        });
        // Moving the focus to the grid is what leaves the branch code, so the filter's answer had
        // to be registered before this line.
        window->dbgPadrao()->setFocus();
        // Runs until the answer has been used, but for 100 passes at most: a filter that does not
        // open then fails the check below instead of hanging the test.
        for (int round = 0; round < 100 && host::DialogHook::pending() > 0; ++round) QApplication::processEvents();
        EXPECT_EQ(host::DialogHook::pending(), 0u);
        EXPECT_GT(header().recordCount(), 0);
        // Qt reports a focus widget just for the active window, so the window is made active again
        // after the dialog. The log is emptied next, as the following round expects no dialog at
        // first.
        QApplication::setActiveWindow(window);
        host::DialogHook::clearShown();
    }
}

TEST_F(OrderEntry, AClerkTypesTheHeaderFromNewWithTheKeyboardAlone) {
    startNewOrder();
    const QDate day = QDate::currentDate().addDays(3);
    // New leaves the focus in the delivery date; Tab goes from field to field.
    for (const QString& typed : {day.toString(QStringLiteral("ddMMyyyy")), QStringLiteral("1430"), QStringLiteral("1")}) {
        // The keys go to whichever control has the focus, not to a named one, so a wrong tab order
        // would put the text in the wrong field and fail the checks below. After three fields and
        // three Tabs the focus must be in the type.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(ui().depEntrega->date(), day);
    EXPECT_EQ(ui().medHrEntrega->Text(), QStringLiteral("1430"));
    EXPECT_EQ(headerText("CDVENDEDOR"), "0001");
    EXPECT_EQ(headerText("NMFANVEN"), "Ana Vendas");
    EXPECT_EQ(QApplication::focusWidget(), ui().dbeCdTipoRece);
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
}

TEST_F(OrderEntry, TheItemsPageShowsTheOrderBeingChanged) {
    ASSERT_TRUE(select("0000000001"));
    // Visiting the items of order 1 first ties them to that order. The test then shows that they
    // follow the move to order 2 even though the page was already opened once.
    window->showPage(ui().tshItens);
    window->showPage(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000002"));
    window->showPage(window->tshFormulario());
    window->sbtAlterar()->click();
    ASSERT_EQ(header().state(), data::DataSetState::Edit);
    window->showPage(ui().tshItens);
    data::RecordSet& items = ctx().cdsItemOrcaEven;
    // Without this an empty item set would pass, as the loop would check nothing.
    ASSERT_GT(items.recordCount(), 0);
    for (int row = 0; row < items.recordCount(); ++row)
        EXPECT_EQ(items.valueAt(row, items.field("NRORCAEVENTO").index()).toString(), "0000000002");
}

/// Confirm reads the saved order back alone: what the server stored shows, the other orders keep
/// what the list loaded until Refresh, and the list keeps the server's sort.
class ConfirmReload : public OrderEntry {
protected:
    // Opens the test server's own database file on first use and keeps it for the rest of the
    // test. Writing here goes past the application server, so the window learns of a change only
    // when it reads the order again.
    server::Store& store() {
        if (!store_) store_ = std::make_unique<server::Store>(server::DatabaseUrl::parse("sqlite:" + server->databasePath()));
        return *store_;
    }
    /// A second clerk's change of another order, straight into the database.
    void otherClerkSetsContact(const char* number, const char* contact) {
        // The condition names no sequence, so the order and its children, which share the number,
        // get the same contact.
        store().execCount("UPDATE ORCAEVENTO SET NMCONTCLIENC = :P_CONTATO WHERE CDFILIAL = '0001' AND NRORCAEVENTO = :P_NR",
                          {{"P_CONTATO", data::Value(contact)}, {"P_NR", data::Value(number)}});
    }
    /// Every row of `rows` (filter ignored) as "number/sequence" and, when given, a field's text.
    static std::vector<std::string> rowsOf(const data::RecordSet& rows, const char* field = nullptr) {
        const data::DataPacket all = rows.data();
        std::vector<std::string> keys;
        for (std::size_t row = 0; row < all.rowCount(); ++row) {
            // Gives 0000000003/02, or 0000000003/02 0000000001 when an item number is asked for
            // too. The packet's order is kept, so comparing two such lists compares the sorting as
            // well as the content.
            std::string key = all.value(row, "NRORCAEVENTO").toString() + "/" + all.value(row, "NRSEQORCAEVE").toString();
            if (field) key += " " + all.value(row, field).toString();
            keys.push_back(key);
        }
        return keys;
    }
    // Searches a packet of the list instead of moving the current record, which the tests check
    // afterwards. "(none)" tells an order that is not listed from one whose contact is empty.
    std::string contactInList(const char* number) {
        const data::DataPacket all = header().data();
        for (std::size_t row = 0; row < all.rowCount(); ++row)
            if (all.value(row, "NRORCAEVENTO").toString() == number) return all.value(row, "NMCONTCLIENC").toString();
        return "(none)";
    }
    // Loads the list again under the filter held in ctx().Filtro. Called after a Confirm, it
    // yields the server's own result, against which the rows merged by the window can be compared.
    void refresh() {
        window->showPage(window->tshFolhaDados());
        window->sbtVerificar()->click();
    }
    std::unique_ptr<server::Store> store_;
};

TEST_F(ConfirmReload, ANewOrderShowsWhatTheServerStoredAndTheOtherOrdersStayAsLoaded) {
    startNewOrder();
    fillHeader();
    window->showPage(ui().tshItens);
    // The item is entered inside a command of the window, whose result is asserted. The ASSERT in
    // the lambda leaves the lambda alone, not the test.
    ASSERT_TRUE(window->runCommand([this] {
        data::RecordSet& items = ctx().cdsItemOrcaEven;
        ASSERT_EQ(items.state(), data::DataSetState::Insert) << "New's first item";
        items.field("CDARVPROD").setValue(data::Value("2.01.001"));
        items.field("QTITEMORCEVE").setValue(data::Value(2.0));
        items.field("VRITEMORCEVE").setValue(data::Value(90.0));
        // Called by hand because the code was put into the field without being typed. It runs
        // before the post, while the item is still being inserted.
        window->itemEntry().Vd_CdProduto();
        items.post();
    })) << shownMessages();
    otherClerkSetsContact("0000000005", "Outra Pessoa");
    const std::string contactBefore = contactInList("0000000005");
    // Counted with the typed item already in it. The stored item must take its place one for one,
    // so the count stays equal; one more would mean that the local row was left beside it.
    const std::size_t itemsBefore = rowsOf(ctx().cdsItemOrcaEven).size();
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();

    const std::string number = headerText("NRORCAEVENTO");
    ASSERT_FALSE(number.empty());
    // Fields only the server writes are on screen.
    EXPECT_EQ(headerText("CDALTEORCEVE"), number);
    EXPECT_FALSE(header().field("DTINCLORCEVE").isNull());
    // The items typed before the order had a number gave way to the stored ones.
    const std::vector<std::string> items = rowsOf(ctx().cdsItemOrcaEven);
    EXPECT_EQ(std::count(items.begin(), items.end(), number + "/00"), 1);
    EXPECT_EQ(items.size(), itemsBefore) << "the typed item replaced, nothing left behind";
    EXPECT_EQ(ctx().cdsTotalItem.recordCount(), 1) << "the saved order's total, narrowed to it";
    // The item entered above is 2 at 90, which makes 180.
    EXPECT_DOUBLE_EQ(ctx().cdsTotalItem.field("VRTOTALITEM").asFloat(), 180.0);
    EXPECT_EQ(contactInList("0000000005"), contactBefore) << "another order is not read again at Confirm";

    // Taken before the refresh, which replaces the rows. If Confirm had put the new order or its
    // item in another place than the server does, the lists would differ afterwards.
    const std::vector<std::string> afterConfirm = rowsOf(header()), itemsAfterConfirm = rowsOf(ctx().cdsItemOrcaEven, "NRITEMORCEVE");
    refresh();
    EXPECT_EQ(rowsOf(header()), afterConfirm) << "the list in the server's order";
    EXPECT_EQ(rowsOf(ctx().cdsItemOrcaEven, "NRITEMORCEVE"), itemsAfterConfirm);
    EXPECT_EQ(contactInList("0000000005"), "Outra Pessoa") << "Refresh shows the other clerk's change";
    EXPECT_EQ(headerText("NRORCAEVENTO"), number);
}

TEST_F(ConfirmReload, AnOrderSavedOutOfTheFilterStaysListedAndCurrentUntilRefresh) {
    const auto day = [](int days) {
        const QDate date = QDate::currentDate().addDays(days);
        return *data::Date::fromYmd(date.year(), date.month(), date.day());
    };
    // The window of delivery runs from today to ten days ahead. Order 2, due in seven days, is
    // inside it; the new date of twenty days lies outside, so the reload at the end drops the
    // order.
    ctx().Filtro.DtEntregaDe = day(0);
    ctx().Filtro.DtEntregaAte = day(10);
    refresh();
    ASSERT_TRUE(select("0000000002")) << "delivering in seven days";
    window->showPage(window->tshFormulario());
    window->sbtAlterar()->click();
    type(ui().depEntrega, QDate::currentDate().addDays(20).toString(QStringLiteral("ddMMyyyy")));
    leaveTo(ui().medHrEntrega);
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000002") << "the clerk sees the order just saved";
    EXPECT_EQ(ui().depEntrega->date(), QDate::currentDate().addDays(20));
    refresh();
    EXPECT_FALSE(select("0000000002")) << "Refresh applies the filter";
}

TEST_F(ConfirmReload, AChangedOrderAndANewChildOrderKeepTheServersSortAndTheirDetails) {
    ctx().Filtro.Situacao = QStringLiteral("13");
    refresh();
    ASSERT_TRUE(select("0000000002"));
    window->sbtAlterar()->click();
    type(ui().dbeContCli, QStringLiteral("Dona Rosa"));
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000002");
    EXPECT_EQ(headerText("NMCONTCLIENC"), "Dona Rosa");
    // Headers, items and remarks are noted as Confirm left them and compared after a full reload,
    // so a detail row lost, doubled or misplaced by the partial read would show.
    const std::vector<std::string> headers = rowsOf(header()), items = rowsOf(ctx().cdsItemOrcaEven, "NRITEMORCEVE"),
                                   remarks = rowsOf(ctx().cdsObsInt, "CDDEPTO");
    refresh();
    EXPECT_EQ(rowsOf(header()), headers);
    EXPECT_EQ(rowsOf(ctx().cdsItemOrcaEven, "NRITEMORCEVE"), items);
    EXPECT_EQ(rowsOf(ctx().cdsObsInt, "CDDEPTO"), remarks);

    // A child of the closed order 3, which has child 01: the server gives it 02, listed after 01.
    ASSERT_TRUE(select("0000000003"));
    ASSERT_TRUE(window->frame().sbtEncoFilha->isEnabled());
    window->frame().sbtEncoFilha->click();
    ASSERT_EQ(header().state(), data::DataSetState::Insert) << shownMessages();
    data::RecordSet& childItems = ctx().cdsItemOrcaEven;
    ASSERT_EQ(childItems.state(), data::DataSetState::Insert);
    // The fields are filled without the item entry, so the product's code and name are given as
    // well. The item stays in insert, which leaves posting it to Confirm.
    childItems.field("CDPRODUTO").setValue("1002");
    childItems.field("CDARVPROD").setValue("1.01.002");
    childItems.field("NMPRODUTO").setValue("Torta de limão");
    childItems.field("QTITEMORCEVE").setValue(1.0);
    childItems.field("VRITEMORCEVE").setValue(45.0);
    childItems.field("IDAPRPROENTR").setValue("P");
    childItems.field("IDITOREVPROD").setValue("N");
    childItems.field("NRITEMORCEVE").setValue("0000000001");
    window->sbtConfirmar()->click();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(headerText("NRORCAEVENTO"), "0000000003");
    EXPECT_EQ(headerText("NRSEQORCAEVE"), "02");
    const std::vector<std::string> withChild = rowsOf(header());
    const auto child = std::find(withChild.begin(), withChild.end(), "0000000003/02");
    ASSERT_NE(child, withChild.end());
    // Checks the place and not just the presence: 01 must stand directly before the new 02.
    EXPECT_EQ(*(child - 1), "0000000003/01");
    const std::vector<std::string> childRows = rowsOf(ctx().cdsItemOrcaEven);
    EXPECT_EQ(std::count(childRows.begin(), childRows.end(), "0000000003/*"), 0) << "the local sequence is gone";
    const std::vector<std::string> itemsWithChild = rowsOf(ctx().cdsItemOrcaEven, "NRITEMORCEVE");
    refresh();
    EXPECT_EQ(rowsOf(header()), withChild);
    EXPECT_EQ(rowsOf(ctx().cdsItemOrcaEven, "NRITEMORCEVE"), itemsWithChild);
}

}  // namespace
