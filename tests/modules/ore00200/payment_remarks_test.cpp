// The payment page, the remarks and deleting, driven as a clerk drives them, against the
// application server over the demo data: each kind entered and read back, the term and page
// checks, the code-change rule, the department checks, the external remark's "*", the sub-pages
// showing the current order, and each deletion read back from the server, refused ones included.

#include "demo_window_fixture.h"

#include "host/controls/dateedit.h"
#include "host/controls/dbcheckbox.h"
#include "host/controls/dbgrid.h"
#include "host/controls/dbmemo.h"
#include "host/controls/dbradiogroup.h"
#include "host/controls/dbrichmemo.h"
#include "host/controls/spinedit.h"
#include "host/forms/pagecontrol.h"
#include "host/search/pesquisar_dialog.h"

#include <QAction>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to sit in the
// namespace of QString itself. The macros open that namespace when Qt was built with one and
// expand to nothing otherwise. With it, a failed comparison prints the text in quotes instead of
// the library's generic form for containers.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using namespace ore00200;
using testing_support::DemoWindow;

using Terms = std::vector<std::pair<double, double>>;

// The three texts are compared whole with what the window shows. They are narrow UTF-8 literals,
// two of them with accents, so the comparisons convert them with QString::fromUtf8; fromLatin1
// would turn each accented letter into two characters.
constexpr const char* kSomaPerc = "Soma do(s) percentual(is) do(s) prazo(s) de pagamento deve totalizar 100%.";
constexpr const char* kConflict = "Registro alterado por outro usuário.";
constexpr const char* kExcl = "Confirma a exclusão do registro?";

/// The fixture's helpers are public here: the case tables drive the window through them.
class Clerk : public DemoWindow {
public:
    using DemoWindow::ctx;
    using DemoWindow::window;
    using DemoWindow::header;
    using DemoWindow::leaveTo;
    using DemoWindow::type;
    using DemoWindow::ui;

    // An event handled in one round may post another, for instance a deferred focus change, which
    // the next round picks up. Nothing is slept for, so work started by a timer that has not yet
    // expired is not covered; the test that needs that waits by itself.
    void processEvents() {
        for (int round = 0; round < 5; ++round) QApplication::processEvents();
    }
    void show(QWidget* page) {
        window->showPage(page);
        processEvents();
    }
    void showSubPage(QWidget* subPage) {
        ui().pgcObservacoes->setCurrentWidget(subPage);
        processEvents();
    }
    /// Change on an order from the list page.
    void change(const char* number) {
        // Goes back to the list first, as the order is selected and the change started from there.
        // The ASSERTs work because the helper returns void, and a failing one ends this helper,
        // not the calling test: the test is marked as failed but its next steps still run.
        show(window->tshFolhaDados());
        ASSERT_TRUE(select(number)) << number;
        ASSERT_TRUE(window->sbtAlterar()->isEnabled());
        window->sbtAlterar()->click();
        ASSERT_EQ(header().state(), data::DataSetState::Edit);
    }
    /// New from the list page and a header that passes every check, for a client without
    /// payment settings of its own.
    void startNewOrder() {
        show(window->tshFolhaDados());
        ASSERT_TRUE(window->sbtIncluir()->isEnabled());
        window->sbtIncluir()->click();
        ASSERT_EQ(header().state(), data::DataSetState::Insert);
        // The date is counted from today, so the order stays a future one on whatever day the
        // suite runs.
        ui().depEntrega->setDate(QDate::currentDate().addDays(3));
        type(ui().medHrEntrega, QStringLiteral("1430"));
        type(ui().dbeVendedor, QStringLiteral("0001"));
        type(ui().dbeCdTipoRece, QStringLiteral("01"));
        type(ui().dbeCliente, QStringLiteral("98765432100"));
        // Moves the focus off the client code, the last field typed, so that it is left as a clerk
        // would leave it before the caller goes on to another page.
        leaveTo(ui().dbeEndereco);
    }
    void confirm() {
        // Qt ignores click() on a disabled button, so without this assertion a disabled Confirm
        // would look like a confirm that brought up no message.
        ASSERT_TRUE(window->sbtConfirmar()->isEnabled());
        window->sbtConfirmar()->click();
        processEvents();
    }
    /// Cancel, answered Yes.
    void cancelWholeOrder() {
        // The answer is queued before the click, because the question comes up inside click() and
        // has to be answered before that call returns.
        host::DialogHook::answer(host::mrYes);
        window->sbtCancelar()->click();
        processEvents();
    }
    // Positions count from 0, matching the radio buttons' object names: item0 stores kind "E",
    // item1 "F" and item2 "V", as the cases of PaymentKinds show. The click lands 4 pixels from
    // the left at half height, on the round mark: a radio button reacts just over its mark and
    // text, so the middle of a wide one could miss.
    void clickKind(int position) {
        auto* button = ui().drgFormPgto->findChild<QRadioButton*>(QStringLiteral("item%1").arg(position));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        processEvents();
    }
    /// Keys to whatever has the focus (the grid opens a cell editor at the first one).
    void keys(const QString& text) {
        // The focus is looked up again for each character, since the first one may open a cell
        // editor that takes the focus over from the grid. An empty text sends no key and leaves
        // the cell as it is, which the cases for a missing share or department rely on.
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_TRUE(target);
            QTest::keyClick(target, c.toLatin1());
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, k, modifiers);
        processEvents();
    }
    /// Types one term into the term grid's current row: days, Tab, share.
    void typeTerm(const QString& days, const QString& share) {
        ui().dbgPrazoPgClie->focusField(QStringLiteral("QTDIASPGTOREV"));
        keys(days);
        // The dialogs are counted after the days are typed and before Tab. If Tab brings up a
        // refusal, the focus is still in the days cell and the share's digits would be added to
        // the days: with "30" and "10" the cell would take "3010".
        const auto shown = host::DialogHook::shown().size();
        key(Qt::Key_Tab);
        if (host::DialogHook::shown().size() == shown) keys(share);  // a refused cell keeps the clerk there
    }
    /// "Pela Forma de Pagamento" with a form code and the terms (days, share) typed row by row;
    /// the last row is left typed, not posted.
    void payByForm(const char* code, const std::vector<std::pair<const char*, const char*>>& rows) {
        // The terms {30, 50} and {60, 50} become the keys 30, Tab, 50, Down, 60, Tab, 50. The
        // arrow down posts the finished row and starts the next one. As no Down follows the last
        // row, whatever the test does next, leaving the page or confirming, has to deal with a row
        // still being typed.
        show(ui().tshFormPag);
        clickKind(2);
        type(ui().dbeCdFormPgto, QString::fromLatin1(code));
        leaveTo(ui().dbgPrazoPgClie);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (row > 0) key(Qt::Key_Down);
            typeTerm(QString::fromLatin1(rows[row].first), QString::fromUtf8(rows[row].second));
        }
    }
    void typeSpin(QWidget* spin, const char* value) { type(spin, QString::fromLatin1(value)); }
    void tickNextMonth() {
        // A click toggles the box, so this ticks it just when it was clear before. As with the
        // radio buttons, the click aims at the mark at the left edge.
        QTest::mouseClick(ui().dckProxMes, Qt::LeftButton, {}, QPoint(4, ui().dckProxMes->height() / 2));
        processEvents();
    }
    /// New on the "Interna" sub-page (the order browsing), the department typed into its cell.
    void newRemark(const char* department) {
        ASSERT_TRUE(window->sbtIncluir()->isEnabled());
        // The click inserts the remark and the department is typed into its cell, but the cell is
        // not left, so its check has not run yet; the caller sends Tab for that. An empty
        // department leaves the new row blank with its cell chosen.
        window->sbtIncluir()->click();
        ui().dbgObsInt->focusField(QStringLiteral("CDDEPTO"));
        keys(QString::fromLatin1(department));
    }
    /// A click on the form page's tab: the page-leaving checks run.
    void clickFormTab() {
        window->pgcPadrao()->setCurrentWidget(window->tshFormulario());
        // A refused change of page shows up as activePage() still being the page the clerk wanted
        // to leave, which is what the callers compare after this.
        processEvents();
    }
    void pressDelete(std::initializer_list<int> answers) {
        // The answers are queued in the order in which the questions will come, before the click
        // that raises them. A question left over without an answer, or an answer without a
        // question, means the window asked something else than the test expects.
        for (int answer : answers) host::DialogHook::answer(answer);
        ASSERT_TRUE(window->sbtExcluir()->isEnabled());
        window->sbtExcluir()->click();
        processEvents();
    }
    std::vector<std::string> departmentsShown() {
        std::vector<std::string> codes;
        // Reads by row and field index instead of moving through the record set, so the current
        // remark, which tests place before deleting or typing, stays where it is. termsShown does
        // the same for the terms.
        const data::RecordSet& remarks = ctx().cdsObsInt;
        for (int row = 0; row < remarks.recordCount(); ++row)
            codes.push_back(remarks.valueAt(row, remarks.field("CDDEPTO").index()).toString());
        return codes;
    }
    Terms termsShown() {
        Terms out;
        const data::RecordSet& rows = ctx().cdsPrazoPgto;
        for (int row = 0; row < rows.recordCount(); ++row)
            out.emplace_back(rows.valueAt(row, rows.field("QTDIASPGTOREV").index()).toDouble(),
                             rows.valueAt(row, rows.field("VRPERCPGTOREV").index()).toDouble());
        return out;
    }

    // ---- what the server holds
    rpc::Array stored(const char* number) {
        // Asks the server again with a new GetEncomenda call instead of reading the window's
        // record sets. The result therefore tells what has been saved, even while the window holds
        // changes not yet sent, and the call leaves those changes alone.
        return ctx()
            .rdmEncomenda
            .GetEncomenda(QStringLiteral("0001"), QString::fromLatin1(number), QString::fromLatin1(number), std::nullopt,
                          std::nullopt, {}, {}, {}, QStringLiteral("12345678"), {})
            .asArray();
    }
    /// Element 0 headers, 1 items, 2 external remarks, 5 internal remarks.
    data::DataPacket storedPacket(const char* number, std::size_t element) { return stored(number).at(element).asPacket(); }
    // The payment terms are not among the elements of GetEncomenda; they come from a method of
    // their own, keyed by order number, branch and "00". The pairs are days and share, in the
    // order in which the server returns the rows.
    Terms storedTerms(const char* number) {
        const data::DataPacket packet =
            ctx().rdmEncomenda.GetPrazoPgto(QString::fromLatin1(number), QStringLiteral("0001"), QStringLiteral("00")).asPacket();
        Terms out;
        for (std::size_t row = 0; row < packet.rowCount(); ++row)
            out.emplace_back(packet.value(row, "QTDIASPGTOREV").toDouble(), packet.value(row, "VRPERCPGTOREV").toDouble());
        return out;
    }
    // Trailing blanks are cut so that a column padded to a fixed width equals the plain value, and
    // a column of blanks equals the empty text. Leading characters stay: "03" does not equal "3",
    // which lets the tests check the zero padding of codes. The empty() test must come first,
    // since back() on an empty string is undefined.
    static std::string text(const data::DataPacket& packet, std::size_t row, const char* field) {
        std::string value = packet.value(row, field).toString();
        while (!value.empty() && value.back() == ' ') value.pop_back();
        return value;
    }
    static std::vector<std::string> column(const data::DataPacket& packet, const char* field) {
        std::vector<std::string> values;
        for (std::size_t row = 0; row < packet.rowCount(); ++row) values.push_back(text(packet, row, field));
        return values;
    }

    /// A second clerk, logged in at the same time, changes a row of the order first: `element`
    /// of GetEncomenda (0 the header, 1 an item, 5 an internal remark), the row at `row`,
    /// `field` := `value`.
    void otherClerkChanges(const char* number, std::size_t element, int row, const char* field, const char* value) {
        // Host services, login and connection of its own make this a second session beside the
        // window's. The window is not told of the change, so its record sets keep the old row, and
        // what it sends afterwards rests on outdated data; the refused deletions are built on
        // this.
        host::HostServices otherServices;
        login(otherServices, "000000000002", "ENCOMENDA");
        host::NetConnection net(otherServices, QStringLiteral("ORE00200.rdmEncomenda"));
        services::RdmEncomenda other(net);
        // The field definitions come from the window's record set of the same kind. Just 0, 1 and
        // 5 are valid elements: any other number falls through to the internal remarks, both here
        // and where the change is sent.
        const data::RecordSet& layout =
            element == 0 ? ctx().cdsOrcaEvento : element == 1 ? ctx().cdsItemOrcaEven : ctx().cdsObsInt;
        data::RecordSet rows("rows", layout.fieldDefs());
        rows.setData(other.GetEncomenda(QStringLiteral("0001"), QString::fromLatin1(number), QString::fromLatin1(number),
                                        std::nullopt, std::nullopt, {}, {}, {}, QStringLiteral("1"), {})
                         .asArray()
                         .at(element)
                         .asPacket());
        rows.moveTo(row);
        rows.edit();
        rows.field(field).setText(value);
        // The post puts the changed row into the delta, which is all that gets sent; the other
        // rows loaded here are not written back.
        rows.post();
        const rpc::Variant delta(rows.delta());
        // The delta goes in the argument that belongs to its element, first for the header and
        // second for an item, with null for the parts that did not change. Internal remarks go
        // through SetObservacoes instead.
        if (element == 0)
            other.SetEncomenda(delta, nullptr, nullptr, QStringLiteral("ALTERA"), nullptr, nullptr, nullptr, nullptr);
        else if (element == 1)
            other.SetEncomenda(nullptr, delta, nullptr, QStringLiteral("ALTERA"), nullptr, nullptr, nullptr, nullptr);
        else
            other.SetObservacoes(delta, nullptr);
    }
};

