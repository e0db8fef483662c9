#pragma once
// The shell's main window: the screens open as MDI children in its workspace; the menu "Telas"
// lists the screens that open on their own, "Janela" arranges the children. Closing the window
// asks every open screen first (a screen with unsaved changes may refuse).

#include <QMainWindow>

class QMdiArea;
class QMenu;

namespace host {
class HostServices;
class ScreenModules;
}

namespace shell {

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(host::HostServices& services, host::ScreenModules& modules, QWidget* parent = nullptr);

    QMdiArea* workspace() const { return workspace_; }
    QMenu* screensMenu() const { return screens_; }
    /// Opens a screen by its code as the menu does (errors are shown, not thrown).
    void openScreen(const QString& code);
    /// Makes a screen's window an MDI child, or brings it to the front when it is one already.
    void placeWindow(QWidget* window);
    /// Rewrites the status bar from the services (operator, branch, server).
    void refreshStatus();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    host::HostServices& services_;
    host::ScreenModules& modules_;
    QMdiArea* workspace_;
    QMenu* screens_ = nullptr;
    void buildMenus();
};

}  // namespace shell
