#include "server/suite_methods.h"

#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "server/methods/lead_time_release.h"

namespace server {
namespace {

constexpr const char* kSuite = "suite";

rpc::Variant confirmOperator(SessionManager& sessions, const Call& call, const rpc::Array& args) {
    rpc::ArgReader reader("ConfirmOperator", args);
    reader.expectCount(3, 4);
    const std::string& group = reader.text(0);
    const std::string& typedCode = reader.text(1);
    const std::string& password = reader.text(2);
    // The fourth argument names the product the confirmation releases for this session.
    const std::string product = reader.size() > 3 ? reader.text(3) : std::string();
    if (product.size() > 10) throw rpc::ArgumentError("argumento 4 de ConfirmOperator: produto inválido");
    if (typedCode.empty()) throw rpc::BusinessError("OPER_N_INF");
    const std::string code = padOperatorCode(typedCode);
    // Longer than their columns, group and operator name nobody: nothing to look up.
    if (code.size() > 12 || group.size() > 2) throw rpc::BusinessError("OPER_N_CAD");
    const data::DataPacket found = call.store.select(
        "SELECT O.CDOPERADOR, O.CDSENHOPER FROM OPERADOR O"
        " JOIN OPERGRUPOP G ON G.CDOPERADOR = O.CDOPERADOR AND G.CDGRUPOPER = :CDGRUPOPER"
        " WHERE O.CDOPERADOR = :CDOPERADOR AND O.IDOPERATIVO = 'S'",
        {{"CDGRUPOPER", data::Value(group)}, {"CDOPERADOR", data::Value(code)}},
        {data::textField("CDOPERADOR", 12), data::textField("CDSENHOPER", 255)});
    if (found.rowCount() != 1) throw rpc::BusinessError("OPER_N_CAD");
    // Guessing another operator's password through this dialog is throttled like a login.
    if (!sessions.guessPassword("confirma", code, true, call.rpc.remoteAddress, password,
                                found.value(0, "CDSENHOPER").toString()))
        throw rpc::BusinessError("Sen_Inv");
    if (!product.empty()) methods::recordLeadTimeRelease(call, code, product);
    return code;
}

rpc::Variant acessoOperEmpresa(const Call& call, const rpc::Array& args) {
    rpc::ArgReader reader("AcessoOperEmpresa", args);
    reader.expectCount(1);
    // A code longer than the column's two characters names no company: nothing to look up.
    const std::string& company = reader.text(0);
    // The length is tested first: "001" gives false without asking mayUseCompany, while an empty
    // code is still passed to it.
    return company.size() <= 2 && call.mayUseCompany(company);
}

}  // namespace

rpc::Variant suiteLogin(SessionManager& sessions, Store& store, const rpc::CallContext& context, const rpc::Array& args) {
    rpc::ArgReader reader("Login", args);
    reader.expectCount(2);
    const auto login = sessions.login(reader.text(0), reader.text(1), context.remoteAddress);
    // The LEFT JOIN keeps the operator's row when no branch matches, so IDMODUFILI is still read.
    const data::DataPacket details = store.select(
        "SELECT O.IDMODUFILI, F.NMFILIAL FROM OPERADOR O LEFT JOIN FILIAL F ON F.CDFILIAL = O.CDFILIAL"
        " WHERE O.CDOPERADOR = :CDOPERADOR",
        {{"CDOPERADOR", data::Value(login.session.operatorCode)}},
        {data::textField("IDMODUFILI", 1), data::textField("NMFILIAL", 30)});
    // Only the first row by CDPARAMSIS counts; with no row the answer carries an empty picture and
    // zero levels.
    const data::DataPacket picture = store.select(
        "SELECT DSPICTPROD, QTNIVPROD FROM PARAMSISTEMA ORDER BY CDPARAMSIS", {},
        {data::textField("DSPICTPROD", 30), data::integerField("QTNIVPROD")});
    const bool tied = details.rowCount() && details.value(0, "IDMODUFILI").toString() == "S";
    return rpc::Object{
        {"token", login.token},
        {"CDOPERADOR", login.session.operatorCode},
        {"NMOPERADOR", login.session.operatorName},
        {"CDFILIAL", login.session.branch},
        {"NMFILIAL", details.rowCount() ? details.value(0, "NMFILIAL").toString() : std::string()},
        {"MODUFILI", tied},
        {"DBPICT", picture.rowCount() ? picture.value(0, "DSPICTPROD").toString() : std::string()},
        {"NIVEIS", picture.rowCount() ? picture.value(0, "QTNIVPROD").toInteger() : std::int64_t{0}},
    };
}

void registerSuiteMethods(MethodRegistry& registry, SessionManager& sessions) {
    // The lambda keeps a reference, so the session manager must outlive the registered method.
    registry.add(kSuite, "ConfirmOperator",
                 [&sessions](const Call& call, const rpc::Array& args) { return confirmOperator(sessions, call, args); });
    registry.add(kSuite, "AcessoOperEmpresa", acessoOperEmpresa);
}

}  // namespace server
