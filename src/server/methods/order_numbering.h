#pragma once
// Numbers the server hands out: order numbers and sales-order numbers per branch (a counter row
// of CONTADOR, never below the highest number in use) and child-order sequences per order.
// The counter row's update serialises concurrent callers on both engines (a row lock on
// PostgreSQL, the write lock on SQLite), so no number is given twice.
//
// Order numbers come from blocks, as a database sequence caches its values: one short
// transaction of its own moves the branch's counter a block ahead, and this store hands the
// block's numbers out one by one. So the counter row is locked for a moment per block, never
// across a save; several stores or server processes on one database take disjoint blocks. What a
// store had not handed out yet when it ends stays unused (a gap, never a duplicate). Sales-order
// numbers and child sequences run inside the caller's transaction.
//
// A block is reserved for one session (its token digest), and bound to it in the database (table
// NUMENCSESSAO, which every server instance shares): an order may be saved under a number only
// by the session whose block holds it, and not before it was handed out. So a number handed to one
// clerk can never be taken by another, on this server or another one, and a session's numbers
// follow each other; the clerks of a branch work in blocks of their own.

#include "server/methods/order_common.h"
#include "server/store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace server::methods {

/// Order numbers a store reserves at a time: the most a restart leaves unused.
inline constexpr std::int64_t orderNumberBlock = 20;

/// Next order number of the branch for the session with token digest `session` (empty: none, a
/// number for the store's own use), ten digits ("0000000042"): from a block bound to the session
/// and reserved in a transaction of its own, or, inside a transaction of the calling thread, taken
/// in that one.
std::string handOutOrderNumber(Store& store, std::string_view branch, std::string_view session);
/// Whether `number` is one of this store's numbers for the session still waiting to be handed out.
bool heldBack(Store& store, std::string_view branch, std::string_view number, std::string_view session);
/// Whether `number` of the branch was handed out to the session with token digest `session`:
/// ten digits, in a block bound to the session, and not held back.
bool handedOutTo(Store& store, std::string_view branch, std::string_view number, std::string_view session);
/// Next sales-order number of the branch, ten digits.
std::string nextSalesOrderNumber(Store& store, std::string_view branch);
/// Next free sequence under the parent's number ("01", "02", ...); the parent (sequence "00")
/// must exist. Throws rpc::BusinessError when it does not or when all 99 are taken.
std::string nextChildSequence(Store& store, std::string_view branch, std::string_view number);

}  // namespace server::methods
