#pragma once
// Numbers the server hands out: order numbers and sales-order numbers per branch (a counter row
// of CONTADOR, never below the highest number in use) and child-order sequences per order.
// Each runs inside the caller's transaction; the row it updates serialises concurrent callers on
// both engines (a row lock on PostgreSQL, the write lock on SQLite), so no number is given twice.

#include "server/methods/order_common.h"
#include "server/store.h"

#include <string>
#include <string_view>

namespace server::methods {

/// Next order number of the branch, ten digits ("0000000042").
std::string nextOrderNumber(Store& store, std::string_view branch);
/// Whether an order number a client chose may be stored: exactly ten digits and not beyond the
/// branch's counter, so it is a number the server handed out (or a parent's). A client can thus
/// never exhaust the numbering, nor number an order outside it.
bool handedOutOrderNumber(Store& store, std::string_view branch, std::string_view number);
/// Next sales-order number of the branch, ten digits.
std::string nextSalesOrderNumber(Store& store, std::string_view branch);
/// Next free sequence under the parent's number ("01", "02", ...); the parent (sequence "00")
/// must exist. Throws rpc::BusinessError when it does not or when all 99 are taken.
std::string nextChildSequence(Store& store, std::string_view branch, std::string_view number);

}  // namespace server::methods
