#pragma once
// A store's state for one thread: its connection, the statements prepared on it, and how deep
// the thread is inside Transaction guards. Private to the store.

#include <QSqlDatabase>
#include <QSqlQuery>

#include <string>
#include <unordered_map>
#include <vector>

namespace server {

/// A SELECT prepared on the engine's own client library for the bulk reads (native_select.cpp).
struct NativeStatement {
    void* sqlite = nullptr;              ///< sqlite3_stmt*
    std::string postgresSql;             ///< PostgreSQL: the statement with $n placeholders
    std::vector<std::string> parameters; ///< PostgreSQL: the name behind each $n
};

struct ThreadState {
    std::string name;  ///< the QSqlDatabase connection name
    QSqlDatabase database;
    std::unordered_map<std::string, QSqlQuery> prepared;  ///< by SQL text
    QSqlQuery scratch;  ///< the last statement run unprepared
    std::unordered_map<std::string, NativeStatement> native;  ///< by SQL text
    int transactionDepth = 0;
    bool rollbackOnly = false;  ///< an inner guard ended without commit: the outer one must not commit

    /// Drops every statement and closes the connection (it is opened again on next use).
    void close();
};

}  // namespace server
