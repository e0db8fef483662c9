// The base screen over a small record set: commands, their enabling, questions, the error path,
// the page rules, the navigator and closing.

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/messages.h"

#include "data/record_set.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

// The captions are separate from the names: code looks fields up by CODIGO and NOME, never by
// "Código" or "Nome".
data::FieldDefs peopleFields()
{
    return {data::textField("CODIGO", 4, "Código"), data::textField("NOME", 30, "Nome")};
}

// Rows keep the order they are given in, which the tests rely on: moveTo(1) on the usual three
// people lands on 0002, Bruno.
data::DataPacket people(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    data::DataPacket packet(peopleFields());
    for (const auto& [code, name] : rows)
        packet.addRow({code, name});
    return packet;
}

class BaseScreenTest : public ::testing::Test {
protected:
    // The order matters: the hook is armed before any box can appear, and the record set has its
    // fields and rows before the screen is attached to it, so the screen starts out browsing the
    // first row.
    void SetUp() override
    {
        DialogHook::arm();
        rs.setFieldDefs(peopleFields());
        rs.setData(people({{"0001", "Ana"}, {"0002", "Bruno"}, {"0003", "Carla"}}));
        screen = std::make_unique<host::TfrmPadrao>(services);
        screen->dtsPadrao()->setDataSet(&rs);
        screen->show();
        // Shortcuts and keyboard focus work only in the active window, and showing the screen does
        // not ensure that it is active.
        QApplication::setActiveWindow(screen.get());
    }
    void TearDown() override
    {
        EXPECT_TRUE(DialogHook::unanswered().empty()) << "a box went unanswered";
        EXPECT_EQ(DialogHook::pending(), 0u) << "an answer was not used";
        // The screen goes first, while the record set it is attached to still exists.
        screen.reset();
    }

    // Members are destroyed in reverse order, so the services and the record set outlive the
    // screen even if TearDown does not reset it.
    host::HostServices services;
    data::RecordSet rs{"cdsPessoa"};
    std::unique_ptr<host::TfrmPadrao> screen;
};

// One row of the enabling table: arrange brings a freshly filled record set into a state, and the
// six flags say which commands must then be enabled.
struct CommandState {
    const char* name;
    std::function<void(data::RecordSet&)> arrange;
    bool incluir, alterar, excluir, confirmar, cancelar, verificar;
};

TEST_F(BaseScreenTest, CommandsFollowTheRecordSetState)
{
    // Three rules show in the table. Confirm and cancel are enabled only during an edit or insert,
    // when the rest are not. An empty set still takes a new row but has none to change or delete.
    // A closed set leaves only sbtVerificar enabled.
    const CommandState cases[] = {
        {"browsing a row", [](data::RecordSet&) {}, true, true, true, false, false, true},
        {"editing", [](data::RecordSet& r) { r.edit(); }, false, false, false, true, true, false},
        {"inserting", [](data::RecordSet& r) { r.append(); }, false, false, false, true, true, false},
        {"empty", [](data::RecordSet& r) { r.emptyDataSet(); }, true, false, false, false, false, true},
        {"closed", [](data::RecordSet& r) { r.close(); }, false, false, false, false, false, true},
    };
    for (const CommandState& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled anew in each round, because the case before may have emptied the set.
        rs.setData(people({{"0001", "Ana"}}));
        c.arrange(rs);
        // Each command has a toolbar button and a menu item, and both must follow the state, or a
        // command could still be started from the other one.
        const std::pair<std::pair<QToolButton*, QAction*>, bool> expected[] = {
            {{screen->sbtIncluir(), screen->mnuIncluir()}, c.incluir},
            {{screen->sbtAlterar(), screen->mnuAlterar()}, c.alterar},
            {{screen->sbtExcluir(), screen->mnuExcluir()}, c.excluir},
            {{screen->sbtConfirmar(), screen->mnuConfirmar()}, c.confirmar},
            {{screen->sbtCancelar(), screen->mnuCancelar()}, c.cancelar},
            {{screen->sbtVerificar(), screen->mnuVerificar()}, c.verificar},
        };
        for (const auto& [twins, enabled] : expected) {
            EXPECT_EQ(twins.first->isEnabled(), enabled) << twins.first->objectName().toStdString();
            EXPECT_EQ(twins.second->isEnabled(), enabled) << twins.second->objectName().toStdString();
        }
        // An edit left open would reach into the next case, and into closing after the last.
        if (rs.editing())
            rs.cancel();
    }
}

