#include "rpc/msgpack_reader.h"

#include <bit>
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

std::uint64_t MsgpackReader::readBigEndian(std::size_t width)
{
    std::uint64_t value = 0;
    for (const char byte : take(width))
        value = value << 8 | static_cast<std::uint8_t>(byte);
    return value;
}

Kind MsgpackReader::peek() const
{
    const auto marker = peekByte();
    if (marker <= 0x7f || marker >= 0xe0)
        return Kind::Integer;
    if (marker <= 0x8f || marker == 0xde || marker == 0xdf)
        return Kind::Map;
    if (marker <= 0x9f || marker == 0xdc || marker == 0xdd)
        return Kind::Array;
    if (marker <= 0xbf || (marker >= 0xd9 && marker <= 0xdb))
        return Kind::Text;
    switch (marker) {
    case 0xc0:
        return Kind::Null;
    case 0xc2:
    case 0xc3:
        return Kind::Boolean;
    case 0xca:
    case 0xcb:
        return Kind::Float;
    default:
        break;
    }
    if (marker >= 0xcc && marker <= 0xd3)
        return Kind::Integer;
    fail("tipo MessagePack não suportado (" + byteName(marker) + ")");
}

void MsgpackReader::readNull()
{
    if (peekByte() != 0xc0)
        fail("esperado nulo");
    ++pos_;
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
        return static_cast<std::int8_t>(marker);
    }
    if (marker < 0xcc || marker > 0xd3)
        fail("esperado inteiro");
    ++pos_;
    switch (marker) {
    case 0xcc:
        return static_cast<std::int64_t>(readBigEndian(1));
    case 0xcd:
        return static_cast<std::int64_t>(readBigEndian(2));
    case 0xce:
        return static_cast<std::int64_t>(readBigEndian(4));
    case 0xcf: {
        const auto value = readBigEndian(8);
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail("inteiro fora do intervalo");
        return static_cast<std::int64_t>(value);
    }
    case 0xd0:
        return static_cast<std::int8_t>(readBigEndian(1));
    case 0xd1:
        return static_cast<std::int16_t>(readBigEndian(2));
    case 0xd2:
        return static_cast<std::int32_t>(readBigEndian(4));
    default:
        return static_cast<std::int64_t>(readBigEndian(8));
    }
}

double MsgpackReader::readDouble()
{
    const auto marker = peekByte();
    if (marker == 0xca) {
        ++pos_;
        return std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(4)));
    }
    if (marker == 0xcb) {
        ++pos_;
        return std::bit_cast<double>(readBigEndian(8));
    }
    fail("esperado número");
}

std::size_t MsgpackReader::readLength(std::uint8_t marker, std::uint8_t fixBase, std::uint8_t fixMask,
                                      std::uint8_t marker16)
{
    ++pos_;
    if ((marker & ~fixMask) == fixBase)
        return marker & fixMask;
    return static_cast<std::size_t>(readBigEndian(marker == marker16 ? 2 : 4));
}

std::string_view MsgpackReader::readText()
{
    const auto marker = peekByte();
    std::size_t length;
    if (marker >= 0xa0 && marker <= 0xbf) {
        ++pos_;
        length = marker & 0x1f;
    } else if (marker >= 0xd9 && marker <= 0xdb) {
        ++pos_;
        length = static_cast<std::size_t>(readBigEndian(std::size_t{1} << (marker - 0xd9)));
    } else {
        fail("esperado texto");
    }
    const auto text = take(length);
    if (!validUtf8(text))
        fail("texto não é UTF-8 válido");
    return text;
}

void MsgpackReader::enter()
{
    if (++depth_ > maxDepth_)
        fail("aninhamento profundo demais");
}

Container MsgpackReader::openContainer(std::size_t count, std::size_t bytesPerItem)
{
    // Every item takes at least one byte, so a count beyond the rest of the body is a lie.
    if (count > (bytes_.size() - pos_) / bytesPerItem)
        fail("contagem de elementos maior que os dados");
    enter();
    return Container{count, true};
}

Container MsgpackReader::openArray()
{
    const auto marker = peekByte();
    if (!(marker >= 0x90 && marker <= 0x9f) && marker != 0xdc && marker != 0xdd)
        fail("esperada lista");
    return openContainer(readLength(marker, 0x90, 0x0f, 0xdc), 1);
}

Container MsgpackReader::openMap()
{
    const auto marker = peekByte();
    if (!(marker >= 0x80 && marker <= 0x8f) && marker != 0xde && marker != 0xdf)
        fail("esperado mapa");
    return openContainer(readLength(marker, 0x80, 0x0f, 0xde), 2);
}

bool MsgpackReader::nextItem(Container& array)
{
    if (array.remaining == 0) {
        leave();
        return false;
    }
    --array.remaining;
    array.first = false;
    return true;
}

bool MsgpackReader::nextKey(Container& map, std::string_view& key)
{
    if (!nextItem(map))
        return false;
    if (peek() != Kind::Text)
        fail("chave de mapa não é texto");
    key = readText();
    return true;
}

void MsgpackReader::skipValue()
{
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
