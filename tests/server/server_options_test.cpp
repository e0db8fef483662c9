/*
 * Checks how a list of arguments and a set of environment variables become one ServerOptions
 * value, with no server or database started. Each test goes through parse, which answers variable
 * lookups from a map, so the real environment of the machine has no influence on the results. The
 * tests go from defaults, to the environment, to the command line overriding it, and end with the
 * combinations that must throw std::invalid_argument.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace server {
namespace {

using Environment = std::map<std::string, std::string>;

ServerOptions parse(const std::vector<std::string>& args, const Environment& environment = {}) {
    // The lookup captures the map by reference, so it is valid only during this call. A missing
    // name gives nullopt rather than an empty string, which keeps "unset" apart from "set to
    // nothing".
    return parseServerOptions(args, [&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

TEST(ServerOptions, DefaultsListenOnLoopbackOverTheUserDataFile) {
    const ServerOptions options = parse({});
    EXPECT_EQ(options.listenHost, "127.0.0.1");
    EXPECT_EQ(options.listenPort, 8470);
    EXPECT_EQ(options.database, "sqlite:" + defaultDatabasePath());
    EXPECT_FALSE(options.initDemo);
}

TEST(ServerOptions, EnvironmentGivesValuesAndTheCommandLineWins) {
    const Environment environment{{"ENCOMENDA_DB", "postgresql://u@h/db"}, {"ENCOMENDA_LISTEN", "0.0.0.0:9000"}};
    ServerOptions options = parse({}, environment);
    EXPECT_EQ(options.database, "postgresql://u@h/db");
    EXPECT_EQ(options.listenHost, "0.0.0.0");
    EXPECT_EQ(options.listenPort, 9000);

    // The same environment is passed again, so port 8471 here proves that the argument beat the
    // variable's 9000.
    options = parse({"--db", "sqlite:/tmp/x.sqlite", "--listen", "127.0.0.1:8471", "--init-demo"}, environment);
    EXPECT_EQ(options.database, "sqlite:/tmp/x.sqlite");
    EXPECT_EQ(options.listenPort, 8471);
    EXPECT_TRUE(options.initDemo);
}

TEST(ServerOptions, TlsNeedsCertificateAndKey) {
    const ServerOptions options = parse({"--tls-cert", "c.pem", "--tls-key", "k.pem"});
    EXPECT_EQ(options.tlsCert, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");
}

TEST(ServerOptions, InitDbTakesTheAdministratorAndPasswordFiles) {
    ServerOptions options = parse({"--init-db"});
    EXPECT_TRUE(options.initDb);
    EXPECT_EQ(options.adminPasswordFile, "");
    EXPECT_EQ(options.adminCode, "1");
    EXPECT_EQ(options.adminName, "Administrador");
    // The password file "-" has to be taken as a value, although it starts with a dash like an
    // option.
    options = parse({"--init-db", "--password-file", "-", "--admin-code", "7", "--admin-name", "Gerente",
                     "--company-name", "Doces", "--branch-name", "Centro"},
                    {{"ENCOMENDA_DB_PASSWORD_FILE", "/etc/encomenda/db-password"}});
    EXPECT_EQ(options.adminPasswordFile, "-");
    EXPECT_EQ(options.adminCode, "7");
    EXPECT_EQ(options.adminName, "Gerente");
    EXPECT_EQ(options.companyName, "Doces");
    EXPECT_EQ(options.branchName, "Centro");
    EXPECT_EQ(options.databasePasswordFile, "/etc/encomenda/db-password");
    EXPECT_EQ(parse({"--db-password-file", "/run/senha"}, {{"ENCOMENDA_DB_PASSWORD_FILE", "/etc/x"}}).databasePasswordFile,
              "/run/senha");
}

TEST(ServerOptions, RejectsBadOptions) {
    // Each inner list is one whole command line. For the address, "8470" lacks a colon, "host:"
    // has no port, 99999 exceeds 65535 and "80x" has trailing text. The administrator, company and
    // branch options are refused without --init-db.
    const std::vector<std::vector<std::string>> bad = {
        {"--listen"}, {"--listen", "8470"}, {"--listen", "host:"}, {"--listen", "host:99999"}, {"--listen", "h:80x"},
        {"--db"}, {"--tls-cert", "c.pem"}, {"--porta", "1"}, {"--db-password-file"},
        {"--init-db", "--init-demo"}, {"--password-file", "f"}, {"--admin-code", "2"}, {"--init-db", "--admin-name"},
        {"--branch-name", "Centro"}, {"--company-name", "Doces"}};
    for (const auto& args : bad) EXPECT_THROW(parse(args), std::invalid_argument) << args.front();
    EXPECT_THROW(parse({}, {{"ENCOMENDA_LISTEN", "sem-porta"}}), std::invalid_argument);
}

}  // namespace
}  // namespace server