TEST_F(BaseScreenTest, NewAppendsARowAndShowsTheFormPage)
{
    QTest::mouseClick(screen->sbtIncluir(), Qt::LeftButton);
    EXPECT_EQ(rs.state(), data::DataSetState::Insert);
    // Three rows from SetUp plus the one being inserted: it counts before it is posted.
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(screen->pgcPadrao()->activePage(), screen->tshFormulario());
    // The menu marks follow the page, although the page was changed by the command and not through
    // the menu.
    EXPECT_TRUE(screen->mnuFormulario()->isChecked());
    EXPECT_FALSE(screen->mnuFolhaDados()->isChecked());
}

TEST_F(BaseScreenTest, ChangeEditsTheCurrentRowAndConfirmPostsIt)
{
    // Moves to Bruno, so that the test would notice a command that edits the first row instead of
    // the current one.
    rs.next();
    QTest::mouseClick(screen->sbtAlterar(), Qt::LeftButton);
    ASSERT_EQ(rs.state(), data::DataSetState::Edit);
    EXPECT_EQ(screen->pgcPadrao()->activePage(), screen->tshFormulario());
    rs.field("NOME").setValue(std::string("Bruna"));
    QTest::mouseClick(screen->sbtConfirmar(), Qt::LeftButton);
    EXPECT_EQ(rs.state(), data::DataSetState::Browse);
    EXPECT_EQ(rs.field("NOME").asString(), "Bruna");
    // Posting keeps the change in the record set's own log. It is still there to be sent, which is
    // why closing a screen after a post asks a question.
    EXPECT_EQ(rs.changeCount(), 1);
}

TEST_F(BaseScreenTest, DeleteRemovesTheRowOnlyWhenTheUserSaysYes)
{
    const struct {
        int answer;
        int rowsLeft;
    } cases[] = {{host::mrNo, 3}, {host::mrYes, 2}};
    // "No" goes first and must leave three rows. The rows are set again before "Yes", which leaves
    // two.
    for (const auto& c : cases) {
        rs.setData(people({{"0001", "Ana"}, {"0002", "Bruno"}, {"0003", "Carla"}}));
        // messages() gathers what was shown since the last clearing, so without this the second
        // round would see two questions.
        DialogHook::clearShown();
        DialogHook::answer(c.answer);
        screen->mnuExcluir()->trigger();
        EXPECT_EQ(rs.recordCount(), c.rowsLeft);
        EXPECT_EQ(DialogHook::messages(), QStringList{screen->msgGeral().Msg(QStringLiteral("Excl"))});
    }
}

/// A screen that names its record in the questions that delete or discard it.
class PersonScreen : public host::TfrmPadrao {
public:
    using TfrmPadrao::TfrmPadrao;

protected:
    // Only the delete question is replaced; the others keep the base wording. The code is read
    // when the question is asked, so it names the row that is current then.
    QString discardQuestion(Discard what) const override
    {
        if (what != Discard::Delete)
            return TfrmPadrao::discardQuestion(what);
        return QStringLiteral("Confirma a exclusão da pessoa %1?")
            .arg(QString::fromStdString(recordSetPadrao()->field("CODIGO").asString()));
    }
};

