// The shell's server link: the address forms a user may type, and login against a real server.

#include "demo_server.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "rpc/rpc_server.h"
#include "server/application_server.h"
#include "server/embedded_server.h"
#include "shell/server_link.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using testing_support::demoOperator;
using testing_support::demoPassword;

TEST(ServerLinkTest, ReadsTheAddressFormsAUserTypes)
{
    const struct {
        const char* typed;
        const char* host;
        int port;
        bool tls;
        const char* address;
    } cases[] = {
        {"127.0.0.1:9000", "127.0.0.1", 9000, false, "127.0.0.1:9000"},
        {"  servidor.local:8471 ", "servidor.local", 8471, false, "servidor.local:8471"},
        {"servidor", "servidor", 8470, false, "servidor:8470"},
        {"10.1.2.3", "10.1.2.3", 8470, false, "10.1.2.3:8470"},
        {"http://servidor:8471", "servidor", 8471, false, "servidor:8471"},
        {"https://servidor.local:8443", "servidor.local", 8443, true, "https://servidor.local:8443"},
        {"HTTPS://servidor", "servidor", 8470, true, "https://servidor:8470"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // New services and a new link for each case, so none can pass on values left by the one
        // before.
        host::HostServices services;
        shell::ServerLink link(services);
        link.connectTo(QString::fromUtf8(c.typed));
        EXPECT_EQ(services.WebURL(), QString::fromUtf8(c.host));
        EXPECT_EQ(services.WebPort(), c.port);
        EXPECT_EQ(services.WebTls(), c.tls);
        EXPECT_EQ(link.address(), QString::fromUtf8(c.address));
        EXPECT_FALSE(link.embeddedRunning());
    }
}

// The cases break different rules: a foreign scheme, a single slash, an empty port, ports outside
// 1 to 65535, a blank inside the name, a letter in the port, and text after the port.
TEST(ServerLinkTest, RefusesWhatIsNoAddressAndKeepsTheOldOne)
{
    for (const char* typed : {"ftp://servidor:8470", "https:/servidor", "servidor:", "servidor:0", "servidor:70000", "servi dor",
                              "servidor:84a0", "[::1]:8470;rm"}) {
        SCOPED_TRACE(typed);
        host::HostServices services;
        // A server that none of the typed texts could produce, so the checks after the catch prove
        // that the refused address changed nothing.
        services.setServer(QStringLiteral("anterior"), 1234);
        shell::ServerLink link(services);
        try {
            link.connectTo(QString::fromUtf8(typed));
            // ADD_FAILURE doesn't leave the test, so the checks on the kept server still run.
            ADD_FAILURE() << "accepted";
        } catch (const host::AbortError& error) {
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("Endereço do servidor inválido"))) << error.what();
        }
        EXPECT_EQ(services.WebURL(), QStringLiteral("anterior"));
        EXPECT_EQ(services.WebPort(), 1234);
    }
}

