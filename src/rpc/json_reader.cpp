/*
 * Parses JSON on demand: a caller asks peek() what comes next, then calls the matching read or
 * open method, which consumes it. An open container is walked by calling nextItem() or nextKey()
 * until it gives false, with one value read or skipped after each true; that false also gives back
 * the depth taken at opening. Errors go through fail(), which does not return.
 */
#include "rpc/json_reader.h"

#include <charconv>
#include <cmath>

namespace rpc::wire {

JsonReader::JsonReader(std::string_view bytes, int maxDepth) : bytes_(bytes), maxDepth_(maxDepth)
{
    // A byte-order mark is not JSON, but some Windows tools write one.
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

void JsonReader::skipBlanks()
{
    while (pos_ < bytes_.size()) {
        const char c = bytes_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
        ++pos_;
    }
}

char JsonReader::next()
{
    skipBlanks();
    if (pos_ >= bytes_.size())
        fail("fim inesperado dos dados");
    return bytes_[pos_];
}

bool JsonReader::atEnd()
{
    skipBlanks();
    return pos_ == bytes_.size();
}

Kind JsonReader::peek()
{
    const char c = next();
    switch (c) {
    case 'n':
        return Kind::Null;
    case 't':
    case 'f':
        return Kind::Boolean;
    case '"':
        return Kind::Text;
    case '[':
        return Kind::Array;
    case '{':
        return Kind::Map;
    default:
        break;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        // A number's kind shows only further along, so the whole number is scanned and the cursor
        // put back: 12 is an Integer, 12.5 and 12e1 are Floats. A malformed number therefore
        // already fails here.
        const auto start = pos_;
        bool isFloat = false;
        numberText(isFloat);
        pos_ = start;
        return isFloat ? Kind::Float : Kind::Integer;
    }
    fail(std::string("caractere inesperado '") + c + "'");
}

void JsonReader::expectLiteral(std::string_view literal)
{
    // Near the end substr() gives a shorter piece, so a cut-off "tru" fails the comparison instead
    // of reading past the data.
    if (bytes_.substr(pos_, literal.size()) != literal)
        fail("palavra desconhecida");
    pos_ += literal.size();
}

void JsonReader::readNull()
{
    if (next() != 'n')
        fail("esperado nulo");
    expectLiteral("null");
}

bool JsonReader::readBool()
{
    const char c = next();
    if (c == 't') {
        expectLiteral("true");
        return true;
    }
    if (c == 'f') {
        expectLiteral("false");
        return false;
    }
    fail("esperado booleano");
}

// Checks the JSON number grammar before from_chars sees the text, and gives a view of just the
// characters of the number. The cursor must already stand on the first of them, as blanks are not
// skipped here.
std::string_view JsonReader::numberText(bool& isFloat)
{
    const auto start = pos_;
    const auto digit = [&] { return pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9'; };
    const auto digits = [&] {
        if (!digit())
            fail("número malformado");
        while (digit())
            ++pos_;
    };
    if (pos_ < bytes_.size() && bytes_[pos_] == '-')
        ++pos_;
    // A leading zero stands alone: of 012 only the 0 is taken, and the 12 left behind is neither a
    // comma nor a close for nextMember().
    if (pos_ < bytes_.size() && bytes_[pos_] == '0')
        ++pos_;
    else
        digits();
    isFloat = false;
    if (pos_ < bytes_.size() && bytes_[pos_] == '.') {
        ++pos_;
        digits();
        isFloat = true;
    }
    if (pos_ < bytes_.size() && (bytes_[pos_] == 'e' || bytes_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < bytes_.size() && (bytes_[pos_] == '+' || bytes_[pos_] == '-'))
            ++pos_;
        digits();
        isFloat = true;
    }
    return bytes_.substr(start, pos_ - start);
}

std::int64_t JsonReader::readInteger()
{
    next();
    bool isFloat = false;
    const auto text = numberText(isFloat);
    if (isFloat)
        fail("esperado inteiro");
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The grammar does not limit the digits, so 9223372036854775808, one above the int64 maximum,
    // is caught here.
    if (error != std::errc{} || end != text.data() + text.size())
        fail("inteiro fora do intervalo");
    return value;
}

double JsonReader::readDouble()
{
    const char c = next();
    if (c != '-' && (c < '0' || c > '9'))
        fail("esperado número");
    bool isFloat = false;
    const auto text = numberText(isFloat);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        fail("número fora do intervalo");
    return value;
}

unsigned JsonReader::readHex4()
{
    // The subtraction relies on pos_ not being past the end; otherwise it would wrap to a huge
    // count.
    if (bytes_.size() - pos_ < 4)
        fail("fim inesperado dos dados");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = bytes_[pos_++];
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            fail("escape \\u malformado");
    }
    return value;
}

namespace {

// Writes a code point in one to four bytes, with six bits in each continuation byte; shifts bind
// tighter than & and |. For 0x20ac the lead is 0xe0 | 2 and the others are 0x82 and 0xac, giving
// E2 82 AC.
void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

}  // namespace

// Text without escapes comes back as a view into the input, other text as a view of scratch_,
// which the next escaped text overwrites. A key with escapes must therefore be used or copied
// before its value is read.
std::string_view JsonReader::readText()
{
    if (next() != '"')
        fail("esperado texto");
    const auto start = ++pos_;
    // The common case: no escapes, the text is a view into the body.
    while (pos_ < bytes_.size() && bytes_[pos_] != '"' && bytes_[pos_] != '\\'
           && static_cast<unsigned char>(bytes_[pos_]) >= 0x20)
        ++pos_;
    if (pos_ >= bytes_.size())
        fail("fim inesperado dos dados");
    if (bytes_[pos_] == '"') {
        const auto text = bytes_.substr(start, pos_ - start);
        ++pos_;
        if (!validUtf8(text))
            fail("texto não é UTF-8 válido");
        return text;
    }
    // An escape or a control character stopped the scan. The part already passed is kept and the
    // loop goes on from there; its own check then refuses a control character.
    scratch_.assign(bytes_.substr(start, pos_ - start));
    while (true) {
        if (pos_ >= bytes_.size())
            fail("fim inesperado dos dados");
        const char c = bytes_[pos_++];
        if (c == '"')
            break;
        if (static_cast<unsigned char>(c) < 0x20)
            fail("caractere de controle em texto");
        if (c != '\\') {
            scratch_ += c;
            continue;
        }
        if (pos_ >= bytes_.size())
            fail("fim inesperado dos dados");
        switch (bytes_[pos_++]) {
        case '"': scratch_ += '"'; break;
        case '\\': scratch_ += '\\'; break;
        case '/': scratch_ += '/'; break;
        case 'b': scratch_ += '\b'; break;
        case 'f': scratch_ += '\f'; break;
        case 'n': scratch_ += '\n'; break;
        case 'r': scratch_ += '\r'; break;
        case 't': scratch_ += '\t'; break;
        case 'u': {
            unsigned code = readHex4();
            if (code >= 0xdc00 && code <= 0xdfff)
                fail("escape \\u malformado");
            if (code >= 0xd800 && code <= 0xdbff) {
                if (bytes_.substr(pos_, 2) != "\\u")
                    fail("escape \\u malformado");
                pos_ += 2;
                const unsigned low = readHex4();
                if (low < 0xdc00 || low > 0xdfff)
                    fail("escape \\u malformado");
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            }
            appendUtf8(scratch_, code);
            break;
        }
        default:
            fail("escape malformado em texto");
        }
    }
    // Escapes cannot produce bad UTF-8, since lone surrogates were refused, but the raw bytes
    // copied around them can.
    if (!validUtf8(scratch_))
        fail("texto não é UTF-8 válido");
    return scratch_;
}

// The outermost container is depth 1, so with a limit of 2 a third level fails. This also bounds
// the recursion in skipValue().
void JsonReader::enter()
{
    if (++depth_ > maxDepth_)
        fail("aninhamento profundo demais");
}

Container JsonReader::openArray()
{
    if (next() != '[')
        fail("esperada lista");
    ++pos_;
    enter();
    return {};
}

Container JsonReader::openMap()
{
    if (next() != '{')
        fail("esperado mapa");
    ++pos_;
    enter();
    return {};
}

// Serves lists and maps alike: the first member takes no comma, later ones need one. The close is
// tested only before the comma, so in [1,] the comma is consumed, true is returned and the
// caller's read then fails on the ].
bool JsonReader::nextMember(Container& container, char close)
{
    const char c = next();
    if (c == close) {
        ++pos_;
        leave();
        return false;
    }
    if (!container.first) {
        if (c != ',')
            fail(std::string("esperado ',' ou '") + close + "'");
        ++pos_;
    }
    container.first = false;
    return true;
}

bool JsonReader::nextItem(Container& array)
{
    return nextMember(array, ']');
}

// Consumes the key and its colon, leaving the cursor before the value, which the caller must read
// or skip before the next call.
bool JsonReader::nextKey(Container& map, std::string_view& key)
{
    if (!nextMember(map, '}'))
        return false;
    if (next() != '"')
        fail("chave de mapa não é texto");
    key = readText();
    if (next() != ':')
        fail("esperado ':'");
    ++pos_;
    return true;
}

void JsonReader::skipValue()
{
    switch (peek()) {
    case Kind::Null:
        readNull();
        break;
    case Kind::Boolean:
        readBool();
        break;
    case Kind::Integer:
    case Kind::Float:
        // Read as a double so that skipping an integer too large for int64 does not fail.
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
