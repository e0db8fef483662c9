#pragma once
// The server's database: SQLite (one file) or PostgreSQL, through QtSql, with one schema and
// one code path. Every SQL value is a bound parameter; SQL text lives in src/server only.
// Large reads (select), changes and one-value reads (execCount, scalar) and transaction control
// go through the engine's own client library on the same connection (native_select.h,
// native_statement.h); exec() and migrations through QtSql.
//
// Values: dates and date-times are stored as "YYYY-MM-DD" / "YYYY-MM-DD HH:MM:SS" (text on
// SQLite, DATE / TIMESTAMP on PostgreSQL); codes are VARCHAR. PostgreSQL refuses text longer
// than its column, so writers cut text to the field's size first, as the record sets do.
//
// A lost connection (a restarted PostgreSQL, a killed backend) is found when a statement fails on
// it: the thread's connection and its prepared statements are dropped and ConnectionLostError
// thrown; the next statement opens a new connection. reconnectingOnce() runs a remote call so:
// once more when the lost connection had nothing of the call committed, else (or when the
// database is still away) the call answers rpc::UnavailableError. Errors name their statement by
// a short prefix of its text, never its values.
//
// Threads: a QSqlDatabase connection may only be used by the thread that opened it, so the
// store opens one connection per calling thread on first use and keeps it until the store is
// destroyed. Handlers simply call the store from whatever worker thread runs them.
//
// Transactions: a `Transaction` guard begins on the calling thread's connection, rolls back
// in its destructor unless `commit()` ran, so a handler that throws leaves nothing
// half-written. On SQLite a write transaction takes the write lock at once (BEGIN IMMEDIATE),
// so two writers wait for each other instead of failing halfway; the writers of one store queue
// on a mutex first, since SQLite's own wait polls with growing sleeps and loses the lock's
// hand-over between them (another process still waits through SQLite's busy timeout). While it
// holds that mutex a write transaction runs on the store's one writer connection, whichever
// thread it runs on: a connection's page cache is dropped whenever another connection wrote, so
// one connection for every write keeps its cache warm from save to save. Reads outside write
// transactions stay on the threads' own connections, side by side.

#include "data/data_packet.h"
#include "data/field_def.h"
#include "data/value.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace server {

struct ThreadState;
namespace native {
struct Outcome;
}

enum class Engine { Sqlite, Postgres };

/// A database fault (connection, SQL, constraint). Its text carries the driver's details and
/// goes to the server log only; callers answer a generic internal error.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The database cannot be reached: its connection broke or cannot be opened.
class ConnectionLostError : public StoreError {
public:
    using StoreError::StoreError;
};

/// What a remote call answers while the database cannot be reached.
inline constexpr const char* kDatabaseUnavailable = "O banco de dados não está disponível.";

/// Where the data live: "sqlite:/path/file.sqlite" (or a bare path), or
/// "postgresql://user[:password]@host[:port]/dbname[?sslmode=...]".
struct DatabaseUrl {
    Engine engine = Engine::Sqlite;
    std::string path;  ///< SQLite file
    std::string host;
    int port = 5432;
    std::string user;
    std::string password;
    std::string database;
    std::string options;  ///< driver connect options (PostgreSQL query part, e.g. "sslmode=require")

    /// Throws std::invalid_argument with a Portuguese message for a malformed URL.
    static DatabaseUrl parse(std::string_view url);
    /// The URL for logs and messages: the password, if any, replaced by "***".
    std::string redacted() const;
};

/// Named parameters of one statement, ":P_CDFILIAL" written as {"P_CDFILIAL", value}.
/// Dates and date-times are bound in the engine's form; null binds SQL NULL.
using SqlParams = std::vector<std::pair<std::string, data::Value>>;

/// Takes the rows of a read one by one, in the result's order. An exception it throws ends the
/// read (the statement is released) and reaches the caller of selectRows.
using RowSink = std::function<void(data::Row&& row)>;

class Store {
public:
    explicit Store(DatabaseUrl url);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Engine engine() const { return url_.engine; }
    const DatabaseUrl& url() const { return url_; }
    /// Names this store among every store of the process, never reused: what a cache kept
    /// beside a store is keyed by.
    std::uint64_t instanceId() const { return id_; }
    /// Whether the calling thread is inside a Transaction guard of this store.
    bool inTransaction();

    /// Creates the schema-version table if needed and applies, in number order, every numbered
    /// migration of this engine not applied yet, each in its own transaction. Safe when several
    /// server processes start at once on one PostgreSQL database.
    void migrate();
    /// Highest migration number applied (0 for an empty database).
    int schemaVersion();

    /// True when the database answers a trivial query.
    bool ping() noexcept;
    /// True when the database takes a write and commits it (GET /health): a full disk or a
    /// read-only database fails it.
    bool acceptsWrites() noexcept;

    /// Runs one remote call's work on the calling thread's connection. When the connection turns
    /// out lost and nothing the work did may have been committed, the work runs once more on a
    /// new connection; otherwise, or when that fails too, throws rpc::UnavailableError. `log`
    /// gets the details of each loss.
    void reconnectingOnce(const std::function<void()>& work, const std::function<void(const std::string&)>& log = {});

    /// The calling thread's connection, opened on first use.
    QSqlDatabase connection();

