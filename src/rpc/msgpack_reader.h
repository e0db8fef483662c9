/*
 * Reads values in order from a body it does not own, so the body must outlive the reader and the
 * texts it gives out. peek() classifies the next marker byte through a table without consuming it;
 * the read and open methods test the marker again, so they can also be called directly. Opening a
 * container takes one level of depth, and the nextItem() or nextKey() call that finds nothing left
 * gives it back, so callers must loop until false.
 */
#pragma once
// A pull reader over one MessagePack body for codec.cpp. Every count and length is checked
// against the bytes that remain before anything is reserved, and nesting against the depth limit.

#include "rpc/wire.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace rpc::wire {

class MsgpackReader {
public:
    MsgpackReader(std::string_view bytes, int maxDepth) : bytes_(bytes), maxDepth_(maxDepth) {}

    // The reads a packet's cells take are defined below, where the decoder can inline them.
    Kind peek() const;
    void readNull();
    bool readBool();
    std::int64_t readInteger();
    double readDouble();  ///< float32 or float64
    /// Valid UTF-8; the view points into the body.
    std::string_view readText();
    Container openArray();
    bool nextItem(Container& array);
    Container openMap();
    bool nextKey(Container& map, std::string_view& key);
    void skipValue();

    /// Upper bound on the items of a container that remain, for reserving.
    std::size_t sizeHint(const Container& container) const { return container.remaining; }
    std::size_t position() const { return pos_; }
    // Moves only the cursor: depth and the counts in open containers stay as they are, so return
    // only to a position at the same nesting.
    void seek(std::size_t position) { pos_ = position; }
    void enter()
    {
        if (++depth_ > maxDepth_)
            malformed("aninhamento profundo demais");
    }
    void leave() { --depth_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int maxDepth_;

    std::uint8_t peekByte() const
    {
        if (pos_ >= bytes_.size())
            malformed("fim inesperado dos dados");
        return static_cast<std::uint8_t>(bytes_[pos_]);
    }
    std::string_view take(std::size_t count)
    {
        // Compared with what remains rather than as pos_ + count, a sum that could wrap for a huge
        // count.
        if (count > bytes_.size() - pos_)
            malformed("fim inesperado dos dados");
        const auto part = bytes_.substr(pos_, count);
        pos_ += count;
        return part;
    }
    // Copies the bytes with memcpy, as they may be unaligned, and swaps them on little-endian
    // machines: bytes 01 02 load as 0x0201 and become 0x0102. One byte needs no swap.
    template <std::size_t Width>
    std::uint64_t readBigEndian()
    {
        using Word = std::conditional_t<Width == 1, std::uint8_t,
                     std::conditional_t<Width == 2, std::uint16_t,
                     std::conditional_t<Width == 4, std::uint32_t, std::uint64_t>>>;
        static_assert(sizeof(Word) == Width);
        Word word;
        std::memcpy(&word, take(Width).data(), Width);
        if constexpr (std::endian::native == std::endian::little && Width == 2)
            word = __builtin_bswap16(word);
        else if constexpr (std::endian::native == std::endian::little && Width == 4)
            word = __builtin_bswap32(word);
        else if constexpr (std::endian::native == std::endian::little && Width == 8)
            word = __builtin_bswap64(word);
        return word;
    }
    // Consumes the marker and any length after it. Short forms hold the count in their low bits,
    // so 0x93 gives 3; marker16 is followed by two bytes of length and the marker after it by
    // four. The caller must have checked that the marker belongs to its kind.
    std::size_t readLength(std::uint8_t marker, std::uint8_t fixMask, std::uint8_t marker16)
    {
        ++pos_;
        if (marker < marker16)
            return marker & fixMask;
        return static_cast<std::size_t>(marker == marker16 ? readBigEndian<2>() : readBigEndian<4>());
    }
    // Dividing what remains, instead of multiplying the count, cannot overflow. A map that claims
    // 1000 entries with 10 bytes left is refused, as 10 / 2 allows 5 at most.
    Container openContainer(std::size_t count, std::size_t bytesPerItem)
    {
        // Every item takes at least one byte, so a count beyond the rest of the body is a lie.
        if (count > (bytes_.size() - pos_) / bytesPerItem)
            malformed("contagem de elementos maior que os dados");
        // Empty containers take a level too; the first nextItem() gives it back.
        enter();
        return Container{count, true};
    }
    /// Length of a str8/16/32 text after its marker.
    std::size_t readTextLength(std::uint8_t marker);
    [[noreturn]] static void unsupported(std::uint8_t marker);
    /// fail() kept out of the inline reads, so that they stay small.
    [[noreturn, gnu::cold]] static void malformed(const char* what);
};

namespace detail {

/// What each marker byte starts; `unsupportedMarker` for those the contract does not use.
inline constexpr std::uint8_t unsupportedMarker = 0xff;
// Built at compile time. The order of the tests matters: a bare upper bound such as marker <= 0x8f
// relies on the earlier branches having taken the lower values, so 0x85 ends up as a Map. 0xc1,
// 0xc4 to 0xc9 and 0xd4 to 0xd8 match no branch and stay unsupported.
inline constexpr auto markerKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (unsigned marker = 0; marker < 256; ++marker) {
        Kind kind;
        if (marker <= 0x7f || marker >= 0xe0 || (marker >= 0xcc && marker <= 0xd3))
            kind = Kind::Integer;
        else if (marker <= 0x8f || marker == 0xde || marker == 0xdf)
            kind = Kind::Map;
        else if (marker <= 0x9f || marker == 0xdc || marker == 0xdd)
            kind = Kind::Array;
        else if (marker <= 0xbf || (marker >= 0xd9 && marker <= 0xdb))
            kind = Kind::Text;
        else if (marker == 0xc0)
            kind = Kind::Null;
        else if (marker == 0xc2 || marker == 0xc3)
            kind = Kind::Boolean;
        else if (marker == 0xca || marker == 0xcb)
            kind = Kind::Float;
        else {
            kinds[marker] = unsupportedMarker;
            continue;
        }
        kinds[marker] = static_cast<std::uint8_t>(kind);
    }
    return kinds;
}();

}  // namespace detail

