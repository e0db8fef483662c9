#pragma once
// The bulk read of Store::select on each engine's own client library (sqlite3, libpq) over the
// store's connection: QtSql builds a QVariant and a QString per cell, which dominates reading a
// large order list. Parameters are still bound, never written into the SQL. Private to the store.

#include "server/store.h"
#include "server/store_thread_state.h"

namespace server::native {

/// Reads the rows of a SELECT, laid out as `layout`, into `sink` one by one. Returns false when
/// the connection cannot be used directly right now (the caller then reads through QtSql).
/// A database failure throws StoreError; what the sink throws comes out unchanged, after the
/// connection is free again.
bool select(Engine engine, ThreadState& state, std::string_view sql, const SqlParams& params,
            const data::RowLayout& layout, const RowSink& sink);

/// True when the engine's client library knows the connection is gone (a restarted server).
/// With `probe`, after a failed statement, it asks the server once.
bool connectionLost(Engine engine, ThreadState& state, bool probe = false);

/// The tests turn this on: every read into one of the shared packets must then fill exactly the
/// packet's fields from exactly its result's columns, or it fails, so that a packet drifting from
/// its SQL shows at once.
void requireExactColumns(bool on);

/// Releases a native statement (before its connection closes).
void release(Engine engine, ThreadState& state, NativeStatement& statement);

}  // namespace server::native
