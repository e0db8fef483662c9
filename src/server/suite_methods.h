#pragma once
// The suite's own methods on object "suite": Login (no session needed), ConfirmOperator and
// AcessoOperEmpresa. Lookups and reports are families of their own (lookups/, reports/).

#include "rpc/rpc_server.h"
#include "rpc/variant.h"
#include "server/method_registry.h"
#include "server/session.h"

namespace server {

/// suite.Login(operator, password) -> {token, CDOPERADOR, NMOPERADOR, CDFILIAL, NMFILIAL,
/// MODUFILI, DBPICT, NIVEIS}.
rpc::Variant suiteLogin(SessionManager& sessions, Store& store, const rpc::CallContext& context, const rpc::Array& args);

/// suite.ConfirmOperator and suite.AcessoOperEmpresa.
void registerSuiteMethods(MethodRegistry& registry, SessionManager& sessions);

}  // namespace server
