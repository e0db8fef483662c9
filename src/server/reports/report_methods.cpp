// suite.ReportModel, suite.SaveReportModel and suite.ReportData: the report dialog's calls.

#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "server/method_registry.h"
#include "server/reports/report_data.h"
#include "server/reports/report_models.h"

#include <algorithm>

namespace server::reports {
namespace {

constexpr std::size_t codeWidth = 10;  ///< MODELORELAT.CDRELATORIO

/// The order report prints one order: its whole key is required, and its branch must be one
/// the session works in, so that no caller reads orders it could not open.
void requireOneOrder(const Call& call, const rpc::Object& params)
{
    // The branch comes first in this list, so the session's access to it is checked before the
    // order number and sequence are looked at. The widths are upper limits on the text's size: a
    // sequence of "01" passes, "001" is refused.
    const std::pair<std::string_view, std::size_t> key[] = {{"P_CDFILIAL", 4}, {"P_NRORCAEVENTO", 10}, {"P_NRSEQORCAEVE", 2}};
    for (const auto& [name, width] : key) {
        const auto given = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
        // The tests run in this order because a parameter that was not found must not be
        // dereferenced, and the kind has to be known before the value is read as text. A key left
        // out has to be refused here: reportData treats each one as optional and would select more
        // than one order without it.
        if (given == params.end() || given->second.kind() != rpc::VariantKind::Text || given->second.asText().empty() ||
            given->second.asText().size() > width)
            throw rpc::ArgumentError("O relatório ORE002 precisa do parâmetro " + std::string(name) + " com até " +
                                     std::to_string(width) + " caracteres.");
        if (name == "P_CDFILIAL")
            call.requireBranch(given->second.asText());
    }
}

/// ReportModel(code) -> {code, title, template, version}
rpc::Variant reportModel(const Call& call, const rpc::Array& args)
{
    const rpc::ArgReader reader("ReportModel", args);
    reader.expectCount(1);
    const auto model = currentModel(call.store, reader.text(0, codeWidth));
    // Empty only when the code has neither a saved version nor a shipped model.
    if (!model)
        throw rpc::BusinessError("Relatório não cadastrado: " + reader.text(0) + ".");
    return rpc::Object{{"code", model->code},
                       {"title", model->title},
                       {"template", model->templateText},
                       {"version", model->version}};
}

/// SaveReportModel(code, template) -> {code, version}
rpc::Variant saveReportModel(const Call& call, const rpc::Array& args)
{
    const rpc::ArgReader reader("SaveReportModel", args);
    reader.expectCount(2);
    // The model is what every operator prints: changing it is an administrator's work.
    call.requireAdministrator();
    const int version = saveModel(call.store, reader.text(0, codeWidth), reader.text(1), call.operatorCode());
    return rpc::Object{{"code", reader.text(0)}, {"version", version}};
}

/// ReportData(code, params) -> {name: packet, ...}
rpc::Variant reportDataOf(const Call& call, const rpc::Array& args)
{
    const rpc::ArgReader reader("ReportData", args);
    reader.expectCount(1, 2);
    static const rpc::Object noParams;
    // Leaving the second argument out and sending null mean the same: no parameters. For ORE002
    // both then fail at P_CDFILIAL, the first required key.
    const bool hasParams = reader.size() == 2 && !reader.at(1).isNull();
    const rpc::Object& params = hasParams ? reader.object(1) : noParams;
    const std::string& code = reader.text(0, codeWidth);
    if (code == "ORE002")
        requireOneOrder(call, params);
    return reportData(call.store, code, params);
}

// The handlers are local to this file, so this object is what makes them reachable: its
// construction passes the registering function on.
const HandlerFamily family([](MethodRegistry& registry) {
    registry.add("suite", "ReportModel", reportModel);
    registry.add("suite", "SaveReportModel", saveReportModel);
    registry.add("suite", "ReportData", reportDataOf);
});

}  // namespace
}  // namespace server::reports
