#pragma once
// The shell's main window: the screens open as MDI children in its workspace; the menu "Sistema"
// changes the operator or the server ("Trocar usuário"), tells the version, the server and its
// database ("Sobre") and quits; "Telas" lists the screens that open on their own, "Janela"
// arranges the children. Closing the window asks every open screen first (a screen with unsaved
// changes may refuse).
//
// The status bar holds the operator, the branch and the server in permanent fields that follow
// the host services, so that menu tips and temporary messages never take them away. A screen's
// frame is titled "<screen's title> - <code> - Filial <branch>" and follows the branch too.
//
// The first time, the window opens maximised on a screen too small for the order form without
// scrolling, else at a size that fits the form; afterwards it opens as it was last closed (size,
// position, maximised), remembered in the settings given. A screen opens maximised in the
// workspace when it asks to, else as it was last left (remembered per screen code), else
// maximised on a small screen, where its form would otherwise scroll inside a smaller frame.

#include <QMainWindow>

#include <optional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSettings;

namespace host {
class HostServices;
class ScreenModules;
}

namespace shell {

class ServerLink;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(host::HostServices& services, host::ScreenModules& modules, ServerLink& link, QSettings& settings,
               QWidget* parent = nullptr);

    QMdiArea* workspace() const { return workspace_; }
    QMenu* systemMenu() const { return system_; }
    QMenu* screensMenu() const { return screens_; }
    /// Opens a screen by its code as the menu does (errors are shown, not thrown).
    void openScreen(const QString& code);
    /// Makes a screen's window an MDI child, or brings it to the front when it is one already.
    void placeWindow(QWidget* window);
    /// Rewrites the status bar's fields from the services (operator, branch, server).
    void refreshStatus();

    /// "Trocar usuário": closes every screen (a screen may refuse, and then nothing changes) and
    /// logs in again, to the same or another server. Given up, the session before stays.
    /// True when another login took place.
    bool changeOperator();
    /// "Sobre": the version, the server's address and its database engine.
    void showAbout();

    /// The size the window opens at when the settings remember none.
    static QSize firstSize(const QSize& available);
    /// True when the window opens maximised when the settings remember none.
    static bool opensMaximized(const QSize& available);
    /// Whether a screen's frame opens maximised: `asked` by the screen, else `remembered` (the
    /// state it was last left in, when known), else `smallScreen`.
    static bool screenOpensMaximized(bool asked, std::optional<bool> remembered, bool smallScreen);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    host::HostServices& services_;
    host::ScreenModules& modules_;
    ServerLink& link_;
    QSettings& settings_;
    QMdiArea* workspace_;
    QMenu* system_ = nullptr;
    QMenu* screens_ = nullptr;
    QLabel* operatorField_ = nullptr;
    QLabel* branchField_ = nullptr;
    QLabel* serverField_ = nullptr;
    void buildMenus();
    void buildStatusBar();
    void placeAtStart();
    QSize availableSize() const;
    void retitle(QMdiSubWindow* frame);
    void retitleAll();
};

}  // namespace shell
