#pragma once
// The floor of saving a new order: the rows SetEncomenda wrote for one order in the order's
// tables (header, items, observations, new-client data, intervening persons, payment terms;
// every column it writes, the ones the server derives included: who entered it, when, who
// changed it last), read back as stored and inserted again under other numbers through the
// engine's plain C API (sqlite3_prepare / bind / step, libpq PQprepare / PQexecPrepared), one
// transaction per order, each client on its own connection; on SQLite one writer at a time, as
// the server writes.

#include "engine_connection.h"

#include <string>
#include <vector>

namespace bench_support {

class SaveFloor {
public:
    /// The order (branch, number, sequence "00") as the system saved it.
    SaveFloor(const LargeBranch& branch, const std::string& savedBranch, const std::string& number);

    /// The same rows under branch kRawBranch and new numbers: `perClient` orders on each of
    /// `clients` connections at once (SQLite: their transactions one after another); orders per
    /// second.
    double ordersPerSecond(int clients, int perClient) const;

    /// The rows one order writes, in all its tables.
    std::size_t rows() const;

private:
    const LargeBranch& branch_;
    std::vector<std::vector<CellRow>> rows_;  ///< per table, the header's first
};

}  // namespace bench_support
