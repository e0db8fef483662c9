#include "server/native_select.h"

#include "server/pg_binary.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>

namespace server::native {
namespace {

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

}  // namespace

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

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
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

/// Each ":NAME" placeholder as placeholder(n) (one number per name, from 1), skipping quoted
/// text and "::" casts.
template <typename Placeholder>
std::string replacePlaceholders(std::string_view sql, std::vector<std::string>& names, Placeholder placeholder) {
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
            out += placeholder(number + 1);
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

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

/// Where the read's n-th parameter goes in the COPY form (COPY takes no parameters): a setting
/// local to the caller's transaction that a statement of its own binds just before ("v" and the
/// value; "" for null), read back once, before the rows, as the type the parameter had. Being
/// local, nothing of it outlives the transaction.
std::string settingName(std::size_t number) { return "encomenda.p" + std::to_string(number); }

std::string settingsSql(std::size_t count) {
    std::string sql = "SELECT";
    for (std::size_t number = 1; number <= count; ++number)
        sql += (number > 1 ? ", " : " ") + std::string("set_config('") + settingName(number) + "', $" +
               std::to_string(number) + ", true)";
    return sql;
}

bool isPlainSelect(std::string_view sql) {
    std::string upper;
    for (const char c : sql) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const auto start = upper.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || upper.compare(start, 7, "SELECT ") != 0) return false;
    for (const char* locking : {" FOR UPDATE", " FOR SHARE", " FOR NO KEY", " FOR KEY SHARE", ";"})
        if (upper.find(locking) != std::string::npos) return false;
    return true;
}

using Columns = std::vector<std::pair<std::string, unsigned>>;

/// Prepares `text` as the unnamed statement and gives its columns, and its parameters' types when
/// `parameterTypes` is given. False with the engine's message in `failure`.
bool describeUnnamed(PGconn* connection, const std::string& text, int parameters, Columns& columns,
                     std::vector<unsigned>* parameterTypes, std::string& failure) {
    const Result prepared(PQprepare(connection, "", text.c_str(), parameters, nullptr), PQclear);
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        failure = resultError(connection, prepared.get());
        return false;
    }
    const Result described(PQdescribePrepared(connection, ""), PQclear);
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
        failure = resultError(connection, described.get());
        return false;
    }
    columns.clear();
    for (int column = 0; column < PQnfields(described.get()); ++column)
        columns.emplace_back(PQfname(described.get(), column), PQftype(described.get(), column));
    if (parameterTypes)
        for (int parameter = 0; parameter < PQnparams(described.get()); ++parameter)
            parameterTypes->push_back(PQparamtype(described.get(), parameter));
    return true;
}

/// Decides, on the statement's first read inside a transaction on this connection, whether it
/// reads as a binary COPY: a plain SELECT whose parameters, read back from settings, leave it
/// valid with the same column types. The types the rows are decoded with are those of the very
/// statement the COPY runs, prepared on this connection; they go with the cache entry, which
/// goes with the connection. The trial runs under a savepoint, so that it never aborts the
/// caller's transaction.
void describe(PGconn* connection, NativeStatement& cached, std::string_view sql) {
    std::vector<unsigned> parameterTypes;
    Columns columns;
    std::string failure;
    if (!describeUnnamed(connection, cached.postgresSql, static_cast<int>(cached.parameters.size()), columns,
                         &parameterTypes, failure))
        throw StoreError("Falha ao ler: " + failure + sqlForLog(sql));
    cached.postgresDescribed = true;
    if (!isPlainSelect(sql)) return;
    bool known = true;
    std::vector<std::string> names;
    const std::string copySelect = replacePlaceholders(sql, names, [&](std::size_t number) {
        const std::string type = number <= parameterTypes.size() ? pg::typeName(parameterTypes[number - 1]) : std::string();
        if (type.empty()) known = false;
        // A sub-select is run once, before the rows; the outer CAST keeps "IN (:A)" a list.
        return "CAST((SELECT CAST(substr(NULLIF(current_setting('" + settingName(number) + "'), ''), 2) AS " + type +
               ")) AS " + type + ")";
    });
    if (!known) return;
    Columns copyColumns = columns;
    if (!names.empty()) {
        PQclear(PQexec(connection, "SAVEPOINT encomenda_copia"));
        const bool valid = describeUnnamed(connection, copySelect, 0, copyColumns, nullptr, failure);
        PQclear(PQexec(connection, valid ? "RELEASE SAVEPOINT encomenda_copia"
                                         : "ROLLBACK TO SAVEPOINT encomenda_copia; RELEASE SAVEPOINT encomenda_copia"));
        if (!valid || copyColumns.size() != columns.size() ||
            !std::equal(columns.begin(), columns.end(), copyColumns.begin(),
                        [](const auto& a, const auto& b) { return a.second == b.second; }))
            return;
    }
    cached.postgresCopyColumns = std::move(copyColumns);
    cached.postgresCopySql = "COPY (" + copySelect + ") TO STDOUT (FORMAT binary)";
}