// The list is split at commas, blanks and empty entries are dropped, and a repeated address counts
// once at its first place: "a:9000, a:9000, c" gives a:9000 and then c:8470.
TEST(ServerLinkTest, ReadsAListOfServersInItsOrder)
{
    using Address = host::HostServices::ServerAddress;
    const struct {
        const char* typed;
        QList<Address> servers;
    } cases[] = {
        {"a:9000,b:9001", {{"a", 9000, false}, {"b", 9001, false}}},
        {" https://a:8443 , b ,", {{"a", 8443, true}, {"b", 8470, false}}},
        {"a:9000, a:9000, c", {{"a", 9000, false}, {"c", 8470, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host::HostServices services;
        shell::ServerLink link(services);
        link.connectTo(QString::fromUtf8(c.typed));
        EXPECT_EQ(services.servers(), c.servers);
        EXPECT_EQ(services.WebURL(), c.servers.front().host) << "the first is used first";
        EXPECT_EQ(services.WebPort(), c.servers.front().port);
    }
    // One address that is none refuses the whole list, naming it.
    host::HostServices services;
    services.setServer(QStringLiteral("anterior"), 1234);
    shell::ServerLink link(services);
    try {
        // The first entry is valid by itself, which shows that the list is checked as a whole
        // before it is taken: a:9000 must not replace anterior:1234.
        link.connectTo(QStringLiteral("a:9000, b:0"));
        ADD_FAILURE() << "accepted";
    } catch (const host::AbortError& error) {
        // The message quotes the entry after trimming, so the blank typed before b:0 is not inside
        // the quotes.
        EXPECT_TRUE(error.text().contains(QStringLiteral("\"b:0\""))) << error.what();
    }
    EXPECT_EQ(services.servers(), (QList<Address>{{"anterior", 1234, false}}));
}

// connectTo() only stores the list; login() tries the servers in order, and address() then names
// the one that answered, here the third. The second half replaces the list, fails to log in and
// goes back by restore().
TEST(ServerLinkTest, LogsInOnTheFirstServerThatAnswersAndAGivenUpChangeKeepsTheList)
{
    // Port 0 lets the system pick a free port. The probe server is destroyed on return, so the
    // number handed back is one where nothing listens any more.
    const auto closedPort = [] {
        rpc::RpcServer probe;
        return probe.start("127.0.0.1", 0);
    };
    const QString demo = testing_support::demoServerAddress();
    host::HostServices services;
    shell::ServerLink link(services);
    link.connectTo(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2,%3").arg(closedPort()).arg(closedPort()).arg(demo));
    link.login(demoOperator, demoPassword);
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
    EXPECT_EQ(link.address(), demo);

    // Taken while the login is good and before connectTo() replaces the server list; restore()
    // needs this copy to undo the change.
    const shell::ServerLink::Session before = link.session();
    link.connectTo(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(closedPort()).arg(closedPort()));
    try {
        link.login(demoOperator, demoPassword);
        ADD_FAILURE() << "logged in with no server up";
    } catch (const host::AbortError& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Não foi possível conectar"))) << error.what();
    }
    link.restore(before);
    // All three servers come back, not just the one that answered.
    EXPECT_EQ(services.servers().size(), 3);
    EXPECT_EQ(link.address(), demo);
    // The call goes out with no new login, so the restored session itself must still be accepted
    // by the server.
    EXPECT_TRUE(services.suite().call(QStringLiteral("ServerInfo"), {}).ok()) << "the session before serves on";
}

// The link hands its results to the services object it was built with, which is where the rest of
// the shell reads them. The expected values are those of the demo data's operator.
TEST(ServerLinkTest, LogsInAndFillsTheServices)
{
    host::HostServices services;
    shell::ServerLink link(services);
    link.connectTo(testing_support::demoServerAddress());
    link.login(demoOperator, demoPassword);
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
    EXPECT_EQ(services.NomeOperador(), QStringLiteral("Administrador"));
    EXPECT_EQ(services.FiliProc(), QStringLiteral("0001"));
    EXPECT_FALSE(services.ModuFili());
    EXPECT_FALSE(services.sessionToken().isEmpty());
}

// One self-signed certificate plays both parts: the server presents it, and the client finds it in
// its trust store. The server is a full ApplicationServer over a freshly seeded database.
TEST(ServerLinkTest, LogsInOverTlsToAServerWhoseCertificateTheSystemTrusts)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                              "-out", cert});
    // This is also false when openssl can't be started, for instance because it is not installed.
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    // The office's own certificate, trusted as the system's are (OpenSSL reads SSL_CERT_FILE).
    ::setenv("SSL_CERT_FILE", cert.toLocal8Bit().constData(), 1);

    const std::string database = dir.filePath(QStringLiteral("demo.sqlite")).toStdString();
    // The temporary is destroyed at the end of this statement, so the embedded server is gone
    // before the TLS server opens the same database file.
    server::EmbeddedServer(database).start();  // seeds the demo data
    server::ApplicationServer::Options options;
    options.database = server::DatabaseUrl::parse("sqlite:" + database);
    options.rpc.tlsCertFile = cert.toStdString();
    options.rpc.tlsKeyFile = key.toStdString();
    options.log = [](rpc::LogLevel, const std::string&) {};
    server::ApplicationServer tlsServer(std::move(options));
    const int port = tlsServer.start("127.0.0.1", 0);

    // Declared outside the block so that it outlives the link, which holds on to it, and can still
    // close its connection after the link is gone.
    host::HostServices services;
    {
        shell::ServerLink link(services);
        link.connectTo(QStringLiteral("https://127.0.0.1:%1").arg(port));
        link.login(demoOperator, demoPassword);
        EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
        EXPECT_TRUE(services.suite().call(QStringLiteral("ServerInfo"), {}).ok());

        // Plain HTTP to the same port is no way in.
        link.connectTo(QStringLiteral("127.0.0.1:%1").arg(port));
        EXPECT_THROW(link.login(demoOperator, demoPassword), host::AbortError);
    }
    ::unsetenv("SSL_CERT_FILE");
    // The client's side is closed first, then the server stops.
    services.suite().Close();
    tlsServer.stop();
}

// The services start out empty, so the last two checks show that a refused login writes neither a
// token nor an operator into them.
TEST(ServerLinkTest, AWrongPasswordIsRefusedAndLeavesNoSession)
{
    host::HostServices services;
    shell::ServerLink link(services);
    link.connectTo(testing_support::demoServerAddress());
    try {
        link.login(demoOperator, QStringLiteral("errada"));
        FAIL() << "logged in with a wrong password";
    } catch (const host::AbortError& error) {
        // The whole text is compared, so a failure to connect, which also throws AbortError, can't
        // pass for a refused password.
        EXPECT_EQ(error.text(), QStringLiteral("Operador ou senha inválidos."));
    }
    EXPECT_TRUE(services.sessionToken().isEmpty());
    EXPECT_TRUE(services.Operador().isEmpty());
}

// connectTo() itself starts the embedded server: the file exists and the local host is set before
// any login. The demo operator can then log in, so a new file is seeded with the demo data.
TEST(ServerLinkTest, AnEmptyAddressStartsTheEmbeddedServerOverTheGivenFile)
{
    // Declared before the link, so it is destroyed after it, and the folder is removed only once
    // the link is gone.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("proprio.sqlite"));
    host::HostServices services;
    shell::ServerLink link(services, file);
    link.connectTo(QString());
    // ASSERT ends the test here, as without the server the login below would have nothing to
    // reach.
    ASSERT_TRUE(link.embeddedRunning());
    EXPECT_EQ(services.WebURL(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(QFileInfo::exists(file));
    link.login(demoOperator, demoPassword);
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
}

}  // namespace
