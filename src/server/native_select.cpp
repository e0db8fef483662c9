#include "server/native_select.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <exception>
#include <memory>

namespace server::native {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

/// Dates and date-times as the engines write them: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS[.fff]"
/// (or with a "T").
void addDateText(data::RowBuilder& builder, std::string_view text, data::FieldType type) {
    if (type == data::FieldType::Date || text.size() == 10) {
        const auto date = data::Date::parseIso(text.substr(0, 10));
        if (!date) return builder.addNull();
        return type == data::FieldType::Date ? builder.addDate(*date) : builder.addDateTime(*data::DateTime::fromParts(*date, 0, 0));
    }
    const auto moment = data::DateTime::parseIso(text.substr(0, 19));
    if (!moment) return builder.addNull();
    builder.addDateTime(*moment);
}

void addTextCell(data::RowBuilder& builder, std::string_view text, data::FieldType type) {
    switch (type) {
    case data::FieldType::Text:
    case data::FieldType::FixedText:
    case data::FieldType::Memo: return builder.addText(text);
    case data::FieldType::Float: {
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc()) return builder.addNull();
        (void)end;
        return builder.addReal(number);
    }
    case data::FieldType::Integer: {
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc()) {
            double real = 0;
            if (std::from_chars(text.data(), text.data() + text.size(), real).ec != std::errc()) return builder.addNull();
            return builder.addReal(real);
        }
        (void)end;
        return builder.addInteger(number);
    }
    case data::FieldType::Date:
    case data::FieldType::DateTime: return addDateText(builder, text, type);
    }
    builder.addNull();
}

std::string sqlToBind(const data::Value& value) {
    switch (value.kind()) {
    case data::ValueKind::DateTime: {
        std::string text = value.dateTime().toIso();
        if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
        return text;
    }
    case data::ValueKind::Float: {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.real());
        (void)error;
        return std::string(buffer, end);
    }
    default: return value.toString();
    }
}

const data::Value* paramNamed(const SqlParams& params, std::string_view name) {
    for (const auto& [key, value] : params)
        if (sameName(key, name)) return &value;
    return nullptr;
}

// ---- SQLite -------------------------------------------------------------------------------

sqlite3* sqliteHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool selectSqlite(ThreadState& state, std::string_view sql, const SqlParams& params, const data::RowLayout& layout,
                  const RowSink& sink) {
    sqlite3* db = sqliteHandle(state.database);
    if (!db) return false;
    NativeStatement& cached = state.native[std::string(sql)];
    if (!cached.sqlite) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            state.native.erase(std::string(sql));
            throw StoreError(std::string("Falha ao preparar: ") + sqlite3_errmsg(db) + sqlForLog(sql));
        }
        cached.sqlite = statement;
    }
    auto* statement = static_cast<sqlite3_stmt*>(cached.sqlite);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Reset the statement whatever happens below, so it never holds a read lock.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> resetter(statement, sqlite3_reset);
    for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
        const char* placeholder = sqlite3_bind_parameter_name(statement, index);
        if (!placeholder) throw StoreError("Parâmetro sem nome em" + sqlForLog(sql));
        const data::Value* value = paramNamed(params, placeholder + 1);
        int rc = SQLITE_OK;
        if (!value || value->isNull()) rc = sqlite3_bind_null(statement, index);
        else if (value->kind() == data::ValueKind::Integer) rc = sqlite3_bind_int64(statement, index, value->integer());
        else if (value->kind() == data::ValueKind::Float) rc = sqlite3_bind_double(statement, index, value->real());
        else {
            const std::string text = sqlToBind(*value);
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) throw StoreError(std::string("Falha ao ligar parâmetro: ") + sqlite3_errmsg(db));
    }
    std::vector<int> columns(layout.size(), -1);
    const int columnCount = sqlite3_column_count(statement);
    for (std::size_t field = 0; field < layout.size(); ++field)
        for (int column = 0; column < columnCount; ++column)
            if (sameName(sqlite3_column_name(statement, column), layout.field(field).name)) {
                columns[field] = column;
                break;
            }
    data::RowBuilder builder(layout);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (std::size_t field = 0; field < columns.size(); ++field) {
            const int column = columns[field];
            if (column < 0 || sqlite3_column_type(statement, column) == SQLITE_NULL) {
                builder.addNull();
                continue;
            }
            const data::FieldType type = layout.field(field).type;
            const int stored = sqlite3_column_type(statement, column);
            if (type == data::FieldType::Float && stored != SQLITE_TEXT) builder.addReal(sqlite3_column_double(statement, column));
            else if (type == data::FieldType::Integer && stored == SQLITE_INTEGER) builder.addInteger(sqlite3_column_int64(statement, column));
            else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                const int bytes = sqlite3_column_bytes(statement, column);
                addTextCell(builder, std::string_view(text, static_cast<std::size_t>(bytes)), type);
            }
        }
        sink(builder.finish());
    }
    if (rc != SQLITE_DONE) throw StoreError(std::string("Falha ao ler: ") + sqlite3_errmsg(db) + sqlForLog(sql));
    return true;
}