inline Kind MsgpackReader::peek() const
{
    const auto marker = peekByte();
    const auto kind = detail::markerKinds[marker];
    if (kind == detail::unsupportedMarker)
        unsupported(marker);
    return static_cast<Kind>(kind);
}

inline void MsgpackReader::readNull()
{
    if (peekByte() != 0xc0)
        malformed("esperado nulo");
    ++pos_;
}

inline double MsgpackReader::readDouble()
{
    const auto marker = peekByte();
    if (marker == 0xca) {
        ++pos_;
        // The four bytes are taken as the bits of a float, which then widens to double without
        // loss.
        return std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian<4>()));
    }
    if (marker == 0xcb) {
        ++pos_;
        return std::bit_cast<double>(readBigEndian<8>());
    }
    malformed("esperado número");
}

inline std::string_view MsgpackReader::readText()
{
    const auto marker = peekByte();
    std::size_t length;
    if (marker >= 0xa0 && marker <= 0xbf) {
        ++pos_;
        length = marker & 0x1f;
    } else {
        // This call steps over the marker itself, so unlike the short form there is no ++pos_
        // here.
        length = readTextLength(marker);
    }
    const auto text = take(length);
    if (!validUtf8(text))
        malformed("texto não é UTF-8 válido");
    return text;
}

inline Container MsgpackReader::openArray()
{
    const auto marker = peekByte();
    if (!(marker >= 0x90 && marker <= 0x9f) && marker != 0xdc && marker != 0xdd)
        malformed("esperada lista");
    // The argument is evaluated first, so openContainer() measures the bytes left after the
    // header.
    return openContainer(readLength(marker, 0x0f, 0xdc), 1);
}

inline Container MsgpackReader::openMap()
{
    const auto marker = peekByte();
    if (!(marker >= 0x80 && marker <= 0x8f) && marker != 0xde && marker != 0xdf)
        malformed("esperado mapa");
    // Two bytes per entry, since key and value take at least one each.
    return openContainer(readLength(marker, 0x0f, 0xde), 2);
}

inline bool MsgpackReader::nextItem(Container& array)
{
    if (array.remaining == 0) {
        leave();
        return false;
    }
    // Counted down before the item is read, so during the read remaining holds only the items
    // after it. The caller must consume exactly one value before asking again.
    --array.remaining;
    array.first = false;
    return true;
}

inline bool MsgpackReader::nextKey(Container& map, std::string_view& key)
{
    if (!nextItem(map))
        return false;
    // Tested before readText() so that a key of another kind gets its own message.
    if (peek() != Kind::Text)
        malformed("chave de mapa não é texto");
    key = readText();
    return true;
}

}  // namespace rpc::wire
