#pragma once
// Pieces shared by the MessagePack and JSON readers and writers, which the encoder and decoder
// drive with one description of the contract's shapes. Not part of the layer's public interface.

#include "data/data_packet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rpc::wire {

// The keys of the contract's shapes.
inline constexpr std::string_view dateKey = "$date";
inline constexpr std::string_view dateTimeKey = "$datetime";
inline constexpr std::string_view fieldsKey = "fields";
inline constexpr std::string_view rowsKey = "rows";
inline constexpr std::string_view changesKey = "changes";
inline constexpr std::string_view resultKey = "result";
inline constexpr std::string_view errorKey = "error";
inline constexpr std::string_view messageKey = "message";

/// What the next value on the wire is.
enum class Kind { Null, Boolean, Integer, Float, Text, Array, Map };

/// A container being read: MessagePack knows the count up front, JSON finds the end as it goes.
/// `batched`: a streamed packet's rows in MessagePack, counted batch after batch (see below).
struct Container {
    std::size_t remaining = 0;
    bool first = true;
    bool batched = false;
};

/// A streamed answer's packet cannot count its rows before they are read: in MessagePack its
/// "rows" are this marker (an empty ext 8 value of type 1), then arrays of rows, each counted,
/// ended by an empty array. JSON needs no counts and writes rows the same way in both cases.
inline constexpr unsigned char rowBatchesMarker[3] = {0xc7, 0x00, 0x01};

/// A map whose first key is one of these reads as a date, a packet or a delta, never as an object.
bool reservedFirstKey(std::string_view key);
/// Field names are column names, and a server may well build statements around them: only
/// plain identifiers of up to 64 characters get through, both ways.
bool validFieldName(std::string_view name);
/// "insert", "modify", "delete".
std::string_view opName(data::ChangeOp op);

/// Throws CodecError("Dados inválidos: <what>.").
[[noreturn]] void fail(const std::string& what);
/// The full check behind validUtf8, which hands it the text from its first byte past ASCII on.
bool validUtf8Full(std::string_view text);

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
/// Plain ASCII, the usual content of codes and names, is settled here eight bytes at a time.
inline bool validUtf8(std::string_view text)
{
    std::size_t i = 0;
    for (; text.size() - i >= 8; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, text.data() + i, 8);
        if (block & 0x8080808080808080ull)
            return validUtf8Full(text.substr(i));
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return validUtf8Full(text.substr(i));
    return true;
}

}  // namespace rpc::wire
