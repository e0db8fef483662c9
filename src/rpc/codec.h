#pragma once
// Encoding and decoding of variants and answers, in MessagePack (between our programs) and in
// JSON (tools, tests, curl). The shapes are the server contract's: packets {"fields","rows"},
// deltas {"fields","changes"}, dates {"$date"}, date-times {"$datetime"}, and an object is any
// other map. A packet's cells take their type from its field list, never from how the value
// happens to be written (a whole-number float stays a float).
//
// Decoding builds packet rows straight from the bytes and either gives the whole value or throws
// CodecError: a truncated, oversized or malformed body never yields part of a value.

#include "rpc/answer.h"
#include "rpc/variant.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

enum class Encoding { MessagePack, Json };

/// "application/msgpack" or "application/json".
std::string_view contentType(Encoding encoding);
/// The encoding of a Content-Type header (parameters such as "; charset=utf-8" ignored).
std::optional<Encoding> encodingOfContentType(std::string_view contentType);

struct DecodeLimits {
    std::size_t maxBytes = std::size_t{1} << 30;  ///< whole body
    int maxDepth = 64;                            ///< arrays and maps inside each other
};

std::string encode(const Variant& value, Encoding encoding);
/// The argument array of a call.
std::string encode(const Array& args, Encoding encoding);
Variant decode(std::string_view bytes, Encoding encoding, const DecodeLimits& limits = {});

std::string encodeAnswer(const Answer& answer, Encoding encoding);
/// httpStatus of the result is left at 200; the caller knows the real one.
Answer decodeAnswer(std::string_view bytes, Encoding encoding, const DecodeLimits& limits = {});

}  // namespace rpc
