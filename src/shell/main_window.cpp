/*
 * Builds the MDI window around three collaborators: the services tell who is logged in and where,
 * the module loader opens screens, and the link changes the session. openScreen() asks the loader
 * for a window, and placeWindow(), handed to the loader as a hook, gives a window its frame. A
 * change in the services rewrites the status bar and the frame titles. Closing the window and
 * changing the operator both close the screens first and stop if one stays open. The settings keep
 * the window's geometry and the maximised state of screens that have a code.
 */
#include "shell/main_window.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/net_connection.h"
#include "host/screen_modules.h"
#include "shell/login_dialog.h"
#include "shell/server_link.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

namespace shell {

namespace {

// One text a line, the key before the bar. The values handed to Format() must match the %s marks
// of their text in number and order. This is a raw string, so the \n in SOBRE_TEXTO reaches
// TMessages as two characters, not as a line break.
const char* const windowCatalogue = R"(TITULO|Sistema Encomenda
TELA_FILIAL|Filial %s
STATUS_OPERADOR|Operador: %s - %s
STATUS_FILIAL|Filial: %s - %s
STATUS_SERVIDOR|Servidor: %s
SERVIDOR_LOCAL|%s (servidor local de demonstração)
MNU_SISTEMA|&Sistema
MNU_TROCAR|&Trocar usuário...
DICA_TROCAR|Entra com outro operador ou em outro servidor, fechando as telas abertas.
MNU_SOBRE|S&obre...
DICA_SOBRE|Versão do sistema, servidor de aplicação e banco de dados.
MNU_SAIR|&Sair
DICA_SAIR|Fecha o sistema.
MNU_TELAS|&Telas
DICA_TELA|Abre a tela %s.
MNU_JANELA|&Janela
MNU_CASCATA|Em &cascata
MNU_LADO|&Lado a lado
MNU_FECHAR|&Fechar todas
SOBRE_TITULO|Sobre o Encomenda
SOBRE_TEXTO|Encomenda versão %s\nPedidos de produção e eventos\n\nServidor de aplicação: %s\nBanco de dados: %s\n\nQt %s
BANCO_N_INF|não informado (%s)
)";

const host::TMessages& catalogue()
{
    static const host::TMessages messages{QString::fromUtf8(windowCatalogue)};
    return messages;
}

QString text(const char* key)
{
    return catalogue().Msg(QString::fromLatin1(key));
}

const QString geometryKey = QStringLiteral("janela/geometria");

}  // namespace

// The workspace is created in the initialisers because buildMenus() connects actions to it, and
// buildStatusBar() must come before refreshStatus(), which writes into its labels.
MainWindow::MainWindow(host::HostServices& services, host::ScreenModules& modules, ServerLink& link,
                       QSettings& settings, QWidget* parent)
    : QMainWindow(parent), services_(services), modules_(modules), link_(link), settings_(settings),
      workspace_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(text("TITULO"));
    workspace_->setObjectName(QStringLiteral("mdiTelas"));
    workspace_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    workspace_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(workspace_);
    buildMenus();
    buildStatusBar();
    refreshStatus();
    connect(&services_, &host::HostServices::changed, this, [this] {
        refreshStatus();
        // Frame titles carry the branch, so they go stale with the same change as the status bar.
        retitleAll();
    });
    // The hook captures this window, so the loader must not call it once the window is gone.
    modules_.placeWindow = [this](QWidget* window) { placeWindow(window); };
    placeAtStart();
}

namespace {

// What the order screen's form needs to show without scrolling, with the menu, the toolbar and
// the status bar around it.
constexpr QSize roomForTheForm(1200, 900);
// Room for the window's frame and a panel of the desktop around it.
constexpr QSize desktopMargins(24, 88);

}  // namespace

// Takes the form's size, cut in each direction to what the margins leave. An available 1920x1040
// leaves 1896x952 and gives the full 1200x900; 1366x728 leaves 1342x640 and gives 1200x640.
QSize MainWindow::firstSize(const QSize& available)
{
    return roomForTheForm.boundedTo(available - desktopMargins);
}

bool MainWindow::opensMaximized(const QSize& available)
{
    // A cut in either direction is enough: 1200x640 differs from 1200x900, so that screen opens
    // maximised. The full size needs at least 1224x988 available.
    return firstSize(available) != roomForTheForm;
}

bool MainWindow::screenOpensMaximized(bool asked, std::optional<bool> remembered, bool smallScreen)
{
    // A remembered false wins over a small screen, so a frame the user took out of the maximised
    // state stays that way; only a request by the screen itself overrides it.
    return asked || remembered.value_or(smallScreen);
}

QSize MainWindow::availableSize() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen to ask, 1024x768 leaves 1000x680, which counts as a small screen.
    return shown ? shown->availableGeometry().size() : QSize(1024, 768);
}

