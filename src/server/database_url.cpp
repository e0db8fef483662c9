/*
 * Turns a database address into a DatabaseUrl and back into text fit for the log. parse() picks
 * the engine from the prefix and hands PostgreSQL addresses to parsePostgres, which cuts them at
 * fixed separators before decoding the pieces. Text without a known prefix is taken as an SQLite
 * path unless it contains "://". Malformed input throws std::invalid_argument.
 */
#include "server/store.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace server {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Two digits must follow the percent sign: "%41" passes with i = 0 and size 3, while
            // "a%4" stops here with i = 1.
            if (i + 2 >= text.size())
                throw std::invalid_argument("Endereço do banco de dados inválido: escape incompleto.");
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                throw std::invalid_argument("Endereço do banco de dados inválido: escape incompleto.");
            // "%40" gives 4 * 16 + 0 = 64, the character '@'.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

DatabaseUrl parsePostgres(std::string_view rest) {
    DatabaseUrl url;
    url.engine = Engine::Postgres;
    url.host = "127.0.0.1";
    // The first slash ends the authority, so a slash inside a password has to be written as %2F.
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        throw std::invalid_argument("Endereço do banco de dados inválido: falta o nome do banco (postgresql://usuario@maquina:porta/banco).");
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = rest.substr(slash + 1);
    if (const auto query = path.find('?'); query != std::string_view::npos) {
        url.options = std::string(path.substr(query + 1));
        // "a=1&b=2" is stored as "a=1;b=2"; the options are not percent-decoded.
        for (char& c : url.options)
            if (c == '&') c = ';';
        path = path.substr(0, query);
    }
    url.database = percentDecoded(path);
    if (url.database.empty())
        throw std::invalid_argument("Endereço do banco de dados inválido: falta o nome do banco (postgresql://usuario@maquina:porta/banco).");
    // Splitting at the last '@' and then at the first ':' lets a password contain either character
    // unescaped. Decoding comes after the cuts, so escaped separators cannot move them.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (const auto colon = credentials.find(':'); colon != std::string_view::npos) {
            url.user = percentDecoded(credentials.substr(0, colon));
            url.password = percentDecoded(credentials.substr(colon + 1));
        } else {
            url.user = percentDecoded(credentials);
        }
    }
    std::string_view hostPart = authority;
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        hostPart = authority.substr(0, colon);
        const std::string_view portText = authority.substr(colon + 1);
        int port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole text must be a number from 1 to 65535: "54x" leaves characters over, and an
        // empty port after the colon is an error too.
        if (error != std::errc() || end != portText.data() + portText.size() || port <= 0 || port > 65535)
            throw std::invalid_argument("Endereço do banco de dados inválido: porta \"" + std::string(portText) + "\".");
        url.port = port;
    }
    if (!hostPart.empty()) url.host = std::string(hostPart);
    return url;
}

}  // namespace

DatabaseUrl DatabaseUrl::parse(std::string_view text) {
    if (text.empty()) throw std::invalid_argument("Endereço do banco de dados não informado.");
    if (startsWith(text, "postgresql://")) return parsePostgres(text.substr(13));
    if (startsWith(text, "postgres://")) return parsePostgres(text.substr(11));
    DatabaseUrl url;
    url.engine = Engine::Sqlite;
    std::string_view path = text;
    if (startsWith(path, "sqlite://")) path = path.substr(9);
    else if (startsWith(path, "sqlite:")) path = path.substr(7);
    else if (const auto scheme = path.find("://"); scheme != std::string_view::npos)
        throw std::invalid_argument("Banco de dados não suportado: \"" + std::string(path.substr(0, scheme)) + "\" (use sqlite: ou postgresql://).");
    if (path.empty()) throw std::invalid_argument("Endereço do banco de dados inválido: falta o caminho do arquivo SQLite.");
    url.path = std::string(path);
    return url;
}

// The password becomes three asterisks and the options are left out, so the result does not parse
// back to the same connection.
std::string DatabaseUrl::redacted() const {
    if (engine == Engine::Sqlite) return "sqlite:" + path;
    std::string text = "postgresql://";
    if (!user.empty()) {
        text += user;
        if (!password.empty()) text += ":***";
        text += '@';
    }
    text += host + ':' + std::to_string(port) + '/' + database;
    return text;
}

}  // namespace server
