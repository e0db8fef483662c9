/*
 * Points the host services at a server and manages the session there. connectTo() comes first and
 * sets the address or addresses, starting the embedded server when none is typed; login() then
 * calls whichever server the services have in use. session() and restore() copy the services'
 * login state out and back, so that a change of operator can be abandoned, and logout() ends a
 * copied session without touching the services.
 */
#include "shell/server_link.h"

#include "host/consiste.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/net_connection.h"
#include "rpc/errors.h"
#include "rpc/rpc_client.h"
#include "server/embedded_server.h"

#include <QRegularExpression>

#include <chrono>

#include <stdexcept>

namespace shell {

namespace {

const char* const linkCatalogue = R"(END_INV|Endereço do servidor inválido: "%s". Informe servidor:porta (https://servidor:porta para TLS), por exemplo 127.0.0.1:8470, ou deixe em branco para usar o servidor local.
SERV_LOCAL|Não foi possível iniciar o servidor local: %s
)";

const host::TMessages& catalogue()
{
    static const host::TMessages messages{QString::fromUtf8(linkCatalogue)};
    return messages;
}

constexpr int defaultPort = 8470;

}  // namespace

ServerLink::ServerLink(host::HostServices& services, QString embeddedDatabase)
    : services_(services), embeddedDatabase_(std::move(embeddedDatabase))
{
}

ServerLink::~ServerLink()
{
    if (embedded_) {
        // A connection still open would hold the server's stop for seconds.
        services_.suite().Close();
        embedded_->stop();
    }
}

void ServerLink::connectTo(const QString& addresses)
{
    if (addresses.trimmed().isEmpty()) {
        // A running embedded server is reused. Connecting to a typed address does not stop it, so
        // it is still there when the user comes back to the empty address.
        if (!embedded_ || !embedded_->running()) {
            try {
                embedded_ = std::make_unique<server::EmbeddedServer>(embeddedDatabase_.toStdString());
                embedded_->start();
            } catch (const std::exception& error) {
                // Dropped so that a server that failed to start is not kept, and the next attempt
                // builds a new one.
                embedded_.reset();
                throw host::AbortError(catalogue().Format(QStringLiteral("SERV_LOCAL"), {QString::fromUtf8(error.what())}));
            }
        }
        services_.setServer(QString::fromStdString(embedded_->host()), embedded_->port());
        return;
    }
    // Each a host name or IPv4 address, optionally after "http://" or "https://" and followed by ":port".
    static const QRegularExpression form(QStringLiteral(R"(^(?:(https?)://)?([A-Za-z0-9.\-]+)(?::(\d{1,5}))?$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Gathered in full before setServers(), so one invalid entry throws and leaves the services as
    // they were.
    QList<host::HostServices::ServerAddress> servers;
    for (const QString& part : addresses.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString typed = part.trimmed();
        if (typed.isEmpty())
            continue;
        const QRegularExpressionMatch match = form.match(typed);
        const int port = match.hasMatch() && match.hasCaptured(3) ? match.captured(3).toInt() : defaultPort;
        if (!match.hasMatch() || port < 1 || port > 65535)
            throw host::AbortError(catalogue().Format(QStringLiteral("END_INV"), {typed}));
        const host::HostServices::ServerAddress server{
            match.captured(2), port, match.captured(1).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0};
        // A server typed twice is kept once, at its first place, because the order is the order of
        // use.
        if (!servers.contains(server))
            servers.append(server);
    }
    services_.setServers(servers);
}

void ServerLink::login(const QString& operatorCode, const QString& password)
{
    // Cleared so the login does not carry the previous session's token. It stays cleared if the
    // login fails; the caller that wants the old session back uses restore().
    services_.setSessionToken({});
    const rpc::Array args{operatorCode.trimmed().toStdString(), password.toStdString()};
    // A server that gives no answer (status 0) has already passed the suite's connection on to
    // the next one. A session a lost answer may have opened is never used and ends when idle.
    rpc::Answer answer = services_.suite().call(QStringLiteral("Login"), args);
    // Counting starts at 1 for the call already made, so three servers get at most three calls. A
    // refusal that carries a status, such as one for a wrong password, ends the loop at once.
    for (qsizetype tried = 1; !answer.ok() && answer.httpStatus == 0 && tried < services_.servers().size(); ++tried)
        answer = services_.suite().call(QStringLiteral("Login"), args);
    rpc::Variant session;
    host::CheckResultServ(answer, true, 0, session);
    services_.applyLogin(session);
}

// Uses a connection of its own, built from the copied host, port and token, because the services
// may already be logged in elsewhere. The two-second limits keep an unreachable server from
// holding up the caller for long.
void ServerLink::logout(const Session& session)
{
    if (session.token.isEmpty())
        return;
    rpc::ClientOptions options;
    options.tls = session.tls;
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.readTimeout = std::chrono::milliseconds(2000);
    try {
        rpc::RpcClient client(session.host.toStdString(), session.port, options);
        client.setToken(session.token.toStdString());
        client.call("suite", "Logout", {});
    } catch (const rpc::RpcError&) {
        // Out of reach or already ended: the session ends when it goes idle.
    }
}

bool ServerLink::embeddedRunning() const
{
    return embedded_ && embedded_->running();
}

bool ServerLink::usingEmbedded() const
{
    // Running is not enough, since the embedded server may be up while the services point at
    // another address. The running check also comes first because embedded_ may be null.
    return embeddedRunning() && services_.WebURL() == QString::fromStdString(embedded_->host())
           && services_.WebPort() == embedded_->port();
}

ServerLink::Session ServerLink::session() const
{
    // The values are matched to Session's members by position. Several neighbours are texts, so a
    // swapped pair would compile and only show after a restore.
    return {services_.WebURL(),
            services_.WebPort(),
            services_.WebTls(),
            services_.servers(),
            services_.serverInUse(),
            services_.sessionToken(),
            services_.Operador(),
            services_.NomeOperador(),
            services_.FiliProc(),
            services_.NomeFiliProc(),
            services_.ModuFili(),
            services_.DBPict(0),
            services_.DBPictObj(0).GetTtNiveis()};
}

void ServerLink::restore(const Session& saved)
{
    // The saved host, port and TLS flag are not set one by one: the server list and the one in use
    // cover them. Those three fields serve logout().
    services_.setServers(saved.servers, saved.serverInUse);
    services_.setSessionToken(saved.token);
    services_.setOperator(saved.operatorCode, saved.operatorName);
    services_.setBranch(saved.branch, saved.branchName);
    services_.setModuFili(saved.tiedToBranch);
    services_.setProductPicture(saved.picture, saved.pictureLevels);
}

QString ServerLink::address() const
{
    return QStringLiteral("%1%2:%3")
        .arg(services_.WebTls() ? QStringLiteral("https://") : QString(), services_.WebURL())
        .arg(services_.WebPort());
}

}  // namespace shell
