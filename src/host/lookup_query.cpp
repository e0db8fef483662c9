#include "host/lookup_query.h"

#include "host/error_path.h"
#include "host/net_connection.h"

namespace host {

LookupQuery::LookupQuery(NetConnection& suite, QString name, QStringList params)
    : suite_(suite), name_(std::move(name)), rows_(name_.toStdString())
{
    for (const QString& p : params)
        params_[p];
}

LookupQuery::Param& LookupQuery::ParamByName(const QString& param)
{
    return params_[param];
}

bool LookupQuery::hasParam(const QString& param) const
{
    return params_.count(param) != 0;
}

QStringList LookupQuery::paramNames() const
{
    QStringList out;
    for (const auto& [name, value] : params_)
        out << name;
    return out;
}

void LookupQuery::Open()
{
    if (beforeOpen)
        beforeOpen(*this);
    rpc::Object params;
    for (const auto& [name, value] : params_)
        params.emplace_back(name.toStdString(), rpc::Variant(value.AsString().toStdString()));
    const rpc::Answer answer = suite_.call(QStringLiteral("Lookup"), {rpc::Variant(name_.toStdString()), rpc::Variant(std::move(params))});
    const auto fail = [this](const QString& why) {
        // The rows of an earlier answer must not pass for this one's, nor its empty list for
        // "nothing found".
        rows_.close();
        throw AbortError(hostMessages().Format(QStringLiteral("LOOKUP_FALHA"), {name_, why}));
    };
    // An unreachable server or database, or an ended session, is not this lookup's fault: the
    // clerk reads what is wrong without the lookup's internal name.
    const bool serverAway = answer.httpStatus == 0 || answer.httpStatus == 401 || answer.httpStatus == 503;
    if (!answer.ok() && serverAway) {
        rows_.close();
        throw AbortError(QString::fromStdString(*answer.error));
    }
    if (!answer.ok())
        fail(QString::fromStdString(*answer.error));
    if (answer.result.kind() != rpc::VariantKind::Packet)
        fail(QStringLiteral("resposta sem registros"));
    rows_.setData(answer.result.asPacket());
}

void LookupQuery::Close()
{
    rows_.close();
}

data::Field& LookupQuery::FieldByName(const QString& field)
{
    return rows_.field(field.toStdString());
}

}  // namespace host