void MainWindow::placeAtStart()
{
    const QByteArray saved = settings_.value(geometryKey).toByteArray();
    // Geometry that is absent or that Qt cannot restore falls through to the first-time placement.
    if (!saved.isEmpty() && restoreGeometry(saved))
        return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(firstSize(available.size()));
    // Needs the resize above, since rect() is the new size: for 1920x1040 at the origin the
    // centres are (959,519) and (599,449), so the window moves to (360,70).
    move(available.center() - rect().center());
    // The state is added after the size and position are set, so that leaving the maximised state
    // has a normal geometry to return to.
    if (opensMaximized(available.size()))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::buildMenus()
{
    system_ = menuBar()->addMenu(text("MNU_SISTEMA"));
    system_->setObjectName(QStringLiteral("mnuSistema"));
    QAction* change = system_->addAction(text("MNU_TROCAR"), this, &MainWindow::changeOperator);
    change->setObjectName(QStringLiteral("mnuTrocarUsuario"));
    change->setStatusTip(text("DICA_TROCAR"));
    QAction* about = system_->addAction(text("MNU_SOBRE"), this, &MainWindow::showAbout);
    about->setObjectName(QStringLiteral("mnuSobre"));
    about->setStatusTip(text("DICA_SOBRE"));
    system_->addSeparator();
    QAction* quit = system_->addAction(text("MNU_SAIR"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("mnuSairSistema"));
    quit->setStatusTip(text("DICA_SAIR"));

    screens_ = menuBar()->addMenu(text("MNU_TELAS"));
    screens_->setObjectName(QStringLiteral("mnuTelas"));
    // The modules are read once, while the window is built; the menu does not follow later changes
    // in the list.
    for (const host::ScreenModules::Info& info : modules_.available()) {
        if (!info.standalone)
            continue;
        // The action's lambda outlives this loop, so it captures its own copy of the code and not
        // the loop's reference.
        const QString code = info.code;
        QAction* open = screens_->addAction(QStringLiteral("%1 - %2").arg(code, info.caption), this,
                                            [this, code] { openScreen(code); });
        open->setObjectName(QStringLiteral("mnuTela") + code);
        open->setStatusTip(catalogue().Format(QStringLiteral("DICA_TELA"), {info.caption}));
    }
    screens_->setEnabled(!screens_->actions().isEmpty());

    QMenu* windows = menuBar()->addMenu(text("MNU_JANELA"));
    windows->setObjectName(QStringLiteral("mnuJanela"));
    windows->addAction(text("MNU_CASCATA"), workspace_, &QMdiArea::cascadeSubWindows);
    windows->addAction(text("MNU_LADO"), workspace_, &QMdiArea::tileSubWindows);
    windows->addAction(text("MNU_FECHAR"), workspace_, &QMdiArea::closeAllSubWindows);
}

void MainWindow::buildStatusBar()
{
    const auto field = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        // Permanent fields sit at the right and stay whatever temporary message shows.
        statusBar()->addPermanentWidget(label);
        return label;
    };
    operatorField_ = field("lblOperador");
    branchField_ = field("lblFilial");
    serverField_ = field("lblServidor");
}

// An empty operator code stands for nobody logged in and clears all three fields. An empty branch
// code clears only the branch. Empty labels are hidden, since their sunken frame would otherwise
// show as a blank box.
void MainWindow::refreshStatus()
{
    const host::TMessages& m = catalogue();
    const bool loggedIn = !services_.Operador().isEmpty();
    const QString address = QStringLiteral("%1:%2").arg(services_.WebURL()).arg(services_.WebPort());
    operatorField_->setText(
        loggedIn ? m.Format(QStringLiteral("STATUS_OPERADOR"), {services_.Operador(), services_.NomeOperador()}) : QString());
    branchField_->setText(loggedIn && !services_.FiliProc().isEmpty()
                              ? m.Format(QStringLiteral("STATUS_FILIAL"), {services_.FiliProc(), services_.NomeFiliProc()})
                              : QString());
    serverField_->setText(loggedIn ? m.Format(QStringLiteral("STATUS_SERVIDOR"), {address}) : QString());
    for (QLabel* label : {operatorField_, branchField_, serverField_})
        label->setVisible(!label->text().isEmpty());
}

void MainWindow::openScreen(const QString& code)
{
    host::runGuarded([this, &code] { modules_.openWindow(code); });
}

// A window whose parent is already a frame skips the set-up and is only retitled, given its state
// and activated. One without a frame is wrapped first, and its listeners are connected that one
// time.
void MainWindow::placeWindow(QWidget* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    const QString code = modules_.codeOf(window);
    const QString stateKey = QStringLiteral("telas/%1/maximizada").arg(code);
    std::optional<bool> remembered;
    if (!code.isEmpty() && settings_.contains(stateKey))
        remembered = settings_.value(stateKey).toBool();
    // Decided before the frame is made or shown: the state changes below can reach the handler
    // that overwrites the remembered value, and the window's own flag must be read as the screen
    // set it.
    const bool maximized = screenOpensMaximized(window->windowState().testFlag(Qt::WindowMaximized), remembered,
                                                opensMaximized(availableSize()));
    if (!frame) {
        // The size the screen gave itself, kept inside the workspace, from its corner.
        const QSize wanted = window->size().expandedTo(window->minimumSizeHint());
        frame = workspace_->addSubWindow(window);
        // closeEvent() and changeOperator() count on this attribute: a frame lacking it would only
        // hide when closed and stay in the workspace's list, which they take for a refusal.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setObjectName(window->objectName() + QStringLiteral("Janela"));
        connect(window, &QWidget::windowTitleChanged, frame, [this, frame] { retitle(frame); });
        // A window without a code is not remembered, as all such windows would share one key.
        // Minimising stores false too, so a minimised screen that is opened again comes back at
        // its normal size.
        if (!code.isEmpty())
            connect(frame, &QMdiSubWindow::windowStateChanged, this,
                    [this, stateKey](Qt::WindowStates, Qt::WindowStates now) {
                        settings_.setValue(stateKey, now.testFlag(Qt::WindowMaximized));
                    });
        window->show();
        // The difference of the two hints is what the frame adds around the window. With hints of
        // 412x330 and 400x300 that is 12x30, so a wanted 800x600 becomes 812x630, and a workspace
        // 580 high cuts it to 812x580.
        const QSize decoration = frame->sizeHint() - window->sizeHint();
        frame->resize((wanted + decoration).boundedTo(workspace_->viewport()->size()));
        frame->move(0, 0);
    }
    retitle(frame);
    if (maximized)
        frame->showMaximized();
    else
        frame->showNormal();
    workspace_->setActiveSubWindow(frame);
}

void MainWindow::retitle(QMdiSubWindow* frame)
{
    const QWidget* window = frame->widget();
    if (!window)
        return;
    QStringList parts{window->windowTitle()};
    if (const QString code = modules_.codeOf(window); !code.isEmpty())
        parts << code;
    if (!services_.FiliProc().isEmpty())
        parts << catalogue().Format(QStringLiteral("TELA_FILIAL"), {services_.FiliProc()});
    // An untitled window would otherwise give a frame title beginning with the separator.
    parts.removeAll(QString());
    frame->setWindowTitle(parts.join(QStringLiteral(" - ")));
}

void MainWindow::retitleAll()
{
    for (QMdiSubWindow* frame : workspace_->subWindowList())
        retitle(frame);
}

// The services hold a single session, which the dialog's login attempts overwrite. The old one is
// therefore copied first, and then either ended or put back depending on how the dialog closes.
bool MainWindow::changeOperator()
{
    workspace_->closeAllSubWindows();
    // Frames still listed belong to screens that refused to close; those that agreed are already
    // gone.
    if (!workspace_->subWindowList().isEmpty())
        return false;
    const ServerLink::Session before = link_.session();
    LoginDialog login(link_, settings_, this);
    if (host::DialogHook::exec(login) == QDialog::Accepted) {
        // Ended only now that the new login stands, so giving up never costs the operator the
        // running session.
        link_.logout(before);
        return true;
    }
    // A failed attempt has already cleared the token and may have changed the servers, so
    // cancelling needs the full restore.
    link_.restore(before);
    return false;
}

void MainWindow::showAbout()
{
    const host::TMessages& m = catalogue();
    const rpc::Answer info = services_.suite().call(QStringLiteral("ServerInfo"), {});
    // The engine is taken only from a successful answer holding an object, and used only if it is
    // text; anything else shows the "não informado" line with the call's error, if there is one.
    // The pointer leads into info, which must outlive it.
    const rpc::Variant* engine = info.ok() && info.result.kind() == rpc::VariantKind::Object ? info.result.member("engine")
                                                                                               : nullptr;
    const QString database = engine && engine->kind() == rpc::VariantKind::Text
                                 ? QString::fromStdString(engine->asText())
                                 : m.Format(QStringLiteral("BANCO_N_INF"),
                                            {QString::fromStdString(info.error.value_or(std::string()))});
    const QString server = link_.usingEmbedded() ? m.Format(QStringLiteral("SERVIDOR_LOCAL"), {link_.address()})
                                                 : link_.address();
    QMessageBox box(QMessageBox::Information, m.Msg(QStringLiteral("SOBRE_TITULO")),
                    m.Format(QStringLiteral("SOBRE_TEXTO"),
                             {QStringLiteral(ENCOMENDA_VERSION), server, database, QString::fromLatin1(qVersion())}),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("dlgSobre"));
    host::DialogHook::exec(box);
}

// A screen that stays open cancels the close, and the geometry is then not saved. Otherwise it
// goes under the key placeAtStart() reads at the next start.
void MainWindow::closeEvent(QCloseEvent* event)
{
    workspace_->closeAllSubWindows();
    if (!workspace_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    settings_.setValue(geometryKey, saveGeometry());
    event->accept();
}

}  // namespace shell
