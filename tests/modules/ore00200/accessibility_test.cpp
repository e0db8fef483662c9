// What a screen reader reads of the order screen, its dialogs and the screens it opens: every
// control a user reaches has an accessible name (a field is announced by its label), the client
// choice is a pair of radio buttons, the toolbar's and the navigator's buttons are named.

#include "demo_window_fixture.h"

#include "accessible_tree.h"

#include "dialogs/cli_ore00201.h"
#include "dialogs/cli_ore00202.h"
#include "dialogs/cli_ore00203.h"
#include "dialogs/cli_ore00205.h"
#include "dialogs/cli_ore00206.h"

#include "host/forms/dbnavigator.h"
#include "host/net_connection.h"
#include "host/screen_modules.h"
#include "host/search/pesquisar_dialog.h"

#include <QAction>
#include <QRadioButton>
#include <QToolButton>

namespace ore00200 {
namespace {

using host::DialogHook;
using ::testing_support::accessibleName;
using ::testing_support::accessibleRole;
using ::testing_support::unnamedControls;

using AccessibilityTest = testing_support::DemoWindow;

// unnamedControls gives a text naming what it finds, so comparing with an empty string both passes
// a fully named window and prints the offenders when it fails.
TEST_F(AccessibilityTest, EveryControlOfTheOrderWindowHasAName)
{
    EXPECT_EQ(unnamedControls(*window), "");
    // Fields are announced by their labels, not by the group around them.
    const struct {
        QWidget* field;
        const char* name;
    } labelled[] = {
        {ui().medCdFilial, "Filial"},
        {ui().depEntrega, "Data de Entrega"},
        {ui().dbeEndereco, "Endereço"},
        {ui().dbePrcBase, "Preço Base"},
        {ui().nedTotLiq, "Total"},
        {ui().dbeCdFormPgto, "Forma de Pagamento"},
    };
    // The comparison is with the label's exact text, so a field that took its name from the
    // surrounding group fails even though it does have a name.
    for (const auto& l : labelled)
        EXPECT_EQ(accessibleName(l.field), l.name) << l.field->objectName().toStdString();
    for (QRadioButton* radio : window->findChildren<QRadioButton*>())
        EXPECT_EQ(accessibleRole(radio), QAccessible::RadioButton) << radio->objectName().toStdString();
}

TEST_F(AccessibilityTest, TheToolbarsIconButtonsCarryTheirShortcutInTheirTooltip)
{
    // Pairs a toolbar button with the menu item for the same action; both are looked up by object
    // name, so renaming either in the form breaks the lookup and stops the test at that pair.
    const struct {
        const char* button;
        const char* menuItem;
    } buttons[] = {{"sbtIncluir", "mnuIncluir"},   {"sbtAlterar", "mnuAlterar"},     {"sbtConfirmar", "mnuConfirmar"},
                   {"sbtCancelar", "mnuCancelar"}, {"sbtVerificar", "mnuVerificar"}, {"sbtImprimir", "mnuImprimir"},
                   {"sbtFiltro", "mnuFiltro"},     {"sbtCadEntregaCru", "mnuCadEntregaCru"}, {"sbtGeraPed", "mnuGeraPed"}};
    for (const auto& b : buttons) {
        auto* button = window->findChild<QToolButton*>(QString::fromLatin1(b.button));
        auto* item = window->findChild<QAction*>(QString::fromLatin1(b.menuItem));
        ASSERT_TRUE(button && item) << b.button;
        const QString key = item->shortcut().toString(QKeySequence::NativeText);
        // Without a shortcut the suffix expected below would be " ()", so an empty key is reported
        // on its own. With F2 as the shortcut the tooltip has to end in " (F2)".
        EXPECT_FALSE(key.isEmpty()) << b.menuItem;
        EXPECT_TRUE(button->toolTip().endsWith(QStringLiteral(" (%1)").arg(key)))
            << b.button << ": " << button->toolTip().toStdString();
        EXPECT_FALSE(accessibleName(button).empty()) << b.button;
    }
    auto* navigator = window->findChild<host::DBNavigator*>();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(unnamedControls(*navigator), "");
}

TEST_F(AccessibilityTest, EveryControlOfTheScreensDialogsHasAName)
{
    // Two of the dialogs below take this record set, which belongs to the window's context; they
    // are destroyed at the end of the test body, while the fixture is still up.
    data::RecordSet& items = ctx().cdsItemOrcaEven;
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TfrmFiltroEnco>(*window));
    dialogs.push_back(std::make_unique<TfrmConfereSenha>(services, QStringLiteral("01"), QStringLiteral("Bolo")));
    dialogs.push_back(std::make_unique<TfrmErroEncomenda>(items, QStringLiteral("Produtos sem departamento.")));
    dialogs.push_back(std::make_unique<TfrmObsCliente>(ctx().cdsOrcaEvento, QStringLiteral("DSOBSCLIENTE")));
    dialogs.push_back(std::make_unique<TfrmDadosGerRel1>(services, QStringLiteral("0001"),
                                                         QString::fromStdString(header().field("NRORCAEVENTO").asString()),
                                                         QStringLiteral("00")));
    dialogs.push_back(std::make_unique<host::PesquisarDialog>(items, QStringLiteral("Itens"), false, true, QString(),
                                                              QStringList(), nullptr));
    // The dialogs are examined without being shown. className() comes from the object's real
    // class, so a failure tells which dialog it was although the vector holds plain QWidget
    // pointers.
    for (const auto& dialog : dialogs)
        EXPECT_EQ(unnamedControls(*dialog), "") << dialog->metaObject()->className();
}

TEST_F(AccessibilityTest, EveryControlOfTheNewClientAndListScreensHasAName)
{
    // Unlike a test that replaces the loader with a recorder, this one opens the real modules from
    // the build's directory, so what is examined is the screens' own controls.
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
    modules.installLoader();
    host::NetConnection net(services, QStringLiteral("ORE00105.rdmNovoCliente"));
    // The answer is an array: its first packet fills the client's record set and its second the
    // persons'. Order 0000000002 is a saved order with a new client, so the screen has a row to
    // show.
    const rpc::Variant saved = net.callChecked(QStringLiteral("GetNovoCliente"), {"0001", "0000000002", "00"});
    data::RecordSet client{"cdsNovoCliente"}, persons{"cdsInterveniente"};
    client.setData(saved.asArray().at(0).asPacket());
    persons.setData(saved.asArray().at(1).asPacket());
    // The row is put in edit before the screen receives it, as happens when the clerk changes the
    // client's name in the order window.
    client.edit();
    host::DataSource clientSource(&client), personsSource(&persons);
    // The starting text is a sentinel: if the screen shows no dialog, the hook does not run and
    // the comparison with "" fails. An empty start would let that case pass.
    std::string unnamed = "not opened";
    DialogHook::answer([&](QDialog& frame) { unnamed = unnamedControls(frame); });
    // The hook is queued before this call and its result is read right after, so the dialog must
    // open and be answered inside LoadBPL. The values are positional: title, branch, order,
    // sequence, a flag, then the client's and the persons' data sources.
    services.LoadBPL(QStringLiteral("ORE00105"),
                     {QStringLiteral("Encomenda"), QStringLiteral("0001"), QStringLiteral("0000000002"),
                      QStringLiteral("00"), false, host::moduleRef(&clientSource), host::moduleRef(&personsSource)});
    EXPECT_EQ(unnamed, "") << "ORE00105";

    // Put back to the sentinel, or the empty result of the first screen would stand in for the
    // second.
    unnamed = "not opened";
    DialogHook::answer([&](QDialog& frame) { unnamed = unnamedControls(frame); });
    services.LoadBPL(QStringLiteral("ORE00610"),
                     {host::moduleRef(&ctx().cdsItemOrcaEven), QStringLiteral("Existe ordem de produção.")});
    EXPECT_EQ(unnamed, "") << "ORE00610";
}

}  // namespace
}  // namespace ore00200
