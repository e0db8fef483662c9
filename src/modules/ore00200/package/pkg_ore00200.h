#pragma once
// The plug-in of screen ORE00200 (the package's entry): the host's IniProc opens the order
// window. The plug-in keeps the module-level state for as long as it is loaded.

#include "order_window/encomenda_state.h"

#include "host/plugin.h"

#include <QObject>

namespace ore00200 {

class Pkg_ore00200 : public QObject, public host::ScreenModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HOST_SCREEN_MODULE_IID FILE "ore00200.json")
    Q_INTERFACES(host::ScreenModule)

public:
    /// IniProc: no parameters; creates the window on the first call and shows it again after.
    QWidget* open(host::HostServices& services, const host::ModuleParams& params) override;
    void unload() override;

private:
    ModuleState state_;
};

}  // namespace ore00200