// ---- PostgreSQL ---------------------------------------------------------------------------

PGconn* postgresHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

/// ":NAME" placeholders as "$n" (one number per name), skipping quoted text and "::" casts.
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

/// The first line only: the DETAIL lines after it may quote values.
std::string resultError(PGconn* connection, PGresult* result) {
    std::string text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

/// The result column of each field of the layout (case-insensitive name), -1 where none.
std::vector<int> columnsOf(const PGresult* result, const data::RowLayout& layout) {
    std::vector<int> columns(layout.size(), -1);
    for (std::size_t field = 0; field < layout.size(); ++field)
        for (int column = 0; column < PQnfields(result); ++column)
            if (sameName(PQfname(result, column), layout.field(field).name)) {
                columns[field] = column;
                break;
            }
    return columns;
}

bool selectPostgres(ThreadState& state, std::string_view sql, const SqlParams& params, const data::RowLayout& layout,
                    const RowSink& sink) {
    PGconn* connection = postgresHandle(state.database);
    // A query of QtSql still delivering its rows owns the connection: read through QtSql then.
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQisBusy(connection)) return false;
    const PGTransactionStatusType transaction = PQtransactionStatus(connection);
    if (transaction != PQTRANS_IDLE && transaction != PQTRANS_INTRANS) return false;

    NativeStatement& cached = state.native[std::string(sql)];
    if (cached.postgresSql.empty()) {
        std::vector<std::string> names;
        cached.postgresSql = positional(sql, names);
        cached.parameters = std::move(names);
    }
    std::vector<std::string> texts(cached.parameters.size());
    std::vector<const char*> values(cached.parameters.size(), nullptr);
    for (std::size_t i = 0; i < cached.parameters.size(); ++i) {
        const data::Value* value = paramNamed(params, cached.parameters[i]);
        if (!value || value->isNull()) continue;
        texts[i] = sqlToBind(*value);
        values[i] = texts[i].c_str();
    }

    // Rows arrive one by one (single-row mode) and are converted while the database is still
    // sending the rest. A cursor would be planned for its first rows and never run in parallel,
    // and one result for the whole answer would hold a large order list in memory twice.
    if (!PQsendQueryParams(connection, cached.postgresSql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0))
        throw StoreError("Falha ao ler: " + resultError(connection, nullptr) + sqlForLog(sql));
    PQsetSingleRowMode(connection);

    std::vector<int> columns;
    data::RowBuilder builder(layout);
    std::string failure;
    std::exception_ptr sinkFailure;
    // Every result is taken, even after a failure: the connection is free only after the last.
    while (PGresult* result = PQgetResult(connection)) {
        const std::unique_ptr<PGresult, void (*)(PGresult*)> owned(result, PQclear);
        if (!failure.empty() || sinkFailure) continue;
        // One row each, then an empty result that ends them.
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            failure = resultError(connection, result);
            continue;
        }
        if (columns.empty()) columns = columnsOf(result, layout);
        try {
            for (int row = 0; row < PQntuples(result); ++row) {
                for (std::size_t field = 0; field < columns.size(); ++field) {
                    const int column = columns[field];
                    if (column < 0 || PQgetisnull(result, row, column)) builder.addNull();
                    else
                        addTextCell(builder,
                                    std::string_view(PQgetvalue(result, row, column),
                                                     static_cast<std::size_t>(PQgetlength(result, row, column))),
                                    layout.field(field).type);
                }
                data::Row finished = builder.finish();
                try {
                    sink(std::move(finished));
                } catch (...) {
                    sinkFailure = std::current_exception();
                    break;
                }
            }
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (sinkFailure) std::rethrow_exception(sinkFailure);
    // Inside the caller's transaction a database failure has aborted it: its guard rolls back.
    if (!failure.empty()) throw StoreError("Falha ao ler: " + failure + sqlForLog(sql));
    return true;
}

}  // namespace

bool select(Engine engine, ThreadState& state, std::string_view sql, const SqlParams& params,
            const data::RowLayout& layout, const RowSink& sink) {
    return engine == Engine::Sqlite ? selectSqlite(state, sql, params, layout, sink)
                                    : selectPostgres(state, sql, params, layout, sink);
}

bool connectionLost(Engine engine, ThreadState& state, bool probe) {
    if (engine != Engine::Postgres || !state.database.isValid()) return false;
    PGconn* connection = postgresHandle(state.database);
    if (!connection) return false;
    // An ended backend sends its last words before it closes the socket, so the client library
    // may still think the connection good: one empty statement tells (it also runs in a failed
    // transaction).
    if (probe && PQstatus(connection) == CONNECTION_OK && !PQisBusy(connection)) PQclear(PQexec(connection, ""));
    return PQstatus(connection) == CONNECTION_BAD;
}

void release(Engine, ThreadState&, NativeStatement& statement) {
    if (statement.sqlite) sqlite3_finalize(static_cast<sqlite3_stmt*>(statement.sqlite));
    statement.sqlite = nullptr;
    // A PostgreSQL prepared statement lives as long as its connection.
}

}  // namespace server::native
