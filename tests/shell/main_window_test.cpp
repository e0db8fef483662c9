// The MDI main window: its menus, screens as MDI children and their titles, closing with a screen
// that refuses, the status bar, the change of operator, "Sobre", and its size and place.

#include "accessible_tree.h"
#include "demo_server.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "host/screen_modules.h"
#include "rpc/errors.h"
#include "rpc/rpc_client.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/server_link.h"

#include "data/record_set.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

// Gives each test its own settings, services, modules and link. The order of the members matters:
// settings lies in folder, and modules and link are built on services, so these must be
// constructed first and destroyed last. A window local to a test goes before all of them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { DialogHook::arm(); }
    // Both the list of unanswered dialogs and the queue of answers must end empty, so a test has
    // to provoke each dialog it queues an answer for.
    void TearDown() override
    {
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }

    /// Logs the demo operator in through the shell's own link, as the login dialog does.
    void logIn(const QString& operatorCode)
    {
        // The link needs its address before the login can go out.
        link.connectTo(testing_support::demoServerAddress());
        link.login(operatorCode, testing_support::demoPassword);
    }

    // Reads a status bar label by object name, giving an empty string when it is absent or hidden.
    // A label counts as hidden while its window is, so show the window first.
    static QString field(const shell::MainWindow& window, const char* name)
    {
        const auto* label = window.statusBar()->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    }

    QTemporaryDir folder;
    // An INI file in the temporary folder keeps the user's real settings out of the tests and lets
    // two windows of one test share what was saved.
    QSettings settings{folder.filePath(QStringLiteral("encomenda.ini")), QSettings::IniFormat};
    host::HostServices services;
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
    shell::ServerLink link{services};
};

TEST_F(MainWindowTest, TheScreensMenuListsOnlyScreensThatOpenOnTheirOwn)
{
    shell::MainWindow window(services, modules, link, settings);
    QStringList entries;
    for (QAction* action : window.screensMenu()->actions())
        entries << action->objectName();
    // Each module's entry must exist exactly when the module calls itself standalone. The two
    // fixed codes below also catch a module that wrongly reports itself so.
    for (const host::ScreenModules::Info& info : modules.available())
        EXPECT_EQ(entries.contains(QStringLiteral("mnuTela") + info.code), info.standalone) << info.code.toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("mnuTelaORE00105")));
    EXPECT_FALSE(entries.contains(QStringLiteral("mnuTelaORE00610")));
}

