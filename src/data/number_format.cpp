/*
 * Turns numbers into text through a pattern and typed text back into values, with plain functions
 * that share no state. formatNumber picks a semicolon-separated section by the number's sign,
 * readPattern reduces it to literals and digit counts, and applyPattern lays the rounded digits
 * out accordingly. parseNumber goes the other way: it rewrites the text as digits, a dot and
 * digits, which std::from_chars then reads whatever the locale. The parsers answer nullopt for
 * text they cannot read.
 */
#include "number_format.h"

#include "text_util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace data {

namespace {

// One section of a pattern, read into its parts.
struct Pattern {
    // Printed after the minus sign and before the digits; a section without placeholders keeps all
    // its text here.
    std::string prefix;
    std::string suffix;
    // False when the section has no unquoted 0 or #; such a section prints its literals and leaves
    // the number out.
    bool hasDigits = false;
    bool grouping = false;
    // Counts the integer places from the leftmost 0 on, later # included: "#,##0" gives 1, "0##"
    // gives 3.
    int minInteger = 0;
    // Place of the last 0 after the point: "0.0#" gives 1 here and 2 in maxDecimals.
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Splits at the semicolons outside quotes and keeps empty sections: "0;;-" gives "0", "" and "-".
// The result has at least one element, which formatNumber relies on for parts[0]. The views point
// into format and must not outlive it.
std::vector<std::string_view> sections(std::string_view format)
{
    std::vector<std::string_view> out;
    // Holds the quote character that is open, so that the other kind counts as plain text until
    // the same one closes it.
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(format.substr(start));
    return out;
}

// Strips the quotes while marking what they held, then finds the first and last placeholder. Text
// before them becomes the prefix, text after them the suffix, and the characters between are
// counted.
Pattern readPattern(std::string_view section)
{
    struct Token {
        char c;
        bool quoted;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            const std::size_t end = close == std::string_view::npos ? section.size() : close;
            for (std::size_t j = i + 1; j < end; ++j)
                tokens.push_back({section[j], true});
            i = end;
        } else {
            tokens.push_back({c, false});
        }
    }
    auto isPlaceholder = [&](std::size_t i) { return !tokens[i].quoted && (tokens[i].c == '0' || tokens[i].c == '#'); };
    auto isSign = [&](std::size_t i) { return !tokens[i].quoted && (tokens[i].c == '.' || tokens[i].c == ','); };

    Pattern p;
    // first keeps the value tokens.size() when no placeholder is found, which the test after the
    // loop checks.
    std::size_t first = tokens.size(), last = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (isPlaceholder(i)) {
            first = std::min(first, i);
            last = i;
        }
    if (first == tokens.size()) {
        for (const Token& t : tokens)
            p.prefix.push_back(t.c);
        return p;
    }
    // A point or comma directly before the first placeholder belongs to the number. In ".00" this
    // makes the point start the decimals instead of being a literal, so 0.5 prints as ",50".
    while (first > 0 && isSign(first - 1))
        --first;
    p.hasDigits = true;
    for (std::size_t i = 0; i < first; ++i)
        p.prefix.push_back(tokens[i].c);
    for (std::size_t i = last + 1; i < tokens.size(); ++i)
        p.suffix.push_back(tokens[i].c);

