#pragma once
// The floor of the order-list load: the five statements GetEncomenda runs for the large
// branch's pending orders (headers, items, external observations, internal observations, the
// branch's parameters), with the server's joins, columns and order, the filter the server builds
// for "branch 0009, status 1" written with its values in place, exported by the engine's own
// tool: `sqlite3 -csv`, `psql` with COPY (...) TO STDOUT; on SQLite also read through its C API.

#include "large_branch.h"

#include <cstddef>

namespace bench_support {

/// Seconds one export of the five statements takes. Callers run it beside each run of the
/// system, so that both see the machine alike.
double orderListExportSeconds(const LargeBranch& branch);

/// SQLite only: seconds the same five statements take through the C API in this process
/// (sqlite3_prepare, then every column of every row read as the engine gives it), without the
/// tool's printing.
double orderListCApiSeconds(const LargeBranch& branch);

struct CsvSize {
    std::size_t bytes = 0;
    std::size_t rows = 0;
};
/// The items statement exported as CSV (sqlite3 -csv, COPY ... WITH (FORMAT csv)).
CsvSize itemsCsv(const LargeBranch& branch);

}  // namespace bench_support
