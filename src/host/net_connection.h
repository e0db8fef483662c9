#pragma once
// A connection to one object of the application server (the suite's TNetConnection): the screen
// names the server object ("ORE00200.rdmEncomenda") and calls its methods by name with an array
// of variants.
//
// Host and port come from HostServices each time the connection opens, and the session token
// before every call, so a connection made before login works after it. Opening never contacts
// the server: a server that is down gives its clear message at the first call, as the error
// answer (which CheckResultServ raises) or, with ThrowException on, as an AbortError at once.

#include "rpc/answer.h"
#include "rpc/variant.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace rpc {
class RpcClient;
}

namespace host {

class HostServices;

class NetConnection : public QObject {
    Q_OBJECT
public:
    NetConnection(HostServices& services, QString serverName, QObject* parent = nullptr);
    ~NetConnection() override;

    const QString& ServerName() const { return serverName_; }
    void setServerName(QString name) { serverName_ = std::move(name); }
    bool ThrowException = false;

    /// Prepares the connection to WebURL:WebPort; never raises.
    void Open();
    void Close();
    bool Connected() const { return client_ != nullptr; }

    /// Calls `method` of the server object (opening first when closed). When the server in use
    /// does not answer (no connection, a connection dropped, no answer in time: never an error
    /// answer), the services move to their next server (HostServices::servers) for this call
    /// and the later ones, and the call goes once more there if it cannot be applied twice: it
    /// never reached the server, it is a read, or it carries an idempotency key (a remembered
    /// write of rpc/call_kinds.h, whose key stays the same on the retry). Transport failures,
    /// an expired session and server errors all come back as an error answer with a text for
    /// the user (httpStatus 0 for a transport failure, 401 for the session, 503 with the host's
    /// "BANCO_INDISP" text when the server's database is unavailable); with ThrowException the
    /// first two raise AbortError instead.
    rpc::Answer call(const QString& method, const rpc::Array& args);
    /// call() and CheckResultServ in one: the payload, or AbortError with the answer's text.
    rpc::Variant callChecked(const QString& method, const rpc::Array& args);

private:
    HostServices& services_;
    rpc::Answer callServerInUse(const std::string& method, const rpc::Array& args, const std::string& key);
    QString serverName_;
    std::unique_ptr<rpc::RpcClient> client_;
    bool clientTls_ = false;
};

}  // namespace host
