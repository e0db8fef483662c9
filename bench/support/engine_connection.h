#pragma once
// One connection of the engine's own C library (sqlite3 or libpq) to a large branch's
// database, set up as the server sets up its own: SQLite in WAL with synchronous=FULL, foreign
// keys on and a 30 s busy wait. Parameters are written $1, $2, ... in order of appearance on
// both engines; a PostgreSQL parameter travels as text and takes its column's type.

#include "large_branch.h"

#include <memory>
#include <string>
#include <vector>

namespace bench_support {

/// A value as the engine hands it over (PostgreSQL hands over text).
struct Cell {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    long long integer = 0;
    double real = 0;
    std::string text;

    static Cell ofText(std::string value) { return {Kind::Text, 0, 0, std::move(value)}; }
    static Cell ofInteger(long long value) { return {Kind::Integer, value, 0, {}}; }
};
using CellRow = std::vector<Cell>;

class EngineConnection {
public:
    explicit EngineConnection(const LargeBranch& branch);
    ~EngineConnection();
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    /// Runs a statement; throws std::runtime_error with the engine's message.
    void exec(const std::string& sql, const CellRow& params = {});
    std::vector<CellRow> query(const std::string& sql, const CellRow& params = {});

    /// Prepares once; `run` executes it with new values.
    int prepare(const std::string& sql);
    void run(int statement, const CellRow& params);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench_support
