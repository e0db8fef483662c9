#pragma once
// Running one lookup statement for suite.Lookup: the named text parameters are checked against
// the statement's own (an unknown, missing, repeated or wrongly typed one is an
// rpc::ArgumentError naming it, and nothing runs), then bound and the rows laid out as the
// statement's packet.

#include "data/data_packet.h"
#include "rpc/variant.h"
#include "server/store.h"

#include <string_view>

namespace server::lookups {

/// `params` holds one entry per parameter of the statement: text (a date parameter also takes
/// a date or "YYYY-MM-DD"), or null, which matches nothing as SQL NULL does.
data::DataPacket runLookup(Store& store, std::string_view name, const rpc::Object& params);

}  // namespace server::lookups
