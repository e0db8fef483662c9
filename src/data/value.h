#pragma once
// Scalar values of record-set fields and remote-call arguments.
//
// Dates carry no time zone: the screen's users and the server share one local calendar.
// A date is a day number counted from 1970-01-01; a date-time is seconds from its midnight.
// "No date" (the old toolkit's date 0) is a null value, never a Date.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace data {

/// Every failure of this layer: unknown field, malformed filter, wrong state, bad conversion.
/// The text is a message for the user, in Portuguese.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Date {
    std::int32_t days = 0;

    static std::optional<Date> fromYmd(int year, int month, int day);
    /// "YYYY-MM-DD"; nullopt for anything else or an impossible day.
    static std::optional<Date> parseIso(std::string_view text);
    void toYmd(int& year, int& month, int& day) const;
    std::string toIso() const;
    /// Day of the week, 0 = Sunday.
    int weekDay() const;

    auto operator<=>(const Date&) const = default;
};

struct DateTime {
    std::int64_t seconds = 0;

    static std::optional<DateTime> fromParts(Date date, int hour, int minute, int second = 0);
    /// "YYYY-MM-DDTHH:MM:SS" (a space in place of the T is accepted too).
    static std::optional<DateTime> parseIso(std::string_view text);
    Date date() const;
    int secondsOfDay() const;
    int hour() const { return secondsOfDay() / 3600; }
    int minute() const { return secondsOfDay() / 60 % 60; }
    int second() const { return secondsOfDay() % 60; }
    std::string toIso() const;

    auto operator<=>(const DateTime&) const = default;
};

enum class ValueKind { Null, Text, Integer, Float, Date, DateTime };

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::string text) : v_(std::move(text)) {}
    Value(std::string_view text) : v_(std::string(text)) {}
    Value(const char* text) : v_(std::string(text)) {}
    Value(std::int64_t number) : v_(number) {}
    Value(int number) : v_(std::int64_t{number}) {}
    Value(double number) : v_(number) {}
    Value(Date date) : v_(date) {}
    Value(DateTime moment) : v_(moment) {}

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    bool isNull() const { return kind() == ValueKind::Null; }

    /// Exact accessors: the value must be of that kind.
    const std::string& text() const { return std::get<std::string>(v_); }
    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    double real() const { return std::get<double>(v_); }
    Date date() const { return std::get<Date>(v_); }
    DateTime dateTime() const { return std::get<DateTime>(v_); }

    /// Converting accessors, as a bound field reads a value of another kind: null gives "", 0,
    /// or nullopt; numbers print in plain "C" form; dates as ISO text. Text is read in the
    /// "C" form first, then the Brazilian one (number_format.h); blank text is 0 or nullopt,
    /// any other unreadable text throws DataError. A date read as a number is an error too.
    std::string toString() const;
    double toDouble() const;
    std::int64_t toInteger() const;
    std::optional<Date> toDate() const;
    std::optional<DateTime> toDateTime() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::string, std::int64_t, double, Date, DateTime> v_;
};

}  // namespace data
