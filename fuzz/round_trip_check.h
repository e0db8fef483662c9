#pragma once
// What every decoder fuzz target checks: a body either fails with CodecError or decodes to a
// value that encodes and decodes again to the very same bytes; decoded in pieces as it arrives,
// it gives the same as decoded whole.

#include "rpc/codec.h"
#include "rpc/errors.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// The body fed to an AnswerDecoder in pieces of the given lengths (the rest in one) gives what
/// decodeAnswer gives for the whole body, compared as re-encoded bytes, or both fail.
inline void checkSplitAnswer(std::string_view body, const std::vector<std::size_t>& pieces)
{
    rpc::DecodeLimits limits;
    limits.maxBytes = 1 << 20;
    const auto encoding = rpc::Encoding::MessagePack;
    std::optional<std::string> whole, split;
    try {
        whole = rpc::encodeAnswer(rpc::decodeAnswer(body, encoding, limits), encoding);
    } catch (const rpc::CodecError&) {
    }
    try {
        rpc::AnswerDecoder decoder(limits, 1);
        std::size_t from = 0;
        for (const auto length : pieces) {
            if (from >= body.size() || !decoder.feed(body.substr(from, length)))
                break;
            from += length;
        }
        if (from < body.size())
            decoder.feed(body.substr(from));
        split = rpc::encodeAnswer(decoder.finish(), encoding);
    } catch (const rpc::CodecError&) {
    }
    if (whole != split) {
        std::fprintf(stderr, "decoding in pieces differs from the whole decode\n");
        std::abort();
    }
}

inline std::string_view asView(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
