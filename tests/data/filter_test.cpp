/*
 * Checks how filter text is compiled against a row layout and then evaluated on single rows. One
 * shared row with known cells feeds a table of filter texts, and a second row made of nulls covers
 * comparisons with missing values. Other tests look at what compiling alone yields: the exact
 * error text with its position, and the equalities a caller can rely on. Quoting is tested end to
 * end, by building a filter from typed text and matching it.
 */
#include "data/data_packet.h"
#include "data/filter.h"

#include <gtest/gtest.h>

namespace data {
namespace {

class FilterTest : public testing::Test {
protected:
    // The field order matters: the test of required equalities identifies fields 0 and 1 by index.
    // The row leaves CDDEPTPEDORC null so that comparisons with '' meet a null cell.
    RowLayout layout{{textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2), textField("CDDEPTPEDORC", 3),
                      floatField("VRITEMORCEVE"), floatField("QTITEMORCEVE"), dateField("DTLIBPRODORE"),
                      textField("NMPRODUTO", 30)}};
    // Order 7 / 00, no department, 10,5 x 2, released 18/12/2026, "Bolo d'água".
    Row row = Row::fromValues(layout, std::vector<Value>{Value("0000000007"), Value("00"), Value(), Value(10.5),
                                                         Value(2.0), Value(*Date::fromYmd(2026, 12, 18)),
                                                         Value("Bolo d'água")});

