/*
 * Checks dates, moments and the conversions of Value without any record set. A Date holds a count
 * of days and a DateTime splits into such a date and a time of day. Parsing malformed ISO text
 * gives an empty result, while a Value that cannot be converted throws a DataError with a message
 * for the user.
 */
#include "data/value.h"

#include <gtest/gtest.h>

namespace data {
namespace {

TEST(DateTest, RoundTripsThroughYearMonthDay)
{
    struct Case {
        int y, m, d;
        std::int32_t days;
        int weekDay;
    };
    // Days count from 1970-01-01, which is day 0, and weekdays from Sunday as 0. Day -1 must give
    // weekday 3, which a plain remainder of a negative number would miss.
    const Case cases[] = {
        {1970, 1, 1, 0, 4},       {2000, 2, 29, 11016, 2}, {1969, 12, 31, -1, 3},
        {2026, 12, 18, 20805, 5}, {1900, 3, 1, -25508, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        auto date = Date::fromYmd(c.y, c.m, c.d);
        ASSERT_TRUE(date);
        EXPECT_EQ(date->days, c.days);
        EXPECT_EQ(date->weekDay(), c.weekDay);
        int y = 0, m = 0, d = 0;
        date->toYmd(y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateTest, ParsesIsoTextAndRejectsImpossibleDays)
{
    EXPECT_EQ(Date::parseIso("2026-02-28")->toIso(), "2026-02-28");
    // Covers a 29 February outside a leap year, a month 13, missing zeros or dashes, empty text, a
    // stray letter and the year 0.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "20260101", "", "2026-02-2x", "0000-01-01"})
        EXPECT_FALSE(Date::parseIso(bad)) << bad;
}

TEST(DateTimeTest, SplitsIntoDateAndTimeOfDay)
{
    auto moment = DateTime::parseIso("2026-12-18 09:30:15");
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->date().toIso(), "2026-12-18");
    EXPECT_EQ(moment->hour(), 9);
    EXPECT_EQ(moment->minute(), 30);
    EXPECT_EQ(moment->second(), 15);
    EXPECT_EQ(moment->toIso(), "2026-12-18T09:30:15");
    // Before 1970 the time of day still counts forward from midnight.
    auto old = DateTime::parseIso("1969-12-31T23:00:00");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->date().toIso(), "1969-12-31");
    EXPECT_EQ(old->hour(), 23);
    EXPECT_FALSE(DateTime::parseIso("2026-12-18T24:00:00"));
    EXPECT_FALSE(DateTime::fromParts(Date{}, 10, 60));
}

TEST(ValueTest, ConvertingAccessors)
{
    EXPECT_EQ(Value().toString(), "");
    EXPECT_EQ(Value(12.5).toString(), "12.5");
    EXPECT_EQ(Value(3.0).toString(), "3");
    EXPECT_EQ(Value(std::int64_t{-7}).toString(), "-7");
    EXPECT_EQ(Value(*Date::fromYmd(2026, 1, 2)).toString(), "2026-01-02");
    EXPECT_DOUBLE_EQ(Value("12.5").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Value("1.234,5").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(Value("  ").toDouble(), 0);
    // A half rounds away from zero here, 2.5 to 3; rounding to the even neighbour would give 2.
    EXPECT_EQ(Value(2.5).toInteger(), 3);
    EXPECT_EQ(Value("0000000007").toInteger(), 7);
    EXPECT_FALSE(Value().toDate());
    EXPECT_EQ(Value("18/12/2026").toDate()->toIso(), "2026-12-18");
    EXPECT_EQ(Value(*Date::fromYmd(2026, 1, 2)).toDateTime()->toIso(), "2026-01-02T00:00:00");
}

TEST(ValueTest, UnreadableTextIsAUserError)
{
    try {
        (void)Value("abc").toDouble();
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um valor numérico válido.");
    }
    // Common number parsers accept "nan", so it has to be refused explicitly.
    EXPECT_THROW((void)Value("nan").toDouble(), DataError);
    EXPECT_THROW((void)Value("32/13/2026").toDate(), DataError);
    // A date is not silently turned into its count of days.
    EXPECT_THROW((void)Value(*Date::fromYmd(2026, 1, 2)).toDouble(), DataError);
}

}  // namespace
}  // namespace data