// ---- payment kinds entered and read back

struct KindCase {
    // Becomes the last part of the test's name through the generator lambda, so it has to be
    // unique in its table and made of letters, digits and underscores.
    const char* name;
    const char* order;  ///< nullptr: a new order
    std::function<void(Clerk&)> enter;
    // The header columns expected on the server, as text() gives them. In the kinds without a
    // fixed day, the day and the instalments are expected as "0" and not as empty; nextMonth is
    // "E" when the box was ticked and "I" when not.
    const char* kind, *day, *instalments, *nextMonth, *code;
    Terms terms;
};

// Makes a failing case show up by its name. Without an overload like this GoogleTest prints the
// raw bytes of the struct, addresses included, which also differ from run to run. The other case
// tables have the same one.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Joins the window fixture with a parameter type. Each table has a fixture class of its own, since
// all TEST_P tests of a class run with every table instantiated for it.
class PaymentKinds : public Clerk, public testing::WithParamInterface<KindCase> {};

// Full round trip of one payment kind: enter it, leave the page so that its checks run, confirm,
// compare the server's header and terms, then load again and compare the page. No dialog may
// appear along the way, as the messages are not cleared between the steps.
TEST_P(PaymentKinds, AreStoredAsEnteredAndShownAgainAfterAReload) {
    const KindCase& c = GetParam();
    // Asked before the new order is saved: the order is expected to get the number after the one
    // returned here. With 41 returned, nextNumber is 42 and the stored number "0000000042", padded
    // to ten digits below. Cases that change an existing order do not use it.
    const long long nextNumber =
        std::stoll(ctx().rdmEncomenda.GetPrxEncomenda(QStringLiteral("0001"), {}).toValue().toString()) + 1;
    if (c.order)
        change(c.order);
    else
        startNewOrder();
    show(ui().tshFormPag);
    c.enter(static_cast<PaymentKinds&>(*this));
    // Leaving the page before confirming keeps the two apart: a refusal by the page's own checks
    // fails at the next assertion, with its text, and not somewhere in the confirm.
    clickFormTab();
    ASSERT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario()) << shownMessages();
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    const std::string number =
        c.order ? std::string(c.order) : QString::number(nextNumber).rightJustified(10, QLatin1Char('0')).toStdString();
    ASSERT_EQ(headerText("NRORCAEVENTO"), number);

    const data::DataPacket headers = storedPacket(number.c_str(), 0);
    ASSERT_EQ(headers.rowCount(), 1u);
    EXPECT_EQ(text(headers, 0, "IDTPFORMPGTOREV"), c.kind);
    EXPECT_EQ(text(headers, 0, "NRDIAPGTOREV"), c.day);
    EXPECT_EQ(text(headers, 0, "QTPARCPGTOREV"), c.instalments);
    EXPECT_EQ(text(headers, 0, "IDMESINIPGTOREV"), c.nextMonth);
    EXPECT_EQ(text(headers, 0, "CDFORMPGTO"), c.code);
    EXPECT_EQ(storedTerms(number.c_str()), c.terms);

    // Reloaded, the page shows what was stored.
    window->sbtVerificar()->click();
    // The list was loaded again by the click before, so the order is looked up once more and the
    // page below fills itself from the server's answer, not from what was typed.
    ASSERT_TRUE(select(number.c_str()));
    show(ui().tshFormPag);
    EXPECT_EQ(ui().drgFormPgto->value().toStdString(), c.kind);
    // The fixed-day controls are compared for kind "F" alone. The other kinds store 0 in both
    // columns, and what the controls display then is not part of the contract tested here.
    if (std::string(c.kind) == "F") {
        EXPECT_EQ(QString::number(ui().speDiaFixo->value()).toStdString(), c.day);
        EXPECT_EQ(QString::number(ui().speParcela->value()).toStdString(), c.instalments);
        EXPECT_EQ(ui().dckProxMes->isChecked(), std::string(c.nextMonth) == "E");
    }
    // The term grid belongs to payment by form: it has to be visible for "V" and hidden for "E"
    // and "F", whose expected terms are empty.
    EXPECT_EQ(ui().dbgPrazoPgClie->isVisible(), std::string(c.kind) == "V");
    EXPECT_EQ(termsShown(), c.terms);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PaymentKinds,
    testing::Values(
        KindCase{"FixedDayOnAnOrderWithout", "0000000002",
                 [](Clerk& k) {
                     // The kind is chosen before the figures are typed, because switching to the
                     // fixed day starts the day and the instalments at 1; figures entered earlier
                     // would be lost.
                     k.clickKind(1);
                     k.typeSpin(k.ui().speDiaFixo, "10");
                     k.typeSpin(k.ui().speParcela, "3");
                     k.tickNextMonth();
                 },
                 "F", "10", "3", "E", "", {}},
        KindCase{"ByFormOnAnOrderWithout", "0000000002",
                 [](Clerk& k) { k.payByForm("3", {{"30", "50"}, {"60", "50"}}); },
                 "V", "0", "0", "I", "03", {{30, 50}, {60, 50}}},
        KindCase{"NoneOnAFixedDayOrder", "0000000001", [](Clerk& clerk) { clerk.clickKind(0); }, "E", "0", "0", "I", "",
                 {}},
        KindCase{"ByFormOnANewOrder", nullptr,
                 [](Clerk& k) { k.payByForm("1", {{"0", "40"}, {"15", "60"}}); }, "V", "0",
                 "0", "I", "01", {{0, 40}, {15, 60}}},
        KindCase{"FixedDayOnANewOrder", nullptr,
                 [](Clerk& k) {
                     k.clickKind(1);
                     k.typeSpin(k.ui().speDiaFixo, "5");
                     k.typeSpin(k.ui().speParcela, "2");
                 },
                 "F", "5", "2", "I", "", {}}),
    [](const testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

// ---- the shares add up in hundredths

struct SharesCase {
    const char* name;
    // Typed as a clerk types them, with a decimal comma. There may be at most three, one for each
    // entry of the test's list of days.
    std::vector<const char*> shares;
    bool leaves;
};

void PrintTo(const SharesCase& c, std::ostream* os) { *os << c.name; }

class PaymentShares : public Clerk, public testing::WithParamInterface<SharesCase> {};

TEST_P(PaymentShares, MustAddUpTo100InHundredthsToLeaveThePage) {
    const SharesCase& c = GetParam();
    change("0000000002");
    std::vector<std::pair<const char*, const char*>> rows;
    // Three different numbers of days, as a repeated one would be refused on its own account and
    // the test would no longer be about the sum.
    const char* days[] = {"30", "60", "90"};
    for (std::size_t i = 0; i < c.shares.size(); ++i) rows.emplace_back(days[i], c.shares[i]);
    payByForm("3", rows);
    // Drops whatever was shown during the typing, so that the messages compared below come from
    // leaving the page.
    host::DialogHook::clearShown();
    clickFormTab();
    if (c.leaves) {
        EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    } else {
        EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshFormPag);
        EXPECT_EQ(host::DialogHook::messages(), QStringList{QString::fromUtf8(kSomaPerc)});
    }
}

