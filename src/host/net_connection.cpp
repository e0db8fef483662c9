#include "host/net_connection.h"

#include "host/consiste.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "rpc/call_kinds.h"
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
    const std::string methodName = method.toStdString();
    const rpc::CallKind kind = rpc::callKind(serverName_.toStdString(), methodName);
    // One key for the call and its retry, so that the server applies it once.
    const std::string key = kind == rpc::CallKind::RememberedWrite ? rpc::newIdempotencyKey() : std::string();
    try {
        try {
            return callServerInUse(methodName, args, key);
        } catch (const rpc::TransportError& lost) {
            // The server in use stopped answering: the next one serves the same session. The call
            // goes again only where it cannot be applied twice.
            if (!services_.moveToNextServer() || (lost.requestSent() && kind == rpc::CallKind::Write))
                throw;
            return callServerInUse(methodName, args, key);
        }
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

rpc::Answer NetConnection::callServerInUse(const std::string& method, const rpc::Array& args, const std::string& key)
{
    if (!client_ || client_->host() != services_.WebURL().toStdString() || client_->port() != services_.WebPort() ||
        clientTls_ != services_.WebTls()) {
        rpc::ClientOptions options;
        options.tls = services_.WebTls();
        client_ = std::make_unique<rpc::RpcClient>(services_.WebURL().toStdString(), services_.WebPort(), options);
        clientTls_ = options.tls;
    }
    client_->setToken(services_.sessionToken().toStdString());
    rpc::Answer answer;
    try {
        answer = client_->call(serverName_.toStdString(), method, args, key);
    } catch (const rpc::TransportError&) {
        client_.reset();
        throw;
    }
    // The server answers 503 while its database cannot be reached; a proxy in front of it
    // may answer the same with a page of its own, so the status alone decides the text.
    if (!answer.ok() && answer.httpStatus == databaseUnavailable)
        return rpc::Answer::failure(hostMessages().Msg(QStringLiteral("BANCO_INDISP")).toStdString(),
                                    databaseUnavailable);
    return answer;
}

rpc::Variant NetConnection::callChecked(const QString& method, const rpc::Array& args)
{
    rpc::Variant payload;
    CheckResultServ(call(method, args), true, 0, payload);
    return payload;
}

}  // namespace host
