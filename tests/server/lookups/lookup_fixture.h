#pragma once
// A small, fixed set of suite rows for the lookup and report tests, loaded into an empty
// schema, so every expected answer can be read off this file.
//
// Product prices of table "01": product 1 at 50.00 from 2026-01-01, 55.00 from 2026-06-01 and
// 99.00 from 2099-01-01; product 2 at 30.00 from 2026-01-01; product 3 (inactive) at 80.00.
// Order 0001/0000000010/00 holds two items whose order total (40.01) differs from the sum of
// the item totals shown in the grid (40.00).

#include "server/store.h"

namespace server::testing {

void loadLookupFixture(Store& store);

}  // namespace server::testing
