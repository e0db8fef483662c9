/*
 * Converts the layer's values between kinds and does the calendar arithmetic underneath. Dates are
 * day counts from 1970-01-01 and moments are seconds from that midnight, so parsing, printing and
 * splitting come down to integer arithmetic that also holds before 1970. The factories check
 * ranges and answer nullopt for impossible parts, and the ISO parsers end in those factories.
 * Value's conversions switch on the stored kind, try the text forms in a fixed order and throw
 * DataError where no reading exists.
 */
#include "value.h"

#include "messages.h"
#include "number_format.h"
#include "text_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace data {

namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Day counts of the proleptic Gregorian calendar (H. Hinnant's civil-date algorithms).
std::int32_t daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. 1970-01-01 becomes year 1969: era 4, year 369 of the era, day 306. That
    // makes 4 * 146097 + 135080 = 719468, and taking off the offset gives day 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool readInt(std::string_view text, int& out)
{
    if (text.empty())
        return false;
    // from_chars would accept a leading minus, so "-5" in a two-character field has to be stopped
    // here.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Division in C++ truncates toward zero; this rounds down instead, so second -1 falls on day -1
// and not on day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string twoDigits(int n)
{
    char buf[3] = {char('0' + n / 10 % 10), char('0' + n % 10), 0};
    return buf;
}

}  // namespace

std::optional<Date> Date::fromYmd(int year, int month, int day)
{
    // The month is tested before daysInMonth runs, because that function indexes its twelve-entry
    // table with it.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return Date{daysFromCivil(year, month, day)};
}

std::optional<Date> Date::parseIso(std::string_view text)
{
    int y = 0, m = 0, d = 0;
    // The length is checked first, so the fixed positions read after it exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !readInt(text.substr(0, 4), y) ||
        !readInt(text.substr(5, 2), m) || !readInt(text.substr(8, 2), d))
        return std::nullopt;
    return fromYmd(y, m, d);
}

void Date::toYmd(int& year, int& month, int& day) const
{
    const int z = days + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The last term is 1 only on the era's final
    // day, 146096, and keeps that day in year 399 instead of 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March = 0, so 10 and 11 are January and February, which the next line
    // moves into the following calendar year.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2);
}

std::string Date::toIso() const
{
    int y = 0, m = 0, d = 0;
    toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// The remainder of a negative day count is negative, so 7 is added before the final modulo: day -1
// gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
int Date::weekDay() const
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

std::optional<DateTime> DateTime::fromParts(Date date, int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The day count is widened before multiplying, since 32 bits of seconds run out in January
    // 2038.
    return DateTime{std::int64_t{date.days} * secondsPerDay + hour * 3600 + minute * 60 + second};
}

std::optional<DateTime> DateTime::parseIso(std::string_view text)
{
    if (text.size() != 19 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto date = Date::parseIso(text.substr(0, 10));
    int h = 0, mi = 0, s = 0;
    if (!date || !readInt(text.substr(11, 2), h) || !readInt(text.substr(14, 2), mi) || !readInt(text.substr(17, 2), s))
        return std::nullopt;
    return fromParts(*date, h, mi, s);
}

Date DateTime::date() const { return Date{static_cast<std::int32_t>(floorDiv(seconds, secondsPerDay))}; }

int DateTime::secondsOfDay() const
{
    // The result stays within 0 to 86399 before 1970 too: second -1 gives -1 + 86400 = 86399,
    // which is 23:59:59.
    return static_cast<int>(seconds - floorDiv(seconds, secondsPerDay) * secondsPerDay);
}

std::string DateTime::toIso() const
{
    return date().toIso() + "T" + twoDigits(hour()) + ":" + twoDigits(minute()) + ":" + twoDigits(second());
}

std::string Value::toString() const
{
    switch (kind()) {
    case ValueKind::Null: return {};
    case ValueKind::Text: return text();
    case ValueKind::Integer: return std::to_string(integer());
    case ValueKind::Float: return text_util::plainNumber(real());
    case ValueKind::Date: return date().toIso();
    case ValueKind::DateTime: return dateTime().toIso();
    }
    return {};
}

double Value::toDouble() const
{
    switch (kind()) {
    case ValueKind::Null: return 0;
    case ValueKind::Integer: return static_cast<double>(integer());
    case ValueKind::Float: return real();
    case ValueKind::Text: {
        const std::string_view t = text_util::trimmed(text());
        if (t.empty())
            return 0;
        // The plain form wins when both could read the text: "1.234" is a little over one, not a
        // grouped thousand.
        if (auto plain = text_util::readPlainNumber(t))
            return *plain;
        if (auto local = parseNumber(t))
            return *local;
        throw DataError(messages::notANumber(text()));
    }
    case ValueKind::Date:
    case ValueKind::DateTime: break;
    }
    throw DataError(messages::notANumber(toString()));
}

std::int64_t Value::toInteger() const
{
    switch (kind()) {
    case ValueKind::Integer: return integer();
    case ValueKind::Null: return 0;
    case ValueKind::Float:
    case ValueKind::Text: {
        const double d = toDouble();
        // The bound lies just under 2^63, about 9.22e18, because llround has no defined result for
        // a value that does not fit.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw DataError(messages::notAnInteger(toString()));
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(d);
    }
    case ValueKind::Date:
    case ValueKind::DateTime: break;
    }
    throw DataError(messages::notAnInteger(toString()));
}

std::optional<Date> Value::toDate() const
{
    switch (kind()) {
    case ValueKind::Null: return std::nullopt;
    case ValueKind::Date: return date();
    case ValueKind::DateTime: return dateTime().date();
    case ValueKind::Text: {
        const std::string_view t = text_util::trimmed(text());
        if (t.empty())
            return std::nullopt;
        // ISO forms are tried before local ones, and a date before a moment; when a moment
        // matches, its time of day is dropped.
        if (auto iso = Date::parseIso(t))
            return iso;
        if (auto isoMoment = DateTime::parseIso(t))
            return isoMoment->date();
        if (auto local = parseDate(t))
            return local;
        if (auto localMoment = parseDateTime(t))
            return localMoment->date();
        throw DataError(messages::notADate(text()));
    }
    case ValueKind::Integer:
    case ValueKind::Float: break;
    }
    throw DataError(messages::notADate(toString()));
}

std::optional<DateTime> Value::toDateTime() const
{
    switch (kind()) {
    case ValueKind::Null: return std::nullopt;
    case ValueKind::DateTime: return dateTime();
    case ValueKind::Date: return DateTime{std::int64_t{date().days} * secondsPerDay};
    case ValueKind::Text: {
        const std::string_view t = text_util::trimmed(text());
        if (t.empty())
            return std::nullopt;
        if (auto iso = DateTime::parseIso(t))
            return iso;
        // A day without a time counts as its midnight, the same as a stored Date above.
        if (auto isoDay = Date::parseIso(t))
            return DateTime{std::int64_t{isoDay->days} * secondsPerDay};
        if (auto local = parseDateTime(t))
            return local;
        throw DataError(messages::notADateTime(text()));
    }
    case ValueKind::Integer:
    case ValueKind::Float: break;
    }
    throw DataError(messages::notADateTime(toString()));
}

}  // namespace data
