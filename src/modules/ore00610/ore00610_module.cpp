/*
 * Finds the record set to list in the first parameter, directly or through a data source, and
 * opens the list window over it.
 */
#include "ore00610_module.h"

#include "tfrmlistalinhas.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/host_services.h"

namespace ore00610 {

QWidget* Ore00610Module::open(host::HostServices& services, const host::ModuleParams& params)
{
    data::RecordSet* rows = host::paramRecordSet(params, 0);
    if (!rows) {
        if (auto* source = host::paramObject<host::DataSource>(params, 0))
            rows = source->dataSet();
    }
    // Also reached when a data source was given but has no record set.
    if (!rows)
        throw host::AbortError(TfrmListaLinhas::catalogue().Msg(QStringLiteral("PARAM_INV")));
    return new TfrmListaLinhas(*rows, host::paramText(params, 1), services.mainWindow());
}

}  // namespace ore00610
