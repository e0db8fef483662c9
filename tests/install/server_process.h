#pragma once
// The programs as a user runs them, for the tests of this folder: encomenda-server (or the
// shell) as a child process with its exit code and output, the server serving on a free loopback
// port until the test ends, and a terminal (pseudo-terminal) to type a password into.

#include "rpc/rpc_client.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace install_test {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs `program` to its end; `input` goes to its standard input, then end of file. With
/// `environment` empty the child gets the test's environment.
Finished run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
             const QProcessEnvironment& environment = {});

/// Runs `program` on a new pseudo-terminal and types each answer after each prompt (text ending
/// in ": ") it shows; gives everything the terminal showed.
Finished runOnTerminal(const QString& program, const QStringList& arguments, const QStringList& answers);

/// encomenda-server serving `database` on a free loopback port until destroyed (SIGTERM).
class RunningServer {
public:
    RunningServer(const QString& program, const QString& database);
    ~RunningServer();
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    int port() const { return port_; }
    /// Stops it as systemd stops a unit (SIGTERM); its exit code, -1 when a signal ended it.
    int stop();
    /// GET /health's status.
    int health() const;
    /// suite.Login over HTTP (JSON); a client holding the session's token when it succeeded.
    rpc::Answer login(const std::string& code, const std::string& password, std::unique_ptr<rpc::RpcClient>* session = nullptr) const;

private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace install_test
