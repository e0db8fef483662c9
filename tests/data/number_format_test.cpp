/*
 * Checks the conversions between numbers, dates and times and their Brazilian text, in both
 * directions. Number formatting is driven by a pattern, and an empty pattern gives a plain form.
 * Parsing returns an empty optional for text it refuses.
 */
#include "data/number_format.h"

#include <gtest/gtest.h>

namespace data {
namespace {

TEST(FormatNumberTest, BrazilianPatterns)
{
    struct Case {
        double number;
        const char* format;
        const char* text;
    };
    // Rounding carries into the grouping, as 999.995 gives 1.000,00, and 2.675 gives 2,68 although
    // its binary value lies slightly below. A value rounded to zero loses its sign. The percent
    // sign does not scale: 12.5 gives 12,50 %. After a semicolon the second section formats
    // negatives and supplies its own sign or brackets, and the third formats zero.
    const Case cases[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0, "#,##0.00", "0,00"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {999.995, "#,##0.00", "1.000,00"},
        {2.675, "0.00", "2,68"},
        {-0.001, "0.00", "0,00"},
        {12.5, "0.00", "12,50"},
        {12.5, "#0.00 %", "12,50 %"},
        {1234.5, "#0.00 %", "1234,50 %"},
        {7, "#0.00", "7,00"},
        {0.5, "#.00", ",50"},
        {12.345, "#.00", "12,35"},
        {12.3, "#,##0.##", "12,3"},
        {12, "#,##0.##", "12"},
        {5, "'R$ '#,##0.00", "R$ 5,00"},
        {-5, "#,##0.00;(#,##0.00)", "(5,00)"},
        {0, "#,##0.00;-#,##0.00;zero", "zero"},
        {42, "0000", "0042"},
        {1234.5, "", "1234,5"},
        {0.1 + 0.2, "", "0,3"},
        {-3, "", "-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.number, c.format), c.text) << c.number << " with " << c.format;
}

TEST(ParseNumberTest, ReadsWhatUsersType)
{
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    // A single dot is ambiguous: 1.234 groups thousands, while 12.5 and 0.500 are decimals,
    // because one digit after the dot or a lone leading zero rules out a group. Exponents and nan
    // are refused, though strtod would take them.
    const Case cases[] = {
        {"1.234,56", 1234.56},
        {"1234,56", 1234.56},
        {"-3", -3},
        {" 12 ", 12},
        {"12,5 %", 12.5},
        {"1.234", 1234},
        {"1.234.567", 1234567},
        {"12.5", 12.5},
        {"0.500", 0.5},
        {",5", 0.5},
        {"12,", 12},
        {"+7", 7},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.23,4", std::nullopt},
        {"1,234.5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12a", std::nullopt},
        {"1e5", std::nullopt},
        {"nan", std::nullopt},
        {"--1", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto number = parseNumber(c.text);
        // Stops the test on a mismatch, so the dereferences below have both values.
        ASSERT_EQ(number.has_value(), c.number.has_value());
        if (number) {
            EXPECT_DOUBLE_EQ(*number, *c.number);
        }
    }
}

TEST(DateFormatTest, FormatsAndParsesDayMonthYear)
{
    const Date day = *Date::fromYmd(2026, 3, 7);
    EXPECT_EQ(formatDate(day), "07/03/2026");
    const DateTime moment = *DateTime::fromParts(day, 9, 5, 3);
    EXPECT_EQ(formatDateTime(moment), "07/03/2026 09:05:03");
    EXPECT_EQ(formatTime(moment), "09:05");

    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    // The two-digit year 26 reads as 2026, and a three-digit one is refused. 29 February is
    // accepted for 2024, a leap year, and refused for 2026.
    const Case cases[] = {
        {"07/03/2026", day},
        {"7/3/2026", day},
        {"07/03/26", day},
        {" 07/03/2026 ", day},
        {"29/02/2024", Date::fromYmd(2024, 2, 29)},
        {"29/02/2026", std::nullopt},
        {"32/13/2026", std::nullopt},
        {"00/01/2026", std::nullopt},
        {"07/03", std::nullopt},
        {"07/03/202", std::nullopt},
        {"07-03-2026", std::nullopt},
        {"aa/bb/cccc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDate(c.text), c.date) << c.text;
}

TEST(DateFormatTest, ParsesDateAndTime)
{
    const Date day = *Date::fromYmd(2026, 3, 7);
    // Seconds, or the whole time, may be left out and count as zero. The hour may have one digit,
    // the minutes need two, and 24:00 is refused.
    EXPECT_EQ(parseDateTime("07/03/2026 09:30"), DateTime::fromParts(day, 9, 30));
    EXPECT_EQ(parseDateTime("07/03/2026 9:30:15"), DateTime::fromParts(day, 9, 30, 15));
    EXPECT_EQ(parseDateTime("07/03/2026"), DateTime::fromParts(day, 0, 0));
    EXPECT_FALSE(parseDateTime("07/03/2026 24:00"));
    EXPECT_FALSE(parseDateTime("07/03/2026 09:3"));
    EXPECT_FALSE(parseDateTime("07/03/2026 x"));
}

}  // namespace
}  // namespace data
