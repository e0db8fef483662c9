// Which pages, commands and fields the order window offers, as one table of situations: the
// closed header, a pending main order, closed orders delivered later today and yesterday, a
// pending child order, an item being edited, and the display-only edits that keep their state.
// A toolbar command is checked with its twin menu item.

#include "order_window_fixture.h"

#include "host/forms/pagecontrol.h"

#include <QAction>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {

using namespace ore00200;
using namespace ore00200::testing_support;

// Each value stands for a sequence of moves in arrange(), which turns it into a current order, a
// page and an editing state.
enum class Situation {
    ClosedHeader,
    PendingMainOnList,
    ClosedLaterToday,
    ClosedDeliveredYesterday,
    PendingChildOnList,
    PendingChildOnForm,
    ItemBeingEdited,
    PendingMainOnForm,
};

struct EnablingCase {
    const char* name;
    Situation situation;
    // Names not listed are not checked, so a case states just what matters in its situation. The
    // name's prefix decides how enabled() looks it up.
    std::vector<std::pair<const char*, bool>> enabled;  ///< control, page or command → expected
};

// Lets GoogleTest print the case's name instead of its bytes when a check fails.
void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.name; }

class EnablingRules : public OrderWindow, public testing::WithParamInterface<EnablingCase> {
protected:
    // Starts with the pending child order that loadBranch() leaves current. next() moves to the
    // pending main order and last() to the closed one, so these cases depend on the order of the
    // fixture's headers. Cases that call no showPage() stay on the page the window opened with.
    void arrange(Situation situation) {
        open();
        loadBranch();  // 0000000007/01 current
        data::RecordSet& header = ctx().cdsOrcaEvento;
        switch (situation) {
            case Situation::ClosedHeader:
                // Closing the data set leaves no current order, which is different from an open
                // list with other contents.
                header.close();
                window->showPage(window->tshFolhaDados());
                break;
            case Situation::PendingMainOnList:
                header.next();
                window->showPage(window->tshFolhaDados());
                break;
            case Situation::ClosedLaterToday:
                header.last();
                break;
            case Situation::ClosedDeliveredYesterday:
                // The window takes the current date from this function, so a fixed day replaces
                // the real clock. It is set before last(), so it already holds when the closed
                // order becomes current.
                ctx().today = [] { return *data::Date::fromYmd(2026, 12, 19); };
                header.last();
                break;
            case Situation::PendingChildOnList:
                window->showPage(window->tshFolhaDados());
                break;
            case Situation::PendingChildOnForm:
                window->showPage(window->tshFormulario());
                break;
            case Situation::ItemBeingEdited:
                header.next();
                window->showPage(ui().tshItens);
                // An item taken into editing puts its order into editing too.
                ctx().cdsItemOrcaEven.edit();
                header.edit();
                break;
            case Situation::PendingMainOnForm:
                header.next();
                window->showPage(window->tshFormulario());
                break;
        }
    }

    /// The enabled state of a page, or of a control or command; a command's twin menu item must
    /// agree with its button.
    bool enabled(const QString& name) {
        // Finds the control by object name anywhere in the window; a wrong name gives null, which
        // the returns below guard against.
        auto* widget = window->findChild<QWidget*>(name);
        // A page's state is asked of the page control, not of the page widget, and is returned
        // here without the checks meant for controls.
        if (name.startsWith(QLatin1String("tsh"))) return widget && window->pgcPadrao()->isPageEnabled(widget);
        if (name.startsWith(QLatin1String("sbt"))) {
            // The menu item has the button's name with another prefix: sbtAlterar loses three
            // letters and becomes mnuAlterar.
            auto* twin = window->findChild<QAction*>(QStringLiteral("mnu") + name.mid(3));
            // A command without a menu item is judged by its button alone.
            if (twin && widget) {
                EXPECT_EQ(twin->isEnabled(), widget->isEnabled()) << "twin of " << name.toStdString();
            }
        }
        // This has to be EXPECT, since ASSERT cannot be used in a function that returns a value;
        // the return below therefore tests the pointer again.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget && widget->isEnabled();
    }
};