TEST_F(BaseScreenTest, QuestionsThatDiscardDataNameWhatGoesAndDefaultToNo)
{
    // A second screen over the same record set: moving rs below moves the current row of both.
    PersonScreen named(services);
    named.dtsPadrao()->setDataSet(&rs);
    // The three delete cases show the order of preference: the general wording without a caption
    // field, the navigator's caption once there is one, and the screen's own question over both.
    const struct {
        const char* what;
        host::TfrmPadrao* screen;
        const char* captionField;
        std::function<void(host::TfrmPadrao&)> run;
        const char* question;
    } cases[] = {
        {"delete, no caption", screen.get(), "", [](host::TfrmPadrao& s) { s.mnuExcluir()->trigger(); },
         "Confirma a exclusão do registro?"},
        {"delete, the navigator's caption", screen.get(), "NOME", [](host::TfrmPadrao& s) { s.mnuExcluir()->trigger(); },
         "Confirma a exclusão de \"Bruno\"?"},
        {"delete, the screen's own words", &named, "NOME", [](host::TfrmPadrao& s) { s.mnuExcluir()->trigger(); },
         "Confirma a exclusão da pessoa 0002?"},
        {"cancel", screen.get(), "NOME",
         [this](host::TfrmPadrao& s) {
             // The cancel command is enabled only during an edit. Answering "No" keeps that edit,
             // so the test drops it itself afterwards.
             rs.edit();
             s.mnuCancelar()->trigger();
             rs.cancel();
         },
         "Deseja cancelar as alterações?"},
        {"close", screen.get(), "NOME",
         [this](host::TfrmPadrao& s) {
             // Closing asks because an edit is open, and close() returns false because "No" keeps
             // the screen.
             rs.edit();
             EXPECT_FALSE(s.close());
             rs.cancel();
         },
         "Existem alterações não confirmadas. Deseja fechar a tela e perdê-las?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rs.setData(people({{"0001", "Ana"}, {"0002", "Bruno"}, {"0003", "Carla"}}));
        // Rows count from zero, so this is Bruno, 0002: the name and the code expected in the
        // questions.
        rs.moveTo(1);
        // Set in every case, also to empty, since a caption field stays on the navigator from one
        // case to the next.
        c.screen->dbnPadrao()->setCaptionField(QString::fromLatin1(c.captionField));
        DialogHook::clearShown();
        DialogHook::answer(host::mrNo);
        c.run(*c.screen);
        // Stops the test when no box was shown, because front() on an empty list is undefined.
        ASSERT_EQ(DialogHook::shown().size(), 1u);
        EXPECT_EQ(DialogHook::shown().front().text, QString::fromUtf8(c.question));
        EXPECT_EQ(DialogHook::shown().front().defaultAnswer, host::mrNo) << "Enter must not discard";
        EXPECT_EQ(rs.recordCount(), 3) << "No keeps every row";
    }
}

TEST_F(BaseScreenTest, ToolbarTooltipsShowTheShortcuts)
{
    // The tooltip joins the caption and the shortcut of the command: "Incluir" and F2 give
    // "Incluir (F2)".
    const std::pair<QToolButton*, const char*> cases[] = {
        {screen->sbtIncluir(), "Incluir (F2)"},       {screen->sbtAlterar(), "Alterar (F3)"},
        {screen->sbtExcluir(), "Excluir (Ctrl+Del)"}, {screen->sbtConfirmar(), "Confirmar (F10)"},
        {screen->sbtCancelar(), "Cancelar (F11)"},    {screen->sbtVerificar(), "Verificar (F5)"},
        {screen->sbtImprimir(), "Imprimir (Ctrl+P)"}, {screen->sbtSair(), "Sair (Ctrl+F4)"},
    };
    for (const auto& [button, tip] : cases)
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip)) << button->objectName().toStdString();
}

