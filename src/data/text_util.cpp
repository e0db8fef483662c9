#include "text_util.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace data::text_util {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr std::uint64_t highBits = 0x8080808080808080ull;

std::uint64_t load8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

/// Continuation bytes (10xxxxxx) among the eight: bit 7 set and bit 6 clear.
int continuations(std::uint64_t word) { return std::popcount(word & ~(word << 1) & highBits); }

/// Length in bytes of the first `size` code points of the text (all of it when shorter), and
/// the code points in that part. Plain ASCII goes eight bytes at a time.
struct Prefix {
    std::size_t bytes;
    std::size_t points;
};

Prefix prefixOf(std::string_view text, std::size_t size)
{
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t seen = 0;
    while (n - i >= 8 && size - seen >= 8) {
        const std::uint64_t word = load8(p + i);
        if (word & highBits)
            break;
        i += 8;
        seen += 8;
    }
    for (; i < n; ++i) {
        if (!isContinuation(p[i])) {
            if (seen == size)
                break;
            ++seen;
        }
    }
    return {i, seen};
}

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
    std::size_t cont = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
        cont += static_cast<std::size_t>(continuations(load8(text.data() + i)));
    for (; i < text.size(); ++i)
        cont += isContinuation(text[i]);
    return text.size() - cont;
}

std::string_view cutToSize(std::string_view text, int size)
{
    if (size <= 0 || text.size() <= static_cast<std::size_t>(size))
        return text;
    return text.substr(0, prefixOf(text, static_cast<std::size_t>(size)).bytes);
}

void appendStored(std::string& out, std::string_view text, int size, bool fixed)
{
    if (!fixed || size <= 0) {
        out.append(cutToSize(text, size));
        return;
    }
    // One pass finds both the cut and the padding.
    const auto limit = static_cast<std::size_t>(size);
    const Prefix stored = prefixOf(text, limit);
    out.append(text.data(), stored.bytes);
    if (stored.points < limit)
        out.append(limit - stored.points, ' ');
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
