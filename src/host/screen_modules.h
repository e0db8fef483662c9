#pragma once
// Finds, loads and opens the screen modules (plug-ins, see plugin.h) for the host shell.
//
// Modules are looked for in the search folders and one level of sub-folders below each, as
// shared libraries whose plug-in metadata carries the screen contract's interface id. A module
// is loaded on first use and stays loaded until unloadAll (or the destructor), which first
// destroys every window still open from a module and then calls each module's unload.
//
// Two ways to open a screen:
// - openModal (the suite's LoadBPL): the module's window is shown application-modal through the
//   host's dialog hook and the call returns when it has closed; the window is destroyed then.
// - openWindow (the shell's screens menu): the window is handed to `placeWindow` (the shell
//   makes it an MDI child) and the call returns at once.

#include "host/plugin.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPluginLoader;
class QWidget;

namespace host {

class ScreenModules {
public:
    struct Info {
        QString code;
        QString caption;
        QString file;
        bool standalone = true;
    };

    ScreenModules(HostServices& services, QStringList searchFolders);
    ~ScreenModules();
    ScreenModules(const ScreenModules&) = delete;
    ScreenModules& operator=(const ScreenModules&) = delete;

    /// ENCOMENDA_MODULE_PATH (folders separated by ':'), then "modules" beside the program, then
    /// `installedFolder` relative to the program's folder (where the installed modules are), then
    /// `buildFolder` when given (the build tree's modules).
    static QStringList defaultSearchFolders(const QString& installedFolder, const QString& buildFolder = {});

    /// The modules found in the search folders, by code (read from their metadata, not loaded).
    const std::vector<Info>& available();
    const Info* find(const QString& code);

    /// The module of `code`, loaded on first use. Throws AbortError when there is no such
    /// module or it cannot be loaded.
    ScreenModule& module(const QString& code);

    /// LoadBPL: opens `code` modally and returns when its window has closed.
    void openModal(const QString& code, const ModuleParams& params);
    /// Opens `code` and hands its window to `placeWindow`; returns the window (nullptr when the
    /// module showed none). A window already placed is handed again (to bring it to the front).
    QWidget* openWindow(const QString& code, const ModuleParams& params = {});
    std::function<void(QWidget* window)> placeWindow;
    /// The code of the module whose open window `window` is; empty for any other widget.
    QString codeOf(const QWidget* window) const;

    /// Makes openModal the LoadBPL of the services.
    void installLoader();

    /// Destroys the modules' open windows, runs each module's unload, unloads the libraries.
    void unloadAll();

private:
    struct Loaded {
        std::unique_ptr<QPluginLoader> loader;
        ScreenModule* module = nullptr;
        std::vector<QPointer<QWidget>> windows;
    };
    HostServices& services_;
    QStringList folders_;
    std::vector<Info> infos_;
    bool scanned_ = false;
    std::map<QString, Loaded> loaded_;

    void scan();
    void remember(const QString& code, QWidget* window);
};

}  // namespace host