TEST_F(BaseScreenTest, AFieldFocusedFromCodeIsScrolledIntoViewOfItsScrollArea)
{
    // A form taller than its page, as the order form on a small screen.
    auto* scroller = new QScrollArea(screen->tshFormulario());
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    QLineEdit* fields[2] = {new QLineEdit, new QLineEdit};
    layout->addWidget(fields[0]);
    // The gap is far taller than the 400-pixel screen, so the two fields can never be in view
    // together and reaching the other one needs a scroll.
    layout->addSpacing(2000);
    layout->addWidget(fields[1]);
    scroller->setWidget(form);
    // The form follows the width of the view but does not shrink below the height its layout
    // needs, so it still has to scroll.
    scroller->setWidgetResizable(true);
    auto* page = new QVBoxLayout(screen->tshFormulario());
    page->addWidget(scroller);
    screen->resize(600, 400);
    screen->showPage(screen->tshFormulario());
    // Layouts are worked out when events are processed. Before that the positions measured below
    // would mean nothing.
    QApplication::processEvents();
    // Places the field's rectangle in the viewport's coordinates and asks for all of it: a field
    // cut off at the edge does not count as in view.
    const auto inView = [scroller](QWidget* field) {
        const QRect where(field->mapTo(scroller->viewport(), QPoint(0, 0)), field->size());
        return scroller->viewport()->rect().contains(where);
    };
    ASSERT_TRUE(inView(fields[0]));
    ASSERT_FALSE(inView(fields[1]));
    // Last field first, then the first one, which takes the scrolling down and back up.
    for (QLineEdit* field : {fields[1], fields[0]}) {
        field->setFocus();  // as the error path does after a message
        QApplication::processEvents();
        EXPECT_TRUE(inView(field)) << (field == fields[0] ? "first" : "last");
    }
}

TEST_F(BaseScreenTest, CancelDropsTheEditOnlyWhenTheUserSaysYes)
{
    // "No" leaves the edit open with the typed "Zeca"; "Yes" returns to browsing with the stored
    // "Ana".
    const struct {
        int answer;
        data::DataSetState state;
        const char* name;
    } cases[] = {{host::mrNo, data::DataSetState::Edit, "Zeca"}, {host::mrYes, data::DataSetState::Browse, "Ana"}};
    for (const auto& c : cases) {
        rs.setData(people({{"0001", "Ana"}, {"0002", "Bruno"}}));
        rs.edit();
        rs.field("NOME").setValue(std::string("Zeca"));
        DialogHook::answer(c.answer);
        QTest::mouseClick(screen->sbtCancelar(), Qt::LeftButton);
        EXPECT_EQ(rs.state(), c.state);
        EXPECT_EQ(rs.field("NOME").asString(), c.name);
        if (rs.editing())
            rs.cancel();
    }
}

TEST_F(BaseScreenTest, ChangeOnAnEmptyListSaysThereIsNoRow)
{
    rs.emptyDataSet();
    DialogHook::clearShown();
    // Called directly, because the button is disabled on an empty list and a click on it would do
    // nothing. runCommand turns the error into the message.
    screen->runCommand([this] { screen->sbtAlterarClick(); });
    EXPECT_EQ(DialogHook::messages(), QStringList{screen->msgGeral().Msg(QStringLiteral("Vazio"))});
    EXPECT_EQ(rs.state(), data::DataSetState::Browse);
}

TEST_F(BaseScreenTest, AFailedPostShowsOneMessageAndKeepsTheEdit)
{
    // Throwing here stops the post before the row is stored, so the record set remains in Edit
    // with what was typed. The error's text becomes the message.
    rs.beforePost = [](data::RecordSet&) { throw host::AbortError(QStringLiteral("Nome deve ser informado.")); };
    rs.edit();
    DialogHook::clearShown();
    QTest::mouseClick(screen->sbtConfirmar(), Qt::LeftButton);
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Nome deve ser informado.")});
    EXPECT_EQ(rs.state(), data::DataSetState::Edit);
    // Taken off again so that the refusal ends with this test's own check.
    rs.beforePost = nullptr;
    rs.cancel();
}

TEST_F(BaseScreenTest, TheListPageIsRefusedWhileEditing)
{
    QTest::mouseClick(screen->sbtAlterar(), Qt::LeftButton);
    ASSERT_EQ(screen->pgcPadrao()->activePage(), screen->tshFormulario());
    QTabBar* tabs = screen->pgcPadrao()->tabBar();
    // Tab 0 is the list. The click goes to the tab itself, because a page change made from code
    // does not ask whether it is allowed.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(screen->pgcPadrao()->activePage(), screen->tshFormulario());
    rs.cancel();
    // The same click as before, now without an edit: only the state of the record set made the
    // difference.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(screen->pgcPadrao()->activePage(), screen->tshFolhaDados());
}