    bool matches(const char* text) { return Filter::compile(text, layout).matches(row, layout); }
};

TEST_F(FilterTest, Operators)
{
    struct Case {
        const char* text;
        bool match;
    };
    // Quoted and bare numbers are read differently: '1.000' is one thousand, so 10.5 is below it,
    // while bare 10.500 is ten and a half, so 10.5 is not. Field names ignore case but text values
    // do not, and trailing blanks in a text constant do not count. Bare 7 matches the text
    // 0000000007 despite its leading zeros. A blank filter lets the row through.
    const Case cases[] = {
        {"NRORCAEVENTO = '0000000007' AND NRSEQORCAEVE = '00'", true},
        {"NRORCAEVENTO = '0000000007' AND NRSEQORCAEVE = '01'", false},
        {"nrorcaevento = '0000000007'", true},
        {"NRORCAEVENTO = '0000000007   '", true},
        {"NRSEQORCAEVE = '00'", true},
        {"CDDEPTPEDORC = ''", true},
        {"CDDEPTPEDORC <> ''", false},
        {"CDDEPTPEDORC = 'A'", false},
        {"NRORCAEVENTO <> '0000000007'", false},
        {"NRORCAEVENTO < '0000000008'", true},
        {"NRORCAEVENTO <= '0000000007'", true},
        {"NRORCAEVENTO > '0000000006'", true},
        {"NRORCAEVENTO >= '0000000008'", false},
        {"VRITEMORCEVE > 10,4", true},
        {"VRITEMORCEVE > 10.5", false},
        {"VRITEMORCEVE >= 10.5", true},
        {"VRITEMORCEVE < 10.500", false},
        {"VRITEMORCEVE < '1.000'", true},
        {"VRITEMORCEVE = '10,5'", true},
        {"10,5 = VRITEMORCEVE", true},
        {"11 > VRITEMORCEVE", true},
        {"VRITEMORCEVE > -1", true},
        {"NOT (VRITEMORCEVE > 10,5 OR QTITEMORCEVE <= 2)", false},
        {"NOT VRITEMORCEVE > 11", true},
        {"VRITEMORCEVE > 11 OR QTITEMORCEVE = 2", true},
        {"VRITEMORCEVE > 11 OR QTITEMORCEVE = 2 AND NRSEQORCAEVE = '01'", false},
        {"(VRITEMORCEVE > 11 OR QTITEMORCEVE = 2) AND NRSEQORCAEVE = '00'", true},
        {"QTITEMORCEVE < VRITEMORCEVE", true},
        {"NMPRODUTO = 'Bolo d''água'", true},
        {"NMPRODUTO = 'bolo d''água'", false},
        {"DTLIBPRODORE = '18/12/2026'", true},
        {"DTLIBPRODORE < '2026-12-19'", true},
        {"DTLIBPRODORE = ''", false},
        {"NRORCAEVENTO = 7", true},
        {"1 = 1", true},
        {"'a' = 'b'", false},
        {"", true},
        {"   ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(c.text), c.match) << c.text;
}

TEST_F(FilterTest, NullCellsEqualEmptyTextOnly)
{
    const Row nulls = Row::fromValues(layout, std::vector<Value>{});
    struct Case {
        const char* text;
        bool match;
    };
    // A null equals '' whatever the field type, and is not taken as zero: = 0 fails and <> 0
    // holds. Ordering comparisons with a null are false, for < as well as >.
    const Case cases[] = {
        {"NRORCAEVENTO = ''", true},  {"NRORCAEVENTO = 'x'", false}, {"VRITEMORCEVE = ''", true},
        {"VRITEMORCEVE = 0", false},  {"VRITEMORCEVE <> 0", true},   {"VRITEMORCEVE < 1", false},
        {"DTLIBPRODORE = ''", true},  {"DTLIBPRODORE > '01/01/2000'", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Filter::compile(c.text, layout).matches(nulls, layout), c.match) << c.text;
}

TEST_F(FilterTest, MalformedTextIsAnErrorNamingThePlace)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions count from 1 and point at the offending token, or one past the end when something
    // is missing. NRORCAEVENTO has 12 characters, so the unclosed quote is at 16, and the text
    // ending in AND is 22 long and reports 23. In 1,2,3 the second comma is reported, at 19.
    const Case cases[] = {
        {"NRORCAEVENTO = '7", "Filtro inválido 'NRORCAEVENTO = '7': texto sem aspa de fechamento na posição 16."},
        {"NRORCAEVENTO '7'", "Filtro inválido 'NRORCAEVENTO '7'': esperado um operador de comparação na posição 14."},
        {"NADA = '7'", "Filtro inválido 'NADA = '7'': campo 'NADA' desconhecido na posição 1."},
        {"NRORCAEVENTO = ", "Filtro inválido 'NRORCAEVENTO = ': esperado um campo ou um valor na posição 16."},
        {"(NRORCAEVENTO = '7'", "Filtro inválido '(NRORCAEVENTO = '7'': esperado ')' na posição 20."},
        {"NRORCAEVENTO = '7')", "Filtro inválido 'NRORCAEVENTO = '7')': texto inesperado ')' na posição 19."},
        {"NRORCAEVENTO == '7'", "Filtro inválido 'NRORCAEVENTO == '7'': esperado um campo ou um valor na posição 15."},
        {"NRORCAEVENTO = '7' AND", "Filtro inválido 'NRORCAEVENTO = '7' AND': esperado um campo ou um valor na posição 23."},
        {"VRITEMORCEVE > 'abc'", "Filtro inválido 'VRITEMORCEVE > 'abc'': 'abc' não é um valor numérico válido na posição 16."},
        {"DTLIBPRODORE = '32/13/2026'", "Filtro inválido 'DTLIBPRODORE = '32/13/2026'': '32/13/2026' não é uma data válida na posição 16."},
        {"VRITEMORCEVE > 1,2,3", "Filtro inválido 'VRITEMORCEVE > 1,2,3': número malformado na posição 19."},
        {"NRORCAEVENTO = \"7\"", "Filtro inválido 'NRORCAEVENTO = \"7\"': caractere inesperado '\"' na posição 16."},
        {"NRORCAEVENTO", "Filtro inválido 'NRORCAEVENTO': esperado um operador de comparação na posição 13."},
        {"AND", "Filtro inválido 'AND': esperado um campo ou um valor na posição 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)Filter::compile(c.text, layout);
            ADD_FAILURE() << "compiled";
        } catch (const DataError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(FilterTest, QuotedValuesCannotChangeTheFilter)
{
    EXPECT_EQ(quotedFilterText("O'Hara"), "'O''Hara'");
    EXPECT_EQ(quotedFilterText(""), "''");
    // A typed value that tries to widen the filter stays one constant.
    const std::string typed = "x' OR NRSEQORCAEVE = '00";
    // The row's NRSEQORCAEVE is '00', so the OR part would make this match if the typed quote
    // ended the constant.
    EXPECT_FALSE(matches(("NRORCAEVENTO = " + quotedFilterText(typed)).c_str()));
    EXPECT_TRUE(matches(("NMPRODUTO = " + quotedFilterText("Bolo d'água")).c_str()));
}

TEST_F(FilterTest, RequiredEqualitiesAreTheTopLevelTextEqualities)
{
    // Parentheses around a term joined by AND do not hide it, whereas the equality on the numeric
    // VRITEMORCEVE is not listed. The constant '00 ' comes back as 00, without its trailing blank.
    const auto filter = Filter::compile("NRORCAEVENTO = '0000000007' AND (NRSEQORCAEVE = '00 ') AND VRITEMORCEVE = 1", layout);
    const auto& eq = filter.requiredEqualities();
    // Fatal on a wrong size, because the lines below index into the list.
    ASSERT_EQ(eq.size(), 2u);
    EXPECT_EQ(eq[0].field, 0u);
    EXPECT_EQ(eq[0].constant, Value("0000000007"));
    EXPECT_EQ(eq[1].field, 1u);
    EXPECT_EQ(eq[1].constant, Value("00"));
    // Under OR, under NOT or with <>, a row can match without its cell equalling the constant, so
    // nothing may be reported as required.
    EXPECT_TRUE(Filter::compile("NRORCAEVENTO = '1' OR NRSEQORCAEVE = '00'", layout).requiredEqualities().empty());
    EXPECT_TRUE(Filter::compile("NOT NRORCAEVENTO = '1'", layout).requiredEqualities().empty());
    EXPECT_TRUE(Filter::compile("NRORCAEVENTO <> '1'", layout).requiredEqualities().empty());
}

}  // namespace
}  // namespace data
