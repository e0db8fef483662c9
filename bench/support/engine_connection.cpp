/*
 * Runs SQL for the benchmarks on SQLite or PostgreSQL behind one interface. EngineConnection picks
 * the implementation from the branch's engine when it is built and forwards its calls there. Both
 * implementations turn cells into the engine's parameters, run the statement to its end and throw
 * std::runtime_error when the engine reports an error. Prepared statements belong to their
 * connection: prepare hands out indexes counted from zero, and run takes them on that same
 * connection. SQLite results keep their numeric kinds, while PostgreSQL results come back as text
 * or null.
 */
#include "engine_connection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace bench_support {

// The destructor is virtual because EngineConnection owns either engine's object through a pointer
// to this base.
struct EngineConnection::Impl {
    virtual ~Impl() = default;
    virtual std::vector<CellRow> query(const std::string& sql, const CellRow& params, bool wantRows) = 0;
    virtual int prepare(const std::string& sql) = 0;
    virtual void run(int statement, const CellRow& params) = 0;
};

namespace {

/// "$1" becomes "?1": SQLite numbers "$NAME" parameters by first appearance, "?N" by N.
std::string sqliteParameters(const std::string& sql)
{
    std::string out = sql;
    // Tracks whether the scan is inside a string literal, where a dollar sign is data. "A = $2 AND
    // B = '$1'" becomes "A = ?2 AND B = '$1'". A doubled quote inside a literal flips the flag
    // twice and so leaves it as it was.
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '\'')
            quoted = !quoted;
        else if (!quoted && out[i] == '$' && std::isdigit(static_cast<unsigned char>(out[i + 1])))
            out[i] = '?';
    }
    return out;
}

