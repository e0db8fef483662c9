#pragma once
// What every decoder fuzz target checks: a body either fails with CodecError or decodes to a
// value that encodes and decodes again to the very same bytes.

#include "rpc/codec.h"
#include "rpc/errors.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

namespace fuzzing {

inline void checkVariant(std::string_view body, rpc::Encoding encoding)
{
    rpc::DecodeLimits limits;
    limits.maxBytes = 1 << 20;
    rpc::Variant value;
    try {
        value = rpc::decode(body, encoding, limits);
    } catch (const rpc::CodecError&) {
        return;
    }
    const auto once = rpc::encode(value, encoding);
    const auto twice = rpc::encode(rpc::decode(once, encoding), encoding);
    if (once != twice) {
        std::fprintf(stderr, "re-encoding changed the bytes\n");
        std::abort();
    }
}

inline void checkAnswer(std::string_view body, rpc::Encoding encoding)
{
    rpc::Answer answer;
    try {
        answer = rpc::decodeAnswer(body, encoding);
    } catch (const rpc::CodecError&) {
        return;
    }
    const auto once = rpc::encodeAnswer(answer, encoding);
    const auto twice = rpc::encodeAnswer(rpc::decodeAnswer(once, encoding), encoding);
    if (once != twice) {
        std::fprintf(stderr, "re-encoding changed the bytes\n");
        std::abort();
    }
}

inline std::string_view asView(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
