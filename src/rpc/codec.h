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

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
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
    /// Values of the body in all: array items, map entries, packet rows and their cells. A
    /// MessagePack count beyond what is left of it is refused before the values are read.
    std::size_t maxValues = std::numeric_limits<std::size_t>::max();
};

/// The memory that the decoded arguments of every call under way may take together: a body of
/// one byte per value decodes into some forty bytes per value, so a few large bodies at once
/// could otherwise take the whole machine. Decodings take from it through a DecodeLease.
class DecodeBudget {
public:
    explicit DecodeBudget(std::size_t bytes) : capacity_(bytes) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    std::size_t capacity() const { return capacity_; }
    std::size_t inUse() const { return inUse_.load(std::memory_order_relaxed); }
    /// All or nothing: false, taking nothing, when the bytes do not fit beside what is in use.
    bool take(std::size_t bytes);
    void give(std::size_t bytes) { inUse_.fetch_sub(bytes, std::memory_order_relaxed); }

private:
    const std::size_t capacity_;
    std::atomic<std::size_t> inUse_{0};
};

/// What one decoding holds of a budget (none: no bound), until the lease is destroyed: keep it
/// as long as the decoded value lives. Its estimate counts each value's own bytes and its texts.
class DecodeLease {
public:
    explicit DecodeLease(DecodeBudget* budget = nullptr) : budget_(budget) {}
    ~DecodeLease();
    DecodeLease(const DecodeLease&) = delete;
    DecodeLease& operator=(const DecodeLease&) = delete;

    /// Adds to what the decoding takes; false when the budget has no room for it.
    bool grow(std::size_t bytes);
    std::size_t bytes() const { return used_; }

private:
    DecodeBudget* budget_;
    std::size_t used_ = 0;
    std::size_t held_ = 0;  ///< taken from the budget, in steps, at least used_
};

std::string encode(const Variant& value, Encoding encoding);
/// The argument array of a call.
std::string encode(const Array& args, Encoding encoding);
Variant decode(std::string_view bytes, Encoding encoding, const DecodeLimits& limits = {});
/// The arguments of a call: an array of at most maxArguments items, refused from its count (or,
/// in JSON, at the first item too many) before the items are decoded. Beyond limits.maxValues
/// it throws TooLargeError; beyond the lease's budget, UnavailableError; for a body that is no
/// array or is malformed, CodecError.
Array decodeArguments(std::string_view bytes, Encoding encoding, const DecodeLimits& limits,
                      std::size_t maxArguments, DecodeLease& lease);

std::string encodeAnswer(const Answer& answer, Encoding encoding);
/// httpStatus of the result is left at 200; the caller knows the real one.
Answer decodeAnswer(std::string_view bytes, Encoding encoding, const DecodeLimits& limits = {});

/// A MessagePack answer decoded while its body still arrives: what feed() gets is handed, in
/// pieces of about pieceBytes, to a thread of the decoder's own, which builds the packets as
/// decodeAnswer does, so that decoding overlaps the transfer. Either form of a packet's rows
/// (counted, or a streamed answer's batches) is read. finish() gives exactly what decodeAnswer
/// gives for the whole body, or throws CodecError; a decoder destroyed before finish() abandons
/// the body. feed() and finish() are called from one thread.
class AnswerDecoder {
public:
    explicit AnswerDecoder(const DecodeLimits& limits = {}, std::size_t pieceBytes = std::size_t{64} << 10);
    ~AnswerDecoder();
    AnswerDecoder(const AnswerDecoder&) = delete;
    AnswerDecoder& operator=(const AnswerDecoder&) = delete;

    /// The next bytes of the body; waits while the decoding is far behind. False once the body
    /// has failed (malformed, beyond the limits): the rest need not be received.
    bool feed(std::string_view bytes);
    /// The end of the body.
    Answer finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rpc
