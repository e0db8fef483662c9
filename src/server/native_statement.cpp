/*
 * Runs statements directly on sqlite3 or libpq, over the connection QtSql opened. A statement with
 * parameters is looked up by its SQL text in the thread state's cache, prepared on first use,
 * bound by name and executed; the outcome holds the changed-row count and, on request, the first
 * row. Control statements skip the cache and the binding. An empty optional, or `ran` left false,
 * means that nothing was executed here. A failed parameterised statement throws StoreError, while
 * a failed control statement reports its error in the outcome. The cache belongs to one connection
 * and has to be released before that connection closes.
 */
#include "server/native_statement.h"

#include "server/native_common.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>

namespace server::native {
namespace {

// ---- SQLite -------------------------------------------------------------------------------

data::Value sqliteColumn(sqlite3_stmt* statement, int column) {
    // SQLite types each value, not the column, so the same column may give an integer in one row
    // and text in another. Dates stored as text stay text.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return data::Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return data::Value(sqlite3_column_double(statement, column));
    default: {
        // The text is fetched before its length: fetching may convert the value, and the byte
        // count must be that of the converted form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return data::Value(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    }
}

std::optional<Outcome> runSqlite(ThreadState& state, std::string_view sql, const SqlParams& params, bool wantFirst) {
    sqlite3* db = sqliteHandle(state.database);
    if (!db) return std::nullopt;
    NativeWrite& cached = state.nativeWrites[std::string(sql)];
    if (!cached.sqlite) {
        try {
            cached.sqlite = prepareSqlite(db, sql, cached.parameters);
        } catch (const StoreError&) {
            // The lookup above has already inserted an entry, which must not stay behind for SQL
            // that could not be prepared.
            state.nativeWrites.erase(std::string(sql));
            throw;
        }
    }
    auto* statement = static_cast<sqlite3_stmt*>(cached.sqlite);
    // Reset whatever happens below, so that the statement never keeps a lock.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> resetter(statement, sqlite3_reset);
    // A reset keeps the old bindings, so they are cleared separately. Binding needs a statement
    // that is not mid-run, which the resetter of the previous call ensures.
    sqlite3_clear_bindings(statement);
    for (int index = 1; index <= static_cast<int>(cached.parameters.size()); ++index) {
        const auto position = static_cast<std::size_t>(index - 1);
        // Placeholders count from 1 and names from 0: placeholder 3 takes the third name and tries
        // the caller's third parameter first.
        bindSqlite(db, statement, index, paramNamed(params, cached.parameters[position], position), sql);
    }
    Outcome outcome;
    // The first row is copied before the next step, which invalidates its columns. Further rows
    // are stepped through unread, so that the statement completes and a failure on a later row
    // still surfaces.
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && wantFirst) {
        outcome.first.emplace();
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            outcome.first->push_back(sqliteColumn(statement, column));
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) throw StoreError(std::string("Falha ao executar: ") + sqlite3_errmsg(db) + sqlForLog(sql));
    // sqlite3_changes keeps the count of the last write: after an UPDATE of 3 rows, a SELECT would
    // report 3 without this test.
    outcome.changed = sqlite3_stmt_readonly(statement) ? 0 : sqlite3_changes(db);
    return outcome;
}

// ---- PostgreSQL ---------------------------------------------------------------------------

std::atomic<std::uint64_t> nextStatementName{1};


using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

/// A cell in the type QtSql gave it before: numbers as numbers, dates as dates, the rest as text.
data::Value postgresCell(const PGresult* result, int column) {
    // Reads row 0, so the caller must have checked that the result has a row.
    if (PQgetisnull(result, 0, column)) return {};
    const std::string_view text(PQgetvalue(result, 0, column), static_cast<std::size_t>(PQgetlength(result, 0, column)));
    // Cells arrive in text format, so the column's type OID decides how each is parsed.
    switch (PQftype(result, column)) {
    case 20:    // int8
    case 21:    // int2
    case 23:    // int4
    case 26: {  // oid
        std::int64_t number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return data::Value(number);
    }
    case 700:     // float4
    case 701:     // float8
    case 1700: {  // numeric
        // Numerics pass through a double: "12.50" comes out as 12.5.
        double number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return data::Value(number);
    }
    case 1082:  // date
        // A date that does not parse, such as "infinity", is kept as text.
        if (const auto date = data::Date::parseIso(text.substr(0, 10))) return data::Value(*date);
        return data::Value(text);
    case 1114:    // timestamp
    case 1184: {  // timestamptz
        // The first 19 characters end at the seconds: "2024-05-01 10:30:00.123+00" is read as
        // "2024-05-01 10:30:00", without fraction or offset.
        if (const auto moment = data::DateTime::parseIso(text.substr(0, 19))) return data::Value(*moment);
        return data::Value(text);
    }
    case 16: return data::Value(std::string(text == "t" ? "true" : "false"));  // bool
    default: return data::Value(text);
    }
}

std::optional<Outcome> runPostgres(ThreadState& state, std::string_view sql, const SqlParams& params, bool wantFirst) {
    PGconn* connection = postgresHandle(state.database);
    // A query of QtSql still delivering its rows owns the connection: run through QtSql then.
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQisBusy(connection)) return std::nullopt;
    const PGTransactionStatusType transaction = PQtransactionStatus(connection);
    // A failed transaction is let through as well: the server refuses ordinary statements there,
    // and its refusal is thrown from here.
    if (transaction != PQTRANS_IDLE && transaction != PQTRANS_INTRANS && transaction != PQTRANS_INERROR) return std::nullopt;

