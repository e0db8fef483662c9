/*
 * Runs tables of old-style edit masks through the mask parser and compares the results. A mask
 * such as "99:99;0; " becomes a Qt input mask and a flag for stored literals; the parsed mask then
 * turns the text shown in a field into the value to store, and FormatMaskText goes the other way,
 * from value to text. Each table row's name becomes part of a test name, so names must be unique
 * within a table and use letters, digits or underscores.
 */
#include "host/controls/edit_mask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* name;
    const char* old;
    const char* qt;
    bool storesLiterals;
};

class EditMaskParse : public testing::TestWithParam<MaskCase> {};

TEST_P(EditMaskParse, TranslatesTheOldSyntax)
{
    const MaskCase& c = GetParam();
    const host::EditMask m = host::EditMask::parse(QString::fromUtf8(c.old));
    EXPECT_EQ(m.qtMask, QString::fromUtf8(c.qt));
    EXPECT_EQ(m.storesLiterals, c.storesLiterals);
}

// The middle part of the old mask sets storesLiterals (0 gives false, 1 gives true), and the last
// part is the blank that follows Qt's semicolon. When both are left out, as in "99.99", the result
// is "_" and true. The digit codes swap: old 9 becomes Qt's optional 0, and old 0 becomes Qt's
// required 9. A literal N must be escaped because Qt reads a bare N as a mask character.
INSTANTIATE_TEST_SUITE_P(Masks, EditMaskParse,
                         testing::Values(MaskCase{"timeBlankSpace", "99:99;0; ", "00:00; ", false},
                                         MaskCase{"dateKeepsLiterals", "99/99/9999;1;_", "00/00/0000;_", true},
                                         MaskCase{"requiredDigits", "000;0;_", "999;_", false},
                                         MaskCase{"letters", ">LL;1;_", ">AA;_", true},
                                         MaskCase{"escapedMaskChar", "\\A99;1;_", "\\A00;_", true},
                                         MaskCase{"literalQtMeta", "9N9;1;_", "0\\N0;_", true},
                                         MaskCase{"maskOnly", "99.99", "00.00;_", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EditMask, EmptyMaskIsNone)
{
    EXPECT_TRUE(host::EditMask::parse(QString()).empty());
}

struct ValueCase {
    const char* name;
    const char* old;
    const char* shown;
    const char* value;
};

class EditMaskValue : public testing::TestWithParam<ValueCase> {};

TEST_P(EditMaskValue, StoresWhatTheMaskSays)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(host::EditMask::parse(QString::fromUtf8(c.old)).valueFromText(QString::fromUtf8(c.shown)),
              QString::fromUtf8(c.value));
}

// A field nobody typed in must store an empty string even when literals are kept: "__/__/____"
// gives "", not the two slashes.
INSTANTIATE_TEST_SUITE_P(Values, EditMaskValue,
                         testing::Values(ValueCase{"timeWithZeros", "99:99;0; ", "10:05", "1005"},
                                         ValueCase{"timeUntyped", "99:99;0; ", "  :  ", ""},
                                         ValueCase{"dateKept", "99/99/9999;1;_", "18/12/2026", "18/12/2026"},
                                         ValueCase{"dateUntyped", "99/99/9999;1;_", "__/__/____", ""},
                                         ValueCase{"cpfDigits", "999.999.999-99;0;_", "123.456.789-01", "12345678901"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FormatMaskText, LaysOutAndKeepsExtraCharacters)
{
    EXPECT_EQ(host::FormatMaskText(QStringLiteral("99:99;0; "), QStringLiteral("1230")), QStringLiteral("12:30"));
    // A value that is too short is filled up with the mask's blank, here two spaces.
    EXPECT_EQ(host::FormatMaskText(QStringLiteral("99:99;0; "), QStringLiteral("12")), QStringLiteral("12:  "));
    // This mask stores its literals, so the slash already in the value must not be laid out a
    // second time.
    EXPECT_EQ(host::FormatMaskText(QStringLiteral("99/99;1;_"), QStringLiteral("12/03")), QStringLiteral("12/03"));
    EXPECT_EQ(host::FormatMaskText(QString(), QStringLiteral("x")), QStringLiteral("x"));
}

}  // namespace