// Counted in hundredths, the thirds give 3333 + 3333 + 3334 = 10000 and pass. 107 + 6457 + 3436 is
// 10000 too and has to pass whatever rounding an addition of doubles brings. 5000 + 4999 = 9999
// and 5000 + 5001 = 10001 miss by one hundredth and are refused, so a tolerance that wide would
// fail here.
INSTANTIATE_TEST_SUITE_P(
    Sums, PaymentShares,
    testing::Values(SharesCase{"Thirds", {"33,33", "33,33", "33,34"}, true},
                    SharesCase{"HundredThoughNotInDoubles", {"1,07", "64,57", "34,36"}, true},
                    SharesCase{"ShortByACent", {"50", "49,99"}, false}, SharesCase{"HalfAndHalf", {"50", "50"}, true},
                    SharesCase{"OverByACent", {"50", "50,01"}, false}),
    [](const testing::TestParamInfo<SharesCase>& param) { return std::string(param.param.name); });

// ---- one term as it is typed

struct TermCase {
    const char* name;
    const char* days;
    const char* share;
    const char* message;  ///< empty: the term is posted
    // Compared when the message is empty; the refused cases carry a 0 that no check reads.
    double storedDays;
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class PaymentTerm : public Clerk, public testing::WithParamInterface<TermCase> {};

// A first term of 30 days and 10% is posted, then the case's term is typed into the second row and
// posted with the arrow down. The shares do not have to reach 100 here, since the sum is a matter
// of leaving the page, which this test does not do.
TEST_P(PaymentTerm, IsCheckedAsItIsPosted) {
    const TermCase& c = GetParam();
    change("0000000002");
    payByForm("3", {{"30", "10"}});
    key(Qt::Key_Down);
    host::DialogHook::clearShown();
    typeTerm(QString::fromLatin1(c.days), QString::fromLatin1(c.share));
    key(Qt::Key_Down);  // posts the row
    data::RecordSet& terms = ctx().cdsPrazoPgto;
    if (*c.message == '\0') {
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
        // At least two and not exactly two: the arrow down that posts the second row may already
        // have started a third.
        ASSERT_GE(terms.recordCount(), 2);
        EXPECT_EQ(terms.valueAt(1, terms.field("QTDIASPGTOREV").index()).toDouble(), c.storedDays);
        // The order number is not typed by the clerk; the window has to fill it in for a new term,
        // or the term would belong to no order.
        EXPECT_EQ(terms.valueAt(1, terms.field("NRORCAEVENTO").index()).toString(), "0000000002");
    } else {
        ASSERT_FALSE(host::DialogHook::messages().isEmpty());
        // The first message is the one that counts. A refusal on Tab may be followed by another
        // one when the arrow down tries to post the same row.
        EXPECT_EQ(host::DialogHook::messages().front(), QString::fromUtf8(c.message));
        EXPECT_TRUE(terms.editing()) << "the row keeps what was typed";
        EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshFormPag);
    }
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
}

// The signs in "-45" and "+10" do not reach the cells, so 45 days and 10% are stored.
// "RepeatedDays" clashes with the 30 days of the first row. "NoShare" sends no key for the share,
// which tells a missing share from a share of 0: each has its own message.
INSTANTIATE_TEST_SUITE_P(
    Terms, PaymentTerm,
    testing::Values(TermCase{"ZeroDays", "0", "10", "", 0}, TermCase{"SignsAreNotTyped", "-45", "+10", "", 45},
                    TermCase{"RepeatedDays", "30", "10", "Prazo já cadastrado.", 0},
                    TermCase{"ZeroShare", "45", "0", "Percentual deve ser maior que zero.", 0},
                    TermCase{"ShareAbove100", "45", "100,01", "Percentual deve estar entre 1 e 100%.", 0},
                    TermCase{"HalfPercent", "45", "0,5", "", 45},
                    TermCase{"NoShare", "45", "", "Percentual deve ser informado.", 0}),
    [](const testing::TestParamInfo<TermCase>& param) { return std::string(param.param.name); });

