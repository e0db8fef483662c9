#pragma once
// A writing call that carries an idempotency key (rpc/call_kinds.h) is applied at most once per
// key and session: the key is claimed, the handler runs and its answer is stored, all in one
// transaction around the handler's own (which nests inside it). The same call made again, on
// this or another instance, finds the key and gets the stored answer without running; one made
// while the first is still under way waits for it (PostgreSQL holds the claimed row, SQLite the
// write lock). A call that fails, or whose handler gave up its transaction, leaves nothing, so
// its key may be used again. Keys go with their session (table CHAMADASERV).

#include "server/method_registry.h"

namespace server {

/// Runs `handler` as above for the call's key; a key that is not 32 lower-case hexadecimal
/// digits, or one used before for another method, is an rpc::ArgumentError.
rpc::Variant runRemembered(const Call& call, const MethodHandler& handler, const rpc::Array& args);

}  // namespace server
