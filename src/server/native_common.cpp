#include "server/native_common.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <charconv>

namespace server::native {

sqlite3* sqliteHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

pg_conn* postgresHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

const data::Value* paramNamed(const SqlParams& params, std::string_view name, std::size_t expected) {
    if (expected < params.size() && params[expected].first == name) return &params[expected].second;
    for (const auto& [key, value] : params)
        if (sameName(key, name)) return &value;
    return nullptr;
}

std::string textToBind(const data::Value& value) {
    switch (value.kind()) {
    case data::ValueKind::DateTime: {
        std::string text = value.dateTime().toIso();
        if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
        return text;
    }
    case data::ValueKind::Float: {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.real());
        return std::string(buffer, result.ptr);
    }
    default: return value.toString();
    }
}

std::string positional(std::string_view sql, std::vector<std::string>& names) {
    std::string out;
    out.reserve(sql.size());
    bool inQuote = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') inQuote = !inQuote;
        if (!inQuote && c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out += "::";
            ++i;
            continue;
        }
        if (!inQuote && c == ':' && i + 1 < sql.size() &&
            (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
            std::size_t end = i + 1;
            while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
            const std::string name(sql.substr(i + 1, end - i - 1));
            std::size_t number = 0;
            while (number < names.size() && !sameName(names[number], name)) ++number;
            if (number == names.size()) names.push_back(name);
            out += '$' + std::to_string(number + 1);
            i = end - 1;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string resultError(pg_conn* connection, pg_result* result) {
    std::string text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace server::native
