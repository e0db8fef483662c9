#pragma once
// What every server test needs: a fresh database on each engine and a real server on loopback.
//
// Every store test runs on SQLite and on PostgreSQL:
//
//     class GetTipoReceTest : public server::testing::EngineTest {};
//     TEST_P(GetTipoReceTest, ListsEveryType) { auto& store = this->store(); ... }
//     INSTANTIATE_TEST_SUITE_P(Engines, GetTipoReceTest, server::testing::forEachEngine(),
//                              server::testing::engineName);
//
// SQLite databases are files in a temporary folder of the test; PostgreSQL databases are created
// in the throwaway cluster that the ctest fixture starts (its URL in ENCOMENDA_TEST_PG_URL),
// one database per test, copied from a template that holds the migrated schema (and the demo
// data, when asked), and dropped at the end of the test.

#include "rpc/rpc_client.h"
#include "server/application_server.h"
#include "server/store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace server::testing {

/// SQLite and PostgreSQL, for INSTANTIATE_TEST_SUITE_P.
::testing::internal::ParamGenerator<Engine> forEachEngine();
/// "SQLite" / "PostgreSQL" as the test-name suffix.
std::string engineName(const ::testing::TestParamInfo<Engine>& info);

/// Empty: no table at all; Schema: migrated; Demo: migrated with the demo data.
enum class Content { Empty, Schema, Demo };

/// A new, migrated database of the engine, with the demo data when asked. Its files (SQLite)
/// or the database itself (PostgreSQL) go away with the returned object.
class TestDatabase {
public:
    TestDatabase(Engine engine, Content content);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const DatabaseUrl& url() const { return url_; }
    /// A store over this database (opened on first call).
    Store& store();

private:
    Engine engine_;
    DatabaseUrl url_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::string pgDatabase_;
    std::unique_ptr<Store> store_;
};

/// Base fixture of the engine-parametrised tests: a fresh demo database per test.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    /// Override to start from an empty schema instead of the demo data.
    virtual Content content() const { return Content::Demo; }
    void SetUp() override;
    void TearDown() override;

    Engine engine() const { return GetParam(); }
    TestDatabase& database() { return *database_; }
    Store& store() { return database_->store(); }

private:
    std::unique_ptr<TestDatabase> database_;
};

/// EngineTest with the application server running on loopback over the test's database, and a
/// client logged in as the demo operator "000000000001" (password "ENCOMENDA").
class ServerTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ApplicationServer& server() { return *server_; }
    int port() const { return port_; }
    /// A client with the session's token, in MessagePack or JSON.
    rpc::RpcClient& client(rpc::Encoding encoding = rpc::Encoding::MessagePack);
    /// A new client without a token.
    std::unique_ptr<rpc::RpcClient> newClient(rpc::Encoding encoding = rpc::Encoding::Json) const;
    /// The session token of the demo operator's login.
    const std::string& token() const { return token_; }

private:
    std::unique_ptr<ApplicationServer> server_;
    int port_ = 0;
    std::string token_;
    std::unique_ptr<rpc::RpcClient> msgpackClient_;
    std::unique_ptr<rpc::RpcClient> jsonClient_;
};

/// Closes the connections the support keeps between tests; main runs it after the last test,
/// while the QCoreApplication still exists.
void releaseSharedConnections();

/// The demo operators' password (every demo operator has it).
inline constexpr const char* kDemoPassword = "ENCOMENDA";
inline constexpr const char* kDemoOperator = "000000000001";

}  // namespace server::testing
