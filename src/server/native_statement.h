#pragma once
// Writes, one-value reads and transaction control of the store on each engine's own client
// library (sqlite3, libpq) over the store's connection. Binding through QtSql builds a QVariant,
// a QString and a placeholder lookup per value, which costs a save of many rows more than its
// statements do. Every value is still a bound parameter of a statement prepared once per
// connection (a sqlite3_stmt; a named PostgreSQL prepared statement). Private to the store.

#include "server/store.h"
#include "server/store_thread_state.h"

#include <optional>
#include <string>
#include <vector>

namespace server::native {

/// What one statement did: the rows it changed and, when asked, its first row (nullopt: no row).
struct Outcome {
    int changed = 0;
    std::optional<std::vector<data::Value>> first;
};

/// Runs one statement with its parameters. Returns nullopt when the connection cannot be used
/// directly right now (the caller then runs it through QtSql). A database failure throws
/// StoreError naming the statement.
std::optional<Outcome> run(Engine engine, ThreadState& state, std::string_view sql, const SqlParams& params,
                           bool wantFirst);

/// How a BEGIN, COMMIT or ROLLBACK went: `ran` false when the connection cannot be used directly
/// (the caller then runs it through QtSql); `error` the engine's message when it failed.
struct ControlOutcome {
    bool ran = false;
    std::string error;
};
ControlOutcome control(Engine engine, ThreadState& state, const char* sql);

/// Releases the statements prepared for run() (before their connection closes).
void releaseWrites(ThreadState& state);

}  // namespace server::native
