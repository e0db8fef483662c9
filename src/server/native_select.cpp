#include "server/native_select.h"

#include "server/native_common.h"

#include "layouts/packet.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>

namespace server::native {
namespace {

std::atomic<bool> exactColumns{false};

/// With exact columns required, a read into one of the shared packets whose result lacks a field
/// of the packet, or holds a column no field takes, fails: the packet and its SQL drifted apart.
template <class NameOf>
void checkColumns(const std::vector<int>& columns, int columnCount, NameOf nameOf, const data::RowLayout& layout,
                  std::string_view sql) {
    if (!exactColumns.load(std::memory_order_relaxed) || !layouts::isPacketLayout(layout)) return;
    std::string missing;
    std::vector<bool> taken(static_cast<std::size_t>(columnCount), false);
    for (std::size_t field = 0; field < columns.size(); ++field) {
        if (columns[field] < 0) missing += " " + layout.field(field).name;
        else taken[static_cast<std::size_t>(columns[field])] = true;
    }
    std::string extra;
    for (int column = 0; column < columnCount; ++column)
        if (!taken[static_cast<std::size_t>(column)]) extra += std::string(" ") + nameOf(column);
    if (!missing.empty() || !extra.empty())
        throw StoreError("Leitura fora do seu leiaute (faltam:" + missing + "; sobram:" + extra + ")" + sqlForLog(sql));
}

/// Dates and date-times as the engines write them: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS[.fff]"
/// (or with a "T").
void addDateText(data::RowBuilder& builder, std::string_view text, data::FieldType type) {
    // Ten characters mean there is no time part, so a DateTime field gets midnight: "2024-03-05"
    // becomes 2024-03-05 00:00. A Date field reads only the first ten characters and drops any
    // time. Text that does not parse becomes null, not an error.
    if (type == data::FieldType::Date || text.size() == 10) {
        const auto date = data::Date::parseIso(text.substr(0, 10));
        if (!date) return builder.addNull();
        return type == data::FieldType::Date ? builder.addDate(*date) : builder.addDateTime(*data::DateTime::fromParts(*date, 0, 0));
    }
    // Nineteen characters reach as far as the seconds, so "2024-03-05 14:30:15.250" is parsed as
    // "2024-03-05 14:30:15".
    const auto moment = data::DateTime::parseIso(text.substr(0, 19));
    if (!moment) return builder.addNull();
    builder.addDateTime(*moment);
}

// Converts by the type of the layout field. Each path adds exactly one cell, null if need be,
// because the builder is fed by position and a skipped cell would shift the rest of the row.
void addTextCell(data::RowBuilder& builder, std::string_view text, data::FieldType type) {
    switch (type) {
    case data::FieldType::Text:
    case data::FieldType::FixedText:
    case data::FieldType::Memo: return builder.addText(text);
    case data::FieldType::Float: {
        double number = 0;
        // std::from_chars ignores the locale, so the decimal sign is a point on any machine.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc()) return builder.addNull();
        (void)end;
        return builder.addReal(number);
    }
    case data::FieldType::Integer: {
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Digits beyond 64 bits fail here and are read again as a real: "9223372036854775808", one
        // above the largest value, is added as a double instead of being lost.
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

// ---- SQLite -------------------------------------------------------------------------------

bool selectSqlite(ThreadState& state, std::string_view sql, const SqlParams& params, const data::RowLayout& layout,
                  const RowSink& sink) {
    sqlite3* db = sqliteHandle(state.database);
    if (!db) return false;
    NativeStatement& cached = state.native[std::string(sql)];
    if (!cached.sqlite) {
        try {
            cached.sqlite = prepareSqlite(db, sql, cached.parameters);
        } catch (const StoreError&) {
            state.native.erase(std::string(sql));
            throw;
        }
    }
    auto* statement = static_cast<sqlite3_stmt*>(cached.sqlite);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Reset the statement whatever happens below, so it never holds a read lock.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> resetter(statement, sqlite3_reset);
    for (int index = 1; index <= static_cast<int>(cached.parameters.size()); ++index)
        bindSqlite(db, statement, index, paramNamed(params, cached.parameters[static_cast<std::size_t>(index - 1)]), sql);
    std::vector<int> columns(layout.size(), -1);
    const int columnCount = sqlite3_column_count(statement);
    for (std::size_t field = 0; field < layout.size(); ++field)
        for (int column = 0; column < columnCount; ++column)
            if (sameName(sqlite3_column_name(statement, column), layout.field(field).name)) {
                columns[field] = column;
                break;
            }
    checkColumns(columns, columnCount, [statement](int column) { return sqlite3_column_name(statement, column); }, layout,
                 sql);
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
        texts[i] = textToBind(*value);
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
        if (columns.empty()) {
            columns = columnsOf(result, layout);
            checkColumns(columns, PQnfields(result), [result](int column) { return PQfname(result, column); }, layout,
                         sql);
        }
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
    // The pointer is cleared afterwards, so a second release does nothing and selectSqlite would
    // prepare the statement anew.
    if (statement.sqlite) sqlite3_finalize(static_cast<sqlite3_stmt*>(statement.sqlite));
    statement.sqlite = nullptr;
    // A PostgreSQL prepared statement lives as long as its connection.
}

void requireExactColumns(bool on) { exactColumns.store(on, std::memory_order_relaxed); }

}  // namespace server::native
