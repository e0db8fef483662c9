#pragma once
// A database whose disk is full refuses every write, while reads and a health check's one-row
// write may still go through. Such a failure is no fault of the server's: a call that meets it
// answers 503 with kDiskFull, and GET /health reports it from the first one on until writes
// work again.

#include "server/store.h"

#include <atomic>

namespace server {

inline constexpr const char* kDiskFull =
    "O disco do banco de dados está cheio: nada foi gravado. Libere espaço no servidor e tente novamente.";

/// Whether a store error tells of a full disk: SQLite's "database or disk is full"
/// (SQLITE_FULL), PostgreSQL's "could not extend file" / "No space left on device".
bool isDiskFull(const StoreError& error);

/// Writes refused for a full disk since the health check last looked.
class DiskFullWatch {
public:
    void refused() { refused_.store(true); }
    /// True when a write was refused since the last call (which starts a new watch).
    bool refusedSinceLastLook() { return refused_.exchange(false); }

private:
    std::atomic<bool> refused_{false};
};

}  // namespace server
