/*
 * Lends the plug-in's one module state to the window on open, and unloads that same state on
 * unload.
 */
#include "pkg_ore00200.h"

#include "order_window/cli_ore00200.h"
#include "order_window/shell/module_entry.h"

namespace ore00200 {

QWidget* Pkg_ore00200::open(host::HostServices& services, const host::ModuleParams&) {
    return CriaLancOrcaFesta(services, state_);
}

void Pkg_ore00200::unload() { state_.unload(); }

}  // namespace ore00200
