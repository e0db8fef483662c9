#pragma once
// The demo data: a small, coherent business for trying every path of the order screen.
// Two branches with their companies, sellers, clients of both registration kinds with
// addresses, observations and payment settings, products under the product-code picture (with
// and without lead time and daily capacity, the freight product), two base price tables,
// neighbourhoods with and without freight, departments and print locations, operators in
// groups, parameters for every branch, and orders in every status (among them a closed order
// delivering in the future with a child order). Dates are relative to today.

#include "server/store.h"

namespace server {

/// Loads the demo data into a migrated, empty database in one transaction. Throws StoreError
/// when the database already holds data of the demo (it is never loaded twice).
void loadDemoData(Store& store);
/// True when the database has no branch yet (a fresh file).
bool databaseIsEmpty(Store& store);

}  // namespace server
