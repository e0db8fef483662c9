#pragma once
// A generated branch for the order window's benchmarks: pending orders with their items, as the
// six packets of GetEncomenda.

#include "rpc/variant.h"

namespace ore00200::bench {

/// `orders` pending orders of branch 0001 with `itemsPerOrder` items each.
rpc::Variant generatedBranch(int orders, int itemsPerOrder);

}  // namespace ore00200::bench
