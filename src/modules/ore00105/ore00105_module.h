#pragma once
// The entry of screen ORE00105. Parameters: [0] the caller's name ("Encomenda", or "" at the
// closing of an order), [1] branch, [2] order number, [3] sequence, [4] true to register the
// client, [5] the data source of the new-client row, [6] the data source of the intervening
// persons.

#include "host/plugin.h"

#include <QObject>

namespace ore00105 {

class Ore00105Module : public QObject, public host::ScreenModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HOST_SCREEN_MODULE_IID FILE "ore00105.json")
    Q_INTERFACES(host::ScreenModule)

public:
    QWidget* open(host::HostServices& services, const host::ModuleParams& params) override;
};

}  // namespace ore00105