// The search for a repeated number of days has to leave out the row being posted. Otherwise
// changing the share of the 30-day term from 50 to 40 would find its own 30 days and be refused.
// The sum drops to 90, which is allowed as long as the page is not left.
TEST_F(Clerk, EditingATermWithoutChangingItsDaysIsNoRepeat) {
    change("0000000005");
    show(ui().tshFormPag);
    ASSERT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));
    ui().dbgPrazoPgClie->focusField(QStringLiteral("VRPERCPGTOREV"));
    keys(QStringLiteral("40"));
    key(Qt::Key_Down);
    EXPECT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(termsShown(), (Terms{{30, 40}, {60, 50}}));
}

// ---- a wrong sum left by every way out, in the MDI frame of the shell, with real boxes

struct WayOutCase {
    const char* name;
    std::function<void(Clerk&)> leave;
};

void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

class WrongSum : public Clerk, public testing::WithParamInterface<WayOutCase> {
protected:
    /// The window again, inside an MDI frame as the shell shows it.
    void reopenInAnMdiFrame() {
        // The window built by the fixture is replaced by one that lives in the MDI area, created
        // with the same services and state, so the session and its settings carry over.
        delete window;
        area.resize(1200, 900);
        window = CriaLancOrcaFesta(services, state);
        area.addSubWindow(window)->showMaximized();
        area.show();
        area.activateWindow();
        // Qt delivers focus changes to the active window. Without waiting for the activation, the
        // clicks of this test might not take the focus from the grid, and the checks bound to that
        // would not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        ui().medCdFilial->setFocus();
        ui().medCdFilial->setValueText(QStringLiteral("0001"));
        // Moving the focus from the branch to the grid brings up the filter dialog, which has to
        // be confirmed before orders are listed. The answer is therefore queued first, and the
        // check for zero pending answers below proves that the dialog really came up.
        host::DialogHook::answer([](QDialog& filter) {
            filter.findChild<QAbstractButton*>(QStringLiteral("sbtConfirma"))->click();
        });
        window->dbgPadrao()->setFocus();
        processEvents();
        ASSERT_EQ(host::DialogHook::pending(), 0u);
        // The filter dialog may have taken the activation with it, so the area is activated a
        // second time before the test relies on focus changes.
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }
    void TearDown() override {
        // The window goes before the base class tears down what it was created with. Clearing the
        // pointer keeps the base from touching it again. The area is a member and is destroyed
        // later, when the window is no longer inside it.
        delete window;
        window = nullptr;
        Clerk::TearDown();
    }
    QMdiArea area;
};

// The second term is changed to 49,99, so the shares make 9999 hundredths. Each way out then has
// to show the message a single time, and the order stays in edit, on the payment page, with the
// typed value kept.
TEST_P(WrongSum, IsToldOnceAndTheClerkStaysOnTheTermsWithWhatWasTyped) {
    reopenInAnMdiFrame();
    change("0000000005");
    show(ui().tshFormPag);
    ctx().cdsPrazoPgto.moveTo(1);
    ui().dbgPrazoPgClie->focusField(QStringLiteral("VRPERCPGTOREV"));
    keys(QStringLiteral("49,99"));
    key(Qt::Key_Tab);
    // Leaving the share cell inside the grid says nothing about the sum, which is checked when the
    // clerk leaves the terms. If a box came up here already, the one counted below would prove
    // little.
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    {
        // Real message boxes are used inside this block alone. The wait after the click gives a
        // second box, raised by a focus change that arrives late, the time to appear; this is what
        // makes a list of one text mean that the clerk was told once.
        testing_support::RealBoxes boxes;
        GetParam().leave(*this);
        QTest::qWait(200);
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(kSomaPerc)});
    }
    EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshFormPag);
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    EXPECT_EQ(termsShown(), (Terms{{30, 50}, {60, 49.99}}));
    // The focus may be in the grid itself or in the cell editor inside it. Both have to be asked
    // for, since isAncestorOf is false for the widget itself.
    EXPECT_TRUE(ui().dbgPrazoPgClie->isAncestorOf(window->focusWidget()) || window->focusWidget() == ui().dbgPrazoPgClie);
}

// All three ways use mouse clicks, which first move the focus away from the grid and then trigger
// the control clicked. Both steps can lead to the same check, so these are the places where a
// message might be shown twice.
INSTANTIATE_TEST_SUITE_P(
    WaysOut, WrongSum,
    testing::Values(WayOutCase{"ClickingAnotherControl",
                               [](Clerk& clerk) { QTest::mouseClick(clerk.ui().dbeCdFormPgto, Qt::LeftButton); }},
                    WayOutCase{"ClickingAnotherPagesTab",
                               [](Clerk& clerk) {
                                   QTabBar* bar = clerk.window->pgcPadrao()->tabBar();
                                   const int page = clerk.window->pgcPadrao()->indexOf(clerk.ui().tshObservacao);
                                   QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
                               }},
                    WayOutCase{"ClickingConfirm",
                               [](Clerk& clerk) { QTest::mouseClick(clerk.window->sbtConfirmar(), Qt::LeftButton); }}),
    [](const testing::TestParamInfo<WayOutCase>& param) { return std::string(param.param.name); });

// ---- leaving the page

struct LeaveCase {
    const char* name;
    const char* code;
    std::vector<std::pair<const char*, const char*>> rows;
    const char* message;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingThePaymentPage : public Clerk, public testing::WithParamInterface<LeaveCase> {};

// Runs the steps of payByForm one by one, since this table also needs a form code left untouched
// and an order without terms. Each case meets the demands before its own and fails the next one,
// which fixes the order of the checks.
TEST_P(LeavingThePaymentPage, IsRefusedWithTheFirstFailingCheck) {
    const LeaveCase& c = GetParam();
    change("0000000002");
    show(ui().tshFormPag);
    clickKind(2);
    if (*c.code) type(ui().dbeCdFormPgto, QString::fromLatin1(c.code));
    // Leaves the code field, so a code typed there is handled before the terms. A message raised
    // at this point is cleared below and has to come again when the page is left.
    leaveTo(ui().dbgPrazoPgClie);
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
        if (row > 0) key(Qt::Key_Down);
        typeTerm(QString::fromLatin1(c.rows[row].first), QString::fromLatin1(c.rows[row].second));
    }
    host::DialogHook::clearShown();
    clickFormTab();
    EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshFormPag);
    ASSERT_FALSE(host::DialogHook::messages().isEmpty());
    EXPECT_EQ(host::DialogHook::messages().front(), QString::fromUtf8(c.message));
}

// The checks come in this order: a code is given, the code is registered, there is a term, the
// term has its share, and the shares reach 100. The last case passes the first four with one term
// of 50, which is 5000 of 10000 hundredths.
INSTANTIATE_TEST_SUITE_P(
    Checks, LeavingThePaymentPage,
    testing::Values(LeaveCase{"NoFormCode", "", {}, "Forma de pagamento deve ser informada."},
                    LeaveCase{"UnknownFormCode", "9", {}, "Forma de pagamento não cadastrada."},
                    LeaveCase{"NoTerm", "3", {}, "Pelo menos um prazo de pagamento deve ser informado."},
                    LeaveCase{"TermWithoutShare", "3", {{"30", ""}}, "Percentual deve ser informado."},
                    LeaveCase{"SharesShort", "3", {{"30", "50"}}, kSomaPerc}),
    [](const testing::TestParamInfo<LeaveCase>& param) { return std::string(param.param.name); });

// ---- the code-change rule and the kind's click

