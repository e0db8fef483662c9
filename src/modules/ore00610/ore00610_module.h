#pragma once
// The entry of screen ORE00610. Parameters: [0] a reference to the record set to list (or to a
// data source over it), [1] the message shown above the rows.

#include "host/plugin.h"

#include <QObject>

namespace ore00610 {

class Ore00610Module : public QObject, public host::ScreenModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HOST_SCREEN_MODULE_IID FILE "ore00610.json")
    Q_INTERFACES(host::ScreenModule)

public:
    QWidget* open(host::HostServices& services, const host::ModuleParams& params) override;
};

}  // namespace ore00610
