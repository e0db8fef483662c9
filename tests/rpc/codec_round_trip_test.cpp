/*
 * Sends values through encode and decode in both encodings, MessagePack and JSON, and checks that
 * nothing about them changes. The table from roundTrips is crossed with the encodings by allCases,
 * and CodecRoundTrip compares kind, value and re-encoded bytes for each pair. EachEncoding repeats
 * the narrower checks once per encoding: float kinds, packet cells, answers, and the objects and
 * field names that encode must refuse. The plain tests at the end cover non-finite numbers, where
 * the encodings differ, and the choice of encoding from a content type.
 */
#include "rpc/codec.h"
#include "rpc/errors.h"
#include "sample_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rpc {
namespace {

using test::day;
using test::moment;

// The name becomes part of the generated test name, so it must be unique in the table and hold
// only letters, digits and underscores.
struct RoundTrip {
    const char* name;
    Variant value;
};

std::vector<RoundTrip> roundTrips()
{
    // One character goes into a field declared with 3, so the cell must come back exactly as the
    // packet holds it, whatever its padding.
    data::DataPacket fixedPadding({data::fixedField("IDTPORCAEVEN", 3)});
    fixedPadding.addRow({"E"});
    // Two rows without a single cell: the row count cannot be worked out from cells, so the
    // encoded form has to carry it.
    data::DataPacket emptyRows{data::FieldDefs{}};
    emptyRows.addRow(std::span<const data::Value>{});
    emptyRows.addRow(std::span<const data::Value>{});
    // Many entries sit on a format edge. MessagePack holds -32 in a single byte but not -33, 128
    // is one past its single-byte positives, and 70000 characters exceed a 16-bit length. 5e-324
    // is the smallest positive double. 9007199254740993.0 is 2^53 + 1, which a double cannot hold,
    // so the literal is already rounded to 9007199254740992 before it is encoded.
    return {
        {"Null", Variant()},
        {"True", true},
        {"False", false},
        {"Zero", 0},
        {"SmallNegative", -32},
        {"NegativeBeyondFixint", -33},
        {"ByteBoundary", 128},
        {"Int64Min", std::numeric_limits<std::int64_t>::min()},
        {"Int64Max", std::numeric_limits<std::int64_t>::max()},
        {"Fraction", 0.5},
        {"WholeNumberFloat", 2.0},
        {"NegativeZero", -0.0},
        {"HugeFloat", 1e300},
        {"TinyFloat", 5e-324},
        {"LongIntegerAsFloat", 9007199254740993.0},
        {"EmptyText", ""},
        {"NonAscii", "Crú, açúcar e maçã"},
        {"Escapes", "\"aspas\" \\ barra\nnova linha\ttab\x01\x1f fim"},
        {"FourByteUtf8", "mel 🍯"},
        {"LongText", std::string(70000, 'a')},
        {"Date", day(2026, 12, 18)},
        {"DateAtEpoch", day(1970, 1, 1)},
        {"DateBeforeEpoch", day(1899, 12, 30)},
        {"DateTime", moment(2026, 12, 18, 14, 30, 5)},
        {"EmptyArray", Array{}},
        {"NestedArrays", Array{Array{}, Array{1, Array{"x", Variant()}}}},
        {"EmptyObject", Object{}},
        {"Object", Object{{"token", "abc"}, {"CDOPERADOR", "000000000001"}, {"MODUFILI", true}, {"NIVEIS", 3},
                          {"ação", Object{{"b", 1}}}}},
        {"ObjectOfPackets", Object{{"cabecalho", test::itemPacket()}, {"itens", data::DataPacket{data::FieldDefs{}}}}},
        {"Packet", test::itemPacket()},
        {"PacketWithoutRows", data::DataPacket({data::textField("A", 1)})},
        {"PacketWithoutFields", data::DataPacket{data::FieldDefs{}}},
        {"FixedPadding", fixedPadding},
        {"RowsWithoutFields", emptyRows},
        {"Delta", test::itemDelta()},
        {"EmptyDelta", data::Delta(data::makeLayout({data::textField("A", 1)}))},
        {"LoadAnswer", test::loadAnswer()},
    };
}

struct Case {
    RoundTrip trip;
    Encoding encoding;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then show the entry's name instead of a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.trip.name; }

class CodecRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(CodecRoundTrip, DecodesToTheSameValueAndBytes)
{
    const auto& [trip, encoding] = GetParam();
    const auto bytes = encode(trip.value, encoding);
    const auto decoded = decode(bytes, encoding);
    EXPECT_EQ(decoded.kind(), trip.value.kind());
    EXPECT_TRUE(decoded == trip.value);
    // Same bytes again: catches what == forgives (the sign of zero, float against integer).
    EXPECT_EQ(encode(decoded, encoding), bytes);
}

// The table is built once here and each entry is copied twice, so a new row in roundTrips is
// tested in both encodings without further changes.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& trip : roundTrips())
        for (const auto encoding : {Encoding::MessagePack, Encoding::Json})
            cases.push_back({trip, encoding});
    return cases;
}

// Gives names such as Null_Json and Null_MessagePack; the suffix keeps the two cases of one value
// apart, as GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Values, CodecRoundTrip, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& p) {
                             return std::string(p.param.trip.name)
                                    + (p.param.encoding == Encoding::Json ? "_Json" : "_MessagePack");
                         });

class EachEncoding : public testing::TestWithParam<Encoding> {};

// A float written as a bare 2 would read back as an integer, so the kind is asserted before the
// number is used. The sign is compared through signbit because -0.0 == 0.0 holds.
TEST_P(EachEncoding, WholeNumberAndNegativeZeroFloatsStayFloats)
{
    for (const double number : {2.0, -0.0, 0.0, -7.0}) {
        const auto decoded = decode(encode(Variant(number), GetParam()), GetParam());
        ASSERT_EQ(decoded.kind(), VariantKind::Float) << number;
        EXPECT_EQ(std::signbit(decoded.asDouble()), std::signbit(number)) << number;
    }
}

