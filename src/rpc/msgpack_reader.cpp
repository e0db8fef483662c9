/*
 * Holds the MessagePack reads that are not inlined: refilling the buffer of a body still arriving,
 * a packet's rows, booleans, integers, long text lengths and skipping. Reads look at the marker
 * byte first and move the position only once it fits. Bytes are reached through peekByte() and
 * take(), which call fill() when the view runs short, so a refill can happen inside nearly any
 * read.
 */
#include "rpc/msgpack_reader.h"

#include <limits>
#include <string>

namespace rpc::wire {

namespace {

std::string byteName(std::uint8_t marker)
{
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[marker >> 4] + digits[marker & 0xf];
}

}  // namespace

void MsgpackReader::malformed(const char* what) { fail(what); }

bool MsgpackReader::fill(std::size_t count)
{
    if (!source_)
        return false;
    // What was read goes, but for bytes held for a second reading.
    const std::size_t keep = held_ && *held_ - base_ < pos_ ? *held_ - base_ : pos_;
    // Dropping a prefix moves base_ up and pos_ down by the same amount, so position() stays the
    // same: with base_ 40, pos_ 90 and a hold at 100, 60 bytes go, leaving base_ 100 and pos_ 30.
    buffer_.erase(0, keep);
    base_ += keep;
    pos_ -= keep;
    while (buffer_.size() - pos_ < count && source_->more(buffer_))
        ;
    // The erase and the appends may have moved the buffer's storage, so the view is set again even
    // when the body ended short.
    bytes_ = buffer_;
    return buffer_.size() - pos_ >= count;
}

Container MsgpackReader::openRows()
{
    if (peekByte() != rowBatchesMarker[0])
        return openArray();
    if (std::memcmp(take(sizeof rowBatchesMarker).data(), rowBatchesMarker, sizeof rowBatchesMarker) != 0)
        malformed("marcador de lotes de linhas inválido");
    enter();
    // Zero items remain, so the first nextItem() goes straight to nextBatch(). The batches share
    // the one level entered here, which nextItem() leaves after the empty batch.
    return Container{0, true, true};
}

bool MsgpackReader::nextBatch(Container& rows)
{
    const auto marker = peekByte();
    if (!(marker >= 0x90 && marker <= 0x9f) && marker != 0xdc && marker != 0xdd)
        malformed("esperado lote de linhas");
    const auto count = readLength(marker, 0x0f, 0xdc);
    if (count == 0)
        return false;
    checkCount(count, 1);
    // One less, because nextItem() returns this batch's first item at once: a batch of 3 leaves 2.
    rows.remaining = count - 1;
    rows.first = false;
    return true;
}

void MsgpackReader::skipRows()
{
    auto rows = openRows();
    while (nextItem(rows))
        skipValue();
}

void MsgpackReader::unsupported(std::uint8_t marker)
{
    fail("tipo MessagePack não suportado (" + byteName(marker) + ")");
}

std::size_t MsgpackReader::readTextLength(std::uint8_t marker)
{
    if (marker < 0xd9 || marker > 0xdb)
        malformed("esperado texto");
    ++pos_;
    if (marker == 0xd9)
        return static_cast<std::size_t>(readBigEndian<1>());
    if (marker == 0xda)
        return static_cast<std::size_t>(readBigEndian<2>());
    return static_cast<std::size_t>(readBigEndian<4>());
}

bool MsgpackReader::readBool()
{
    const auto marker = peekByte();
    if (marker != 0xc2 && marker != 0xc3)
        fail("esperado booleano");
    ++pos_;
    return marker == 0xc3;
}

std::int64_t MsgpackReader::readInteger()
{
    const auto marker = peekByte();
    if (marker <= 0x7f) {
        ++pos_;
        return marker;
    }
    if (marker >= 0xe0) {
        ++pos_;
        // The marker is itself the value: 0xff gives -1, 0xe0 gives -32.
        return static_cast<std::int8_t>(marker);
    }
    if (marker < 0xcc || marker > 0xd3)
        fail("esperado inteiro");
    ++pos_;
    switch (marker) {
    case 0xcc:
        return static_cast<std::int64_t>(readBigEndian<1>());
    case 0xcd:
        return static_cast<std::int64_t>(readBigEndian<2>());
    case 0xce:
        return static_cast<std::int64_t>(readBigEndian<4>());
    case 0xcf: {
        const auto value = readBigEndian<8>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail("inteiro fora do intervalo");
        return static_cast<std::int64_t>(value);
    }
    case 0xd0:
        // The narrow signed cast extends the sign: byte 0x80 becomes -128, not 128.
        return static_cast<std::int8_t>(readBigEndian<1>());
    case 0xd1:
        return static_cast<std::int16_t>(readBigEndian<2>());
    case 0xd2:
        return static_cast<std::int32_t>(readBigEndian<4>());
    default:
        return static_cast<std::int64_t>(readBigEndian<8>());
    }
}

void MsgpackReader::skipValue()
{
    // Nested values recurse, bounded by the depth limit that opening a container checks.
    switch (peek()) {
    case Kind::Null:
        readNull();
        break;
    case Kind::Boolean:
        readBool();
        break;
    case Kind::Integer:
        readInteger();
        break;
    case Kind::Float:
        readDouble();
        break;
    case Kind::Text:
        readText();
        break;
    case Kind::Array: {
        auto array = openArray();
        while (nextItem(array))
            skipValue();
        break;
    }
    case Kind::Map: {
        auto map = openMap();
        std::string_view key;
        while (nextKey(map, key))
            skipValue();
        break;
    }
    }
}

}  // namespace rpc::wire