TEST_F(MainWindowTest, AScreenBecomesOneMdiChildAndClosingAsksIt)
{
    shell::MainWindow window(services, modules, link, settings);
    window.show();
    data::RecordSet rows("cdsTeste", {data::textField("CODIGO", 4)});
    rows.createDataSet();
    // Not deleted by the test: once placed, the screen belongs to its MDI child.
    auto* screen = new host::TfrmPadrao(services);
    screen->setWindowTitle(QStringLiteral("Teste"));
    screen->dtsPadrao()->setDataSet(&rows);

    window.placeWindow(screen);
    window.placeWindow(screen);  // again: brought to the front, not duplicated
    ASSERT_EQ(window.workspace()->subWindowList().size(), 1);
    EXPECT_EQ(window.workspace()->activeSubWindow()->widget(), screen);
    EXPECT_EQ(window.workspace()->activeSubWindow()->windowTitle(), QStringLiteral("Teste"));

    rows.append();  // an unsaved row: the screen asks before it goes
    // One answer for each attempt to close. No must stop the whole window, not just the screen,
    // and leave the child in place; Yes lets both go.
    DialogHook::answer(host::mrNo);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.workspace()->subWindowList().size(), 1);

    DialogHook::answer(host::mrYes);
    EXPECT_TRUE(window.close());
    // Deferred deletions wait for an event loop, and none is running here, so they are carried out
    // by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.workspace()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AScreenOpensMaximizedWhenItAsksAsItWasLeftOrOnASmallScreen)
{
    // A request to maximize wins over everything, then the remembered state, and the small screen
    // decides only when nothing is remembered. So {true, false, false} maximizes although the
    // screen was left normal, and {false, false, true} stays normal on a small screen.
    const struct {
        bool asked;
        std::optional<bool> remembered;
        bool smallScreen;
        bool maximized;
    } cases[] = {
        {true, false, false, true},         {false, std::nullopt, true, true}, {false, std::nullopt, false, false},
        {false, false, true, false},        {false, true, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::MainWindow::screenOpensMaximized(c.asked, c.remembered, c.smallScreen), c.maximized)
            << c.asked << c.remembered.value_or(-1) << c.smallScreen;

    // The offscreen platform's screen is a small one.
    shell::MainWindow window(services, modules, link, settings);
    window.show();
    // The first screen asks to be maximized, the second does not and gets it from the small screen
    // alone.
    for (const Qt::WindowState asked : {Qt::WindowMaximized, Qt::WindowNoState}) {
        auto* screen = new QWidget;
        screen->setWindowState(asked);
        window.placeWindow(screen);
        QMdiSubWindow* frame = window.workspace()->activeSubWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_LE(frame->width(), window.workspace()->viewport()->width());
        // Takes the screen inside along, so the next round starts with an empty workspace.
        delete frame;
    }
}

TEST_F(MainWindowTest, TheStatusBarKeepsOperatorBranchAndServerAfterAMenuAndFollowsTheServices)
{
    logIn(testing_support::demoOperator);
    shell::MainWindow window(services, modules, link, settings);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString server = QStringLiteral("Servidor: ") + testing_support::demoServerAddress();
    EXPECT_EQ(field(window, "lblOperador"), QStringLiteral("Operador: 000000000001 - Administrador"));
    EXPECT_EQ(field(window, "lblFilial"), QStringLiteral("Filial: 0001 - Matriz Pinheiros"));
    EXPECT_EQ(field(window, "lblServidor"), server);

    // The clerk opens "Sistema" and rests the mouse on an item: its tip shows, then goes.
    QMenu* menu = window.systemMenu();
    // actionGeometry gives the place of the menu's title within the bar, so the click opens the
    // menu as a user's would.
    QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                      window.menuBar()->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction* about = menu->findChild<QAction*>(QStringLiteral("mnuSobre"));
    ASSERT_NE(about, nullptr);
    QTest::mouseMove(menu, menu->actionGeometry(about).center());
    (void)QTest::qWaitFor([&] { return window.statusBar()->currentMessage() == about->statusTip(); });
    // The wait above drops its result because this assertion says more: after a timeout it prints
    // the text found beside the one expected.
    ASSERT_EQ(window.statusBar()->currentMessage(), about->statusTip());
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    // Qt hides ordinary status bar widgets while a temporary message shows, and field reads a
    // hidden label as empty, so these checks fail if the labels do not come back.
    EXPECT_EQ(field(window, "lblOperador"), QStringLiteral("Operador: 000000000001 - Administrador"));
    EXPECT_EQ(field(window, "lblFilial"), QStringLiteral("Filial: 0001 - Matriz Pinheiros"));
    EXPECT_EQ(field(window, "lblServidor"), server);

    // Another branch: the status bar and the screens' titles follow at once.
    auto* screen = new QWidget;
    screen->setWindowTitle(QStringLiteral("Teste"));
    window.placeWindow(screen);
    EXPECT_EQ(window.workspace()->activeSubWindow()->windowTitle(), QStringLiteral("Teste - Filial 0001"));
    // Only the services are told; the window gets no call, so the label and the title must follow
    // by themselves.
    services.setBranch(QStringLiteral("0002"), QStringLiteral("Filial Moema"));
    EXPECT_EQ(field(window, "lblFilial"), QStringLiteral("Filial: 0002 - Filial Moema"));
    EXPECT_EQ(window.workspace()->activeSubWindow()->windowTitle(), QStringLiteral("Teste - Filial 0002"));
    // The suffix must be built anew from the screen's plain title: "Outro" becomes "Outro - Filial
    // 0002", with no trace of the title before.
    screen->setWindowTitle(QStringLiteral("Outro"));
    EXPECT_EQ(window.workspace()->activeSubWindow()->windowTitle(), QStringLiteral("Outro - Filial 0002"));
}

TEST_F(MainWindowTest, AModulesScreenIsTitledWithItsCodeAndTheBranch)
{
    logIn(testing_support::demoOperator);
    shell::MainWindow window(services, modules, link, settings);
    window.show();
    // ORE00105 is not offered in the menu because it does not open on its own; the test plays its
    // caller and supplies the two record sets, passed through data sources as module references.
    data::RecordSet client("cdsEndeNovoClie", {data::textField("CDFILIAL", 4), data::textField("NRINSJURORCA", 21),
                                               data::fixedField("IDTPINJUORCA", 1), data::textField("DSENDECLIORE", 50)});
    data::RecordSet persons("cdsInteclieOrev", {data::textField("NRORCAEVENTO", 10), data::textField("NMINTECLIEOREV", 50)});
    client.createDataSet();
    persons.createDataSet();
    host::DataSource clientSource(&client);
    host::DataSource personsSource(&persons);
    // The call goes to the modules, not to the window, yet the screen must arrive in this window's
    // workspace.
    QWidget* screen = modules.openWindow(QStringLiteral("ORE00105"),
                                         {QStringLiteral("Encomenda"), QStringLiteral("0001"), QString(),
                                          QStringLiteral("00"), false, host::moduleRef(&clientSource),
                                          host::moduleRef(&personsSource)});
    ASSERT_NE(screen, nullptr);
    // A screen opened from a module has its code between title and branch; one placed directly, as
    // in the test above, has no such part.
    EXPECT_EQ(window.workspace()->activeSubWindow()->windowTitle(),
              screen->windowTitle() + QStringLiteral(" - ORE00105 - Filial 0001"));
    EXPECT_NE(window.windowTitle(), screen->windowTitle()) << "the main window is told from a screen";
    // The screen was given references to the local data sources, which are destroyed before the
    // window. Closing it and carrying out the deferred deletion removes it while they still exist.
    window.workspace()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Drives the login dialog of a change of operator: types operator and password, then Entrar.
host::DialogHook::DialogAction typeLogin(const QString& operatorCode)
{
    // The action runs later, once the dialog is open, so the code is captured by value; a
    // reference to the caller's temporary would be dead by then.
    return [operatorCode](QDialog& login) {
        auto* edit = login.findChild<QLineEdit*>(QStringLiteral("edtOperador"));
        // keyClicks adds to what the field already holds, so a code filled in beforehand would be
        // mixed with the new one.
        edit->clear();
        QTest::keyClicks(edit, operatorCode);
        QTest::keyClicks(login.findChild<QLineEdit*>(QStringLiteral("edtSenha")), testing_support::demoPassword);
        QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("btnEntrar")), Qt::LeftButton);
    };
}

