/*
 * Appends JSON to a string the caller owns. Values call separate() first, which places a comma
 * according to the count of the innermost container; key() places its own comma and makes the next
 * value skip that step. Begin and end calls must pair up, as nothing here checks it.
 */
#include "rpc/json_writer.h"

#include "rpc/wire.h"

#include <charconv>
#include <cmath>

namespace rpc::wire {

void JsonWriter::separate()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // In [1,2] the count is 0 before the 1 and 1 before the 2, so only the second gets a comma.
    if (!counts_.empty() && counts_.back()++ > 0)
        out_ += ',';
}

void JsonWriter::writeNull()
{
    separate();
    out_ += "null";
}

void JsonWriter::writeBool(bool value)
{
    separate();
    out_ += value ? "true" : "false";
}

void JsonWriter::writeInteger(std::int64_t value)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
}

void JsonWriter::writeDouble(double value)
{
    if (!std::isfinite(value))
        fail("número não finito não cabe em JSON");
    separate();
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    out_ += text;
    // to_chars gives the shortest text that reads back the same, so 2.0 comes out as 2 and needs
    // the fraction, while 1e+100 does not.
    if (text.find_first_of(".e") == std::string_view::npos)
        out_ += ".0";
}

void JsonWriter::quote(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out_ += '"';
    // Start of the run not yet copied; runs are appended whole when an escape or the end is
    // reached.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out_.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        default:
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 0xf];
        }
    }
    out_.append(text.substr(plain));
    out_ += '"';
}

void JsonWriter::writeText(std::string_view text)
{
    separate();
    quote(text);
}

void JsonWriter::beginArray(std::size_t)
{
    // Must precede the push: it counts the list in its parent, not in the list itself, whose first
    // item would then get a comma.
    separate();
    out_ += '[';
    counts_.push_back(0);
}

void JsonWriter::endArray()
{
    counts_.pop_back();
    out_ += ']';
}

void JsonWriter::beginMap(std::size_t)
{
    separate();
    out_ += '{';
    counts_.push_back(0);
}

void JsonWriter::key(std::string_view name)
{
    if (counts_.back()++ > 0)
        out_ += ',';
    quote(name);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::endMap()
{
    counts_.pop_back();
    out_ += '}';
}

}  // namespace rpc::wire