    bool inDecimals = false;
    bool requiredFromHere = false;
    for (std::size_t i = first; i <= last; ++i) {
        if (tokens[i].quoted)
            continue;
        const char c = tokens[i].c;
        if (c == '.') {
            inDecimals = true;
        } else if (c == ',') {
            // A comma anywhere among the integer places turns grouping on; where it stands does
            // not matter, since applyPattern groups by three.
            p.grouping = p.grouping || !inDecimals;
        } else if (c == '0' || c == '#') {
            if (inDecimals) {
                ++p.maxDecimals;
                if (c == '0')
                    p.minDecimals = p.maxDecimals;
            } else {
                requiredFromHere = requiredFromHere || c == '0';
                // The bool adds 0 or 1. In "#,##0" the three # come before any 0 and add nothing,
                // so the count ends at 1.
                p.minInteger += requiredFromHere;
            }
        }
    }
    return p;
}

// Decimal digits of |number| rounded half away from zero to `decimals` places, from the
// shortest text that reads back as the same double (so 2.675 rounds to 2.68 as typed).
void roundedDigits(double number, int decimals, std::string& integer, std::string& fraction)
{
    // Fixed notation writes every zero out: the largest doubles take 309 digits and the tiniest
    // some 330 characters, so 400 are enough.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(number), std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    const std::size_t point = text.find('.');
    integer = text.substr(0, point);
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (fraction.size() > static_cast<std::size_t>(decimals)) {
        // The first dropped digit alone decides: for 2.675 at two places it is '5', so 267 becomes
        // 268 and the result 2 and 68.
        const bool up = fraction[static_cast<std::size_t>(decimals)] >= '5';
        fraction.resize(static_cast<std::size_t>(decimals));
        if (up) {
            // Both parts are joined so that a carry can cross the point: 9.995 at two places gives
            // 999, then 000, and with the inserted 1 becomes 1000, that is 10 and 00.
            std::string digits = integer + fraction;
            int i = static_cast<int>(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<std::size_t>(i)] == '9') {
                    digits[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0)
                digits.insert(digits.begin(), '1');
            // Split from the right, because the carry may have made the integer part one digit
            // longer.
            integer = digits.substr(0, digits.size() - fraction.size());
            fraction = digits.substr(digits.size() - fraction.size());
        }
    }
    fraction.resize(static_cast<std::size_t>(decimals), '0');
}

// withSign is false when the chosen section was written for that sign and shows it by its own
// literals.
std::string applyPattern(double number, const Pattern& p, bool withSign)
{
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    std::string integer, fraction;
    roundedDigits(number, p.maxDecimals, integer, fraction);
    // Optional places lose their trailing zeros down to minDecimals: 1.5 with "0.0#" gives "1,5",
    // not "1,50".
    while (fraction.size() > static_cast<std::size_t>(p.minDecimals) && fraction.back() == '0')
        fraction.pop_back();
    std::size_t firstDigit = integer.find_first_not_of('0');
    // Leading zeros go first and are then refilled to minInteger, so 0.5 gives ",50" with "#.00"
    // but "0,50" with "0.00".
    integer = firstDigit == std::string::npos ? std::string() : integer.substr(firstDigit);
    if (integer.size() < static_cast<std::size_t>(p.minInteger))
        integer.insert(0, static_cast<std::size_t>(p.minInteger) - integer.size(), '0');
    if (p.grouping && integer.size() > 3) {
        std::string grouped;
        // The first group takes what is left over by threes, or a full three, so no dot leads: 7
        // digits start with 1, 6 digits with 3.
        const std::size_t lead = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
        grouped.append(integer, 0, lead);
        for (std::size_t i = lead; i < integer.size(); i += 3) {
            grouped.push_back('.');
            grouped.append(integer, i, 3);
        }
        integer = std::move(grouped);
    }
    // Judged on the digits to be shown, not on the number: -0.001 with "0.00" prints "0,00"
    // without a minus.
    const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (withSign && number < 0 && !zero)
        out.push_back('-');
    out += p.prefix;
    out += integer;
    if (!fraction.empty()) {
        out.push_back(',');
        out += fraction;
    }
    out += p.suffix;
    return out;
}

// True for an empty text as well; callers that need a digit test for that themselves.
bool allDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "1.234.567" -> "1234567"; empty when the dots are not thousands grouping.
std::string ungroup(std::string_view text)
{
    // The first group needs one to three digits and no leading zero, the others exactly three. So
    // "0.123" and "12.34" give an empty result, and parseNumber goes on to try them as decimals.
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view group = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!allDigits(group) || (first ? group.empty() || group.size() > 3 || group[0] == '0' : group.size() != 3))
            return {};
        out.append(group);
        first = false;
        if (dot == std::string_view::npos)
            return out;
        start = dot + 1;
    }
}

// Leaves out untouched on failure. A sign is refused because it is not a digit, and the callers'
// limit of four digits keeps the sum far from overflow.
bool readInt(std::string_view text, std::size_t minDigits, std::size_t maxDigits, int& out)
{
    if (text.size() < minDigits || text.size() > maxDigits || !allDigits(text))
        return false;
    out = 0;
    for (char c : text)
        out = out * 10 + (c - '0');
    return true;
}

std::string twoDigits(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

std::string formatNumber(double number, std::string_view format)
{
    // Infinities and NaN have no digits to lay out, so they leave before any pattern is read.
    if (!std::isfinite(number))
        return text_util::plainNumber(number);
    if (format.empty()) {
        char buf[64];
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0,3".
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::general, 15);
        std::string out = ec == std::errc() ? std::string(buf, end) : std::string();
        for (char& c : out) {
            if (c == '.')
                c = ',';
            else if (c == 'e')
                c = 'E';
        }
        return out;
    }
    const auto parts = sections(format);
    // The negative section gets the magnitude and no automatic minus: -5 with "0;(0)" gives "(5)".
    // If that section is empty, the first one is used with a minus.
    if (number < 0 && parts.size() >= 2 && !parts[1].empty())
        return applyPattern(-number, readPattern(parts[1]), false);
    // Tested on the exact value, before rounding: with "0.00;;nada" 0 gives "nada" but 0.001 gives
    // "0,00".
    if (number == 0 && parts.size() >= 3 && !parts[2].empty())
        return applyPattern(number, readPattern(parts[2]), false);
    return applyPattern(number, readPattern(parts[0]), true);
}