TEST_F(MainWindowTest, ChangingTheOperatorLogsInAgainAndGivingUpKeepsTheSession)
{
    logIn(testing_support::demoOperator);
    // typeLogin leaves the server field alone, so the dialog has to find the address in the
    // settings.
    settings.setValue(QStringLiteral("login/servidor"), testing_support::demoServerAddress());
    shell::MainWindow window(services, modules, link, settings);
    window.show();

    // Another operator, of another branch: the services and the status bar follow, and the
    // first operator's session is ended on the server.
    const QString firstToken = services.sessionToken();
    // Queued before the call, because changeOperator does not return until its dialog has been
    // dealt with.
    DialogHook::answer(typeLogin(QStringLiteral("3")));
    EXPECT_TRUE(window.changeOperator());
    {
        const QString address = testing_support::demoServerAddress();
        rpc::RpcClient old("127.0.0.1", address.section(QLatin1Char(':'), 1).toInt());
        old.setToken(firstToken.toStdString());
        // Shows that the server itself refuses the old token, not merely that the shell has
        // forgotten it.
        EXPECT_THROW(old.call("suite", "ServerInfo", {}), rpc::SessionError);
    }
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000003"));
    EXPECT_EQ(services.FiliProc(), QStringLiteral("0002"));
    EXPECT_TRUE(services.ModuFili());
    EXPECT_EQ(field(window, "lblOperador"), QStringLiteral("Operador: 000000000003 - Otávio Lima"));
    EXPECT_TRUE(field(window, "lblFilial").startsWith(QStringLiteral("Filial: 0002 - ")));

    // Given up, even after a failed attempt on another server: the session before stays.
    const QString token = services.sessionToken();
    // Both clicks happen in one dialog: the failed login must leave it open so that Cancelar can
    // still be pressed. Port 1 stands for a server that cannot be reached.
    DialogHook::answer([](QDialog& login) {
        auto* server = login.findChild<QLineEdit*>(QStringLiteral("edtServidor"));
        server->clear();
        QTest::keyClicks(server, QStringLiteral("127.0.0.1:1"));
        QTest::keyClicks(login.findChild<QLineEdit*>(QStringLiteral("edtSenha")), QStringLiteral("x"));
        QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("btnEntrar")), Qt::LeftButton);
        QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
    });
    EXPECT_FALSE(window.changeOperator());
    EXPECT_EQ(DialogHook::messages().size(), 1) << "the failed attempt was told";
    EXPECT_EQ(services.sessionToken(), token);
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000003"));
    // Trying the other address must not move the link: address, label and token all remain those
    // of the working session.
    EXPECT_EQ(link.address(), testing_support::demoServerAddress());
    EXPECT_EQ(field(window, "lblServidor"), QStringLiteral("Servidor: ") + testing_support::demoServerAddress());
    EXPECT_FALSE(services.suite().callChecked(QStringLiteral("ServerInfo"), {}).isNull()) << "the session still works";

    // A screen that keeps its unsaved changes stops the change before any login.
    data::RecordSet rows("cdsTeste", {data::textField("CODIGO", 4)});
    rows.createDataSet();
    auto* screen = new host::TfrmPadrao(services);
    screen->dtsPadrao()->setDataSet(&rows);
    window.placeWindow(screen);
    rows.append();
    // Forgets the dialogs of the earlier attempts, so the count of one below concerns this attempt
    // alone: the screen's question. A login dialog would make it two.
    DialogHook::clearShown();
    DialogHook::answer(host::mrNo);
    EXPECT_FALSE(window.changeOperator());
    ASSERT_EQ(DialogHook::shown().size(), 1u) << "no login dialog";
    EXPECT_EQ(DialogHook::shown().front().kind, QStringLiteral("message"));
    EXPECT_EQ(window.workspace()->subWindowList().size(), 1);
    // Drops the unsaved row, so nothing is left to ask about when the window goes.
    rows.cancel();
}

