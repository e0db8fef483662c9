/*
 * Reaches the sqlite3 or libpq handle behind a QtSql connection and carries named parameters
 * across to it. For SQLite the SQL is prepared as written, the parameter names are read back from
 * the library, and each value is bound by index. For PostgreSQL the names are first rewritten to
 * numbers and the values are passed as text. On both paths the position in the name list is the
 * placeholder's number less one, and the value is then looked up by name.
 */
#include "server/native_common.h"

#include "server/store_thread_state.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <charconv>

namespace server::native {

sqlite3* sqliteHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    // The variant's content is read through a raw pointer below, so its type name has to match
    // first.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

pg_conn* postgresHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    // PGconn is libpq's typedef of pg_conn, so either spelling means the same pointer type.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter for bytes above 127, such as UTF-8 letters: toupper is undefined for a
    // negative char.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

const data::Value* paramNamed(const SqlParams& params, std::string_view name, std::size_t expected) {
    // The shortcut wants the exact spelling; a name differing in case is left to the scan. The
    // default `expected` fails the bounds test and goes straight there.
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
        // A double needs at most 24 characters here, so the buffer cannot run out, and the decimal
        // point does not depend on the locale.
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
        // A doubled quote inside a literal flips this twice, so the state is right again after it.
        if (c == '\'') inQuote = !inQuote;
        // Both colons are consumed together; otherwise the second one in "::date" would start a
        // placeholder named "date".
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
            // A repeated name reuses its number: "A = :X AND B = :Y AND C = :x" becomes "A = $1
            // AND B = $2 AND C = $1", with X and Y in `names`.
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

sqlite3_stmt* prepareSqlite(sqlite3* db, std::string_view sql, std::vector<std::string>& parameters) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw StoreError(std::string("Falha ao preparar: ") + sqlite3_errmsg(db) + sqlForLog(sql));
    // Looked up once: SQLite finds a parameter's name by walking the list of all of them.
    parameters.clear();
    for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
        const char* placeholder = sqlite3_bind_parameter_name(statement, index);
        if (!placeholder) {
            // The caller has no pointer to the statement yet, so it has to be finalized before the
            // throw.
            sqlite3_finalize(statement);
            throw StoreError("Parâmetro sem nome em" + sqlForLog(sql));
        }
        parameters.emplace_back(placeholder + 1);
    }
    return statement;
}

void bindSqlite(sqlite3* db, sqlite3_stmt* statement, int index, const data::Value* value, std::string_view sql) {
    int rc = SQLITE_OK;
    // A parameter missing from the caller's list binds as NULL, with no error.
    if (!value || value->isNull()) rc = sqlite3_bind_null(statement, index);
    else if (value->kind() == data::ValueKind::Integer) rc = sqlite3_bind_int64(statement, index, value->integer());
    else if (value->kind() == data::ValueKind::Float) rc = sqlite3_bind_double(statement, index, value->real());
    else {
        const std::string text = textToBind(*value);
        // SQLITE_TRANSIENT makes SQLite take its own copy: `text` is gone before the statement is
        // stepped.
        rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw StoreError(std::string("Falha ao ligar parâmetro: ") + sqlite3_errmsg(db) + sqlForLog(sql));
}

std::string resultError(pg_conn* connection, pg_result* result) {
    // Without a result, the connection holds the message.
    std::string text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace server::native
