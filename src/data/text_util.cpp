#include "text_util.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace data::text_util {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Folds one character starting at text[i] to lower case and advances i. ASCII letters and the
// two-byte Latin-1 capitals (U+00C0..U+00DE except U+00D7) are folded; everything else compares as is.
unsigned foldNext(std::string_view text, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
        ++i;
        return c + 32u;
    }
    if (c == 0xC3 && i + 1 < text.size()) {
        unsigned next = static_cast<unsigned char>(text[i + 1]);
        i += 2;
        if (next >= 0x80 && next <= 0x9E && next != 0x97)
            next += 0x20;
        return 0xC300u | next;
    }
    ++i;
    return c;
}

}  // namespace

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return withoutTrailingBlanks(text);
}

std::string_view withoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t codePoints(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += !isContinuation(c);
    return n;
}

std::string_view cutToSize(std::string_view text, int size)
{
    if (size <= 0 || text.size() <= static_cast<std::size_t>(size))
        return text;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isContinuation(text[i]) && seen++ == static_cast<std::size_t>(size))
            return text.substr(0, i);
    }
    return text;
}

void appendStored(std::string& out, std::string_view text, int size, bool fixed)
{
    const std::string_view cut = cutToSize(text, size);
    out.append(cut);
    if (fixed && size > 0) {
        const std::size_t have = codePoints(cut);
        if (have < static_cast<std::size_t>(size))
            out.append(static_cast<std::size_t>(size) - have, ' ');
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (foldNext(a, i) != foldNext(b, j))
            return false;
    return i == a.size() && j == b.size();
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    std::size_t i = 0, j = 0;
    while (i < text.size() && j < prefix.size())
        if (foldNext(text, i) != foldNext(prefix, j))
            return false;
    return j == prefix.size();
}

std::string plainNumber(double number)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::optional<double> readPlainNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace data::text_util
