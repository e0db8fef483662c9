#include "shell/main_window.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/screen_modules.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace shell {

MainWindow::MainWindow(host::HostServices& services, host::ScreenModules& modules, QWidget* parent)
    : QMainWindow(parent), services_(services), modules_(modules), workspace_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Encomenda"));
    workspace_->setObjectName(QStringLiteral("mdiTelas"));
    workspace_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    workspace_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(workspace_);
    buildMenus();
    refreshStatus();
    modules_.placeWindow = [this](QWidget* window) { placeWindow(window); };
    resize(1100, 720);
}

void MainWindow::buildMenus()
{
    QMenu* system = menuBar()->addMenu(QStringLiteral("&Sistema"));
    system->setObjectName(QStringLiteral("mnuSistema"));
    QAction* quit = system->addAction(QStringLiteral("&Sair"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("mnuSairSistema"));

    screens_ = menuBar()->addMenu(QStringLiteral("&Telas"));
    screens_->setObjectName(QStringLiteral("mnuTelas"));
    for (const host::ScreenModules::Info& info : modules_.available()) {
        if (!info.standalone)
            continue;
        const QString code = info.code;
        QAction* open = screens_->addAction(QStringLiteral("%1 - %2").arg(code, info.caption), this,
                                            [this, code] { openScreen(code); });
        open->setObjectName(QStringLiteral("mnuTela") + code);
    }
    screens_->setEnabled(!screens_->actions().isEmpty());

    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Janela"));
    windows->setObjectName(QStringLiteral("mnuJanela"));
    windows->addAction(QStringLiteral("Em &cascata"), workspace_, &QMdiArea::cascadeSubWindows);
    windows->addAction(QStringLiteral("&Lado a lado"), workspace_, &QMdiArea::tileSubWindows);
    windows->addAction(QStringLiteral("&Fechar todas"), workspace_, &QMdiArea::closeAllSubWindows);
}

void MainWindow::openScreen(const QString& code)
{
    host::runGuarded([this, &code] { modules_.openWindow(code); });
}

void MainWindow::placeWindow(QWidget* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    const bool maximized = window->windowState().testFlag(Qt::WindowMaximized);
    if (!frame) {
        // The size the screen gave itself, kept inside the workspace, from its corner.
        const QSize wanted = window->size().expandedTo(window->minimumSizeHint());
        frame = workspace_->addSubWindow(window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setObjectName(window->objectName() + QStringLiteral("Janela"));
        connect(window, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
        window->show();
        const QSize decoration = frame->sizeHint() - window->sizeHint();
        frame->resize((wanted + decoration).boundedTo(workspace_->viewport()->size()));
        frame->move(0, 0);
    }
    frame->setWindowTitle(window->windowTitle());
    if (maximized)
        frame->showMaximized();
    else
        frame->showNormal();
    workspace_->setActiveSubWindow(frame);
}

void MainWindow::refreshStatus()
{
    QString text;
    if (!services_.Operador().isEmpty()) {
        text = QStringLiteral("Operador: %1 - %2    Filial: %3 - %4    Servidor: %5:%6")
                   .arg(services_.Operador(), services_.NomeOperador(), services_.FiliProc(), services_.NomeFiliProc(),
                        services_.WebURL())
                   .arg(services_.WebPort());
    }
    statusBar()->showMessage(text);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    workspace_->closeAllSubWindows();
    if (!workspace_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace shell