/// The column of each field of the layout (case-insensitive name), -1 where none.
template <typename NameOf>
std::vector<int> columnsNamed(int count, const data::RowLayout& layout, NameOf nameOf) {
    std::vector<int> columns(layout.size(), -1);
    for (std::size_t field = 0; field < layout.size(); ++field)
        for (int column = 0; column < count; ++column)
            if (sameName(nameOf(column), layout.field(field).name)) {
                columns[field] = column;
                break;
            }
    return columns;
}

/// The rows as one binary COPY: no result object per row, no number or date printed and parsed.
void copyPostgres(PGconn* connection, const NativeStatement& cached, std::string_view sql,
                  const std::vector<const char*>& values, const std::vector<int>& columns, const data::RowLayout& layout,
                  const RowSink& sink) {
    if (!values.empty()) {
        std::vector<std::string> settings(values.size());
        std::vector<const char*> pointers(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) settings[i] = std::string("v") + values[i];
            pointers[i] = settings[i].c_str();
        }
        const Result set(PQexecParams(connection, settingsSql(values.size()).c_str(), static_cast<int>(values.size()),
                                      nullptr, pointers.data(), nullptr, nullptr, 0),
                         PQclear);
        if (PQresultStatus(set.get()) != PGRES_TUPLES_OK)
            throw StoreError("Falha ao ler: " + resultError(connection, set.get()) + sqlForLog(sql));
    }
    if (!PQsendQuery(connection, cached.postgresCopySql.c_str()))
        throw StoreError("Falha ao ler: " + resultError(connection, nullptr) + sqlForLog(sql));

    std::string failure;
    std::exception_ptr sinkFailure;
    {
        const Result started(PQgetResult(connection), PQclear);
        if (PQresultStatus(started.get()) != PGRES_COPY_OUT) failure = resultError(connection, started.get());
    }
    if (failure.empty()) {
        pg::CopyReader reader;
        std::vector<pg::CopyCell> cells;
        data::RowBuilder builder(layout);
        char* buffer = nullptr;
        int length = 0;
        // Every row is taken, even after a failure: the connection is free only after the last.
        while ((length = PQgetCopyData(connection, &buffer, 0)) > 0) {
            const std::unique_ptr<char, void (*)(void*)> owned(buffer, PQfreemem);
            if (!failure.empty() || sinkFailure) continue;
            std::string_view message(buffer, static_cast<std::size_t>(length));
            try {
                while (reader.next(message, cells)) {
                    for (std::size_t field = 0; field < columns.size(); ++field) {
                        const auto column = static_cast<std::size_t>(columns[field]);
                        if (columns[field] < 0 || column >= cells.size() || cells[column].null) builder.addNull();
                        else
                            pg::addBinary(builder, cached.postgresCopyColumns[column].second, cells[column].bytes,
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
        if (length == -2 && failure.empty()) failure = resultError(connection, nullptr);
    }
    while (PGresult* result = PQgetResult(connection)) {
        const Result owned(result, PQclear);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && failure.empty()) failure = resultError(connection, result);
        // Still copying out only when the connection broke under the rows.
        if (status == PGRES_COPY_OUT) break;
    }
    if (sinkFailure) std::rethrow_exception(sinkFailure);
    // Inside the caller's transaction a database failure has aborted it: its guard rolls back.
    if (!failure.empty()) throw StoreError("Falha ao ler: " + failure + sqlForLog(sql));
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
        cached.postgresSql = replacePlaceholders(sql, names, [](std::size_t number) { return '$' + std::to_string(number); });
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
    // A binary COPY only inside a transaction, whose end takes its parameter settings with it,
    // and when every column read converts from binary exactly as from its text.
    if (transaction == PQTRANS_INTRANS) {
        if (!cached.postgresDescribed) describe(connection, cached, sql);
        if (!cached.postgresCopySql.empty()) {
            const auto& copyColumns = cached.postgresCopyColumns;
            const std::vector<int> columns = columnsNamed(static_cast<int>(copyColumns.size()), layout,
                                                          [&](int column) { return copyColumns[static_cast<std::size_t>(column)].first; });
            bool binary = true;
            for (std::size_t field = 0; field < columns.size(); ++field)
                if (columns[field] >= 0 &&
                    !pg::readsBinary(copyColumns[static_cast<std::size_t>(columns[field])].second, layout.field(field).type))
                    binary = false;
            if (binary) {
                copyPostgres(connection, cached, sql, values, columns, layout, sink);
                return true;
            }
        }
    }

    // Otherwise rows arrive one by one (single-row mode, a result each) and are converted while
    // the database is still sending the rest. A cursor would be planned for its first rows and
    // never run in parallel, and one result for the whole answer would hold a large order list
    // in memory twice.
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
        const Result owned(result, PQclear);
        if (!failure.empty() || sinkFailure) continue;
        // One row each, then an empty result that ends them.
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            failure = resultError(connection, result);
            continue;
        }
        if (columns.empty())
            columns = columnsNamed(PQnfields(result), layout, [&](int column) { return std::string_view(PQfname(result, column)); });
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
