#pragma once
// The order window's additions to the base screen's frame: its toolbar buttons and menu items
// with their shortcuts, each button with its twin menu item. The twins keep their own enabled
// state; setCommandEnabled gives both the same one, as every recomputation of the screen state
// does.

class QAction;
class QToolButton;

namespace ore00200 {

class TfrmEncomenda;

struct EncomendaFrame {
    QToolButton* sbtFiltro = nullptr;
    QToolButton* sbtCadEntregaCru = nullptr;
    QToolButton* sbtEncoFilha = nullptr;
    QToolButton* sbtGeraPed = nullptr;
    QAction* mnuItens = nullptr;
    QAction* mnuObservacao = nullptr;
    QAction* mnuFormPag = nullptr;
    QAction* EditarmodelodeAprovao1 = nullptr;
    QAction* mnuFiltro = nullptr;
    QAction* mnuCadEntregaCru = nullptr;
    QAction* mnuEncoFilha = nullptr;
    QAction* mnuGeraPed = nullptr;
};

/// Adds the buttons and menu items to the window's frame; their actions are connected by the
/// parts that own them.
EncomendaFrame buildWindowFrame(TfrmEncomenda& window);

/// A toolbar button and its twin menu item get the same enabled state.
void setCommandEnabled(QToolButton* button, QAction* menuItem, bool enabled);

}  // namespace ore00200