class SqliteImpl final : public EngineConnection::Impl {
public:
    explicit SqliteImpl(const std::string& path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error, so a wrong path cannot yield a
        // new empty database.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("sqlite3_open_v2");
        sqlite3_busy_timeout(db_, 30000);
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"})
            query(pragma, {}, false);
    }
    ~SqliteImpl() override
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt* statement : prepared_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    std::vector<CellRow> query(const std::string& text, const CellRow& params, bool wantRows) override
    {
        const std::string sql = sqliteParameters(text);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(sql);
        std::vector<CellRow> rows;
        // Binding and stepping may throw, and the statement is a raw handle, so it is finalized on
        // this way out too. fail has already copied the engine's message by then.
        try {
            bind(statement, params);
            int step;
            // Steps to the end even when the rows are not wanted, since only SQLITE_DONE shows
            // that the statement completed.
            while ((step = sqlite3_step(statement)) == SQLITE_ROW)
                if (wantRows)
                    rows.push_back(row(statement));
            if (step != SQLITE_DONE)
                fail(sql);
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        sqlite3_finalize(statement);
        return rows;
    }
    int prepare(const std::string& text) override
    {
        const std::string sql = sqliteParameters(text);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(sql);
        prepared_.push_back(statement);
        return static_cast<int>(prepared_.size()) - 1;
    }
    void run(int index, const CellRow& params) override
    {
        // An index that prepare did not give out, a negative one included, ends in
        // std::out_of_range from at.
        sqlite3_stmt* statement = prepared_.at(static_cast<std::size_t>(index));
        // A statement that has been stepped must be reset before it takes new values. Reset keeps
        // the old bindings, so params has to cover every parameter; a place left out would reuse
        // the previous run's value.
        sqlite3_reset(statement);
        bind(statement, params);
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (step != SQLITE_DONE)
            fail(sqlite3_sql(statement));
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> prepared_;

    [[noreturn]] void fail(const std::string& what) const
    {
        // The message is read from the connection, so fail must run before another call on it
        // replaces the error. The statement's text is cut to 120 characters to keep long SQL out
        // of the message.
        throw std::runtime_error("SQLite: " + std::string(sqlite3_errmsg(db_)) + " em " + what.substr(0, 120));
    }
    void bind(sqlite3_stmt* statement, const CellRow& params) const
    {
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1, so params[0] fills ?1, the place sqliteParameters
            // made from $1.
            const int at = static_cast<int>(i) + 1;
            const Cell& cell = params[i];
            switch (cell.kind) {
            case Cell::Kind::Null: sqlite3_bind_null(statement, at); break;
            case Cell::Kind::Integer: sqlite3_bind_int64(statement, at, cell.integer); break;
            case Cell::Kind::Real: sqlite3_bind_double(statement, at, cell.real); break;
            case Cell::Kind::Text:
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's cells need not
                // outlive the call.
                sqlite3_bind_text(statement, at, cell.text.data(), static_cast<int>(cell.text.size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }
    static CellRow row(sqlite3_stmt* statement)
    {
        CellRow cells;
        for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c) {
            // The type is that of the value in this row, not of the declared column, so one column
            // can give different kinds from row to row.
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_NULL: cells.push_back({}); break;
            case SQLITE_INTEGER: cells.push_back(Cell::ofInteger(sqlite3_column_int64(statement, c))); break;
            case SQLITE_FLOAT: cells.push_back({Cell::Kind::Real, 0, sqlite3_column_double(statement, c), {}}); break;
            default:
                cells.push_back(Cell::ofText(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
                break;
            }
        }
        return cells;
    }
};

// Talks to PostgreSQL through libpq with parameters and results in text form. take consumes each
// PGresult, so the methods that call it never clear one themselves.
class PostgresImpl final : public EngineConnection::Impl {
public:
    explicit PostgresImpl(const std::string& url) : connection_(PQconnectdb(url.c_str()))
    {
        if (PQstatus(connection_) != CONNECTION_OK)
            fail("PQconnectdb");
        query("SET client_min_messages TO WARNING", {}, false);
    }
    ~PostgresImpl() override { PQfinish(connection_); }

    // The last argument is ignored: libpq delivers the whole result in any case, and take turns it
    // into rows.
    std::vector<CellRow> query(const std::string& sql, const CellRow& params, bool) override
    {
        // Must stay alive until the call returns, because libpq reads the parameter values through
        // its pointers.
        const Texts texts(params);
        PGresult* result = PQexecParams(connection_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                        texts.pointers.data(), nullptr, nullptr, 0);
        return take(result, sql);
    }
    int prepare(const std::string& sql) override
    {
        // The server knows statements by name and the caller by number: the first is "s0" and
        // returns 0, the second "s1" and returns 1. run rebuilds the name from the number.
        const std::string name = "s" + std::to_string(prepared_++);
        take(PQprepare(connection_, name.c_str(), sql.c_str(), 0, nullptr), sql);
        return prepared_ - 1;
    }
    void run(int statement, const CellRow& params) override
    {
        const Texts texts(params);
        const std::string name = "s" + std::to_string(statement);
        take(PQexecPrepared(connection_, name.c_str(), static_cast<int>(params.size()), texts.pointers.data(), nullptr,
                            nullptr, 0),
             name);
    }

private:
    PGconn* connection_;
    int prepared_ = 0;

    /// Parameters in libpq's text form.
    struct Texts {
        std::vector<std::string> values;
        std::vector<const char*> pointers;
        explicit Texts(const CellRow& params)
        {
            values.reserve(params.size());
            for (const Cell& cell : params) {
                switch (cell.kind) {
                // An empty placeholder keeps values in step with params; the null pointer set
                // below is what tells libpq the value is NULL.
                case Cell::Kind::Null: values.emplace_back(); break;
                case Cell::Kind::Integer: values.push_back(std::to_string(cell.integer)); break;
                case Cell::Kind::Real: {
                    char text[32];
                    // Seventeen significant digits are enough for a double to survive the trip
                    // through text unchanged: 0.1 travels as 0.10000000000000001.
                    std::snprintf(text, sizeof text, "%.17g", cell.real);
                    values.emplace_back(text);
                    break;
                }
                case Cell::Kind::Text: values.push_back(cell.text); break;
                }
            }
            // Pointers are taken only once values is complete. Growing the vector could move its
            // strings, and a short string keeps its characters inside itself, so an earlier
            // c_str() would dangle.
            for (std::size_t i = 0; i < params.size(); ++i)
                pointers.push_back(params[i].kind == Cell::Kind::Null ? nullptr : values[i].c_str());
        }
    };

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("PostgreSQL: " + std::string(PQerrorMessage(connection_)) + " em " + what.substr(0, 120));
    }
    std::vector<CellRow> take(PGresult* result, const std::string& what) const
    {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The result can be cleared first because fail reads its message from the connection,
            // not from the result.
            PQclear(result);
            fail(what);
        }
        std::vector<CellRow> rows;
        // A command that returns no rows has zero tuples, so it gives an empty vector.
        for (int r = 0, n = PQntuples(result); r < n; ++r) {
            CellRow cells;
            for (int c = 0, m = PQnfields(result); c < m; ++c)
                cells.push_back(PQgetisnull(result, r, c) ? Cell{} : Cell::ofText(PQgetvalue(result, r, c)));
            rows.push_back(std::move(cells));
        }
        PQclear(result);
        return rows;
    }
};

}  // namespace

EngineConnection::EngineConnection(const LargeBranch& branch)
{
    if (branch.engine() == Engine::Sqlite)
        impl_ = std::make_unique<SqliteImpl>(branch.sqlitePath());
    else
        impl_ = std::make_unique<PostgresImpl>(branch.url());
}

EngineConnection::~EngineConnection() = default;

void EngineConnection::exec(const std::string& sql, const CellRow& params)
{
    impl_->query(sql, params, false);
}

std::vector<CellRow> EngineConnection::query(const std::string& sql, const CellRow& params)
{
    return impl_->query(sql, params, true);
}

int EngineConnection::prepare(const std::string& sql)
{
    return impl_->prepare(sql);
}

void EngineConnection::run(int statement, const CellRow& params)
{
    impl_->run(statement, params);
}

}  // namespace bench_support
