/*
 * Checks the keys, names and text bytes that cross the wire and raises the CodecError for data
 * that breaks the contract. The functions share no state and need no call order. validUtf8 in the
 * header clears the ASCII start of a text and passes on the rest, which validUtf8Full then judges
 * from its first byte.
 */
#include "rpc/wire.h"

#include "rpc/errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rpc::wire {

bool reservedFirstKey(std::string_view key)
{
    return (!key.empty() && key.front() == '$') || key == fieldsKey || key == rowsKey || key == changesKey;
}

bool validFieldName(std::string_view name)
{
    // The empty test comes first because front() needs a character. Only ASCII gets through below,
    // so the byte count is also the character count: CDPAIS passes, 2VIA and NM-PAIS do not.
    if (name.empty() || name.size() > 64 || (name.front() >= '0' && name.front() <= '9'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string_view opName(data::ChangeOp op)
{
    switch (op) {
    case data::ChangeOp::Insert: return "insert";
    case data::ChangeOp::Modify: return "modify";
    case data::ChangeOp::Delete: return "delete";
    }
    return {};
}

void fail(const std::string& what)
{
    throw CodecError("Dados inválidos: " + what + ".");
}

bool validUtf8Full(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Plain ASCII, eight bytes at a time: the usual content of codes and names.
        while (end - p >= 8) {
            std::uint64_t block;
            std::memcpy(&block, p, 8);
            if (block & 0x8080808080808080ull)
                break;
            p += 8;
        }
        // The block loop can stop exactly at the end, where reading *p would run past the text.
        if (p == end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned code;
        // 0xc0 and 0xc1 could only start overlong forms, so two-byte leads begin at 0xc2 and need
        // no range check later.
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const unsigned follow = p[i];
            if ((follow & 0xc0) != 0x80)
                return false;
            // Each following byte adds six bits: e2 82 ac gives 0x02, then 0x82, then 0x20ac.
            code = code << 6 | (follow & 0x3f);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff)))
            || (length == 4 && (code < 0x10000 || code > 0x10ffff)))
            return false;
        p += length;
    }
    return true;
}

}  // namespace rpc::wire
