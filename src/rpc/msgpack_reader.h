#pragma once
// A pull reader over one MessagePack body for the decoder (decoder.cpp). Every count and length is
// checked against the bytes that remain (or, for a body still arriving, against its limit) before
// anything is reserved, and nesting against the depth limit.
//
// A reader over a body that is still arriving takes its bytes from a ByteSource as it needs
// them: only the bytes of the value being read (and a packet's rows kept for a second reading,
// see hold()) stay in its buffer, so views it gives last until its next read.

#include "rpc/wire.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace rpc::wire {

/// The bytes of a body as they arrive.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Appends the next bytes (at least one) to `buffer`; false at the end of the body. May
    /// throw CodecError (a body beyond its limit, a reading abandoned).
    virtual bool more(std::string& buffer) = 0;
};

class MsgpackReader {
public:
    /// A whole body.
    MsgpackReader(std::string_view bytes, int maxDepth)
        : bytes_(bytes), limit_(bytes.size()), maxDepth_(maxDepth)
    {
    }
    /// A body still arriving, of at most maxBytes.
    MsgpackReader(ByteSource& source, std::size_t maxBytes, int maxDepth)
        : limit_(maxBytes), maxDepth_(maxDepth), source_(&source)
    {
    }

    // The reads a packet's cells take are defined below, where the decoder can inline them.
    Kind peek();
    void readNull();
    bool readBool();
    std::int64_t readInteger();
    double readDouble();  ///< float32 or float64
    /// Valid UTF-8; the view lasts until the next read.
    std::string_view readText();
    Container openArray();
    bool nextItem(Container& array);
    Container openMap();
    bool nextKey(Container& map, std::string_view& key);
    void skipValue();
    /// A packet's rows: a counted array, or a streamed answer's batches (rowBatchesMarker).
    Container openRows();
    void skipRows();

    /// Upper bound on the items of a container that remain, for reserving.
    std::size_t sizeHint(const Container& container) const
    {
        return std::min(container.remaining, bytes_.size() - pos_);
    }
    std::size_t position() const { return base_ + pos_; }
    void seek(std::size_t position) { pos_ = position - base_; }
    /// Keeps the bytes from `position` on (they will be read again after a seek back) until release().
    void hold(std::size_t position) { held_ = position; }
    void release() { held_.reset(); }
    void enter()
    {
        if (++depth_ > maxDepth_)
            malformed("aninhamento profundo demais");
    }
    void leave() { --depth_; }
    bool atEnd() { return pos_ == bytes_.size() && !fill(1); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t base_ = 0;  ///< where bytes_ starts in the body
    std::size_t limit_;     ///< the body's size, or its limit while it arrives
    int depth_ = 0;
    int maxDepth_;
    ByteSource* source_ = nullptr;
    std::string buffer_;  ///< what bytes_ shows of a body still arriving
    std::optional<std::size_t> held_;

    std::uint8_t peekByte()
    {
        if (pos_ >= bytes_.size() && !fill(1))
            malformed("fim inesperado dos dados");
        return static_cast<std::uint8_t>(bytes_[pos_]);
    }
    std::string_view take(std::size_t count)
    {
        if (count > bytes_.size() - pos_ && !fill(count))
            malformed("fim inesperado dos dados");
        const auto part = bytes_.substr(pos_, count);
        pos_ += count;
        return part;
    }
    /// Makes `count` bytes from the position readable; false when the body ends first.
    bool fill(std::size_t count);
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
    std::size_t readLength(std::uint8_t marker, std::uint8_t fixMask, std::uint8_t marker16)
    {
        ++pos_;
        if (marker < marker16)
            return marker & fixMask;
        return static_cast<std::size_t>(marker == marker16 ? readBigEndian<2>() : readBigEndian<4>());
    }
    /// Every item takes at least one byte, so a count beyond the rest of the body is a lie.
    void checkCount(std::size_t count, std::size_t bytesPerItem) const
    {
        if (count > (limit_ - base_ - pos_) / bytesPerItem)
            malformed("contagem de elementos maior que os dados");
    }
    Container openContainer(std::size_t count, std::size_t bytesPerItem)
    {
        checkCount(count, bytesPerItem);
        enter();
        return Container{count, true, false};
    }
    /// The next batch of a streamed packet's rows; false at the empty batch that ends them.
    bool nextBatch(Container& rows);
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

inline Kind MsgpackReader::peek()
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
        if (array.batched && nextBatch(array))
            return true;
        leave();
        return false;
    }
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
