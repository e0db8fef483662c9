#include "host/net_connection.h"

#include "host/consiste.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "rpc/errors.h"
#include "rpc/rpc_client.h"

namespace host {

namespace {
constexpr int databaseUnavailable = 503;
}  // namespace

NetConnection::NetConnection(HostServices& services, QString serverName, QObject* parent)
    : QObject(parent), services_(services), serverName_(std::move(serverName))
{
}

NetConnection::~NetConnection() = default;

void NetConnection::Open()
{
    client_ = std::make_unique<rpc::RpcClient>(services_.WebURL().toStdString(), services_.WebPort());
}

void NetConnection::Close()
{
    client_.reset();
}

rpc::Answer NetConnection::call(const QString& method, const rpc::Array& args)
{
    try {
        if (!client_ || client_->host() != services_.WebURL().toStdString() || client_->port() != services_.WebPort() ||
            clientTls_ != services_.WebTls()) {
            rpc::ClientOptions options;
            options.tls = services_.WebTls();
            client_ = std::make_unique<rpc::RpcClient>(services_.WebURL().toStdString(), services_.WebPort(), options);
            clientTls_ = options.tls;
        }
        client_->setToken(services_.sessionToken().toStdString());
        rpc::Answer answer = client_->call(serverName_.toStdString(), method.toStdString(), args);
        // The server answers 503 while its database cannot be reached; a proxy in front of it
        // may answer the same with a page of its own, so the status alone decides the text.
        if (!answer.ok() && answer.httpStatus == databaseUnavailable)
            return rpc::Answer::failure(hostMessages().Msg(QStringLiteral("BANCO_INDISP")).toStdString(),
                                        databaseUnavailable);
        return answer;
    } catch (const rpc::SessionError& error) {
        if (ThrowException)
            throw AbortError(QString::fromUtf8(error.what()));
        return rpc::Answer::failure(error.what(), 401);
    } catch (const rpc::RpcError& error) {
        // Transport and codec failures: the next call starts on a fresh connection.
        client_.reset();
        if (ThrowException)
            throw AbortError(QString::fromUtf8(error.what()));
        return rpc::Answer::failure(error.what(), 0);
    }
}

rpc::Variant NetConnection::callChecked(const QString& method, const rpc::Array& args)
{
    rpc::Variant payload;
    CheckResultServ(call(method, args), true, 0, payload);
    return payload;
}

}  // namespace host
