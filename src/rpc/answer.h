#pragma once
// The answer of one remote call: {"result": v} or {"error": {"message": "..."}} on the wire.

#include "rpc/variant.h"

#include <optional>
#include <string>

namespace rpc {

struct Answer {
    Variant result;
    std::optional<std::string> error;  ///< the server's message when the call failed
    int httpStatus = 200;              ///< as received; 200 for a business error too

    static Answer success(Variant result);
    static Answer failure(std::string message, int httpStatus = 200);

    bool ok() const { return !error.has_value(); }
    /// The result, or a ServerError carrying the server's message (what the screens'
    /// CheckResultServ raises).
    const Variant& check() const&;
    Variant check() &&;
};

}  // namespace rpc