TEST_F(Clerk, TypingAnotherFormCodeStartsTheTermsAfresh) {
    // Order 5 pays by form "03" with two terms. Typing another code removes both and opens one
    // empty term, so the count is 1 with the record set in insert. Leaving the code field pads "1"
    // to "01" and fetches its name. The one term typed then replaces the old ones on the server.
    change("0000000005");
    show(ui().tshFormPag);
    ASSERT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));
    type(ui().dbeCdFormPgto, QStringLiteral("1"));
    EXPECT_EQ(ctx().cdsPrazoPgto.recordCount(), 1) << "one empty term to fill";
    EXPECT_EQ(ctx().cdsPrazoPgto.state(), data::DataSetState::Insert);
    leaveTo(ui().dbgPrazoPgClie);
    EXPECT_EQ(headerText("CDFORMPGTO"), "01");
    EXPECT_EQ(headerText("NMFORMPGTO"), "Dinheiro");
    typeTerm(QStringLiteral("10"), QStringLiteral("100"));
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(storedTerms("0000000005"), (Terms{{10, 100}}));
    EXPECT_EQ(text(storedPacket("0000000005", 0), 0, "CDFORMPGTO"), "01");
}

TEST_F(Clerk, PickingAnotherFormStartsTheTermsAfreshAndNamesIt) {
    change("0000000005");
    show(ui().tshFormPag);
    // The callback runs inside the click on the search button, so it is queued first. Its own
    // expectations would be skipped without a trace if no dialog opened; the check for zero
    // pending answers after the click rules that out.
    host::DialogHook::answer([](QDialog& dialog) {
        auto& search = static_cast<host::PesquisarDialog&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Forma de Pagamento"));
        QTest::keyClicks(search.searchBox(), "02");
        dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    ui().btpFormPgto->click();
    processEvents();
    EXPECT_EQ(host::DialogHook::pending(), 0u);
    EXPECT_EQ(headerText("CDFORMPGTO"), "02");
    EXPECT_EQ(headerText("NMFORMPGTO"), "Cartão de crédito");
    EXPECT_EQ(ui().dbeNmFormPgto->text(), QStringLiteral("Cartão de crédito"));
    EXPECT_EQ(ctx().cdsPrazoPgto.recordCount(), 1);
    EXPECT_EQ(ctx().cdsPrazoPgto.state(), data::DataSetState::Insert);
}

// Going from form to fixed day empties the form code, and a changed code elsewhere starts an empty
// term, as the two tests before show. Here no such term may remain: it would be sent with the
// confirm as a term without days and share.
TEST_F(Clerk, LeavingPaymentByFormDeletesTheTermsAndStoresNoEmptyOne) {
    change("0000000005");
    show(ui().tshFormPag);
    ASSERT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));
    clickKind(1);
    EXPECT_EQ(headerText("IDTPFORMPGTOREV"), "F");
    EXPECT_TRUE(headerText("CDFORMPGTO").empty());
    EXPECT_EQ(ui().speDiaFixo->value(), 1);
    EXPECT_FALSE(ui().dbgPrazoPgClie->isVisible());
    data::RecordSet& terms = ctx().cdsPrazoPgto;
    EXPECT_EQ(terms.recordCount(), 0);
    EXPECT_FALSE(terms.editing()) << "no empty term waits to be stored";
    // Each loaded term counts as one deletion, so two terms make 2; a third change would be an
    // inserted term.
    EXPECT_EQ(terms.changeCount(), 2) << "the two deletions, nothing inserted";
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_TRUE(storedTerms("0000000005").empty());
    const data::DataPacket headers = storedPacket("0000000005", 0);
    EXPECT_EQ(text(headers, 0, "IDTPFORMPGTOREV"), "F");
    EXPECT_EQ(text(headers, 0, "NRDIAPGTOREV"), "1");
    EXPECT_EQ(text(headers, 0, "QTPARCPGTOREV"), "1");
}

TEST_F(Clerk, AKindClickLeavesTheTermsOfAnotherLoadedOrderAlone) {
    // The payment page fetched order 5's terms; order 1 pays on a fixed day and fetches none.
    ASSERT_TRUE(select("0000000005"));
    show(ui().tshFormPag);
    ASSERT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));
    change("0000000001");
    show(ui().tshFormPag);
    clickKind(0);
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(text(storedPacket("0000000001", 0), 0, "IDTPFORMPGTOREV"), "E");
    // Had the click on the kind deleted the rows still held from order 5, the confirm of order 1
    // would have sent those deletions as well, and order 5 would have no terms left here.
    EXPECT_EQ(storedTerms("0000000005"), (Terms{{30, 50}, {60, 50}}));
}

// A click on the chosen button must not run the rules for a changed kind, which would delete the
// terms. The change count of 0 also excludes terms deleted and put back with the same values.
TEST_F(Clerk, ClickingTheKindAlreadyChosenChangesNothing) {
    change("0000000005");
    show(ui().tshFormPag);
    clickKind(2);
    EXPECT_EQ(headerText("CDFORMPGTO"), "03");
    EXPECT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));
    EXPECT_EQ(ctx().cdsPrazoPgto.changeCount(), 0);
}

TEST_F(Clerk, TheTermGridIgnoresDeleteWhileTheOrderIsBrowsing) {
    ASSERT_TRUE(select("0000000005"));
    show(ui().tshFormPag);
    ui().dbgPrazoPgClie->focusField(QStringLiteral("QTDIASPGTOREV"));
    // Sent with the order in browse: the key must neither remove the current term nor put the
    // order into edit, so both are checked.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
}

TEST_F(Clerk, SpinningTheFixedDayEditsTheOrderAndLeavingThePageKeepsIt) {
    ASSERT_TRUE(select("0000000001"));
    show(ui().tshFormPag);
    ASSERT_EQ(ui().speDiaFixo->value(), 10);
    ASSERT_EQ(header().state(), data::DataSetState::Browse);
    // The control gets the focus without a change to its value, so the switch to edit seen below
    // comes from the key alone. After the page is left the header holds day 11, up from 10, and
    // the 2 instalments that were not touched.
    window->focusControl(ui().speDiaFixo);
    key(Qt::Key_Up);
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    clickFormTab();
    EXPECT_EQ(header().field("NRDIAPGTOREV").asFloat(), 11);
    EXPECT_EQ(header().field("QTPARCPGTOREV").asFloat(), 2);
}

TEST_F(Clerk, AnOrderStoredWithKindXShowsNoKindAndIsSavedWithoutPaymentForm) {
    // "X" is none of the three kinds the radio group offers and cannot be entered in the window,
    // so it is written through the second session. The window has loaded the order before and has
    // to load it again to see it.
    otherClerkChanges("0000000002", 0, 0, "IDTPFORMPGTOREV", "X");
    window->sbtVerificar()->click();
    change("0000000002");
    show(ui().tshFormPag);
    // With no button chosen the payment page has nothing to check, so the confirm goes through
    // without a message and the order is saved with kind "E".
    EXPECT_EQ(ui().drgFormPgto->itemIndex(), -1);
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(text(storedPacket("0000000002", 0), 0, "IDTPFORMPGTOREV"), "E");
}

// ---- internal remarks

struct DepartmentCase {
    const char* name;
    const char* order;
    std::function<void(Clerk&)> before;  ///< what the clerk did first on the "Interna" sub-page
    // Empty when the step before has already typed the department; the test then starts no new
    // remark and just leaves the cell.
    const char* typed;
    const char* message;  ///< empty: accepted
    const char* code, *departmentName;
};

void PrintTo(const DepartmentCase& c, std::ostream* os) { *os << c.name; }

class Departments : public Clerk, public testing::WithParamInterface<DepartmentCase> {};