TEST_P(EachEncoding, PacketCellsKeepTheFieldTypes)
{
    const auto decoded = decode(encode(Variant(test::itemPacket()), GetParam()), GetParam());
    const auto& packet = decoded.asPacket();
    EXPECT_EQ(packet.value(0, "QTITEMORCEVE").kind(), data::ValueKind::Float);
    EXPECT_EQ(packet.value(0, "QTITEMORCEVE").real(), 2.0);
    EXPECT_TRUE(std::signbit(packet.value(1, "QTITEMORCEVE").real()));
    // The trailing space is part of the text and must not be trimmed on the way.
    EXPECT_EQ(packet.value(1, "NRSEQORCAEVE").text(), "1 ");
    EXPECT_EQ(packet.value(0, "NMPRODUTO").text(), "Bolo Crú");
    // 2^53 + 1 is the first whole number a double cannot hold; a decoder that went through double
    // would give 9007199254740992.
    EXPECT_EQ(packet.value(3, "NRORDEM").integer(), 9007199254740993);
    EXPECT_TRUE(packet.value(2, "DTLIBPRODORE").isNull());
    EXPECT_EQ(packet.value(1, "DTLIBPRODORE").date(), day(1970, 1, 1));
}

// An Array passed directly and the same Array wrapped in a Variant must give identical bytes, so a
// reader need not know which way the arguments were encoded.
TEST_P(EachEncoding, ArgumentArraysEncodeAsArrays)
{
    const Array args{"0001", day(2026, 12, 18), Variant(), test::itemDelta()};
    EXPECT_EQ(encode(args, GetParam()), encode(Variant(args), GetParam()));
    EXPECT_TRUE(decode(encode(args, GetParam()), GetParam()) == Variant(args));
}

TEST_P(EachEncoding, AnswersRoundTrip)
{
    const auto success = decodeAnswer(encodeAnswer(Answer::success(test::loadAnswer()), GetParam()), GetParam());
    ASSERT_TRUE(success.ok());
    EXPECT_TRUE(success.result == test::loadAnswer());

    const auto failure =
        decodeAnswer(encodeAnswer(Answer::failure("Registro alterado por outro usuário."), GetParam()), GetParam());
    // Asserted rather than expected, because the next line dereferences the error, which is there
    // only for a failure.
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(*failure.error, "Registro alterado por outro usuário.");
    EXPECT_THROW(failure.check(), ServerError);
}

// Each object here has a single key, which is therefore the first one, the one a reader goes by.
// The key $x shows that a leading $ is refused even when the rest is neither date nor datetime.
TEST_P(EachEncoding, ObjectsThatWouldReadBackAsSomethingElseAreRefused)
{
    for (const char* key : {"$date", "$datetime", "$x", "fields", "rows", "changes"})
        EXPECT_THROW(encode(Variant(Object{{key, "2026-12-18"}}), GetParam()), CodecError) << key;
    // Later keys are free: only the first decides what a map is.
    EXPECT_NO_THROW(encode(Variant(Object{{"a", 1}, {"fields", 2}}), GetParam()));
}

// Spaces are refused, while lower case, an underscore and a digit after the first character are
// accepted.
TEST_P(EachEncoding, FieldNamesMustBeIdentifiers)
{
    EXPECT_THROW(encode(Variant(data::DataPacket({data::textField("NOME DO CLIENTE", 4)})), GetParam()), CodecError);
    EXPECT_NO_THROW(encode(Variant(data::DataPacket({data::textField("nm_Cliente2", 4)})), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Codec, EachEncoding, testing::Values(Encoding::MessagePack, Encoding::Json),
                         [](const testing::TestParamInfo<Encoding>& p) {
                             return p.param == Encoding::Json ? "Json" : "MessagePack";
                         });

// JSON has no literal for these numbers, so encode throws instead of writing text that no parser
// would take. MessagePack stores the double's bits, and infinity survives there.
TEST(Codec, JsonHasNoNaNOrInfinity)
{
    EXPECT_THROW(encode(Variant(std::numeric_limits<double>::quiet_NaN()), Encoding::Json), CodecError);
    EXPECT_THROW(encode(Variant(std::numeric_limits<double>::infinity()), Encoding::Json), CodecError);
    const auto decoded = decode(encode(Variant(std::numeric_limits<double>::infinity()), Encoding::MessagePack),
                                Encoding::MessagePack);
    EXPECT_TRUE(std::isinf(decoded.asDouble()));
}

// Parameters after the semicolon and letter case do not matter, and an unknown or empty type gives
// nullopt instead of a default encoding. The last two checks tie the functions together: what
// contentType writes must be recognised again.
TEST(Codec, ContentTypes)
{
    EXPECT_EQ(encodingOfContentType("application/json; charset=utf-8"), Encoding::Json);
    EXPECT_EQ(encodingOfContentType("Application/MsgPack"), Encoding::MessagePack);
    EXPECT_EQ(encodingOfContentType("application/x-msgpack"), Encoding::MessagePack);
    EXPECT_EQ(encodingOfContentType("text/plain"), std::nullopt);
    EXPECT_EQ(encodingOfContentType(""), std::nullopt);
    EXPECT_EQ(encodingOfContentType(contentType(Encoding::Json)), Encoding::Json);
    EXPECT_EQ(encodingOfContentType(contentType(Encoding::MessagePack)), Encoding::MessagePack);
}

}  // namespace
}  // namespace rpc
