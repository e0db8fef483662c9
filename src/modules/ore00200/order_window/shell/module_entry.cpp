/*
 * Builds the order window on demand, keeps it in the module state so that later calls return the
 * same one, and sets its window state on each call.
 */
#include "module_entry.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_state.h"

#include "host/host_services.h"

#include <QGuiApplication>

namespace ore00200 {

namespace {

// Being scoped, it gives the cursor back even when building the window throws. Qt stacks override
// cursors, so one set must meet exactly one restore, which a copy would upset.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TfrmEncomenda* CriaLancOrcaFesta(host::HostServices& services, ModuleState& state) {
    WaitCursor wait;
    if (!state.boStCriado || !state.frmEncomenda) {
        state.frmEncomenda = new TfrmEncomenda(services, state);
        state.boStCriado = true;
    }
    const bool small = services.screenSize() == QSize(640, 480);
    state.frmEncomenda->setWindowState(small ? Qt::WindowMaximized : Qt::WindowNoState);
    return state.frmEncomenda;
}

}  // namespace ore00200
