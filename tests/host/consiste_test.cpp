/*
 * Tables of cases pin down small helpers for text, numbers, dates and server answers. In each
 * parameterized group a struct holds the input and the expected result, an otherwise empty fixture
 * receives it, and one test body runs per row, so a new situation usually needs just a new row.
 * Plain tests cover what does not fit a table: rejected arguments, raised aborts and arguments
 * that are overwritten. Helpers that change their arguments are checked through the variables
 * passed in. The tests share no state and can run in any order.
 */
#include "host/consiste.h"

#include "data/number_format.h"
#include "host/controls/edit_mask.h"
#include "host/error_path.h"

#include <gtest/gtest.h>

namespace {

using host::Ajusta;

// The name becomes the suffix of the generated test name, so it must be unique within its suite
// and use letters, digits or underscores only. The width is a minimum: longer text is not cut.
struct AjustaCase {
    const char* name;
    const char* in;
    int width;
    const char* out;
};

class AjustaTest : public testing::TestWithParam<AjustaCase> {};

TEST_P(AjustaTest, PadsWithZerosOnTheLeft)
{
    const AjustaCase& c = GetParam();
    EXPECT_EQ(Ajusta(QString::fromUtf8(c.in), c.width), QString::fromUtf8(c.out));
}

// Blanks are trimmed before padding: " 7 " becomes "7", then two zeros fill it to "007". Text that
// is empty after trimming stays empty instead of turning into "0000", so a field left blank does
// not look like number zero. Letters are padded like digits.
INSTANTIATE_TEST_SUITE_P(Widths, AjustaTest,
                         testing::Values(AjustaCase{"branch", "1", 4, "0001"},
                                         AjustaCase{"order", "5", 10, "0000000005"},
                                         AjustaCase{"operator", "42", 12, "000000000042"},
                                         AjustaCase{"full", "1234", 4, "1234"},
                                         AjustaCase{"blanksAround", " 7 ", 3, "007"},
                                         AjustaCase{"empty", "", 4, ""},
                                         AjustaCase{"blankOnly", "   ", 4, ""},
                                         AjustaCase{"tooLongKept", "123456", 4, "123456"},
                                         AjustaCase{"letters", "AB", 4, "00AB"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct RoundCase {
    const char* name;
    double in;
    int decimals;
    double out;
};

class RoundDecTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundDecTest, RoundsHalfAwayFromZeroOnTheWrittenNumber)
{
    const RoundCase& c = GetParam();
    // The comparison allows a few units in the last place, so an expected value can be written as
    // a plain decimal.
    EXPECT_DOUBLE_EQ(host::RoundDec(c.in, c.decimals), c.out);
}

// The double nearest 1.005 lies slightly below it, so scaling by 100 and rounding would give 1.00;
// the expected 1.01 follows the decimal as written. 10.0049 must be rounded once: going through
// 10.005 would wrongly lift it to 10.01. 123456789.125 is exact in binary, so its .13 shows that
// halves do not go to the even digit. Negative halves move away from zero, as -2.5 to -3.
INSTANTIATE_TEST_SUITE_P(Halves, RoundDecTest,
                         testing::Values(RoundCase{"halfUp", 10.005, 2, 10.01},
                                         RoundCase{"binaryBelowHalf", 1.005, 2, 1.01},
                                         RoundCase{"binaryBelowHalf2", 2.675, 2, 2.68},
                                         RoundCase{"belowHalf", 10.004, 2, 10.0},
                                         RoundCase{"costCase", 10.0049, 2, 10.0},
                                         RoundCase{"negativeHalf", -2.5, 0, -3.0},
                                         RoundCase{"negativeCents", -1.005, 2, -1.01},
                                         RoundCase{"carry", 9.995, 2, 10.0},
                                         RoundCase{"zero", 0.0, 2, 0.0},
                                         RoundCase{"tiny", 0.004, 2, 0.0},
                                         RoundCase{"tinyHalf", 0.005, 2, 0.01},
                                         RoundCase{"large", 123456789.125, 2, 123456789.13},
                                         RoundCase{"alreadyRound", 3.5, 2, 3.5}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RoundDec, RejectsImpossiblePlaces)
{
    // A negative count and ten places are both refused with an exception rather than clamped to
    // the nearest usable count.
    EXPECT_THROW(host::RoundDec(1.0, -1), std::invalid_argument);
    EXPECT_THROW(host::RoundDec(1.0, 10), std::invalid_argument);
}

// These cases have no name, so the framework numbers them by position and reordering the rows
// changes which test a number means.
struct KindCase {
    const char* kind;
    const char* stored;
    const char* shown;
};

class PictPessTest : public testing::TestWithParam<KindCase> {};

TEST_P(PictPessTest, MaskPerRegistrationKind)
{
    const KindCase& c = GetParam();
    // The mask is judged by its effect on stored digits, so this covers choosing the mask and
    // applying it together.
    EXPECT_EQ(host::FormatMaskText(host::PictPess(QString::fromUtf8(c.kind)), QString::fromUtf8(c.stored)),
              QString::fromUtf8(c.shown));
}

// Eleven digits are grouped 3-3-3-2 for "F", and fourteen as 2-3-3-4-2 for "J". An unknown or
// blank kind leaves 777 as it is.
INSTANTIATE_TEST_SUITE_P(Kinds, PictPessTest,
                         testing::Values(KindCase{"F", "12345678901", "123.456.789-01"},
                                         KindCase{"J", "12345678000195", "12.345.678/0001-95"},
                                         KindCase{"X", "777", "777"},
                                         KindCase{"", "777", "777"}));

TEST(PictPess, NoMaskForUnknownKinds)
{
    // Looks at the mask itself: a mask that merely happened to leave 777 unchanged would pass the
    // table above but not this check.
    EXPECT_TRUE(host::PictPess(QStringLiteral("E")).isEmpty());
    EXPECT_FALSE(host::PictPess(QStringLiteral("F")).isEmpty());
}

struct InscricaoCase {
    const char* name;
    const char* in;
    const char* number;
    const char* kind;
};

class AjustaInscricaoTest : public testing::TestWithParam<InscricaoCase> {};

TEST_P(AjustaInscricaoTest, SplitsNumberAndKind)
{
    const InscricaoCase& c = GetParam();
    QString number = QString::fromUtf8(c.in);
    // The starting value is one that no case expects, so a kind left untouched is noticed, also
    // where the expected kind is blank.
    QString kind = QStringLiteral("?");
    // Both arguments are overwritten: the number goes in with its prefix and comes back as bare
    // digits.
    host::Ajusta_Inscricao(number, kind);
    EXPECT_EQ(number, QString::fromUtf8(c.number));
    EXPECT_EQ(kind, QString::fromUtf8(c.kind));
}

// The leading "C" and the punctuation go first, then the digit count decides. Nine digits are
// padded to eleven and give "F"; twelve are padded to fourteen and give "J". Fifteen fit neither,
// so the digits are kept and the kind is blank. With no digits at all, both results are blank.
INSTANTIATE_TEST_SUITE_P(Numbers, AjustaInscricaoTest,
                         testing::Values(InscricaoCase{"cpf", "C12345678901", "12345678901", "F"},
                                         InscricaoCase{"shortCpfPadded", "C345678901", "00345678901", "F"},
                                         InscricaoCase{"cnpj", "C12345678000195", "12345678000195", "J"},
                                         InscricaoCase{"shortCnpjPadded", "C345678000195", "00345678000195", "J"},
                                         InscricaoCase{"punctuationDropped", "C123.456.789-01", "12345678901", "F"},
                                         InscricaoCase{"empty", "C", "", ""},
                                         InscricaoCase{"nothing", "", "", ""},
                                         InscricaoCase{"tooLong", "C123456789012345", "123456789012345", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// The last two digits of a duration are minutes and those before them are hours, which may run
// past 23 and take three digits.
struct SomaCase {
    const char* name;
    const char* duration;
    const char* time;
    const char* date;
    const char* result;
};

class SomaHtoDTest : public testing::TestWithParam<SomaCase> {};

TEST_P(SomaHtoDTest, AddsHoursAndMinutesByTheCalendar)
{
    const SomaCase& c = GetParam();
    const auto date = data::parseDate(c.date);
    // Stops here on a date that does not parse, because the next line dereferences it.
    ASSERT_TRUE(date);
    const data::DateTime got = host::SomaHtoD(QString::fromUtf8(c.duration), QString::fromUtf8(c.time), *date);
    EXPECT_EQ(data::formatDateTime(got), c.result);
}

// "10000" is 100 hours, or 4 days and 4 hours, which takes 01/02 at midnight to 05/02 at 04:00.
// 23:45 plus 1:30 crosses both midnight and the year's end. 2028 is a leap year, so a day after
// 28/02 is 29/02. A blank duration adds nothing.
INSTANTIATE_TEST_SUITE_P(Durations, SomaHtoDTest,
                         testing::Values(SomaCase{"sameDay", "0200", "1030", "18/12/2026", "18/12/2026 12:30:00"},
                                         SomaCase{"leadTimeHours", "4800", "0915", "18/12/2026", "20/12/2026 09:15:00"},
                                         SomaCase{"pastMidnight", "0130", "2345", "31/12/2026", "01/01/2027 01:15:00"},
                                         SomaCase{"threeDigitHours", "10000", "0000", "01/02/2028", "05/02/2028 04:00:00"},
                                         SomaCase{"leapDay", "2400", "1200", "28/02/2028", "29/02/2028 12:00:00"},
                                         SomaCase{"blankDuration", "", "0800", "18/12/2026", "18/12/2026 08:00:00"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SomaHtoD, RefusesTextsThatAreNoTimes)
{
    const data::Date day = *data::parseDate("18/12/2026");
    // The duration is valid in the first two calls and the time in the last two, so each abort has
    // one cause. Minutes stop at 59 in durations too, although their hours are not limited to a
    // day.
    EXPECT_THROW(host::SomaHtoD(QStringLiteral("0200"), QStringLiteral("2460"), day), host::AbortError);
    EXPECT_THROW(host::SomaHtoD(QStringLiteral("0200"), QStringLiteral("2500"), day), host::AbortError);
    EXPECT_THROW(host::SomaHtoD(QStringLiteral("2h"), QStringLiteral("1000"), day), host::AbortError);
    EXPECT_THROW(host::SomaHtoD(QStringLiteral("0270"), QStringLiteral("1000"), day), host::AbortError);
}

TEST(EmptyString, BlankIsEmpty)
{
    EXPECT_TRUE(host::EmptyString(QString()));
    EXPECT_TRUE(host::EmptyString(QStringLiteral("  \t")));
    EXPECT_FALSE(host::EmptyString(QStringLiteral(" a ")));
}

TEST(CheckResultServ, RaisesTheServerTextOrGivesThePayload)
{
    // Starts with a text so that the later 42 can only have come from the answer.
    rpc::Variant payload = rpc::Variant("antes");
    EXPECT_TRUE(host::CheckResultServ(rpc::Answer::success(rpc::Variant(42)), true, 0, payload));
    EXPECT_EQ(payload.asInteger(), 42);

    // The accented letters also check that the server's text reaches the exception with its
    // encoding intact.
    const rpc::Answer failed = rpc::Answer::failure("Encomenda não está pendente.");
    try {
        host::CheckResultServ(failed, true, 0, payload);
        FAIL() << "no abort";
    } catch (const host::AbortError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Encomenda não está pendente."));
    }
    // With the flag off, the same failure is reported by the return value instead of an abort.
    EXPECT_FALSE(host::CheckResultServ(failed, false, 0, payload));
    EXPECT_EQ(payload.asInteger(), 42) << "a failed answer leaves the payload alone";
    // The answer has failed and raising is on, yet the bad index is what gets reported, so it is
    // checked before the answer's text is raised.
    EXPECT_THROW(host::CheckResultServ(failed, true, 1, payload), std::invalid_argument);
}

}  // namespace
