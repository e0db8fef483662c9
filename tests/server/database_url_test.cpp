#include "server/store.h"
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace server {
namespace {

struct UrlCase {
    const char* name;
    const char* text;
    Engine engine;
    const char* path;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* database;
    const char* redacted;
};

class DatabaseUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DatabaseUrlTest, Parses) {
    const UrlCase& c = GetParam();
    const DatabaseUrl url = DatabaseUrl::parse(c.text);
    EXPECT_EQ(url.engine, c.engine);
    EXPECT_EQ(url.path, c.path);
    EXPECT_EQ(url.host, c.host);
    if (c.engine == Engine::Postgres) {
        EXPECT_EQ(url.port, c.port);
    }
    EXPECT_EQ(url.user, c.user);
    EXPECT_EQ(url.password, c.password);
    EXPECT_EQ(url.database, c.database);
    EXPECT_EQ(url.redacted(), c.redacted);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, DatabaseUrlTest,
    ::testing::Values(
        UrlCase{"sqlite_scheme", "sqlite:/var/lib/orders.sqlite", Engine::Sqlite, "/var/lib/orders.sqlite", "", 0, "", "", "", "sqlite:/var/lib/orders.sqlite"},
        UrlCase{"sqlite_bare_path", "dados/orders.sqlite", Engine::Sqlite, "dados/orders.sqlite", "", 0, "", "", "", "sqlite:dados/orders.sqlite"},
        UrlCase{"postgres_full", "postgresql://app:s3cr%40t@db.local:6543/orders", Engine::Postgres, "", "db.local", 6543, "app", "s3cr@t", "orders", "postgresql://app:***@db.local:6543/orders"},
        UrlCase{"postgres_default_port", "postgres://app@10.0.0.5/orders", Engine::Postgres, "", "10.0.0.5", 5432, "app", "", "orders", "postgresql://app@10.0.0.5:5432/orders"},
        UrlCase{"postgres_no_user", "postgresql://db:5433/x", Engine::Postgres, "", "db", 5433, "", "", "x", "postgresql://db:5433/x"}),
    [](const ::testing::TestParamInfo<UrlCase>& urlCase) { return std::string(urlCase.param.name); });

TEST(DatabaseUrl, RejectsMalformedUrls) {
    for (const char* text : {"", "postgresql://host:5432", "postgresql://host:porta/db", "postgresql://host:70000/db",
                             "mysql://host/db", "sqlite:", "postgresql://u:%4@h/db"}) {
        EXPECT_THROW(DatabaseUrl::parse(text), std::invalid_argument) << text;
    }
}

TEST(DatabaseUrl, APasswordNeverReachesAnErrorText) {
    Store store(DatabaseUrl::parse("postgresql://app:SEGREDO-123@127.0.0.1:1/orders"));
    try {
        store.connection();
        FAIL() << "a porta 1 não deveria aceitar conexões";
    } catch (const StoreError& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.find("SEGREDO-123"), std::string::npos) << text;
        EXPECT_NE(text.find("postgresql://app:***@127.0.0.1:1/orders"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace server