TEST_F(MainWindowTest, AboutNamesTheVersionTheServerAndItsDatabase)
{
    logIn(testing_support::demoOperator);
    shell::MainWindow window(services, modules, link, settings);
    QString text;
    // The cast holds only because this dialog is a message box. The text is copied while the box
    // is open, as it need not exist once showAbout has returned.
    DialogHook::answer([&](QDialog& box) { text = static_cast<QMessageBox&>(box).text(); });
    window.showAbout();
    ASSERT_EQ(DialogHook::shown().size(), 1u);
    EXPECT_EQ(DialogHook::shown().front().kind, QStringLiteral("dlgSobre"));
    EXPECT_EQ(DialogHook::shown().front().title, QStringLiteral("Sobre o Encomenda"));
    // The compiler joins adjacent literals, so ENCOMENDA_VERSION must be defined as a quoted
    // string.
    EXPECT_TRUE(text.contains(QStringLiteral("Encomenda versão " ENCOMENDA_VERSION))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Servidor de aplicação: ") + testing_support::demoServerAddress()))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Banco de dados: SQLite"))) << text.toStdString();
}

TEST_F(MainWindowTest, OpensMaximizedOnASmallScreenTheFirstTimeAndAsItWasClosedAfterwards)
{
    // The limit lies somewhere between 1366x728, which opens maximized, and 1920x1040, which does
    // not; the table fixes it no closer.
    const struct {
        QSize available;
        bool maximized;
    } screens[] = {{{1024, 768 - 40}, true}, {{1280, 800 - 40}, true}, {{1366, 768 - 40}, true},
                   {{1920, 1080 - 40}, false}, {{2560, 1440 - 40}, false}};
    for (const auto& s : screens) {
        EXPECT_EQ(shell::MainWindow::opensMaximized(s.available), s.maximized) << s.available.width();
        // With room for the frame and a desktop panel around it.
        const QSize first = shell::MainWindow::firstSize(s.available);
        // The margins are 24 across and 88 down, so for 1024x728 the first size may be 1000x640 at
        // most. They hold even for screens where the window opens maximized.
        EXPECT_LE(first.width() + 24, s.available.width());
        EXPECT_LE(first.height() + 88, s.available.height());
    }
    {
        // The offscreen platform's screen is a small one.
        shell::MainWindow window(services, modules, link, settings);
        window.show();
        EXPECT_TRUE(window.isMaximized());
        // The window must leave the maximized state before it gets its geometry, so that the
        // rectangle is saved as that of a normal window.
        window.showNormal();
        window.setGeometry(QRect(QPoint(70, 50), QSize(700, 500)));
        EXPECT_TRUE(window.close());
    }
    {
        // The first window is gone by now, so its state can only come from the settings. What was
        // saved beats the small screen, which would otherwise maximize this one too.
        shell::MainWindow again(services, modules, link, settings);
        again.show();
        EXPECT_FALSE(again.isMaximized());
        EXPECT_EQ(again.geometry(), QRect(QPoint(70, 50), QSize(700, 500)));
        again.showMaximized();
        EXPECT_TRUE(again.close());
    }
    // The third start shows that the state is saved at each close: maximized now replaces the
    // normal state stored before.
    shell::MainWindow maximized(services, modules, link, settings);
    maximized.show();
    EXPECT_TRUE(maximized.isMaximized());
}

TEST_F(MainWindowTest, EveryControlOfTheWindowAndOfTheLoginHasAnAccessibleName)
{
    shell::MainWindow window(services, modules, link, settings);
    // Built but never shown, so the hook needs no answer for it.
    shell::LoginDialog login(link, settings, &window);
    // Compared with an empty text instead of tested as a condition, so a failure prints what the
    // helper returned.
    EXPECT_EQ(testing_support::unnamedControls(window), "");
    EXPECT_EQ(testing_support::unnamedControls(login), "");
    EXPECT_EQ(testing_support::accessibleName(login.findChild<QLineEdit*>(QStringLiteral("edtSenha"))), "Senha");
}

}  // namespace
