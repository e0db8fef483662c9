// suite.ReportModel, suite.SaveReportModel and suite.ReportData: the report dialog's calls.

#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "server/method_registry.h"
#include "server/reports/report_data.h"
#include "server/reports/report_models.h"

namespace server::reports {
namespace {

/// ReportModel(code) -> {code, title, template, version}
rpc::Variant reportModel(const Call& call, const rpc::Array& args)
{
    const rpc::ArgReader reader("ReportModel", args);
    reader.expectCount(1);
    const auto model = currentModel(call.store, reader.text(0));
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
    const int version = saveModel(call.store, reader.text(0), reader.text(1), call.operatorCode());
    return rpc::Object{{"code", reader.text(0)}, {"version", version}};
}

/// ReportData(code, params) -> {name: packet, ...}
rpc::Variant reportDataOf(const Call& call, const rpc::Array& args)
{
    const rpc::ArgReader reader("ReportData", args);
    reader.expectCount(1, 2);
    static const rpc::Object noParams;
    const bool hasParams = reader.size() == 2 && !reader.at(1).isNull();
    return reportData(call.store, reader.text(0), hasParams ? reader.object(1) : noParams);
}

const HandlerFamily family([](MethodRegistry& registry) {
    registry.add("suite", "ReportModel", reportModel);
    registry.add("suite", "SaveReportModel", saveReportModel);
    registry.add("suite", "ReportData", reportDataOf);
});

}  // namespace
}  // namespace server::reports
