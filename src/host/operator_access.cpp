/*
 * Asks the server whether the session's operator may work for a company; the call carries only the
 * company.
 */
#include "host/operator_access.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/net_connection.h"

namespace host {

bool AcessoOperEmpresa(HostServices& services, const QString& operatorCode, const QString& company)
{
    // Checked before the call and with both codes trimmed, so padding does not make another
    // operator.
    if (operatorCode.trimmed() != services.Operador().trimmed())
        throw AbortError(hostMessages().Format(QStringLiteral("OPER_SESSAO"), {operatorCode}));
    const rpc::Variant answer =
        services.suite().callChecked(QStringLiteral("AcessoOperEmpresa"), {rpc::Variant(company.toStdString())});
    return answer.asBool();
}

}  // namespace host
