/*
 * Checks how typed product codes are fitted to a picture such as `9.99.999;1;_` and how a picture
 * counts its levels. A table of cases runs through `ValidEx`, where a null result stands for a
 * refusal by abort; separate tests cover an empty picture and a given level count.
 */
#include "host/product_code.h"

#include "host/error_path.h"
#include "host/host_services.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    const char* name;
    const char* typed;
    const char* laidOut;  ///< nullptr: refused
};

class ValidExTest : public testing::TestWithParam<CodeCase> {};

TEST_P(ValidExTest, CodesFillWholeLevelsOfThePicture)
{
    const CodeCase& c = GetParam();
    const host::Picture picture(QStringLiteral("9.99.999;1;_"), 0);
    if (c.laidOut)
        EXPECT_EQ(host::ValidEx(QString::fromUtf8(c.typed), picture), QString::fromUtf8(c.laidOut));
    else
        EXPECT_THROW(host::ValidEx(QString::fromUtf8(c.typed), picture), host::AbortError);
}

// The levels take one, two and three digits, so "101001" splits into 1, 01 and 001. "1.0" stops
// inside the second level and "1.01.0011" has one digit too many.
INSTANTIATE_TEST_SUITE_P(Picture, ValidExTest,
                         testing::Values(CodeCase{"firstLevel", "1", "1"},
                                         CodeCase{"secondLevel", "1.01", "1.01"},
                                         CodeCase{"leafLevel", "1.01.001", "1.01.001"},
                                         CodeCase{"withoutDots", "101001", "1.01.001"},
                                         CodeCase{"halfLevel", "1.0", nullptr},
                                         CodeCase{"tooLong", "1.01.0011", nullptr},
                                         CodeCase{"letter", "a.01", nullptr},
                                         CodeCase{"empty", "", nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ValidEx, NoPictureAcceptsTheCode)
{
    // Without a picture there is no layout to check, but the blanks around the code are still
    // removed.
    EXPECT_EQ(host::ValidEx(QStringLiteral(" X-1 "), host::Picture()), QStringLiteral("X-1"));
}

TEST(Picture, CountsItsLevelsUnlessTold)
{
    EXPECT_EQ(host::Picture(QStringLiteral("9.99.999;1;_"), 0).GetTtNiveis(), 3);
    // A hyphen separates levels just as a dot does. In the next check the given 4 wins over the
    // three groups in the mask.
    EXPECT_EQ(host::Picture(QStringLiteral("99-999"), 0).GetTtNiveis(), 2);
    EXPECT_EQ(host::Picture(QStringLiteral("9.99.999"), 4).GetTtNiveis(), 4);
}

}  // namespace
