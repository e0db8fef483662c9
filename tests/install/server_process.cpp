/*
 * Runs programs as child processes and turns their end into an exit code and text. One path feeds
 * standard input through a pipe, another types answers on a pseudo-terminal, and a third keeps a
 * server alive while a test talks to it over HTTP. The server object picks a port, starts the
 * child and returns from its constructor once /health answers 200, so health and login calls can
 * follow at once. Failures to start or to finish in time become exceptions, while a child ended by
 * a signal is reported as -1.
 */
#include "server_process.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QThread>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace install_test {
namespace {

constexpr int kLimitMs = 60000;

// Port 0 lets the system choose. The probe closes on return, which frees the number for the server
// about to be started.
int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free loopback port");
    return probe.serverPort();
}

}  // namespace

Finished run(const QString& program, const QStringList& arguments, const QByteArray& input,
             const QProcessEnvironment& environment) {
    QProcess process;
    // Setting nothing lets the child inherit the environment of the test process.
    if (!environment.isEmpty()) process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) throw std::runtime_error("cannot start " + program.toStdString());
    process.write(input);
    // Closing the channel gives the child end of file after the input; a program that reads to the
    // end would otherwise wait until the limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(kLimitMs)) {
        process.kill();
        throw std::runtime_error(program.toStdString() + " did not end");
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

Finished runOnTerminal(const QString& program, const QStringList& arguments, const QStringList& answers) {
    std::vector<std::string> texts{program.toStdString()};
    for (const QString& argument : arguments) texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    // The pointers lead into `texts`, so they are taken after the last push_back: a growing vector
    // would move the strings away from under them.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) throw std::runtime_error("forkpty failed");
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves without running the exit handlers or flushing the
        // buffers copied from the test process.
        _exit(127);
    }
    QByteArray shown;
    int answered = 0;
    for (;;) {
        char buffer[512];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;  // the child closed the terminal (EIO)
        // A read may bring part of a prompt, so the test for ": " looks at everything gathered so
        // far.
        shown.append(buffer, got);
        // The prompt is shown once echo is off, so the answer typed now is neither echoed nor lost.
        if (answered < answers.size() && shown.endsWith(": ")) {
            const QByteArray line = answers[answered++].toUtf8() + '\n';
            if (write(terminal, line.data(), static_cast<std::size_t>(line.size())) != line.size())
                throw std::runtime_error("cannot type on the terminal");
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    // The child's output and error streams share the terminal, so both are in `out` and `err`
    // stays empty.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(shown), {}};
}

RunningServer::RunningServer(const QString& program, const QString& database) : port_(freePort()) {
    // The server's output goes straight to the test's own, so no unread pipe can fill up and block
    // it.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(program, {"--db", database, "--listen", QStringLiteral("127.0.0.1:%1").arg(port_)});
    if (!process_.waitForStarted()) throw std::runtime_error("cannot start " + program.toStdString());
    // Serving once /health answers; a server that ends first has failed.
    const QDeadlineTimer deadline(kLimitMs);
    // health() gives 0 while nothing listens yet, which keeps the loop going.
    while (health() != 200) {
        if (process_.state() != QProcess::Running || deadline.hasExpired())
            throw std::runtime_error("encomenda-server did not start serving");
        QThread::msleep(20);
    }
}

RunningServer::~RunningServer() {
    if (process_.state() != QProcess::NotRunning) stop();
}

int RunningServer::stop() {
    process_.terminate();
    if (!process_.waitForFinished(kLimitMs)) {
        process_.kill();
        process_.waitForFinished(kLimitMs);
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

int RunningServer::health() const {
    httplib::Client client("127.0.0.1", port_);
    const auto answer = client.Get("/health");
    return answer ? answer->status : 0;
}

rpc::Answer RunningServer::login(const std::string& code, const std::string& password,
                                 std::unique_ptr<rpc::RpcClient>* session) const {
    rpc::ClientOptions options;
    options.encoding = rpc::Encoding::Json;
    auto client = std::make_unique<rpc::RpcClient>("127.0.0.1", port_, options);
    rpc::Answer answer = client->call("suite", "Login", {code, password});
    if (answer.ok() && session) {
        // The token is set before the client is handed over; after a refused login `session` is
        // left as it was.
        client->setToken(answer.result.member("token")->asText());
        *session = std::move(client);
    }
    return answer;
}

}  // namespace install_test