TEST_P(Departments, AreCheckedAsTheirCellIsLeft) {
    const DepartmentCase& c = GetParam();
    ASSERT_TRUE(select(c.order));
    show(ui().tshObservacao);
    showSubPage(ui().tshObsInt);
    c.before(*this);
    host::DialogHook::clearShown();
    if (*c.typed) newRemark(c.typed);
    // Tab leaves the department cell, which is what runs the check. After a refusal the cell is
    // still the chosen one and the remark is still being edited, so the clerk can correct the
    // code.
    key(Qt::Key_Tab);
    data::RecordSet& remarks = ctx().cdsObsInt;
    if (*c.message == '\0') {
        EXPECT_TRUE(shownMessages().empty()) << shownMessages();
        EXPECT_EQ(remarks.field("CDDEPTO").asString(), c.code);
        EXPECT_EQ(remarks.field("NMDEPTO").asString(), c.departmentName);
    } else {
        EXPECT_EQ(host::DialogHook::messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(ui().dbgObsInt->selectedField(), QStringLiteral("CDDEPTO"));
        EXPECT_TRUE(remarks.editing());
    }
    EXPECT_EQ(window->pgcPadrao()->activePage(), ui().tshObservacao);
    EXPECT_EQ(ui().pgcObservacoes->activePage(), ui().tshObsInt);
}

// Order 1 has remarks for the departments 001 and 004, order 2 has none. "2" is accepted as "002",
// while "1" meets the saved 001. "MovedToOneInUse" shows that the rule also holds when an existing
// remark, 004, is given another department.
INSTANTIATE_TEST_SUITE_P(
    Codes, Departments,
    testing::Values(
        DepartmentCase{"PaddedAndNamed", "0000000001", [](Clerk&) {}, "2", "", "002", "Cozinha"},
        DepartmentCase{"NotRegistered", "0000000001", [](Clerk&) {}, "9", "Departamento não cadastrado.", "", ""},
        DepartmentCase{"NotGiven", "0000000001", [](Clerk& d) { d.newRemark(""); }, "", "Departamento deve ser informado.",
                       "", ""},
        DepartmentCase{"AlreadySaved", "0000000001", [](Clerk&) {}, "1", "Departamento já cadastrado para o orçamento.",
                       "", ""},
        DepartmentCase{"AlreadyOnScreenUnsent", "0000000002",
                       [](Clerk& d) {
                           // The first remark for department 3 exists on screen and not on the
                           // server, so asking the server alone would not find the repeat. Its
                           // text is typed because a remark without text is refused, and the arrow
                           // down could then not go on to the next one.
                           d.newRemark("3");
                           d.key(Qt::Key_Tab);
                           d.type(d.ui().memObsInt, QStringLiteral("Montar mesas"));
                           // The grid's arrow down below the last remark starts the next one.
                           d.ui().dbgObsInt->focusField(QStringLiteral("CDDEPTO"));
                           d.key(Qt::Key_Down);
                           d.keys(QStringLiteral("3"));
                       },
                       "", "Departamento já cadastrado para o orçamento.", "", ""},
        DepartmentCase{"MovedToOneInUse", "0000000001",
                       [](Clerk& d) {
                           ASSERT_TRUE(d.ctx().cdsObsInt.locate("CDDEPTO", {data::Value("004")}));
                           d.ui().dbgObsInt->focusField(QStringLiteral("CDDEPTO"));
                           d.keys(QStringLiteral("1"));
                       },
                       "", "Departamento já cadastrado para o orçamento.", "", ""}),
    [](const testing::TestParamInfo<DepartmentCase>& param) { return std::string(param.param.name); });

// The department alone is not enough: the confirm stops with a message, puts the focus on the text
// and keeps the remark in edit. Once the text is typed, the same confirm succeeds.
TEST_F(Clerk, AnInternalRemarkNeedsItsText) {
    ASSERT_TRUE(select("0000000002"));
    show(ui().tshObservacao);
    showSubPage(ui().tshObsInt);
    newRemark("2");
    key(Qt::Key_Tab);
    host::DialogHook::clearShown();
    window->sbtConfirmar()->click();
    processEvents();
    EXPECT_EQ(host::DialogHook::messages(),
              QStringList{QStringLiteral("Descrição da observação interna deve ser informada.")});
    EXPECT_EQ(QApplication::focusWidget(), ui().memObsInt);
    EXPECT_TRUE(ctx().cdsObsInt.editing());

    type(ui().memObsInt, QStringLiteral("Sem gluten"));
    host::DialogHook::clearShown();
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    const data::DataPacket remarks = storedPacket("0000000002", 5);
    ASSERT_EQ(column(remarks, "CDDEPTO"), std::vector<std::string>{"002"});
    // Read without text(), which cuts trailing blanks, so the stored remark is compared exactly,
    // including anything the editor might have added around it.
    const QString stored = QString::fromStdString(remarks.value(0, "TXOBSINTOREV").toString());
    EXPECT_EQ(stored, QStringLiteral("Sem gluten")) << "a remark without formatting is stored as its plain text";
}

TEST_F(Clerk, TheDepartmentSearchGivesTheRemarkItsDepartment) {
    ASSERT_TRUE(select("0000000002"));
    show(ui().tshObservacao);
    showSubPage(ui().tshObsInt);
    newRemark("");
    host::DBGrid* grid = ui().dbgObsInt;
    // The cast selects the edit(index) of the Qt base class, whatever edit functions the grid
    // declares itself. The editor has to be open before the next line, because the search action
    // is looked for among the grid's children.
    static_cast<QAbstractItemView*>(grid)->edit(grid->currentIndex());  // the cell editor, with its button
    auto* ellipsis = grid->findChild<QAction*>(QStringLiteral("ellipsis"));
    ASSERT_TRUE(ellipsis);
    host::DialogHook::answer([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Departamento"));
        QTest::keyClicks(static_cast<host::PesquisarDialog&>(dialog).searchBox(), "003");
        dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    ellipsis->trigger();
    processEvents();
    EXPECT_EQ(host::DialogHook::pending(), 0u);
    EXPECT_EQ(ctx().cdsObsInt.field("CDDEPTO").asString(), "003");
    EXPECT_EQ(ctx().cdsObsInt.field("NMDEPTO").asString(), "Eventos");
}

// ---- the external remark

TEST_F(Clerk, AnEmptiedExternalRemarkIsStoredAsAStar) {
    change("0000000001");
    show(ui().tshObservacao);
    showSubPage(ui().tshObsExt);
    ASSERT_TRUE(ui().dbmObsExt->toPlainText().startsWith(QStringLiteral("Bolo")));
    window->focusControl(ui().dbmObsExt);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(column(storedPacket("0000000001", 2), "TXOBSEXTOREV"), std::vector<std::string>{"*"});
}

TEST_F(Clerk, ANewExternalRemarkMayBeEmpty) {
    ASSERT_TRUE(select("0000000002"));
    show(ui().tshObservacao);
    showSubPage(ui().tshObsExt);
    ASSERT_TRUE(window->sbtIncluir()->isEnabled());
    window->sbtIncluir()->click();
    ASSERT_EQ(ctx().cdsObsExtOrcaEv.state(), data::DataSetState::Insert);
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    const data::DataPacket external = storedPacket("0000000002", 2);
    ASSERT_EQ(external.rowCount(), 1u);
    EXPECT_EQ(text(external, 0, "TXOBSEXTOREV"), "");
    EXPECT_EQ(text(external, 0, "NRSEQORCAEVE"), "00");
}

struct CouplingCase {
    const char* name;
    bool external;
};

void PrintTo(const CouplingCase& c, std::ostream* os) { *os << c.name; }

class RemarkCoupling : public Clerk, public testing::WithParamInterface<CouplingCase> {};

TEST_P(RemarkCoupling, TypingARemarkPutsTheOrderIntoEdit) {
    const CouplingCase& c = GetParam();
    ASSERT_TRUE(select("0000000002"));
    show(ui().tshObservacao);
    showSubPage(c.external ? ui().tshObsExt : ui().tshObsInt);
    ASSERT_EQ(header().state(), data::DataSetState::Browse);
    // Both sides are cast to QWidget because the two editors have different types and the
    // conditional operator needs a common one.
    QWidget* editor = c.external ? static_cast<QWidget*>(ui().dbmObsExt) : static_cast<QWidget*>(ui().memObsInt);
    window->focusControl(editor);
    // The order is in browse and the clerk types straight into the remark. That has to put the
    // order into edit as well, or Confirm and Cancel would stay disabled and the text could not be
    // saved.
    keys(QStringLiteral("Ok"));
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    EXPECT_TRUE(window->sbtConfirmar()->isEnabled());
    EXPECT_TRUE(window->sbtCancelar()->isEnabled());
    // Cancel drops the remark being typed, then the order's edit.
    host::DialogHook::clearShown();
    // Two presses of Cancel, each answered Yes, for two levels of editing. The list below also
    // fixes their order: the remark's question comes before the order's.
    for (int question = 0; question < 2; ++question) cancelWholeOrder();
    EXPECT_EQ(host::DialogHook::messages(),
              (QStringList{QStringLiteral("Deseja cancelar a observação?"), QStringLiteral("Deseja cancelar as alterações?")}));
    EXPECT_FALSE(ctx().hasUnsentChanges());
}

INSTANTIATE_TEST_SUITE_P(Remarks, RemarkCoupling,
                         testing::Values(CouplingCase{"Internal", false}, CouplingCase{"External", true}),
                         [](const testing::TestParamInfo<CouplingCase>& param) { return std::string(param.param.name); });

// ---- the sub-pages show the current order

TEST_F(Clerk, TheSubPagesShowTheCurrentOrdersRemarksWhicheverWayTheyAreReached) {
    // Order 5, then the observation page, then "Externa": none of order 1's remark.
    ASSERT_TRUE(select("0000000005"));
    show(ui().tshObservacao);
    showSubPage(ui().tshObsExt);
    EXPECT_TRUE(ui().dbmObsExt->toPlainText().isEmpty()) << "order 5 has no external remark";
    EXPECT_EQ(ctx().cdsObsExtOrcaEv.recordCount(), 0);

    // Another order with "Externa" in front, then "Interna".
    show(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000001"));
    // "Externa" is still the sub-page in front from the order before, so no change of sub-page
    // happens here. Showing the observation page has to be enough to bring the remark of order 1.
    show(ui().tshObservacao);
    EXPECT_TRUE(ui().dbmObsExt->toPlainText().startsWith(QStringLiteral("Bolo")));
    showSubPage(ui().tshObsInt);
    EXPECT_EQ(departmentsShown(), (std::vector<std::string>{"001", "004"}));
    EXPECT_EQ(ui().dbgObsInt->model()->rowCount(), 2);

    // Moving to another order with the page in front.
    header().locate("NRORCAEVENTO", {data::Value("0000000003")});
    // Nobody changes a page in this step: the window has to notice the move to another order by
    // itself and replace the remarks on display.
    processEvents();
    EXPECT_TRUE(departmentsShown().empty()) << "order 3/01 has no remark";
    showSubPage(ui().tshObsExt);
    EXPECT_TRUE(ui().dbmObsExt->toPlainText().isEmpty());

    // An order being edited: its remarks, not those shown before.
    show(window->tshFolhaDados());
    ASSERT_TRUE(select("0000000001"));
    show(ui().tshObservacao);
    // Order 1's remarks are on screen when order 5 goes into edit. Order 5 has none, so both
    // sub-pages have to come up empty and not keep the earlier ones, which might be saved with the
    // wrong order.
    change("0000000005");
    show(ui().tshObservacao);
    EXPECT_TRUE(ui().dbmObsExt->toPlainText().isEmpty());
    showSubPage(ui().tshObsInt);
    EXPECT_TRUE(departmentsShown().empty());
}

// ---- deleting

TEST_F(Clerk, DeletingAnItemReachesTheServerAtOnce) {
    ASSERT_TRUE(select("0000000001"));
    show(ui().tshItens);
    ASSERT_EQ(ctx().cdsItemOrcaEven.recordCount(), 3);
    // The second of three items, so that the check on the server can tell the right one went:
    // items 1 and 3 remain and keep their numbers.
    ctx().cdsItemOrcaEven.moveTo(1);
    pressDelete({host::mrYes});
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Confirma exclusão do item?")});
    EXPECT_EQ(ctx().cdsItemOrcaEven.recordCount(), 2);
    EXPECT_FALSE(ctx().hasUnsentChanges());
    EXPECT_EQ(column(storedPacket("0000000001", 1), "NRITEMORCEVE"), (std::vector<std::string>{"0000000001", "0000000003"}));
}

// An order without items is not kept. The question says so, and a single Yes removes both; the
// window then goes back to the list, where the order can no longer be selected.
TEST_F(Clerk, DeletingTheOnlyItemDeletesTheOrder) {
    ASSERT_TRUE(select("0000000006"));
    show(ui().tshItens);
    ASSERT_EQ(ctx().cdsItemOrcaEven.recordCount(), 1);
    pressDelete({host::mrYes});
    EXPECT_EQ(host::DialogHook::messages(),
              QStringList{QStringLiteral("Ao excluir o último item a encomenda será excluída também. Confirma exclusão?")});
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFolhaDados());
    EXPECT_FALSE(select("0000000006"));
    EXPECT_EQ(storedPacket("0000000006", 0).rowCount(), 0u);
    EXPECT_EQ(storedPacket("0000000006", 1).rowCount(), 0u);
}

TEST_F(Clerk, AnsweringNoDeletesNothing) {
    ASSERT_TRUE(select("0000000006"));
    show(ui().tshItens);
    pressDelete({host::mrNo});
    EXPECT_TRUE(select("0000000006"));
    EXPECT_EQ(storedPacket("0000000006", 1).rowCount(), 1u);
    EXPECT_FALSE(ctx().hasUnsentChanges());
}

struct OrderDeleteCase {
    const char* name;
    const char* order;
};

void PrintTo(const OrderDeleteCase& c, std::ostream* os) { *os << c.name; }

class DeletingAnOrder : public Clerk, public testing::WithParamInterface<OrderDeleteCase> {};

TEST_P(DeletingAnOrder, TakesItsItemsRemarksAndTermsWithIt) {
    const OrderDeleteCase& c = GetParam();
    ASSERT_TRUE(select(c.order));
    // Visiting the payment page loads the terms, so the deletion is also tried with terms in
    // memory. The list has to be in front again before Delete is pressed, since the button acts on
    // what the page in front shows.
    show(ui().tshFormPag);  // order 5's terms on screen
    show(window->tshFolhaDados());
    pressDelete({host::mrYes});
    EXPECT_EQ(host::DialogHook::messages(),
              QStringList{QStringLiteral("Confirma a exclusão da encomenda %1/00?").arg(QString::fromLatin1(c.order))});
    EXPECT_FALSE(select(c.order));
    EXPECT_FALSE(ctx().hasUnsentChanges());
    // Elements 3 and 4 of the answer, the totals and the parameters, are left out: they are not
    // rows saved with the order that a deletion would have to remove.
    for (std::size_t element : {0u, 1u, 2u, 5u})
        EXPECT_EQ(storedPacket(c.order, element).rowCount(), 0u) << "GetEncomenda element " << element;
    EXPECT_TRUE(storedTerms(c.order).empty());
    const rpc::Array newClient =
        ctx().rdmEncomenda.GetGeral(QStringLiteral("0001"), QString::fromLatin1(c.order), QStringLiteral("00")).asArray();
    // Matters for order 2, which was taken for a new client; the other orders pass this line
    // without having had such data.
    EXPECT_EQ(newClient.at(0).asPacket().rowCount(), 0u) << "the new client's data went with the order";
}

INSTANTIATE_TEST_SUITE_P(Orders, DeletingAnOrder,
                         testing::Values(OrderDeleteCase{"WithItemsAndRemarks", "0000000001"},
                                         OrderDeleteCase{"WithTerms", "0000000005"},
                                         OrderDeleteCase{"OfANewClient", "0000000002"}),
                         [](const testing::TestParamInfo<OrderDeleteCase>& param) { return std::string(param.param.name); });

struct RemarkDeleteCase {
    const char* name;
    bool external;
    std::vector<std::string> departmentsLeft;
    std::size_t externalLeft;
};

void PrintTo(const RemarkDeleteCase& c, std::ostream* os) { *os << c.name; }

class DeletingARemark : public Clerk, public testing::WithParamInterface<RemarkDeleteCase> {};

TEST_P(DeletingARemark, ReachesTheServerAtOnce) {
    const RemarkDeleteCase& c = GetParam();
    ASSERT_TRUE(select("0000000001"));
    show(ui().tshObservacao);
    showSubPage(c.external ? ui().tshObsExt : ui().tshObsInt);
    // Order 1 has two internal remarks, and the second is chosen so that 001 is left. It has a
    // single external remark, which needs no search.
    if (!c.external) {
        ASSERT_TRUE(ctx().cdsObsInt.locate("CDDEPTO", {data::Value("004")}));
    }
    pressDelete({host::mrYes});
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QString::fromUtf8(kExcl)});
    EXPECT_FALSE(ctx().hasUnsentChanges());
    // Deleting a remark while browsing is sent by itself and does not put the order into edit.
    // Deleting a payment term does, and waits for the confirm.
    EXPECT_EQ(header().state(), data::DataSetState::Browse);
    // Both kinds of remark are counted in each case, so a deletion that reached the other kind too
    // would be noticed.
    EXPECT_EQ(column(storedPacket("0000000001", 5), "CDDEPTO"), c.departmentsLeft);
    EXPECT_EQ(storedPacket("0000000001", 2).rowCount(), c.externalLeft);
}

INSTANTIATE_TEST_SUITE_P(Remarks, DeletingARemark,
                         testing::Values(RemarkDeleteCase{"Internal", false, {"001"}, 1},
                                         RemarkDeleteCase{"External", true, {"001", "004"}, 0}),
                         [](const testing::TestParamInfo<RemarkDeleteCase>& param) { return std::string(param.param.name); });

// With the order in edit the deletion belongs to the edit. Cancel has to bring the remark back and
// Confirm has to send the deletion, so the test goes through the same steps twice, once for each
// ending.
TEST_F(Clerk, ARemarkDeletedWhileTheOrderIsEditedWaitsForConfirm) {
    change("0000000001");
    show(ui().tshObservacao);
    showSubPage(ui().tshObsInt);
    ASSERT_TRUE(ctx().cdsObsInt.locate("CDDEPTO", {data::Value("004")}));
    pressDelete({host::mrYes});
    EXPECT_EQ(departmentsShown(), std::vector<std::string>{"001"});
    EXPECT_EQ(column(storedPacket("0000000001", 5), "CDDEPTO"), (std::vector<std::string>{"001", "004"}))
        << "nothing sent while the order is edited";
    cancelWholeOrder();
    show(ui().tshObservacao);
    EXPECT_EQ(departmentsShown(), (std::vector<std::string>{"001", "004"}));

    change("0000000001");
    show(ui().tshObservacao);
    ASSERT_TRUE(ctx().cdsObsInt.locate("CDDEPTO", {data::Value("004")}));
    pressDelete({host::mrYes});
    host::DialogHook::clearShown();
    confirm();
    ASSERT_TRUE(shownMessages().empty()) << shownMessages();
    EXPECT_EQ(column(storedPacket("0000000001", 5), "CDDEPTO"), std::vector<std::string>{"001"});
}

TEST_F(Clerk, ATermIsDeletedWithTheNextConfirmAndCancelBringsItBack) {
    ASSERT_TRUE(select("0000000005"));
    show(ui().tshFormPag);
    // Delete with the focus elsewhere does nothing.
    window->focusControl(ui().dbeCdFormPgto);
    // Clicked directly and not through pressDelete, which demands an enabled button and answers a
    // question. Here it is enough that no question comes up and that the terms stay.
    window->sbtExcluir()->click();
    EXPECT_TRUE(host::DialogHook::shown().empty());
    EXPECT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));

    // The focus in the term grid is what makes Delete act on a term. The row is chosen afterwards,
    // so the 60-day term is the one deleted.
    ui().dbgPrazoPgClie->focusField(QStringLiteral("QTDIASPGTOREV"));
    ctx().cdsPrazoPgto.moveTo(1);
    pressDelete({host::mrYes});
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QString::fromUtf8(kExcl)});
    EXPECT_EQ(termsShown(), (Terms{{30, 50}}));
    EXPECT_EQ(header().state(), data::DataSetState::Edit);
    EXPECT_EQ(storedTerms("0000000005"), (Terms{{30, 50}, {60, 50}})) << "nothing sent yet";
    cancelWholeOrder();
    show(ui().tshFormPag);
    EXPECT_EQ(termsShown(), (Terms{{30, 50}, {60, 50}}));

    ui().dbgPrazoPgClie->focusField(QStringLiteral("QTDIASPGTOREV"));
    ctx().cdsPrazoPgto.moveTo(1);
    pressDelete({host::mrYes});
    // One term of 50% is left after the deletion, which would fail the check of the sum. Its share
    // is therefore raised to 100 before the confirm.
    ui().dbgPrazoPgClie->focusField(QStringLiteral("VRPERCPGTOREV"));
    ctx().cdsPrazoPgto.first();
    keys(QStringLiteral("100"));
    confirm();
    // Looks for the message about the sum instead of asking for no messages, since the question of
    // the deletion just before is still in the list.
    ASSERT_TRUE(shownMessages().find(kSomaPerc) == std::string::npos) << shownMessages();
    EXPECT_EQ(storedTerms("0000000005"), (Terms{{30, 100}}));
}

