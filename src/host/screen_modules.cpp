/*
 * Finds plug-in libraries by their metadata, loads them on demand and shows the windows they
 * return. A request for a code goes through module(), which relies on find() and thus on one lazy
 * scan of the folders, and keeps the loaded library in loaded_. The window that the module's open
 * returns is then remembered and either run modally or handed to placeWindow. Windows are tracked
 * through QPointer, because a module or the user may destroy one at a moment this code does not
 * control. Teardown has a fixed order: windows, module state, library.
 */
#include "host/screen_modules.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QPluginLoader>
#include <QVBoxLayout>

namespace host {

namespace {

// One message per line, the key before the bar and the text after it. The %s marks are filled in
// the order of the arguments given to Format, so a reworded text must keep their order.
const char* const loaderCatalogue = R"(MOD_N_ENC|Módulo %s não encontrado.
MOD_N_CAR|Não foi possível carregar o módulo %s: %s
MOD_INV|O arquivo %s não é um módulo desta aplicação.
)";

const TMessages& catalogue()
{
    // Built at the first message and kept for the life of the process.
    static const TMessages messages{QString::fromUtf8(loaderCatalogue)};
    return messages;
}

/// The modal frame around a module window that is not a dialog itself. It closes when the
/// window closes, and asks the window first when the user closes the frame.
class ModuleFrame : public QDialog {
public:
    // The layout makes the window a child of the frame, so destroying the frame destroys the
    // window too.
    ModuleFrame(QWidget* window, QWidget* parent) : QDialog(parent), window_(window)
    {
        setObjectName(window->objectName());
        setWindowTitle(window->windowTitle());
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window);
        // Clears the window's own hidden state, which reject() and eventFilter() test through
        // isHidden().
        window->show();
        // Takes the larger of both sizes in each direction: a 640x480 window with a 700x300 hint
        // gives 700x480.
        resize(window->size().expandedTo(window->sizeHint()));
        window->installEventFilter(this);
        // Covers a window that is deleted without being hidden first. The visibility test skips
        // done() when the window dies together with a frame that has already closed.
        connect(window, &QObject::destroyed, this, [this] {
            if (isVisible())
                done(Accepted);
        });
    }

