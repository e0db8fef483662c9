// The shell's server link: the address forms a user may type, and login against a real server.

#include "demo_server.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "shell/server_link.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::demoOperator;
using testing_support::demoPassword;

// Checks how connectTo turns typed text into a host and port on the services, and how login then
// fills in the operator and session. connectTo has to come before login, since it decides which
// server is asked. Text that is no address throws host::AbortError and leaves the services as they
// were, while an empty address starts an embedded server over the file given to the link. Every
// test reads its results from the services, not from the link.
TEST(ServerLinkTest, ReadsTheAddressFormsAUserTypes)
{
    // Blanks around the text are dropped, and a missing port becomes 8470: "servidor" gives
    // servidor and 8470, while "  servidor.local:8471 " gives servidor.local and 8471.
    const struct {
        const char* typed;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:9000", "127.0.0.1", 9000},
        {"  servidor.local:8471 ", "servidor.local", 8471},
        {"servidor", "servidor", 8470},
        {"10.1.2.3", "10.1.2.3", 8470},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // New services for each case, so that no address is left over from the one before.
        host::HostServices services;
        shell::ServerLink link(services);
        link.connectTo(QString::fromUtf8(c.typed));
        EXPECT_EQ(services.WebURL(), QString::fromUtf8(c.host));
        EXPECT_EQ(services.WebPort(), c.port);
        EXPECT_FALSE(link.embeddedRunning());
    }
}

TEST(ServerLinkTest, RefusesWhatIsNoAddressAndKeepsTheOldOne)
{
    // Each text breaks one form: a scheme in front, an empty port, port 0, a port above 65535, a
    // blank inside the host, a letter in the port, and text after a bracketed host and port.
    for (const char* typed : {"http://servidor:8470", "servidor:", "servidor:0", "servidor:70000", "servi dor",
                              "servidor:84a0", "[::1]:8470;rm"}) {
        SCOPED_TRACE(typed);
        host::HostServices services;
        // A known address set beforehand shows whether a refused text changed the host or the port
        // before the error was thrown.
        services.setServer(QStringLiteral("anterior"), 1234);
        shell::ServerLink link(services);
        try {
            link.connectTo(QString::fromUtf8(typed));
            ADD_FAILURE() << "accepted";
        } catch (const host::AbortError& error) {
            // Only the beginning is compared; the rest of the message is left open.
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("Endereço do servidor inválido"))) << error.what();
        }
        EXPECT_EQ(services.WebURL(), QStringLiteral("anterior"));
        EXPECT_EQ(services.WebPort(), 1234);
    }
}

TEST(ServerLinkTest, LogsInAndFillsTheServices)
{
    host::HostServices services;
    shell::ServerLink link(services);
    link.connectTo(testing_support::demoServerAddress());
    link.login(demoOperator, demoPassword);
    // These values come from the server's reply: the test typed only the operator's login and
    // password.
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
    EXPECT_EQ(services.NomeOperador(), QStringLiteral("Administrador"));
    EXPECT_EQ(services.FiliProc(), QStringLiteral("0001"));
    EXPECT_FALSE(services.ModuFili());
    EXPECT_FALSE(services.sessionToken().isEmpty());
}

TEST(ServerLinkTest, AWrongPasswordIsRefusedAndLeavesNoSession)
{
    host::HostServices services;
    shell::ServerLink link(services);
    link.connectTo(testing_support::demoServerAddress());
    try {
        // The address and operator are right, so the password alone causes the refusal.
        link.login(demoOperator, QStringLiteral("errada"));
        FAIL() << "logged in with a wrong password";
    } catch (const host::AbortError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Operador ou senha inválidos."));
    }
    // A refused login must leave neither a token nor an operator behind, or the services would
    // look logged in.
    EXPECT_TRUE(services.sessionToken().isEmpty());
    EXPECT_TRUE(services.Operador().isEmpty());
}

TEST(ServerLinkTest, AnEmptyAddressStartsTheEmbeddedServerOverTheGivenFile)
{
    // Declared before the link, so the folder is removed only after the link, and with it the
    // embedded server, is gone.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("proprio.sqlite"));
    host::HostServices services;
    shell::ServerLink link(services, file);
    link.connectTo(QString());
    // Stops the test here if no server runs, as the login below would have nothing to talk to.
    ASSERT_TRUE(link.embeddedRunning());
    EXPECT_EQ(services.WebURL(), QStringLiteral("127.0.0.1"));
    // The file did not exist before connectTo; the embedded server created it.
    EXPECT_TRUE(QFileInfo::exists(file));
    // The same operator and password work on the newly created file, so it starts out with that
    // operator in it.
    link.login(demoOperator, demoPassword);
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
}

}  // namespace