struct RefusedCase {
    const char* name;
    const char* order;
    std::size_t element;  ///< what the second clerk changes first: 1 an item, 5 an internal remark
    int row;
    const char* field;
    const char* value;
    std::function<void(Clerk&)> deleteIt;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedDelete : public Clerk, public testing::WithParamInterface<RefusedCase> {};

// The second clerk changes a row after the window has loaded it, and the window then tries to
// delete from its outdated copy. The server refuses, and the test checks that nothing is missing
// on either side and that no deletion is left waiting to go out with a later confirm.
TEST_P(RefusedDelete, LeavesEverythingOnScreenAndOnTheServer) {
    const RefusedCase& c = GetParam();
    ASSERT_TRUE(select(c.order));
    // Counted before the second clerk's change, which alters a value but adds and removes no row,
    // so the same figures have to hold after the refusal.
    const std::size_t items = storedPacket(c.order, 1).rowCount();
    const std::size_t remarks = storedPacket(c.order, 5).rowCount();
    otherClerkChanges(c.order, c.element, c.row, c.field, c.value);
    c.deleteIt(*this);
    ASSERT_FALSE(host::DialogHook::messages().isEmpty());
    // The last message is compared, because the question whether to delete comes before the
    // refusal.
    EXPECT_EQ(host::DialogHook::messages().back(), QString::fromUtf8(kConflict));
    EXPECT_FALSE(ctx().hasUnsentChanges());
    EXPECT_EQ(headerText("NRORCAEVENTO"), c.order) << "the order is still current";
    show(ui().tshItens);
    EXPECT_EQ(static_cast<std::size_t>(ctx().cdsItemOrcaEven.recordCount()), items);
    show(ui().tshObservacao);
    showSubPage(ui().tshObsInt);
    EXPECT_EQ(static_cast<std::size_t>(ctx().cdsObsInt.recordCount()), remarks);
    EXPECT_EQ(storedPacket(c.order, 0).rowCount(), 1u);
    EXPECT_EQ(storedPacket(c.order, 1).rowCount(), items) << "no item went before the refusal";
    EXPECT_EQ(storedPacket(c.order, 5).rowCount(), remarks);
}

// In "Order" the conflict lies in a remark while the whole order is being deleted from the list.
// One outdated remark has to stop everything, so the items must still be there as well. The other
// two delete the very row that was changed, at index 1.
INSTANTIATE_TEST_SUITE_P(
    Conflicts, RefusedDelete,
    testing::Values(RefusedCase{"Order", "0000000001", 5, 1, "TXOBSINTOREV", "Levar duas caixas.",
                                [](Clerk& clerk) { clerk.pressDelete({host::mrYes}); }},
                    RefusedCase{"Item", "0000000001", 1, 1, "QTITEMORCEVE", "3",
                                [](Clerk& clerk) {
                                    clerk.show(clerk.ui().tshItens);
                                    clerk.ctx().cdsItemOrcaEven.moveTo(1);
                                    clerk.pressDelete({host::mrYes});
                                }},
                    RefusedCase{"InternalRemark", "0000000001", 5, 1, "TXOBSINTOREV", "Levar duas caixas.",
                                [](Clerk& clerk) {
                                    clerk.show(clerk.ui().tshObservacao);
                                    clerk.showSubPage(clerk.ui().tshObsInt);
                                    clerk.ctx().cdsObsInt.moveTo(1);
                                    clerk.pressDelete({host::mrYes});
                                }}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

}  // namespace
