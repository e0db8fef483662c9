#pragma once
// encomenda-server's command line and environment:
//   --listen HOST:PORT   (ENCOMENDA_LISTEN; default 127.0.0.1:8470)
//   --db URL             (ENCOMENDA_DB; default sqlite: a file in the user's data folder)
//   --init-demo          create the schema, load the demo data, exit
//   --tls-cert FILE --tls-key FILE   serve https
// The command line wins over the environment.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8470;
    std::string database;  ///< URL as given (may hold a password: log only DatabaseUrl::redacted())
    bool initDemo = false;
    bool help = false;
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