// Arranges the window once and then goes through the whole table. EXPECT lets the loop carry on
// after a mismatch, and the control's name in the message tells which entries were wrong.
TEST_P(EnablingRules, FollowTheOrderAndTheEditingState) {
    const EnablingCase& c = GetParam();
    arrange(c.situation);
    for (const auto& [name, expected] : c.enabled)
        EXPECT_EQ(enabled(QString::fromLatin1(name)), expected) << name;
}

// Kept outside the table because it lists the full command set: while an item is edited,
// confirming and cancelling are the two ways on, and the rest must wait.
const std::vector<std::pair<const char*, bool>> everyCommandButConfirmAndCancel = {
    {"sbtConfirmar", true}, {"sbtCancelar", true},    {"sbtIncluir", false},   {"sbtAlterar", false},
    {"sbtExcluir", false},  {"sbtVerificar", false},  {"sbtImprimir", false},  {"sbtFiltro", false},
    {"sbtGeraPed", false},  {"sbtEncoFilha", false},  {"sbtCadEntregaCru", false},
};

// The two closed cases use the same order and differ in the date alone, which turns sbtEncoFilha
// from true to false. The child order can be altered and excluded, but its seller, delivery type,
// payment, notes and address fields are locked, while PendingMainOnForm finds those same fields
// open.
INSTANTIATE_TEST_SUITE_P(
    Situations, EnablingRules,
    testing::Values(
        EnablingCase{"ClosedHeader",
                     Situation::ClosedHeader,
                     {{"tshFolhaDados", true}, {"tshFormulario", false}, {"tshItens", false}, {"tshObservacao", false},
                      {"tshFormPag", false}, {"sbtIncluir", false}, {"sbtAlterar", false}}},
        EnablingCase{"PendingMainOnList",
                     Situation::PendingMainOnList,
                     {{"sbtIncluir", true}, {"sbtAlterar", true}, {"sbtExcluir", true}, {"sbtVerificar", true},
                      {"sbtFiltro", true}, {"sbtGeraPed", true}, {"sbtConfirmar", false}, {"sbtCancelar", false},
                      {"sbtEncoFilha", false}, {"tshFormulario", true}}},
        EnablingCase{"ClosedLaterToday",
                     Situation::ClosedLaterToday,
                     {{"sbtEncoFilha", true}, {"sbtAlterar", false}, {"sbtExcluir", false}, {"sbtGeraPed", false}}},
        EnablingCase{"ClosedDeliveredYesterday", Situation::ClosedDeliveredYesterday, {{"sbtEncoFilha", false}}},
        EnablingCase{"PendingChildOnList",
                     Situation::PendingChildOnList,
                     {{"sbtAlterar", true}, {"sbtExcluir", true}, {"dbeVendedor", false}, {"cbbTpEntrega", false},
                      {"drgFormPgto", false}, {"dbmObsExt", false}, {"dbeEndereco", false}}},
        EnablingCase{"PendingChildOnForm", Situation::PendingChildOnForm, {{"sbtAlterar", true}, {"sbtExcluir", true}}},
        EnablingCase{"ItemBeingEdited", Situation::ItemBeingEdited, everyCommandButConfirmAndCancel},
        EnablingCase{"PendingMainOnForm",
                     Situation::PendingMainOnForm,
                     {{"dbeEndereco", true}, {"dbeVendedor", true}, {"drgFormPgto", true}, {"dbmObsExt", true},
                      // display-only edits keep their state whatever the editable flag
                      {"dbeNmPais", false}, {"dbeNmMuni", false}}}),
    [](const testing::TestParamInfo<EnablingCase>& p) { return std::string(p.param.name); });

}  // namespace
