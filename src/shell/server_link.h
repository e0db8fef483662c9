#pragma once
// The shell's way to its application server: the address the user typed, or, with none, an
// application server inside this process over a SQLite file seeded with the demo data.
//
// The link owns the embedded server and keeps it running while the shell lives; it sets the
// host services' server address and, at login, the operator's session.

#include "host/host_services.h"

#include <QList>
#include <QString>

#include <memory>

namespace server {
class EmbeddedServer;
}

namespace shell {

class ServerLink {
public:
    /// `embeddedDatabase`: the SQLite file of the embedded server ("" for the default file in
    /// the user's data folder).
    explicit ServerLink(host::HostServices& services, QString embeddedDatabase = {});
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    /// "host:port", "host" (port 8470), either after "https://" for a server that speaks TLS
    /// (its certificate checked against the system's trusted ones), or "" for the embedded
    /// server, started on first use. Several addresses separated by commas name servers of one
    /// database, used in that order: the first is used at first, the next when one stops
    /// answering (host::NetConnection).
    /// Throws host::AbortError for an address that does not read as one (nothing changes), or
    /// an embedded server that cannot start.
    void connectTo(const QString& addresses);
    /// suite.Login with the operator and password on the first server of the list that answers;
    /// on success the services hold the session, operator, branch and product picture. Throws
    /// host::AbortError with the server's text, or with the last server's when none answers.
    void login(const QString& operatorCode, const QString& password);

    bool embeddedRunning() const;
    /// True when the services use the embedded server.
    bool usingEmbedded() const;
    /// The address the services use now, "host:port" ("https://host:port" over TLS).
    QString address() const;

    /// What a login puts into the services: the server and the operator's session.
    struct Session {
        QString host;
        int port = 0;
        bool tls = false;
        QList<host::HostServices::ServerAddress> servers;  ///< the list the server in use is in
        qsizetype serverInUse = 0;
        QString token, operatorCode, operatorName, branch, branchName;
        bool tiedToBranch = false;
        QString picture;
        int pictureLevels = 0;
    };
    /// The services' server and session now.
    Session session() const;
    /// Puts a session taken before back into the services (a change of operator given up).
    void restore(const Session& saved);

    /// Ends a session on its server (suite.Logout), so that its token opens nothing any more.
    /// Best effort, bounded by a short wait: a server out of reach ends it when it goes idle.
    void logout(const Session& session);

private:
    host::HostServices& services_;
    QString embeddedDatabase_;
    std::unique_ptr<server::EmbeddedServer> embedded_;
};

}  // namespace shell
