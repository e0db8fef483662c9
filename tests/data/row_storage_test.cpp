// Rows carved from the chunks of their builder: packed numbers, texts stored once per chunk,
// chunks shared by copies and freed with their last row.
#include "data/data_packet.h"
#include "data/record_set.h"
#include "data/row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace data {
namespace {

// Values around every limit of the packed codes, per kind.
std::vector<Value> floats()
{
    // The pairs sit on either side of a limit: 10737418.24 is 2^30 hundredths and 536870.912 is
    // 2^29 thousandths. Negative zero, 0.1 + 0.2, the smallest subnormal and infinity have no
    // exact form in hundredths or thousandths that keeps every bit.
    return {Value(0.0),           Value(-0.0),           Value(1.0),          Value(12.34),
            Value(-12.34),        Value(0.1 + 0.2),      Value(1.255),        Value(-0.001),
            Value(10737418.23),   Value(10737418.24),    Value(-10737418.24), Value(-10737418.25),
            Value(536870.911),    Value(536870.912),     Value(-536870.912),  Value(1e15),
            Value(-1e300),        Value(5e-324),         Value(std::numeric_limits<double>::infinity()),
            Value(3 * 1.24)};
}

std::vector<Value> integers()
{
    // The packed code holds integers from -2^30 to 2^30 - 1, so the list has both ends and the
    // first value beyond each.
    const std::int64_t b30 = std::int64_t{1} << 30;
    return {Value(std::int64_t{0}),    Value(std::int64_t{-1}), Value(b30 - 1),
            Value(b30),                Value(-b30),            Value(-b30 - 1),
            Value(std::numeric_limits<std::int64_t>::max()), Value(std::numeric_limits<std::int64_t>::min())};
}

std::vector<Value> dates()
{
    // Both ends of the 32-bit day count are here, since a date is expected to fit its cell
    // whatever its value.
    return {Value(Date{0}), Value(Date{-1}), Value(*Date::fromYmd(2026, 12, 18)),
            Value(Date{std::numeric_limits<std::int32_t>::min()}), Value(Date{std::numeric_limits<std::int32_t>::max()})};
}

std::vector<Value> dateTimes()
{
    // Whole minutes and values with odd seconds take different paths in storage, so both are here,
    // before and after zero: -60 is a whole minute, -1 and 59 are not.
    const DateTime onTheMinute = *DateTime::fromParts(*Date::fromYmd(2026, 12, 18), 9, 30);
    return {Value(DateTime{0}),  Value(DateTime{59}), Value(DateTime{-1}), Value(DateTime{-60}),
            Value(onTheMinute), Value(*DateTime::fromParts(*Date::fromYmd(2026, 12, 18), 9, 30, 17)),
            Value(DateTime{std::int64_t{1} << 40}), Value(DateTime{std::numeric_limits<std::int64_t>::min() / 2})};
}

std::vector<Value> texts()
{
    // Lengths on both sides of 128 bytes, and a text with a character of two bytes. The short text
    // fields cut the long ones, while the field of 300 keeps them whole.
    return {Value(""), Value("0001"), Value("Crú"), Value("BOLO DE CHOCOLATE COM MORANGO"), Value(std::string(128, 'a')),
            Value(std::string(129, 'b')), Value(std::string(200, 'c'))};
}

struct LayoutCase {
    const char* name;
    FieldDefs fields;
};

// A bounded layout keeps 2-byte text cells; a memo makes them 4 bytes wide.
std::vector<LayoutCase> layouts()
{
    // One field of each kind except the memo. The 300 of the product field exceeds the longest
    // text of texts(), so at least one column carries these uncut.
    const FieldDefs common{textField("CDFILIAL", 4),  fixedField("NRSEQORCAEVE", 2), textField("NMPRODUTO", 300),
                           floatField("VRITEMORCEVE"), integerField("NRVEZES"),       dateField("DTLIBPRODORE"),
                           dateTimeField("DTHRENTROREV")};
    FieldDefs withMemo = common;
    withMemo.push_back(memoField("TXOBSEXTOREV"));
    return {{"bounded", common}, {"with memo", withMemo}};
}

// Row n of a table that walks every edge value of every kind, nulls included.
std::vector<Value> valuesOfRow(const RowLayout& layout, std::size_t n)
{
    // The positions matter: the choice below picks by index, and text, fixed text and memo fields
    // all fall through to entry 0.
    const std::vector<Value> byKind[] = {texts(), floats(), integers(), dates(), dateTimes()};
    std::vector<Value> values;
    for (std::size_t f = 0; f < layout.size(); ++f) {
        const FieldType type = layout.field(f).type;
        const std::vector<Value>& pool = type == FieldType::Float      ? byKind[1]
                                         : type == FieldType::Integer  ? byKind[2]
                                         : type == FieldType::Date     ? byKind[3]
                                         : type == FieldType::DateTime ? byKind[4]
                                                                       : byKind[0];
        // The extra slot past the pool's end stands for null. For the integer field, at index 4
        // with a pool of 8, row 4 gives (4 + 4) % 9 = 8, a null, and row 5 gives 0, the first
        // value. Adding the field's index keeps the columns out of step.
        const std::size_t pick = (n + f) % (pool.size() + 1);
        if (type == FieldType::Memo && pick == 1)
            values.emplace_back(std::string(70000, 'm'));  // past what 2-byte cells could reach
        else
            values.push_back(pick == pool.size() ? Value{} : pool[pick]);
    }
    return values;
}

// Compares floats by their bits, because == holds 0.0 and -0.0 equal and would let a lost sign
// pass. A null against a float goes to the plain comparison and fails there.
bool sameValue(const Value& a, const Value& b)
{
    if (a.kind() == ValueKind::Float && b.kind() == ValueKind::Float)
        return std::bit_cast<std::uint64_t>(a.real()) == std::bit_cast<std::uint64_t>(b.real());
    return a == b;
}

// Checks each carved row against the same values stored as a row of its own, field by field and as
// a whole, so that sharing a chunk makes no visible difference.
TEST(RowStorageTest, EveryKindRoundTripsFromSharedChunksAndAlone)
{
    for (const auto& c : layouts()) {
        SCOPED_TRACE(c.name);
        const RowLayout layout(c.fields);
        // One builder for all rows: values are added in field order, and finish() closes a row and
        // leaves the builder ready for the next.
        RowBuilder builder(layout);
        std::vector<Row> carved;
        const std::size_t rows = 3000;  // many chunks, texts repeating across rows
        for (std::size_t n = 0; n < rows; ++n) {
            for (const Value& v : valuesOfRow(layout, n))
                builder.add(v);
            carved.push_back(builder.finish());
        }
        // Reads only after the last row is built, so a row damaged by the carving of later ones
        // would show. The expected values are computed again from the row number.
        for (std::size_t n = 0; n < rows; ++n) {
            const std::vector<Value> expected = valuesOfRow(layout, n);
            // Stored as the field demands: the same conversion a row of its own goes through.
            const Row alone = Row::fromValues(layout, expected);
            for (std::size_t f = 0; f < layout.size(); ++f) {
                const Value got = carved[n].value(layout, f);
                ASSERT_TRUE(sameValue(got, alone.value(layout, f))) << "row " << n << " field " << f << ": " << got.toString();
                const FieldDef& def = layout.field(f);
                // A text cut or padded to its field no longer equals the value put in, so those
                // fields are only compared with the row stored alone. "BOLO DE CHOCOLATE COM
                // MORANGO" in the field of 4 is such a case.
                const bool cutOrPadded = def.type == FieldType::FixedText
                                         || (def.type == FieldType::Text && expected[f].toString().size() > std::size_t(def.size));
                if (!cutOrPadded)
                    ASSERT_TRUE(sameValue(got, convertToField(def, expected[f]))) << "row " << n << " field " << f;
            }
            ASSERT_TRUE(carved[n].sameAs(alone)) << "row " << n;
            ASSERT_TRUE(alone.sameAs(carved[n])) << "row " << n;
            // A row reports the same size whether its texts are shared or its own.
            ASSERT_EQ(carved[n].byteSize(), alone.byteSize()) << "row " << n;
            // Neighbours must differ, or sameAs() could pass by always saying yes. The integer
            // field alone ensures it, as its pick moves on by one with each row.
            if (n > 0)
                ASSERT_FALSE(carved[n].sameAs(carved[n - 1])) << "row " << n;
        }
    }
}

TEST(RowStorageTest, RepeatedTextsAreStoredOnceAndReadAsAnyOther)
{
    const RowLayout layout({textField("CDFILIAL", 4), textField("NMPRODUTO", 50), textField("NRITEMORCEVE", 10),
                            textField("SGUNIDADE", 10)});
    const char* const names[] = {"BOLO DE CHOCOLATE COM MORANGO", "TORTA DE LIMAO", "PAO DE QUEIJO"};
    RowBuilder builder(layout);
    std::vector<Row> rows;
    for (int n = 0; n < 2000; ++n) {
        // The columns repeat at different rates: the first and last text in every row, the product
        // every third row, the item number never.
        builder.addText("0001");
        builder.addText(names[n % 3]);
        builder.addText(std::to_string(1000000 + n));
        builder.addText("UN");
        rows.push_back(builder.finish());
    }
    for (int n = 0; n < 2000; ++n) {
        const Row alone = Row::fromValues(layout, rows[n].values(layout));
        EXPECT_TRUE(rows[n].sameAs(alone));
        EXPECT_EQ(rows[n].text(layout, 1), names[n % 3]);
        EXPECT_EQ(rows[n].text(layout, 2), std::to_string(1000000 + n));
    }
    // Rows of one chunk share the bytes of a repeated text; a row built alone has its own.
    const std::string_view first = rows[10].text(layout, 1);
    // 10 % 3 and 13 % 3 are both 1, so the two rows hold the same product name. Comparing the
    // addresses, not the texts, is what proves that it was stored once.
    EXPECT_EQ(first.data(), rows[13].text(layout, 1).data());
    EXPECT_EQ(rows[10].text(layout, 0).data(), rows[11].text(layout, 0).data());
    EXPECT_NE(first.data(), Row::fromValues(layout, rows[10].values(layout)).text(layout, 1).data());
    // The item numbers 1000010 and 1000013 differ, so they cannot share bytes.
    EXPECT_NE(rows[10].text(layout, 2).data(), rows[13].text(layout, 2).data());
}

TEST(RowStorageTest, EditsOfSharedRowsLeaveTheOthersAlone)
{
    const RowLayout layout({textField("CDFILIAL", 4), textField("NMPRODUTO", 50), floatField("QTITEMORCEVE")});
    RowBuilder builder(layout);
    std::vector<Row> rows;
    for (int n = 0; n < 500; ++n) {
        builder.addText("0001");
        builder.addText("TORTA DE LIMAO");
        builder.addReal(n);
        rows.push_back(builder.finish());
    }
    // with() returns a changed row and leaves its source as it was. Row 7 still shares its texts
    // with its neighbours, so writing in place would rename them too.
    const Row renamed = rows[7].with(layout, 1, Value("TORTA DE MORANGO"));
    EXPECT_EQ(renamed.text(layout, 1), "TORTA DE MORANGO");
    EXPECT_EQ(renamed.text(layout, 0), "0001");
    EXPECT_DOUBLE_EQ(renamed.real(layout, 2), 7);
    EXPECT_EQ(rows[7].text(layout, 1), "TORTA DE LIMAO");
    EXPECT_EQ(rows[8].text(layout, 1), "TORTA DE LIMAO");
    // Sameness goes by content: the row edited back equals the original though it was built
    // separately.
    EXPECT_TRUE(renamed.with(layout, 1, Value("TORTA DE LIMAO")).sameAs(rows[7]));

    // Copying cells of shared rows through the same builder that carved them.
    builder.addCell(rows[3], 0);
    // Each addCell() fills the next field of the new row. The branch comes from row 3, the product
    // from row 4 and the quantity 7 from the renamed row, which together make up row 7 again.
    builder.addCell(rows[4], 1);
    builder.addCell(renamed, 2);
    const Row mixed = builder.finish();
    EXPECT_EQ(mixed.text(layout, 0), "0001");
    EXPECT_EQ(mixed.text(layout, 1), "TORTA DE LIMAO");
    EXPECT_DOUBLE_EQ(mixed.real(layout, 2), 7);
    EXPECT_TRUE(mixed.sameAs(rows[7]));

    // Into another layout, cut to its sizes.
    const RowLayout shorter({textField("NMPRODUTO", 5), textField("CDFILIAL", 4)});
    RowBuilder other(shorter);
    // Cells are added in the target's field order, so the source's field 1, the product, goes
    // first. The target allows it 5 characters, which leaves "TORTA" of "TORTA DE LIMAO".
    other.addCell(layout, rows[9], 1);
    other.addCell(layout, rows[9], 0);
    const Row cut = other.finish();
    EXPECT_EQ(cut.text(shorter, 0), "TORTA");
    EXPECT_EQ(cut.text(shorter, 1), "0001");
}

// Keeps a few rows while the builder, the packet and the record set that held them are destroyed,
// then reads them.
TEST(RowStorageTest, RowsOutliveTheirBuilderPacketAndRecordSet)
{
    const FieldDefs fields{textField("NRORCAEVENTO", 10), textField("NMPRODUTO", 50), floatField("VRITEMORCEVE")};
    std::vector<Row> kept;
    // Declared outside the blocks because a row is read through its layout, which must therefore
    // live as long as the rows kept.
    LayoutPtr layout;
    {
        RecordSet rs("cdsItemOrcaEven", fields);
        {
            DataPacket packet(fields);
            RowBuilder builder(*packet.layout);
            for (int n = 0; n < 5000; ++n) {
                builder.addText(std::to_string(n / 10));
                builder.addText(n % 2 ? "BEM CASADO" : "QUICHE DE ALHO PORO");
                builder.addReal(n / 100.0);
                packet.rows.push_back(builder.finish());
            }
            // Copied before the packet is moved into the record set on the next line.
            kept.push_back(packet.rows.front());
            rs.setData(std::move(packet));
        }
        const DataPacket data = rs.data();
        layout = data.layout;
        // Takes rows 1, 998, 1995, 2992, 3989 and 4986. With the first and the last row that makes
        // the 8 checked below, spread widely over the 5000.
        for (std::size_t n = 1; n < data.rows.size(); n += 997)
            kept.push_back(data.rows[n]);
        kept.push_back(data.rows.back());
    }
    // Freed elsewhere too: a chunk's count is shared by every thread that holds its rows.
    std::vector<Row> elsewhere(kept.begin(), kept.end());
    // The copies are released on another thread, and join() ends that before the reads below. The
    // rows in `kept` must survive the release.
    std::thread([rows = std::move(elsewhere)]() mutable { rows.clear(); }).join();

    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.front().text(*layout, 1), "QUICHE DE ALHO PORO");
    // The last row is 4999: 4999 / 100.0 is 49.99 and 4999 / 10 is 499.
    EXPECT_DOUBLE_EQ(kept.back().real(*layout, 2), 49.99);
    EXPECT_EQ(kept.back().text(*layout, 0), "499");
    // kept[2] is row 998, which is even and so has the first of the two names; 998 / 10 gives the
    // order 99.
    EXPECT_EQ(kept[2].text(*layout, 1), "QUICHE DE ALHO PORO");
    EXPECT_EQ(kept[2].text(*layout, 0), "99");
}

