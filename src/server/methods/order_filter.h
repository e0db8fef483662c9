#pragma once
// The order list's filter (GetEncomenda's arguments) as one SQL condition over the header
// alias "O", every value bound. Lists arrive as rpc/code_list.h texts; each code becomes one
// parameter, so a list can never change the statement.

#include "data/value.h"
#include "rpc/variant.h"
#include "server/store.h"

#include <optional>
#include <string>
#include <vector>

namespace server::methods {

struct OrderFilter {
    std::string branch;
    std::string numberFrom, numberTo;                  ///< inclusive, text order; empty: open
    std::optional<data::Date> deliveryFrom, deliveryTo;  ///< whole days, inclusive
    std::vector<std::string> sellers, clients, products;
    std::vector<std::string> statuses;
    std::string newClientName;  ///< contained, case-insensitive; applied by the caller

    /// Reads GetEncomenda's ten arguments; throws rpc::ArgumentError for a malformed one.
    static OrderFilter fromArguments(const rpc::Array& args);

    /// " WHERE ..." over the header alias O, with its parameters appended to `params`.
    std::string where(SqlParams& params) const;
};

}  // namespace server::methods