    /// Prepares and runs one statement with its parameters; throws StoreError on failure.
    /// Other statements may run while its rows are being read (on PostgreSQL its result is
    /// buffered whole: use select() for large results). Named placeholders only
    /// (":NAME"); write casts as CAST(x AS type), since "::" reads as a placeholder.
    QSqlQuery exec(std::string_view sql, const SqlParams& params = {});
    /// Rows changed by one INSERT / UPDATE / DELETE. execCount, select and scalar keep the
    /// statement prepared on the thread's connection for the next call with the same text;
    /// statements PostgreSQL cannot prepare (LOCK, SET, DDL) run unprepared and take no parameters.
    int execCount(std::string_view sql, const SqlParams& params = {});

    /// Runs a SELECT and lays its rows out as a packet of `fields`: each field takes the result
    /// column of the same name (case-insensitive); a field with no such column stays null.
    /// Text is cut and fixed-length text padded as the field demands; dates and date-times are
    /// converted from the engine's form.
    data::DataPacket select(std::string_view sql, const SqlParams& params, const data::LayoutPtr& layout);
    data::DataPacket select(std::string_view sql, const SqlParams& params, data::FieldDefs fields);
    /// select() without the packet: each row goes to `sink` as it is read, so a caller can
    /// pass rows on (encode, send, sum) while the database is still producing the rest.
    void selectRows(std::string_view sql, const SqlParams& params, const data::LayoutPtr& layout, const RowSink& sink);
    /// The first column of the first row, or nullopt when there is no row.
    std::optional<data::Value> scalar(std::string_view sql, const SqlParams& params = {});
    /// The first row's columns in the result's order (numbers, text, dates as scalar() gives
    /// them), or nullopt when there is no row: a lookup by key, kept prepared like scalar's.
    std::optional<std::vector<data::Value>> firstRow(std::string_view sql, const SqlParams& params = {});

    /// Statements this store has sent to the database so far, transaction control included: what
    /// a call costs in round trips.
    std::uint64_t statementsRun() const { return statements_.load(std::memory_order_relaxed); }

    /// Runs a script of statements without parameters (migrations): statements separated by
    /// ";" outside quotes, "--" comments skipped.
    void execScript(std::string_view script);

private:
    friend class Transaction;
    DatabaseUrl url_;
    std::uint64_t id_;
    std::string connectionPrefix_;
    std::mutex mutex_;
    std::map<std::thread::id, std::unique_ptr<ThreadState>> threads_;
    std::mutex sqliteWriter_;  ///< held by the outermost write Transaction on SQLite
    std::unique_ptr<ThreadState> writer_;  ///< SQLite: the connection of every write transaction
    std::atomic<std::uint64_t> statements_{0};

    void countStatement() { statements_.fetch_add(1, std::memory_order_relaxed); }

    ThreadState& threadState();  ///< with its connection open
    ThreadState& stateOfThisThread();
    /// SQLite, holding sqliteWriter_: the writer connection, opened on first use; from now on
    /// this thread's statements run on it, until stopWriting().
    ThreadState& startWriting();
    void stopWriting();
    /// A thread's connection reads (and writes, on PostgreSQL); SQLite's writer connection writes.
    enum class Role { Reader, Writer };
    QSqlDatabase openConnection(const std::string& name, Role role);
    /// Throws the error of a failed statement: ConnectionLostError (the connection dropped) when
    /// the connection is gone, StoreError otherwise.
    [[noreturn]] void fail(ThreadState& state, const std::string& what, const QSqlError& error, std::string_view sql);
    [[noreturn]] void failNative(ThreadState& state, const StoreError& error);
    /// Drops a lost connection; a transaction under way can only roll back now.
    ConnectionLostError lose(ThreadState& state, const std::string& message);
    /// BEGIN, COMMIT and ROLLBACK of a Transaction; the error when it failed.
    std::optional<QSqlError> runControl(ThreadState& state, const char* sql);
    void bind(QSqlQuery& query, const SqlParams& params) const;
    /// The thread's prepared statement for this SQL text, prepared once per connection.
    QSqlQuery& prepared(std::string_view sql);
    /// Binds and runs the thread's prepared statement (select, scalar, execCount).
    QSqlQuery& run(std::string_view sql, const SqlParams& params);
    /// execCount and scalar on the engine's own client library (native_statement.h); nullopt
    /// when the statement must go through QtSql.
    std::optional<native::Outcome> runNative(std::string_view sql, const SqlParams& params, bool wantFirst);
};

/// RAII transaction on the calling thread's connection of a store. Guards nest: only the
/// outermost one talks to the database, and an inner guard left without commit() makes the
/// outer commit() fail (StoreError), so a swallowed inner error never commits half a call.
class Transaction {
public:
    enum class Mode { Write, Read };
    explicit Transaction(Store& store, Mode mode = Mode::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    Store& store() { return store_; }
    /// Whether a guard nested in this one was left without commit(): commit() can only roll back.
    bool abandoned() const;

private:
    Store& store_;
    ThreadState& own_;     ///< the calling thread's
    ThreadState* state_;   ///< the connection it runs on: own_, or the store's writer (SQLite)
    std::unique_lock<std::mutex> writer_;  ///< SQLite: this store's write turn
    /// Ends the write turn: the thread's statements go back to its own connection.
    void release();
    bool writes_;
    bool outermost_ = false;
    bool done_ = false;
};

}  // namespace server
