/*
 * Turns the caller's positional parameters into a TfrmNovoCliente, refusing to open unless both
 * data sources arrive with a record set attached.
 */
#include "ore00105_module.h"

#include "tfrmnovocliente.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"

namespace ore00105 {

QWidget* Ore00105Module::open(host::HostServices& services, const host::ModuleParams& params)
{
    auto* client = host::paramObject<host::DataSource>(params, 5);
    auto* persons = host::paramObject<host::DataSource>(params, 6);
    if (!client || !client->dataSet() || !persons || !persons->dataSet())
        throw host::AbortError(TfrmNovoCliente::catalogue().Msg(QStringLiteral("PARAM_INV")));
    TfrmNovoCliente::Order order{host::paramText(params, 0), host::paramText(params, 1), host::paramText(params, 2),
                                 host::paramText(params, 3), host::paramFlag(params, 4)};
    // The form keeps references to both record sets, so they must outlive the window.
    return new TfrmNovoCliente(services, order, *client->dataSet(), *persons->dataSet());
}

}  // namespace ore00105
