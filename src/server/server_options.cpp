/*
 * Builds the server's options from environment variables and then command-line arguments, so an
 * argument replaces what the environment gave. Arguments are read in one pass, each either setting
 * a flag or taking the next argument as its value; rules that involve several options are checked
 * after the pass, because options may come in any order. Bad input throws std::invalid_argument
 * with a message in Portuguese.
 */
#include "server/server_options.h"

#include <QDir>
#include <QStandardPaths>

#include <charconv>
#include <stdexcept>

namespace server {
namespace {

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:8470" gives the host "::1" and
// port 8470. An empty host or port is refused, and port 0 is accepted. The options are touched
// only once the port has proved valid.
void parseListen(const std::string& text, ServerOptions& options) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw std::invalid_argument("Endereço de escuta inválido: \"" + text + "\" (esperado MAQUINA:PORTA).");
    int port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, port);
    // from_chars stops at the first character it cannot use, so end != last is what refuses "80x";
    // a number too large for an int comes back as an error code.
    if (error != std::errc() || end != last || port < 0 || port > 65535)
        throw std::invalid_argument("Porta de escuta inválida: \"" + text.substr(colon + 1) + "\".");
    options.listenHost = text.substr(0, colon);
    // The brackets only separate an IPv6 address from the port and are not part of the host.
    if (options.listenHost.size() > 2 && options.listenHost.front() == '[' && options.listenHost.back() == ']')
        options.listenHost = options.listenHost.substr(1, options.listenHost.size() - 2);
    options.listenPort = port;
}

/// The option of --init-db that `argument` names, or nullptr.
std::string* initDbDetail(const std::string& argument, ServerOptions& options) {
    if (argument == "--password-file") return &options.adminPasswordFile;
    if (argument == "--admin-code") return &options.adminCode;
    if (argument == "--admin-name") return &options.adminName;
    if (argument == "--company-name") return &options.companyName;
    if (argument == "--branch-name") return &options.branchName;
    return nullptr;
}

}  // namespace

// Only builds the path; no folder is created here. The fallback under the home directory applies
// when Qt reports no writable data location.
std::string defaultDatabasePath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + "/.local/share";
    return (folder + "/encomenda/orders.sqlite").toStdString();
}

// The defaults quoted in this text are written by hand, so a changed default or a new option has
// to be edited here as well.
std::string serverUsage() {
    return "Uso: encomenda-server [--listen MAQUINA:PORTA] [--db URL] [--db-password-file ARQUIVO]\n"
           "                        [--tls-cert ARQUIVO --tls-key ARQUIVO]\n"
           "       encomenda-server --init-db [--password-file ARQUIVO] [--admin-code CODIGO]\n"
           "                        [--admin-name NOME] [--company-name NOME] [--branch-name NOME] [--db URL]\n"
           "       encomenda-server --init-demo [--db URL]\n"
           "       encomenda-server --version\n"
           "  --listen     endereço de escuta (ENCOMENDA_LISTEN; padrão 127.0.0.1:8470)\n"
           "  --db         sqlite:/caminho/arquivo.sqlite ou postgresql://usuario@maquina:porta/banco\n"
           "               (ENCOMENDA_DB; padrão: um arquivo na pasta de dados do usuário)\n"
           "  --db-password-file  arquivo cuja primeira linha é a senha do PostgreSQL\n"
           "               (ENCOMENDA_DB_PASSWORD_FILE; a URL fica sem senha)\n"
           "  --init-db    cria o esquema e o primeiro administrador num banco sem operadores, e termina;\n"
           "               a senha vem do terminal (pedida duas vezes) ou de --password-file\n"
           "               (primeira linha; \"-\": a entrada padrão)\n"
           "  --admin-code, --admin-name      código (padrão 1) e nome (padrão Administrador) do administrador\n"
           "  --company-name, --branch-name   nomes da empresa 01 (padrão Empresa) e da filial 0001 (padrão Matriz)\n"
           "  --init-demo  cria o esquema, carrega os dados de demonstração e termina\n"
           "  --tls-cert, --tls-key   certificado e chave para servir https\n"
           "  --version    mostra a versão e termina\n";
}

ServerOptions parseServerOptions(const std::vector<std::string>& arguments,
                                 const std::function<std::optional<std::string>(const char*)>& environment) {
    ServerOptions options;
    // A variable set to an empty string counts as not set. A malformed ENCOMENDA_LISTEN throws
    // here even when --listen would have replaced it.
    if (const auto listen = environment("ENCOMENDA_LISTEN"); listen && !listen->empty()) parseListen(*listen, options);
    if (const auto db = environment("ENCOMENDA_DB"); db && !db->empty()) options.database = *db;
    if (const auto file = environment("ENCOMENDA_DB_PASSWORD_FILE"); file && !file->empty())
        options.databasePasswordFile = *file;
    bool initDbDetails = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Moves i onto the value, so the loop's own step then goes past it. `argument` still
        // refers to the option itself, which is why the message can name it.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw std::invalid_argument("Falta o valor da opção " + argument + ".");
            return arguments[++i];
        };
        if (argument == "--listen") parseListen(value(), options);
        else if (argument == "--db") options.database = value();
        else if (argument == "--db-password-file") options.databasePasswordFile = value();
        else if (argument == "--init-demo") options.initDemo = true;
        else if (argument == "--init-db") options.initDb = true;
        else if (std::string* detail = initDbDetail(argument, options)) {
            *detail = value();
            // Remembered instead of checked at once, since --admin-code may stand before --init-db
            // on the command line.
            initDbDetails = true;
        }
        else if (argument == "--tls-cert") options.tlsCert = value();
        else if (argument == "--tls-key") options.tlsKey = value();
        else if (argument == "--help" || argument == "-h") options.help = true;
        else if (argument == "--version") options.version = true;
        else throw std::invalid_argument("Opção desconhecida: " + argument + ".");
    }
    // True when exactly one of the two is given: both empty means no TLS, both filled means https.
    // These checks also run when --help or --version was given, as those only set a flag.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        throw std::invalid_argument("Informe --tls-cert e --tls-key juntos.");
    if (options.initDb && options.initDemo)
        throw std::invalid_argument("Use --init-db ou --init-demo, não os dois.");
    if (initDbDetails && !options.initDb)
        throw std::invalid_argument("--password-file, --admin-code, --admin-name, --company-name e --branch-name "
                                    "só valem com --init-db.");
    // Filled in last, so the default path is worked out only when neither ENCOMENDA_DB nor --db
    // named a database.
    if (options.database.empty()) options.database = "sqlite:" + defaultDatabasePath();
    return options;
}

}  // namespace server
