/*
 * Adds the order window's own buttons and menu items to the toolbar and menus the window already
 * has, and hands their pointers back in one struct. The buttons come first, then the entries of
 * the two menus. The loop that puts shortcuts into tool tips runs last, because it needs both
 * members of each pair.
 */
#include "window_frame.h"

#include "order_window/cli_ore00200.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace ore00200 {

namespace {

/// A menu item whose shortcut works while the focus is inside the window, as the base screen's do.
QAction* menuItem(TfrmEncomenda& window, QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // An empty shortcut leaves the action with no key and out of the window's own action list; it
    // is then reached through the menu.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Qt matches a WidgetWithChildrenShortcut against the widgets the action was added to. The
        // menu alone would not do, since the focus normally sits in the window's fields and not in
        // the menu.
        window.addAction(action);
    }
    return action;
}

}  // namespace

// Call it once per window: each call creates another full set of buttons and items. Both menus
// must already exist, as their pointers are used without a check.
EncomendaFrame buildWindowFrame(TfrmEncomenda& window) {
    EncomendaFrame frame;
    // Icons with their names as tool tips, as the base buttons: the bar fits a 1024-pixel screen.
    const auto icon = [&window](QStyle::StandardPixmap pixmap) { return window.style()->standardIcon(pixmap); };
    frame.sbtFiltro =
        window.addToolButton(QStringLiteral("sbtFiltro"), QStringLiteral("Filtrar"), icon(QStyle::SP_FileDialogListView));
    frame.sbtCadEntregaCru = window.addToolButton(QStringLiteral("sbtCadEntregaCru"),
                                                  QStringLiteral("Cadastramento Automático"), icon(QStyle::SP_MediaPlay));
    frame.sbtEncoFilha = window.addToolButton(QStringLiteral("sbtEncoFilha"), QStringLiteral("Incluir Encomenda Filha"),
                                              icon(QStyle::SP_FileDialogNewFolder));
    frame.sbtGeraPed =
        window.addToolButton(QStringLiteral("sbtGeraPed"), QStringLiteral("Gerar Pedidos"), icon(QStyle::SP_ArrowForward));
    // These two buttons start disabled, while a new QAction starts enabled, so each agrees with
    // its menu item only after the first setCommandEnabled for the pair.
    frame.sbtEncoFilha->setEnabled(false);
    frame.sbtGeraPed->setEnabled(false);

    QMenu* operacao = window.mnuOperacao();
    frame.mnuItens = menuItem(window, operacao, "mnuItens", QStringLiteral("I&tens"));
    frame.mnuObservacao = menuItem(window, operacao, "mnuObservacao", QStringLiteral("&Observação"));
    frame.mnuFormPag = menuItem(window, operacao, "mnuFormPag", QStringLiteral("Forma de Pagamento"));
    // Checkable, but not put in an exclusive group here: checking one page leaves the marks of the
    // other two as they were.
    for (QAction* page : {frame.mnuItens, frame.mnuObservacao, frame.mnuFormPag}) page->setCheckable(true);
    frame.EditarmodelodeAprovao1 = menuItem(window, operacao, "EditarmodelodeAprovao1", QStringLiteral("Editar Relatório "));

    QMenu* manutencao = window.mnuManutencao();
    manutencao->addSeparator();
    frame.mnuFiltro = menuItem(window, manutencao, "mnuFiltro", QStringLiteral("Filtrar"), QKeySequence(Qt::CTRL | Qt::Key_L));
    frame.mnuCadEntregaCru = menuItem(window, manutencao, "mnuCadEntregaCru", QStringLiteral("Cadastramento Automático"),
                                      QKeySequence(Qt::CTRL | Qt::Key_A));
    // The child-order item has no key of its own: Ctrl+L already belongs to the filter.
    frame.mnuEncoFilha = menuItem(window, manutencao, "mnuEncoFilha", QStringLiteral("Incluir Encomenda Filha"));
    frame.mnuGeraPed = menuItem(window, manutencao, "mnuGeraPed", QStringLiteral("Gerar Pedido"), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Spelling out std::pair in the first element fixes the list's type; the other braced pairs
    // convert to it.
    for (const auto& [button, item] : {std::pair{frame.sbtFiltro, frame.mnuFiltro}, {frame.sbtCadEntregaCru, frame.mnuCadEntregaCru},
                                       {frame.sbtEncoFilha, frame.mnuEncoFilha}, {frame.sbtGeraPed, frame.mnuGeraPed}})
        host::TfrmPadrao::showShortcutInTooltip(button, item);
    return frame;
}

// Either pointer may be null and is then skipped, so a command with only a button or only a menu
// item can use this too.
void setCommandEnabled(QToolButton* button, QAction* menuItem, bool enabled) {
    if (button) button->setEnabled(enabled);
    if (menuItem) menuItem->setEnabled(enabled);
}

}  // namespace ore00200
