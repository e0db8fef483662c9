#include "server_test_support.h"

#include "server/demo_data.h"
#include "server/embedded_server.h"
#include "rpc/errors.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>

namespace server {
namespace {

using testing::kDemoPassword;
using testing::ServerTest;

class ApplicationServerTest : public ServerTest {
protected:
    // Opens a new client for each request, so no connection stays open between calls. The token is
    // that of the fixture's session unless the caller turns it off.
    httplib::Result post(const std::string& path, const std::string& body, const std::string& type = "application/json",
                         bool withToken = true) {
        httplib::Client http("127.0.0.1", port());
        httplib::Headers headers;
        if (withToken) headers.emplace("Authorization", "Bearer " + token());
        return http.Post(path, headers, body, type);
    }
};

TEST_P(ApplicationServerTest, HealthAnswers200WhileTheDatabaseAnswers) {
    httplib::Client http("127.0.0.1", port());
    const auto result = http.Get("/health");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST_P(ApplicationServerTest, JsonToolsCanLogInAndCallMethods) {
    // Sent without a token, as a tool would do before it has one. The arguments are a plain JSON
    // list.
    const auto login = post("/rpc/suite/Login", R"(["1", "ENCOMENDA"])", "application/json", false);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_NE(login->body.find("\"token\":"), std::string::npos) << login->body;
    // rfind with position 0 can match only at the start, so this tests a prefix and would allow a
    // charset after the type.
    EXPECT_EQ(login->get_header_value("Content-Type").rfind("application/json", 0), 0u);

    const auto call = post("/rpc/suite/AcessoOperEmpresa", R"(["02"])");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 200);
    EXPECT_EQ(call->body, R"({"result":true})");
}

TEST_P(ApplicationServerTest, StatusCodesFollowTheContract) {
    struct Case {
        const char* name;
        const char* path;
        const char* body;
        bool withToken;
        int status;
    };
    // The first body lacks its closing bracket. The business error is the odd one out: it answers
    // 200 and can be told from success only by the "error" key, which is why the loop looks for
    // that key as well as the status.
    const Case cases[] = {
        {"malformed_body", "/rpc/suite/AcessoOperEmpresa", R"(["02")", true, 400},
        {"body_not_an_array", "/rpc/suite/AcessoOperEmpresa", R"({"a": 1})", true, 400},
        {"unknown_method", "/rpc/suite/NaoExiste", "[]", true, 404},
        {"unknown_object", "/rpc/ORE99999.rdmNada/GetTipoRece", "[]", true, 404},
        {"no_session", "/rpc/suite/AcessoOperEmpresa", R"(["02"])", false, 401},
        {"business_error", "/rpc/suite/ConfirmOperator", R"(["02", "3", "x"])", true, 200},
    };
    for (const Case& c : cases) {
        const auto result = post(c.path, c.body, "application/json", c.withToken);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name << ": " << result->body;
        EXPECT_NE(result->body.find("\"error\""), std::string::npos) << c.name;
    }
}

TEST_P(ApplicationServerTest, LogoutEndsThatSessionOnEveryServerAndNoOther) {
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer second(std::move(options));
    const int secondPort = second.start("127.0.0.1", 0);
    {
        rpc::RpcClient ending("127.0.0.1", port()), staying("127.0.0.1", port()), elsewhere("127.0.0.1", secondPort);
        ending.setToken(ending.call("suite", "Login", {"1", kDemoPassword}).check().member("token")->asText());
        staying.setToken(staying.call("suite", "Login", {"1", kDemoPassword}).check().member("token")->asText());
        elsewhere.setToken(ending.token());
        ASSERT_TRUE(elsewhere.call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());

        ending.call("suite", "Logout", {}).check();
        EXPECT_THROW(ending.call("suite", "AcessoOperEmpresa", {"01"}), rpc::SessionError);
        EXPECT_THROW(elsewhere.call("suite", "AcessoOperEmpresa", {"01"}), rpc::SessionError);
        EXPECT_TRUE(staying.call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
    }
    second.stop();
}

TEST_P(ApplicationServerTest, SessionsAreSharedByServersOnOneDatabase) {
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    // A second server on the same database, with no login of its own.
    ApplicationServer second(std::move(options));
    // Port 0 lets the system choose, and start returns the port it got.
    const int secondPort = second.start("127.0.0.1", 0);
    {
        // The inner scope ends the client before stop, because a connection kept alive can hold up
        // a stopping server.
        rpc::RpcClient client("127.0.0.1", secondPort);
        client.setToken(token());
        // This server issued no token, so it can accept the fixture's only by finding the session
        // in the shared database.
        EXPECT_TRUE(client.call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
    }
    second.stop();
}

INSTANTIATE_TEST_SUITE_P(Engines, ApplicationServerTest, testing::forEachEngine(), testing::engineName);

TEST(ApplicationServerTls, ServesHttpsWithTheGivenCertificate) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    // The certificate signs itself and names the loopback address, so the client below can use it
    // as its authority and still verify the host.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    // Making an RSA key can take a while on a slow machine, hence the generous limit.
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    testing::TestDatabase database(Engine::Sqlite, testing::Content::Demo);
    ApplicationServer::Options options;
    options.database = database.url();
    options.rpc.tlsCertFile = cert.toStdString();
    options.rpc.tlsKeyFile = key.toStdString();
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer server(std::move(options));
    const int port = server.start("127.0.0.1", 0);
    {
        rpc::ClientOptions secure;
        secure.tls = true;
        secure.caCertFile = cert.toStdString();
        rpc::RpcClient client("127.0.0.1", port, secure);
        const rpc::Answer login = client.call("suite", "Login", {"1", kDemoPassword});
        ASSERT_TRUE(login.ok()) << *login.error;
        rpc::ClientOptions plainOptions;
        // This client speaks plain HTTP to a TLS port. The time-outs bound the wait in case both
        // sides sit waiting for the other.
        plainOptions.connectTimeout = std::chrono::milliseconds(2000);
        plainOptions.readTimeout = std::chrono::milliseconds(2000);
        rpc::RpcClient plain("127.0.0.1", port, plainOptions);
        EXPECT_THROW(plain.call("suite", "Login", {"1", kDemoPassword}), rpc::TransportError);
    }
    server.stop();
}

TEST(EmbeddedServer, SeedsANewFileOnceAndServesOnLoopback) {
    QTemporaryDir dir;
    // "sub" does not exist yet, so the first start has to create the directory as well as the
    // file.
    const std::string path = dir.filePath("sub/orders.sqlite").toStdString();
    {
        // The scope ends this server before the test opens the same file directly.
        EmbeddedServer embedded(path);
        const int port = embedded.start();
        EXPECT_GT(port, 0);
        EXPECT_EQ(embedded.host(), "127.0.0.1");
        rpc::RpcClient client(embedded.host(), port);
        const rpc::Answer login = client.call("suite", "Login", {"1", kDemoPassword});
        ASSERT_TRUE(login.ok()) << *login.error;
        embedded.stop();
        EXPECT_FALSE(embedded.running());
    }
    Store store(DatabaseUrl::parse("sqlite:" + path));
    // Serves as a marker: with this table emptied, seeding again would fill it and the final count
    // would no longer be 0.
    store.execCount("DELETE FROM PRAZOPGTOREV");
    const auto before = store.scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger();
    {
        EmbeddedServer again(path);
        again.start();
    }
    // The order count guards against rows added twice, the next line against deleted ones coming
    // back.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger(), before);
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PRAZOPGTOREV")->toInteger(), 0);
}

TEST(EmbeddedServer, ReportsADatabaseItCannotOpen) {
    QTemporaryDir dir;
    // A plain file stands where the path needs a directory. Opening then fails whatever rights the
    // user has, which a permission trick would not ensure for root.
    QFile blocker(dir.filePath("arquivo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EmbeddedServer embedded(dir.filePath("arquivo/orders.sqlite").toStdString());
    EXPECT_THROW(embedded.start(), std::runtime_error);
    // A start that failed must not leave the object claiming to run.
    EXPECT_FALSE(embedded.running());
}

}  // namespace
}  // namespace server
