// The MDI main window: its screens menu, screens as MDI children, closing with a screen that
// refuses.

#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/screen_modules.h"
#include "shell/main_window.h"

#include "data/record_set.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { DialogHook::arm(); }
    void TearDown() override
    {
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }
    host::HostServices services;
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
};

TEST_F(MainWindowTest, TheScreensMenuListsOnlyScreensThatOpenOnTheirOwn)
{
    shell::MainWindow window(services, modules);
    QStringList entries;
    for (QAction* action : window.screensMenu()->actions())
        entries << action->objectName();
    for (const host::ScreenModules::Info& info : modules.available())
        EXPECT_EQ(entries.contains(QStringLiteral("mnuTela") + info.code), info.standalone) << info.code.toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("mnuTelaORE00105")));
    EXPECT_FALSE(entries.contains(QStringLiteral("mnuTelaORE00610")));
}

TEST_F(MainWindowTest, AScreenBecomesOneMdiChildAndClosingAsksIt)
{
    shell::MainWindow window(services, modules);
    window.show();
    data::RecordSet rows("cdsTeste", {data::textField("CODIGO", 4)});
    rows.createDataSet();
    auto* screen = new host::TfrmPadrao(services);
    screen->setWindowTitle(QStringLiteral("Teste"));
    screen->dtsPadrao()->setDataSet(&rows);

    window.placeWindow(screen);
    window.placeWindow(screen);  // again: brought to the front, not duplicated
    ASSERT_EQ(window.workspace()->subWindowList().size(), 1);
    EXPECT_EQ(window.workspace()->activeSubWindow()->widget(), screen);
    EXPECT_EQ(window.workspace()->activeSubWindow()->windowTitle(), QStringLiteral("Teste"));

    rows.append();  // an unsaved row: the screen asks before it goes
    DialogHook::answer(host::mrNo);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.workspace()->subWindowList().size(), 1);

    DialogHook::answer(host::mrYes);
    EXPECT_TRUE(window.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.workspace()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AScreenThatAsksToBeMaximizedOpensMaximized)
{
    shell::MainWindow window(services, modules);
    window.show();
    const struct {
        Qt::WindowState asked;
        bool maximized;
    } cases[] = {{Qt::WindowMaximized, true}, {Qt::WindowNoState, false}};
    for (const auto& c : cases) {
        auto* screen = new QWidget;
        screen->setWindowState(c.asked);
        window.placeWindow(screen);
        QMdiSubWindow* frame = window.workspace()->activeSubWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->isMaximized(), c.maximized);
        EXPECT_LE(frame->width(), window.workspace()->viewport()->width());
        delete frame;
    }
}

}  // namespace