    void reject() override
    {
        // Escape or the frame's close button: the window decides, as its own close would.
        QWidget* window = window_.data();
        // A window that refuses to close keeps the frame open. One that accepts hides itself, so
        // eventFilter() has already called done(Accepted) when QDialog::reject() runs; showModal
        // ignores the result, so the order does no harm.
        if (window && !window->isHidden() && !window->close())
            return;
        QDialog::reject();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* window = window_.data();
        // Hiding the frame also sends Hide to its child, but leaves the child's isHidden() false.
        // The test therefore reacts to the window's own hide and not to one that comes from the
        // frame.
        if (window && watched == window && event->type() == QEvent::Hide && window->isHidden() && isVisible())
            done(Accepted);
        return QDialog::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

// Returns after the window has closed and been destroyed, so callers must not use the pointer
// afterwards.
void showModal(QWidget* window, QWidget* mainWindow)
{
    // A dialog may delete itself on close; the guard is then null and the delete below does
    // nothing.
    QPointer<QWidget> guard(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // Passing the flags along keeps the dialog a top-level window; setParent with a parent
        // alone would embed it in the main window.
        if (!dialog->parentWidget() && mainWindow)
            dialog->setParent(mainWindow, dialog->windowFlags() | Qt::Dialog);
        dialog->setWindowModality(Qt::ApplicationModal);
        DialogHook::exec(*dialog);
        delete guard.data();
        return;
    }
    ModuleFrame frame(window, mainWindow);
    DialogHook::exec(frame);
}

}  // namespace

ScreenModules::ScreenModules(HostServices& services, QStringList searchFolders)
    : services_(services), folders_(std::move(searchFolders))
{
}

ScreenModules::~ScreenModules()
{
    unloadAll();
}

// The order is the priority, since scan() keeps the first module found for a code. With the
// program in /opt/app/bin, an installedFolder of "../lib/modules" becomes /opt/app/lib/modules.
QStringList ScreenModules::defaultSearchFolders(const QString& installedFolder, const QString& buildFolder)
{
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("ENCOMENDA_MODULE_PATH");
    if (!fromEnvironment.isEmpty())
        folders += fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QDir programFolder(QCoreApplication::applicationDirPath());
    folders << programFolder.filePath(QStringLiteral("modules"))
            << QDir::cleanPath(programFolder.filePath(installedFolder));
    if (!buildFolder.isEmpty())
        folders << buildFolder;
    return folders;
}

const std::vector<ScreenModules::Info>& ScreenModules::available()
{
    if (!scanned_)
        scan();
    return infos_;
}

// The pointer leads into infos_, which scan() fills once, so it stays valid after that scan.
const ScreenModules::Info* ScreenModules::find(const QString& code)
{
    for (const Info& info : available()) {
        if (info.code.compare(code, Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

void ScreenModules::scan()
{
    // Set before the search, because find() below calls available(), which would otherwise start
    // scan() again without end.
    scanned_ = true;
    infos_.clear();
    const auto look = [this](const QDir& folder) {
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(HOST_SCREEN_MODULE_IID))
                continue;
            const QJsonObject own = meta.value(QStringLiteral("MetaData")).toObject();
            Info info;
            info.code = own.value(QStringLiteral("code")).toString();
            info.caption = own.value(QStringLiteral("caption")).toString();
            // A missing entry, or one that is not a boolean, counts as true.
            info.standalone = own.value(QStringLiteral("standalone")).toBool(true);
            info.file = file.absoluteFilePath();
            // The first folder that holds a code wins: a module beside the program shadows the
            // build tree's.
            if (!info.code.isEmpty() && !find(info.code))
                infos_.push_back(info);
        }
    };
    // A folder's own files come before those of its sub-folders, and files are taken by name,
    // which settles which of two equal codes is kept.
    for (const QString& path : folders_) {
        const QDir folder(path);
        if (!folder.exists())
            continue;
        look(folder);
        for (const QFileInfo& sub : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            look(QDir(sub.absoluteFilePath()));
    }
}

ScreenModule& ScreenModules::module(const QString& code)
{
    const Info* info = find(code);
    if (!info)
        throw AbortError(catalogue().Format(QStringLiteral("MOD_N_ENC"), {code}));
    // Keyed by the code as the metadata spells it, so requests that differ in case share one
    // loaded entry.
    auto found = loaded_.find(info->code);
    if (found != loaded_.end())
        return *found->second.module;

    auto loader = std::make_unique<QPluginLoader>(info->file);
    QObject* instance = loader->instance();
    if (!instance)
        throw AbortError(catalogue().Format(QStringLiteral("MOD_N_CAR"), {info->code, loader->errorString()}));
    auto* screen = qobject_cast<ScreenModule*>(instance);
    if (!screen) {
        // instance() has already loaded the library, so it is released before the error leaves.
        loader->unload();
        throw AbortError(catalogue().Format(QStringLiteral("MOD_INV"), {info->file}));
    }
    // The entry is made after both checks, so a failed load leaves nothing behind and the next
    // request tries again.
    Loaded& entry = loaded_[info->code];
    entry.loader = std::move(loader);
    entry.module = screen;
    return *screen;
}

// Needs a module that is already loaded: module() has run for this code, so find() cannot give
// null here. A module may return the same widget again, which is listed once.
void ScreenModules::remember(const QString& code, QWidget* window)
{
    const Info* info = find(code);
    auto& windows = loaded_[info->code].windows;
    for (const auto& known : windows) {
        if (known == window)
            return;
    }
    windows.emplace_back(window);
}

QString ScreenModules::codeOf(const QWidget* window) const
{
    // The first test skips windows that have been destroyed, whose pointers stay in the list as
    // null.
    for (const auto& [code, entry] : loaded_)
        for (const auto& known : entry.windows)
            if (known && known == window)
                return code;
    return {};
}

void ScreenModules::openModal(const QString& code, const ModuleParams& params)
{
    QWidget* window = module(code).open(services_, params);
    if (!window)
        return;
    // Must come before showModal, which destroys the window; meanwhile codeOf can name its module.
    remember(code, window);
    showModal(window, services_.mainWindow());
}

QWidget* ScreenModules::openWindow(const QString& code, const ModuleParams& params)
{
    QWidget* window = module(code).open(services_, params);
    if (!window)
        return nullptr;
    remember(code, window);
    // A dialog runs modally even when placeWindow is set, and this call then blocks until it
    // closes. The answer is nullptr because the window no longer exists.
    if (qobject_cast<QDialog*>(window) || !placeWindow) {
        showModal(window, services_.mainWindow());
        return nullptr;
    }
    placeWindow(window);
    return window;
}

void ScreenModules::installLoader()
{
    // The stored function captures this object, which must therefore outlive the services' use of
    // it.
    services_.setModuleLoader([this](const QString& code, const ModuleParams& params) { openModal(code, params); });
}

void ScreenModules::unloadAll()
{
    // Objects a module asked to delete later must go while its code is still loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Window destructors and unload() run module code, so both come before the library goes.
    // loader->unload() also ends the instance entry.module points to. The scan result stays, so a
    // later request can load a module again.
    for (auto& [code, entry] : loaded_) {
        for (const auto& tracked : entry.windows) {
            QWidget* window = tracked.data();
            if (!window)
                continue;
            // An MDI child goes with its frame.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                delete frame;
            else
                delete window;
        }
        entry.windows.clear();
        entry.module->unload();
        entry.loader->unload();
    }
    loaded_.clear();
}

}  // namespace host