std::optional<double> parseNumber(std::string_view text)
{
    text = text_util::trimmed(text);
    // The percent sign is dropped without scaling: "12 %" reads as 12.
    if (!text.empty() && text.back() == '%')
        text = text_util::trimmed(text.substr(0, text.size() - 1));
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text_util::trimmed(text.substr(1));
    }
    if (text.empty())
        return std::nullopt;

    // A comma settles that dots before it are grouping; without one, their positions have to tell
    // grouping from a decimal point.
    std::string plain;
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        const std::string_view integer = text.substr(0, comma);
        const std::string_view fraction = text.substr(comma + 1);
        // Requiring digits only also turns away a second comma or a dot after it: "1,2,3" and
        // "1,234.5" fail, as does a lone ",".
        if (!allDigits(fraction) || (integer.empty() && fraction.empty()))
            return std::nullopt;
        if (integer.find('.') != std::string_view::npos) {
            plain = ungroup(integer);
            if (plain.empty())
                return std::nullopt;
        } else if (allDigits(integer)) {
            plain = integer.empty() ? "0" : std::string(integer);
        } else {
            return std::nullopt;
        }
        plain += '.';
        plain += fraction.empty() ? std::string_view("0") : fraction;
    } else {
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            if (!allDigits(text))
                return std::nullopt;
            plain = text;
        } else if (std::string grouped = ungroup(text); !grouped.empty()) {
            // Grouping is tried before the decimal reading: "1.234" becomes 1234, while "1.23"
            // falls through to the next branch, which allows a single dot.
            plain = std::move(grouped);
        } else if (text.find('.', dot + 1) == std::string_view::npos && allDigits(text.substr(0, dot)) &&
                   allDigits(text.substr(dot + 1)) && text.size() > 1) {
            // Both sides get a digit: ".5" becomes "0.5" and "5." becomes "5.0"; a lone "." has
            // failed the size test.
            plain = (dot == 0 ? "0" : "") + std::string(text);
            if (plain.back() == '.')
                plain += '0';
        } else {
            return std::nullopt;
        }
    }
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number too large for a double comes back as an error code and gives nullopt, not infinity.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string formatDate(Date date)
{
    int y = 0, m = 0, d = 0;
    date.toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

std::string formatDateTime(DateTime moment)
{
    return formatDate(moment.date()) + " " + twoDigits(moment.hour()) + ":" + twoDigits(moment.minute()) + ":" +
           twoDigits(moment.second());
}

std::string formatTime(DateTime moment) { return twoDigits(moment.hour()) + ":" + twoDigits(moment.minute()); }

std::optional<Date> parseDate(std::string_view text)
{
    text = text_util::trimmed(text);
    const std::size_t a = text.find('/');
    // A missing first slash carries over to b, so one test covers both.
    const std::size_t b = a == std::string_view::npos ? a : text.find('/', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    const std::string_view yearText = text.substr(b + 1);
    // The size test is needed beside readInt, whose range of 2 to 4 would let a three-digit year
    // through. "1/2/26" passes and means 1 February 2026.
    if (!readInt(text.substr(0, a), 1, 2, d) || !readInt(text.substr(a + 1, b - a - 1), 1, 2, m) ||
        !(yearText.size() == 2 || yearText.size() == 4) || !readInt(yearText, 2, 4, y))
        return std::nullopt;
    if (yearText.size() == 2)
        y += 2000;
    return Date::fromYmd(y, m, d);
}

std::optional<DateTime> parseDateTime(std::string_view text)
{
    text = text_util::trimmed(text);
    // The first blank ends the date; without one, substr takes the whole text.
    const std::size_t space = text.find(' ');
    const auto date = parseDate(text.substr(0, space));
    if (!date)
        return std::nullopt;
    if (space == std::string_view::npos)
        return DateTime::fromParts(*date, 0, 0, 0);
    const std::string_view time = text_util::trimmed(text.substr(space + 1));
    const std::size_t c1 = time.find(':');
    if (c1 == std::string_view::npos)
        return std::nullopt;
    const std::size_t c2 = time.find(':', c1 + 1);
    int h = 0, mi = 0, s = 0;
    // The hour may have one digit, minutes and seconds need two: "9:05" passes, "9:5" does not.
    if (!readInt(time.substr(0, c1), 1, 2, h) ||
        !readInt(time.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1), 2, 2, mi) ||
        (c2 != std::string_view::npos && !readInt(time.substr(c2 + 1), 2, 2, s)))
        return std::nullopt;
    return DateTime::fromParts(*date, h, mi, s);
}

}  // namespace data
