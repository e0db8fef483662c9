#pragma once
// encomenda-server's command line and environment:
//   --listen HOST:PORT   (ENCOMENDA_LISTEN; default 127.0.0.1:8470)
//   --db URL             (ENCOMENDA_DB; default sqlite: a file in the user's data folder)
//   --db-password-file FILE  (ENCOMENDA_DB_PASSWORD_FILE) the PostgreSQL password, first line
//   --init-demo          create the schema, load the demo data, exit
//   --init-db            create the schema and the first administrator (init_db.h), exit;
//                        with --password-file FILE ("-": standard input), --admin-code,
//                        --admin-name, --company-name, --branch-name
//   --tls-cert FILE --tls-key FILE   serve https
//   --version            print the version, exit
// The command line wins over the environment. A database password read from a file keeps it
// off the command line and out of the environment of every process that can list them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8470;
    std::string database;  ///< URL as given (may hold a password: log only DatabaseUrl::redacted())
    std::string databasePasswordFile;
    bool initDemo = false;
    bool initDb = false;
    std::string adminPasswordFile;     ///< empty: asked on the terminal
    std::string adminCode = "1";
    std::string adminName = "Administrador";
    std::string companyName = "Empresa";
    std::string branchName = "Matriz";
    bool help = false;
    bool version = false;
    std::string tlsCert;
    std::string tlsKey;
};

/// Reads the options; `environment` gives a variable's value (empty optional when unset).
/// Throws std::invalid_argument with a Portuguese message for a bad option.
ServerOptions parseServerOptions(const std::vector<std::string>& arguments,
                                 const std::function<std::optional<std::string>(const char*)>& environment);
std::string serverUsage();
/// The default SQLite file: "orders.sqlite" in the user's data folder.
std::string defaultDatabasePath();

}  // namespace server
