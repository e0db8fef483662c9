#pragma once
// Operator checks the suite's screens ask of the host (unit Dbgeral of the old host). The server
// answers them for the session's operator, so that no password or access table leaves it.

#include <QString>

namespace host {

class HostServices;

/// Whether `operatorCode` may work for `company` (a row of OPEREMPRESA), asked of the server
/// (suite.AcessoOperEmpresa). The server answers for the session's operator only: another
/// operator's code raises AbortError rather than answering for the wrong person. A failed call
/// raises AbortError with the server's text.
bool AcessoOperEmpresa(HostServices& services, const QString& operatorCode, const QString& company);

}  // namespace host
