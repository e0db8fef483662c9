#pragma once
// A pull reader over one MessagePack body for codec.cpp. Every count and length is checked
// against the bytes that remain before anything is reserved, and nesting against the depth limit.

#include "rpc/wire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rpc::wire {

class MsgpackReader {
public:
    MsgpackReader(std::string_view bytes, int maxDepth) : bytes_(bytes), maxDepth_(maxDepth) {}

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
    void seek(std::size_t position) { pos_ = position; }
    void enter();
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
            fail("fim inesperado dos dados");
        return static_cast<std::uint8_t>(bytes_[pos_]);
    }
    std::string_view take(std::size_t count)
    {
        if (count > bytes_.size() - pos_)
            fail("fim inesperado dos dados");
        const auto part = bytes_.substr(pos_, count);
        pos_ += count;
        return part;
    }
    std::uint64_t readBigEndian(std::size_t width);
    Container openContainer(std::size_t count, std::size_t bytesPerItem);
    std::size_t readLength(std::uint8_t marker, std::uint8_t fixBase, std::uint8_t fixMask,
                           std::uint8_t marker16);
};

}  // namespace rpc::wire
