/*
 * Checks how typed field definitions become compact rows and how values pass into and out of them.
 * A RowLayout is built from the definitions and then handed to the row calls, since a Row needs it
 * to find a cell. Values are converted, cut or padded on the way in, whether they come through
 * Row::fromValues, Row::with or a RowBuilder. Rows are not changed in place: with() gives a new
 * one. The last test covers DataPacket, which pairs definitions with rows and reads cells by field
 * name.
 */
#include "data/data_packet.h"
#include "data/row.h"

#include <gtest/gtest.h>

namespace data {
namespace {

// Covers text, fixed text, real, integer, date, date and time, and memo in one layout. The tests
// address cells by position, so a new field belongs at the end.
FieldDefs mixedFields()
{
    return {textField("NMPRODUTO", 5), fixedField("NRSEQORCAEVE", 2), floatField("QTITEMORCEVE"),
            integerField("NRVEZES"),    dateField("DTLIBPRODORE"),    dateTimeField("DTHRENTROREV"),
            memoField("TXOBSEXTOREV")};
}

TEST(RowTest, StoresEveryKindAndNulls)
{
    const RowLayout layout(mixedFields());
    const Date day = *Date::fromYmd(2026, 12, 18);
    const DateTime moment = *DateTime::fromParts(day, 9, 30);
    // The memo text has 70000 characters, more than a 16-bit length could hold, so a length field
    // that narrow would fail here.
    const std::vector<Value> values{Value("Bolo"), Value("1"), Value(2.5), Value(std::int64_t{42}), Value(day),
                                    Value(moment), Value(std::string(70000, 'x'))};
    const Row row = Row::fromValues(layout, values);
    EXPECT_EQ(row.text(layout, 0), "Bolo");
    EXPECT_EQ(row.text(layout, 1), "1 ");
    EXPECT_DOUBLE_EQ(row.real(layout, 2), 2.5);
    EXPECT_EQ(row.integer(layout, 3), 42);
    EXPECT_EQ(row.date(layout, 4), day);
    EXPECT_EQ(row.dateTime(layout, 5), moment);
    EXPECT_EQ(row.text(layout, 6).size(), 70000u);

    // Cells without a value become null, so a list shorter than the layout is accepted. Text read
    // from a null cell is "", which means that isNull is needed to tell null from empty.
    const Row empty = Row::fromValues(layout, std::vector<Value>{});
    for (std::size_t i = 0; i < layout.size(); ++i) {
        EXPECT_TRUE(empty.isNull(layout, i));
        EXPECT_TRUE(empty.value(layout, i).isNull());
    }
    EXPECT_EQ(empty.text(layout, 0), "");
    // The typed readers do not convert: asking for the text of a real cell throws.
    EXPECT_THROW((void)row.text(layout, 2), DataError);
}

TEST(RowTest, CutsToCharactersAndPadsFixedFields)
{
    // A size of 0 means no limit, so the third field gives the input back uncut.
    const RowLayout layout({textField("NMPRODUTO", 3), fixedField("IDAPRPROENTR", 4), textField("LIVRE", 0)});
    struct Case {
        const char* in;
        const char* cut;
        const char* padded;
    };
    // Lengths count characters: "ação" is cut to "açã", three characters in five bytes. An empty
    // text in the fixed field becomes four spaces.
    const Case cases[] = {
        {"Crú", "Crú", "Crú "},
        {"Crúzeiro", "Crú", "Crúz"},
        {"ação", "açã", "ação"},
        {"", "", "    "},
        {"P", "P", "P   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const std::vector<Value> values{Value(c.in), Value(c.in), Value(c.in)};
        const Row row = Row::fromValues(layout, values);
        EXPECT_EQ(row.text(layout, 0), c.cut);
        EXPECT_EQ(row.text(layout, 1), c.padded);
        EXPECT_EQ(row.text(layout, 2), c.in);
    }
    // Longer fields, where the scan runs over whole blocks of plain text before a wide character.
    const RowLayout wide({textField("NMCURTO", 12), fixedField("CDFIXO", 12)});
    // In "abcdefghiç123" the ç is the tenth character and takes two bytes, so the twelve
    // characters kept fill 13 bytes. "abcdefghiç" has ten characters in 11 bytes and gets two
    // spaces; padding by bytes would add just one.
    const Case wideCases[] = {
        {"Doce de leite Crú", "Doce de leit", "Doce de leit"},
        {"0001", "0001", "0001        "},
        {"abcdefghiç123", "abcdefghiç12", "abcdefghiç12"},
        {"abcdefghiç", "abcdefghiç", "abcdefghiç  "},
    };
    for (const auto& c : wideCases) {
        SCOPED_TRACE(c.in);
        const std::vector<Value> values{Value(c.in), Value(c.in)};
        const Row row = Row::fromValues(wide, values);
        EXPECT_EQ(row.text(wide, 0), c.cut);
        EXPECT_EQ(row.text(wide, 1), c.padded);
    }
}

// The field decides the stored type, not the value given. Each case goes through convertToField
// and through a stored row, so the two cannot drift apart.
TEST(RowTest, ConvertsValuesToTheFieldType)
{
    struct Case {
        FieldDef field;
        Value in;
        Value stored;
    };
    const Date day = *Date::fromYmd(2026, 12, 18);
    // Text is read with a dot for thousands and a comma for decimals, so "1.234,56" gives 1234.56.
    // Blank text becomes null instead of zero, 2.6 rounds to 3 in an integer field, and a moment
    // put into a date field loses its time of day.
    const Case cases[] = {
        {floatField("F"), Value("1.234,56"), Value(1234.56)},
        {floatField("F"), Value("12,5"), Value(12.5)},
        {floatField("F"), Value(std::int64_t{3}), Value(3.0)},
        {floatField("F"), Value("   "), Value()},
        {integerField("I"), Value(2.6), Value(std::int64_t{3})},
        {integerField("I"), Value("17"), Value(std::int64_t{17})},
        {dateField("D"), Value("18/12/2026"), Value(day)},
        {dateField("D"), Value("2026-12-18"), Value(day)},
        {dateField("D"), Value(*DateTime::fromParts(day, 10, 0)), Value(day)},
        {dateTimeField("T"), Value("18/12/2026 10:05"), Value(*DateTime::fromParts(day, 10, 5))},
        {dateTimeField("T"), Value(day), Value(*DateTime::fromParts(day, 0, 0))},
        {textField("S", 10), Value(12.5), Value("12.5")},
        {textField("S", 10), Value(std::int64_t{7}), Value("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.name + " <- " + c.in.toString());
        EXPECT_EQ(convertToField(c.field, c.in), c.stored);
        const RowLayout layout({c.field});
        EXPECT_EQ(Row::fromValues(layout, std::vector<Value>{c.in}).value(layout, 0), c.stored);
    }
}

TEST(RowTest, RefusesUnconvertibleValuesWithAUserMessage)
{
    struct Case {
        FieldDef field;
        Value in;
        const char* message;
    };
    // The message quotes the input as text, so the real 5.0 appears as '5'. An integer field
    // refuses the text "1,5", although it rounds a real number such as 2.6.
    const Case cases[] = {
        {floatField("F"), Value("abc"), "'abc' não é um valor numérico válido."},
        {floatField("F"), Value("1,2,3"), "'1,2,3' não é um valor numérico válido."},
        {integerField("I"), Value("1,5"), "'1,5' não é um valor inteiro válido."},
        {dateField("D"), Value("32/13/2026"), "'32/13/2026' não é uma data válida."},
        {dateField("D"), Value(5.0), "'5' não é uma data válida."},
        {dateTimeField("T"), Value("18/12/2026 25:00"), "'18/12/2026 25:00' não é uma data e hora válida."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toString());
        try {
            (void)convertToField(c.field, c.in);
            // ADD_FAILURE records the failure and goes on, whereas FAIL would return and skip the
            // remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(RowTest, WithReplacesOneCellAndCopiesShareTheBlock)
{
    const RowLayout layout(mixedFields());
    // Three values for seven fields; the other four cells are null.
    const Row row = Row::fromValues(layout, std::vector<Value>{Value("Bolo"), Value("00"), Value(1.0)});
    const Row copy = row;  // NOLINT: the copy is the point
    EXPECT_TRUE(copy.sameAs(row));
    EXPECT_EQ(copy.byteSize(), row.byteSize());

    // The new value is converted like any other, so the text "2,5" is stored as 2.5. The original
    // row keeps its 1.0, which matters because copies may share its block.
    const Row changed = row.with(layout, 2, Value("2,5"));
    EXPECT_DOUBLE_EQ(changed.real(layout, 2), 2.5);
    EXPECT_EQ(changed.text(layout, 0), "Bolo");
    EXPECT_EQ(changed.text(layout, 1), "00");
    EXPECT_DOUBLE_EQ(row.real(layout, 2), 1.0);
    EXPECT_FALSE(changed.sameAs(row));
    // Putting 1.0 back makes the rows the same again although they were built separately, so
    // sameAs goes by content.
    EXPECT_TRUE(changed.with(layout, 2, Value(1.0)).sameAs(row));
    EXPECT_TRUE(row.with(layout, 0, Value()).isNull(layout, 0));
}

// Cells must be added in layout order, one for each field. Too few are noticed by finish(), too
// many by the add call itself.
TEST(RowBuilderTest, BuildsRowsCellByCellAndChecksTheCount)
{
    const RowLayout layout({textField("A", 4), floatField("B"), dateField("C")});
    RowBuilder builder(layout);
    builder.addText("abcdef");
    builder.addInteger(4);
    builder.addNull();
    const Row row = builder.finish();
    EXPECT_EQ(row.text(layout, 0), "abcd");
    EXPECT_DOUBLE_EQ(row.real(layout, 1), 4.0);
    EXPECT_TRUE(row.isNull(layout, 2));

    // One cell of three, so finish() refuses the row.
    builder.addText("x");
    EXPECT_THROW(builder.finish(), DataError);
    // The failed row left nothing behind: the builder starts over.
    builder.addText("y");
    builder.addReal(1.5);
    builder.addDate(*Date::fromYmd(2026, 1, 1));
    EXPECT_EQ(builder.finish().text(layout, 0), "y");

    builder.addNull();
    builder.addNull();
    builder.addNull();
    EXPECT_THROW(builder.addNull(), DataError);
}

// A calculated field takes no place in the row, so the positions after it shift: QTITEMORCEVE is
// third in the list but has index 1.
TEST(RowLayoutTest, DropsCalculatedFieldsAndFindsNamesIgnoringCase)
{
    FieldDef total = floatField("VRTOTALITEM");
    total.calculated = true;
    const RowLayout layout({textField("CDPRODUTO", 10), total, floatField("QTITEMORCEVE")});
    EXPECT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout.indexOf("qtitemorceve"), 1);
    EXPECT_EQ(layout.indexOf("VRTOTALITEM"), -1);
}

TEST(DataPacketTest, ComparesContentAndReadsByName)
{
    DataPacket a({textField("CDFILIAL", 4), floatField("VR")});
    a.addRow({Value("0001"), Value(1.5)});
    DataPacket b({textField("CDFILIAL", 4), floatField("VR")});
    b.addRow({Value("0001"), Value(1.5)});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.value(0, "vr"), Value(1.5));
    EXPECT_THROW((void)a.value(0, "NADA"), DataError);
    // The second row gives one value for two fields, which addRow accepts; the packets now differ
    // in their number of rows.
    b.addRow({Value("0002")});
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(DataPacket() == DataPacket(FieldDefs{}));
}

}  // namespace
}  // namespace data
