/*
 * Appends MessagePack to the string given to the constructor. Some values go through msgpack-cxx's
 * packer and others are laid out by hand, but both end in the same sink, so they land in call
 * order. Counts are written ahead of their elements, so the caller must then write exactly that
 * many. A row batch is the exception: its count is filled in afterwards.
 */
#include "rpc/msgpack_writer.h"

#include "rpc/wire.h"

#include <bit>
#include <cstring>
#include <limits>

namespace rpc::wire {

void MsgpackWriter::writeBool(bool value)
{
    if (value)
        packer_.pack_true();
    else
        packer_.pack_false();
}

void MsgpackWriter::writeDouble(double value)
{
    // Tag 0xcb, then the eight bytes in big-endian order: 2.0 goes out as cb 40 and seven zero
    // bytes.
    char bytes[9];
    bytes[0] = static_cast<char>(0xcb);
    auto bits = std::bit_cast<std::uint64_t>(value);
    if constexpr (std::endian::native == std::endian::little)
        bits = __builtin_bswap64(bits);
    std::memcpy(bytes + 1, &bits, 8);
    sink_.write(bytes, sizeof bytes);
}

void MsgpackWriter::writeText(std::string_view text)
{
    // Checked before the cast, which would wrap: 2^32 + 1 bytes would be announced as 1.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        fail("texto grande demais");
    packer_.pack_str(static_cast<std::uint32_t>(text.size()));
    packer_.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

void MsgpackWriter::beginArray(std::size_t count)
{
    if (count > std::numeric_limits<std::uint32_t>::max())
        fail("lista grande demais");
    packer_.pack_array(static_cast<std::uint32_t>(count));
}

void MsgpackWriter::beginMap(std::size_t count)
{
    if (count > std::numeric_limits<std::uint32_t>::max())
        fail("mapa grande demais");
    packer_.pack_map(static_cast<std::uint32_t>(count));
}

void MsgpackWriter::beginRowBatches()
{
    sink_.write(reinterpret_cast<const char*>(rowBatchesMarker), sizeof rowBatchesMarker);
}

std::size_t MsgpackWriter::openBatch()
{
    // An offset and not a pointer, since later appends may move the string's storage.
    const std::size_t start = sink_.out.size();
    // array 32, counted once the batch is closed
    sink_.out.append("\xdd\0\0\0\0", 5);
    return start;
}

void MsgpackWriter::closeBatch(std::size_t start, std::size_t count)
{
    if (count > std::numeric_limits<std::uint32_t>::max())
        fail("lote de linhas grande demais");
    auto bits = static_cast<std::uint32_t>(count);
    if constexpr (std::endian::native == std::endian::little)
        bits = __builtin_bswap32(bits);
    // The + 1 skips the tag; a count of 512 becomes 00 00 02 00.
    std::memcpy(sink_.out.data() + start + 1, &bits, 4);
}

}  // namespace rpc::wire