TEST(RowStorageTest, NumbersThatFitTheirCodeTakeNoBytesBesideTheRow)
{
    // Exact cents or thousandths, integers of 31 bits and whole-minute date-times stay in the
    // 4-byte code; any other value takes 8 bytes beside the row and still reads back exactly.
    const std::int64_t b30 = std::int64_t{1} << 30;
    // NaN has no decimal form, so it must go beside the row.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        FieldDef field;
        Value value;
        bool beside;
    };
    // 1234.56 is 123456 hundredths and 1.255 is 1255 thousandths, so both fit. 10737418.23 is 2^30
    // - 1 hundredths, the last that fits, and 0.0001 is finer than a thousandth. Negative zero
    // goes beside the row because an integer code of 0 would lose its sign.
    const Case cases[] = {
        {floatField("VR"), Value(1234.56), false},         {floatField("VR"), Value(1.255), false},
        {floatField("VR"), Value(50.0), false},            {floatField("VR"), Value(0.0), false},
        {floatField("VR"), Value(10737418.23), false},     {floatField("VR"), Value(-10737418.23), false},
        {floatField("VR"), Value(10737418.24), true},      {floatField("VR"), Value(0.1 + 0.2), true},
        {floatField("VR"), Value(-0.0), true},             {floatField("VR"), Value(nan), true},
        {floatField("VR"), Value(1e-4), true},             {integerField("NR"), Value(b30 - 1), false},
        {integerField("NR"), Value(-b30), false},          {integerField("NR"), Value(b30), true},
        {integerField("NR"), Value(-b30 - 1), true},       {dateTimeField("DT"), Value(DateTime{600}), false},
        {dateTimeField("DT"), Value(DateTime{-600}), false}, {dateTimeField("DT"), Value(DateTime{601}), true},
        {dateField("DIA"), Value(Date{std::numeric_limits<std::int32_t>::min()}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.name + " " + c.value.toString());
        const RowLayout layout({c.field});
        const Row row = Row::fromValues(layout, std::vector<Value>{c.value});
        // The row without values is the measure: its field is null and takes nothing beside the
        // row, so the difference in size is what the value itself costs.
        const Row null = Row::fromValues(layout, std::vector<Value>{});
        EXPECT_EQ(row.byteSize(), null.byteSize() + (c.beside ? 8 : 0));
        const Value back = row.value(layout, 0);
        // By bits, since NaN is not equal to itself and -0.0 would pass for 0.0.
        if (c.value.kind() == ValueKind::Float)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(back.real()), std::bit_cast<std::uint64_t>(c.value.real()));
        else
            EXPECT_EQ(back, c.value);
    }
}

}  // namespace
}  // namespace data
