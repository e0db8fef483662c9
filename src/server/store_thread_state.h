#pragma once
// A store's state for one thread: its connection, the statements prepared on it, and how deep
// the thread is inside Transaction guards. Private to the store.

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

/// A SELECT prepared on the engine's own client library for the bulk reads (native_select.cpp).
struct NativeStatement {
    void* sqlite = nullptr;              ///< sqlite3_stmt*
    std::string postgresSql;             ///< PostgreSQL: the statement with $n placeholders
    std::vector<std::string> parameters; ///< the name behind each placeholder, in number order
};

/// A write or one-value read prepared on the engine's own client library (native_statement.cpp).
struct NativeWrite {
    void* sqlite = nullptr;              ///< sqlite3_stmt*
    std::string postgresName;            ///< PostgreSQL: the prepared statement's name on the connection
    std::vector<std::string> parameters; ///< the name behind each placeholder, in number order
};

struct ThreadState {
    std::string name;  ///< the QSqlDatabase connection name
    QSqlDatabase database;
    std::unordered_map<std::string, QSqlQuery> prepared;  ///< by SQL text
    QSqlQuery scratch;  ///< the last statement run unprepared
    std::unordered_map<std::string, NativeStatement> native;  ///< by SQL text
    std::unordered_map<std::string, NativeWrite> nativeWrites;  ///< by SQL text
    int transactionDepth = 0;
    bool rollbackOnly = false;  ///< an inner guard ended without commit: the outer one must not commit
    /// Writes committed, or sent to commit, on this thread: a call that moved it cannot be run again.
    std::uint64_t writes = 0;

    /// Drops every statement and closes the connection (it is opened again on next use).
    void close(bool lost = false);
};

/// How errors name a statement: " [" its first characters "]".
std::string sqlForLog(std::string_view sql);

}  // namespace server