    auto found = state.nativeWrites.find(std::string(sql));
    if (found == state.nativeWrites.end()) {
        // Built apart and cached after the server has accepted it, so a failed prepare leaves no
        // entry.
        NativeWrite prepared;
        const std::string text = positional(sql, prepared.parameters);
        // The counter is shared by all threads, which keeps names distinct; a connection refuses
        // to prepare a name it already holds.
        prepared.postgresName = "encomenda_w" + std::to_string(nextStatementName++);
        const Result result(PQprepare(connection, prepared.postgresName.c_str(), text.c_str(), 0, nullptr), PQclear);
        if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw StoreError("Falha ao preparar: " + resultError(connection, result.get()) + sqlForLog(sql));
        found = state.nativeWrites.emplace(std::string(sql), std::move(prepared)).first;
    }
    const NativeWrite& prepared = found->second;
    // `values` points into these strings, so the vector gets its full size up front and must
    // outlive the execution. An entry left at nullptr is sent as NULL, also when the caller gave
    // no such parameter.
    std::vector<std::string> texts(prepared.parameters.size());
    std::vector<const char*> values(prepared.parameters.size(), nullptr);
    for (std::size_t i = 0; i < prepared.parameters.size(); ++i) {
        const data::Value* value = paramNamed(params, prepared.parameters[i], i);
        if (!value || value->isNull()) continue;
        texts[i] = textToBind(*value);
        values[i] = texts[i].c_str();
    }
    const Result result(PQexecPrepared(connection, prepared.postgresName.c_str(), static_cast<int>(values.size()),
                                       values.data(), nullptr, nullptr, 0),
                        PQclear);
    // libpq may return no result at all, for instance when the connection drops; that counts as a
    // failure.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError("Falha ao executar: " + resultError(connection, result.get()) + sqlForLog(sql));
    Outcome outcome;
    if (wantFirst && PQntuples(result.get()) > 0) {
        outcome.first.emplace();
        for (int column = 0; column < PQnfields(result.get()); ++column)
            outcome.first->push_back(postgresCell(result.get(), column));
    }
    // The count comes as text, empty for commands that have none, which atoi turns into 0.
    outcome.changed = std::atoi(PQcmdTuples(result.get()));
    return outcome;
}

}  // namespace

std::optional<Outcome> run(Engine engine, ThreadState& state, std::string_view sql, const SqlParams& params,
                           bool wantFirst) {
    return engine == Engine::Sqlite ? runSqlite(state, sql, params, wantFirst) : runPostgres(state, sql, params, wantFirst);
}

ControlOutcome control(Engine engine, ThreadState& state, const char* sql) {
    ControlOutcome outcome;
    if (engine == Engine::Sqlite) {
        sqlite3* db = sqliteHandle(state.database);
        if (!db) return outcome;
        // Set before executing, so a statement that fails still counts as run and is told apart by
        // its error.
        outcome.ran = true;
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) outcome.error = sqlite3_errmsg(db);
        return outcome;
    }
    PGconn* connection = postgresHandle(state.database);
    // The transaction status is not tested here, so a ROLLBACK can reach the server from a failed
    // transaction.
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQisBusy(connection)) return outcome;
    outcome.ran = true;
    const Result result(PQexec(connection, sql), PQclear);
    // Statements that return rows end in another status and would be reported as errors, so this
    // suits commands such as BEGIN or COMMIT.
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) outcome.error = resultError(connection, result.get());
    return outcome;
}

// The map holds bare pointers, so each SQLite statement is finalized before the entries go.
// Clearing also drops the PostgreSQL names, which a new connection would not know.
void releaseWrites(ThreadState& state) {
    for (auto& [sql, statement] : state.nativeWrites)
        if (statement.sqlite) sqlite3_finalize(static_cast<sqlite3_stmt*>(statement.sqlite));
    // A PostgreSQL prepared statement lives as long as its connection.
    state.nativeWrites.clear();
}

}  // namespace server::native