TEST_F(BaseScreenTest, ShortcutsRunTheCommandsFromInsideTheScreen)
{
    // The key presses start in the grid, a child of the screen, to show that the shortcuts work
    // wherever the focus is inside it.
    screen->dbgPadrao()->setFocus();
    QTest::keyClick(screen->dbgPadrao(), Qt::Key_F3);
    EXPECT_EQ(rs.state(), data::DataSetState::Edit);
    // F3 may have moved the focus to the form page, so the next key goes to whichever widget holds
    // it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(rs.state(), data::DataSetState::Browse);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(rs.state(), data::DataSetState::Insert);
    rs.cancel();
}

TEST_F(BaseScreenTest, ClosingWithUnsentChangesAsksFirst)
{
    rs.edit();
    rs.field("NOME").setValue(std::string("Ana Maria"));
    // After the post no edit is open, but the change has not been sent anywhere. That alone must
    // be enough for the question.
    rs.post();
    DialogHook::answer(host::mrNo);
    EXPECT_FALSE(screen->close());
    EXPECT_TRUE(screen->isVisible());
    DialogHook::answer(host::mrYes);
    EXPECT_TRUE(screen->close());
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(BaseScreenTest, PrintPreviewsTheListThroughTheDialogHook)
{
    QString pages;
    // The title is read while the preview is open, since the dialog is gone once the command
    // returns.
    DialogHook::answer([&](QDialog& preview) { pages = preview.windowTitle(); });
    QTest::mouseClick(screen->sbtImprimir(), Qt::LeftButton);
    ASSERT_EQ(DialogHook::shown().size(), 1u);
    EXPECT_EQ(DialogHook::shown().front().kind, QStringLiteral("dlgVisualizar"));
    EXPECT_FALSE(pages.isEmpty());
}

TEST_F(BaseScreenTest, ClosingWithNothingPendingAsksNothing)
{
    // The rows are as they were loaded, with no edit and an empty change log, so nothing would be
    // lost by closing.
    DialogHook::clearShown();
    EXPECT_TRUE(screen->close());
    EXPECT_TRUE(DialogHook::shown().empty());
}

TEST_F(BaseScreenTest, TheNavigatorMovesAndShowsTheCaptionOfTheCurrentRow)
{
    host::DBNavigator* nav = screen->dbnPadrao();
    nav->setCaptionField(QStringLiteral("NOME"));
    EXPECT_EQ(nav->caption(), QStringLiteral("Ana"));
    // On the first row there is nowhere to go back to, so only the forward button is enabled.
    EXPECT_FALSE(nav->button(host::DBNavigator::Button::Prior)->isEnabled());
    EXPECT_TRUE(nav->button(host::DBNavigator::Button::Next)->isEnabled());

    QTest::mouseClick(nav->button(host::DBNavigator::Button::Last), Qt::LeftButton);
    // recNo counts from zero: the last of three rows is 2.
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(nav->caption(), QStringLiteral("Carla"));
    EXPECT_FALSE(nav->button(host::DBNavigator::Button::Next)->isEnabled());

    rs.edit();
    // On the last row this button would be enabled while browsing, so it is the open edit that
    // disables it.
    EXPECT_FALSE(nav->button(host::DBNavigator::Button::First)->isEnabled());
    rs.cancel();
}

TEST_F(BaseScreenTest, TheNavigatorCaptionShowsARecordsCaptionWholeAndInItsTooltip)
{
    const QString text = QStringLiteral("0000000001 - Padaria Central");
    rs.setData(people({{"0001", "0000000001 - Padaria Central"}}));
    host::DBNavigator* nav = screen->dbnPadrao();
    nav->setCaptionField(QStringLiteral("NOME"));
    // The label gets its final width only when the window is on the screen, and the measurements
    // below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    auto* label = nav->findChild<QLabel*>(QStringLiteral("lblNavegador"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toolTip(), text);

    const QFontMetrics metrics = label->fontMetrics();
    const int indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;  // a framed label's text indent
    // The indent is taken off on both sides. With an "x" 8 pixels wide it is 4, so 8 pixels are
    // lost to it.
    const int room = label->contentsRect().width() - 2 * indent;
    EXPECT_GE(room, metrics.horizontalAdvance(text));
    // Beyond this one text, the label has to hold captionChars characters of average width, so
    // that other captions of that length fit too.
    EXPECT_GE(room, host::DBNavigator::captionChars * metrics.averageCharWidth());
}

TEST_F(BaseScreenTest, ScreenButtonsGoAfterTheBaseOnesAndBeforeTheNavigator)
{
    QToolButton* first = screen->addToolButton(QStringLiteral("sbtFiltro"), QStringLiteral("Filtrar"));
    QToolButton* second = screen->addToolButton(QStringLiteral("sbtGeraPed"), QStringLiteral("Gerar Pedidos"));
    auto* bar = qobject_cast<QHBoxLayout*>(screen->tlbPadrao()->layout());
    ASSERT_NE(bar, nullptr);
    // The place is counted from sbtSair, the last base button, so the test holds if base buttons
    // are added before it. A second added button goes after the first, not before it.
    const int afterBase = bar->indexOf(screen->sbtSair()) + 1;
    EXPECT_EQ(bar->indexOf(first), afterBase);
    EXPECT_EQ(bar->indexOf(second), afterBase + 1);
    EXPECT_LT(bar->indexOf(second), bar->indexOf(screen->dbnPadrao()));
    // Without a shortcut the tooltip is the plain caption, with no brackets.
    EXPECT_EQ(second->toolTip(), QStringLiteral("Gerar Pedidos"));
}

/// A screen with its own hooks, as the order screen has.
class HookedScreen : public host::TfrmPadrao {
public:
    using TfrmPadrao::TfrmPadrao;
    // Names of the hooks in the order they ran. Each hook writes its name before calling the base
    // class, so a refused change is recorded too.
    QStringList calls;
    bool refuseLeavingForm = false;

protected:
    void dtsPadraoStateChange() override
    {
        calls << QStringLiteral("state");
        TfrmPadrao::dtsPadraoStateChange();
    }
    bool pgcPadraoChanging(QWidget* from, QWidget* to) override
    {
        calls << QStringLiteral("changing");
        // Thrown before the base class is asked, and only when leaving the form page; going to it
        // stays allowed.
        if (refuseLeavingForm && from == tshFormulario())
            throw host::AbortError(QStringLiteral("Percentuais devem somar 100."));
        return TfrmPadrao::pgcPadraoChanging(from, to);
    }
    void pgcPadraoChange() override
    {
        calls << QStringLiteral("change");
        TfrmPadrao::pgcPadraoChange();
    }
};

TEST_F(BaseScreenTest, HooksRunInOrderAndAnAbortInChangingKeepsThePage)
{
    HookedScreen hooked(services);
    hooked.dtsPadrao()->setDataSet(&rs);
    hooked.show();
    // Attaching the record set and showing the screen may already have run hooks, which do not
    // belong to the sequence under test.
    hooked.calls.clear();
    QTabBar* tabs = hooked.pgcPadrao()->tabBar();

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(hooked.calls, (QStringList{QStringLiteral("changing"), QStringLiteral("change")}));

    hooked.calls.clear();
    hooked.refuseLeavingForm = true;
    DialogHook::clearShown();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(hooked.pgcPadrao()->activePage(), hooked.tshFormulario());
    // No "change" follows: the error ended the move before the page was switched, and its text was
    // shown as the message.
    EXPECT_EQ(hooked.calls, QStringList{QStringLiteral("changing")});
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Percentuais devem somar 100.")});

    hooked.calls.clear();
    hooked.mnuFolhaDados()->trigger();  // from code: no question
    // The page changes although refuseLeavingForm is still set, because the hook that would refuse
    // is not called on this way.
    EXPECT_EQ(hooked.pgcPadrao()->activePage(), hooked.tshFolhaDados());
    EXPECT_EQ(hooked.calls, QStringList{QStringLiteral("change")});

    hooked.calls.clear();
    rs.edit();
    // Starting an edit runs the state hook once and leaves the page hooks alone.
    EXPECT_EQ(hooked.calls, QStringList{QStringLiteral("state")});
    rs.cancel();
}

}  // namespace
