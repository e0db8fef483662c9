/*
 * Checks how ArgReader hands out the arguments of a named call by position and type, and how
 * Variant converts, looks up and compares. One shared argument list serves both the failing and
 * the succeeding reads, so an index means the same value in each. The failing reads form a table
 * of callbacks run by a single parameterized test, which compares the complete error text. The
 * Variant tests at the end stand apart from that list and build their own values.
 */
#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "sample_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace rpc {
namespace {

// Positions matter: the tests below address these thirteen values by index, 0 to 12. Inserting one
// in the middle shifts the indexes, the argument numbers in the expected messages and the count of
// 13, so add new values at the end and update the count.
const Array args{"0001", test::day(2026, 12, 18), Variant(), 2.5, 7, true, Array{}, Object{}, test::itemPacket(),
                 test::itemDelta(), std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                 "Crúú"};

// One read that must fail, with the exact text of its error.
struct BadRead {
    const char* name;
    // Takes the reader as a parameter because the test body creates it; the callbacks capture
    // nothing.
    std::function<void(const ArgReader&)> read;
    const char* message;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadRead. Failures then show the case name instead of raw bytes.
void PrintTo(const BadRead& bad, std::ostream* out) { *out << bad.name; }

class ArgReaderFailure : public testing::TestWithParam<BadRead> {};

TEST_P(ArgReaderFailure, NamesTheArgumentAndWhatWasExpected)
{
    const ArgReader reader("GetEncomenda", args);
    try {
        GetParam().read(reader);
        // Reached only when the read returned normally. An exception of another type passes the
        // catch below and fails the test too.
        FAIL() << "read";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// Indexes count from 0 and messages from 1: r.date(0) complains about "argumento 1", and
// r.text(13), one past the last value, about "argumento 14" as missing. A wrong total names no
// argument, only the expected and received counts. The last case reads a four-character text with
// a limit of 3.
INSTANTIATE_TEST_SUITE_P(
    Args, ArgReaderFailure,
    testing::Values(
        BadRead{"DateForText", [](const ArgReader& r) { r.text(1); }, "argumento 2 de GetEncomenda: esperado texto"},
        BadRead{"NullForText", [](const ArgReader& r) { r.text(2); }, "argumento 3 de GetEncomenda: esperado texto"},
        BadRead{"TextForDate", [](const ArgReader& r) { r.date(0); }, "argumento 1 de GetEncomenda: esperado data"},
        BadRead{"TextForNumber", [](const ArgReader& r) { r.number(0); },
                "argumento 1 de GetEncomenda: esperado número"},
        BadRead{"FractionForInteger", [](const ArgReader& r) { r.integer(3); },
                "argumento 4 de GetEncomenda: esperado inteiro"},
        BadRead{"IntegerForBoolean", [](const ArgReader& r) { r.boolean(4); },
                "argumento 5 de GetEncomenda: esperado booleano"},
        BadRead{"ObjectForArray", [](const ArgReader& r) { r.array(7); },
                "argumento 8 de GetEncomenda: esperado lista"},
        BadRead{"DeltaForPacket", [](const ArgReader& r) { r.packet(9); },
                "argumento 10 de GetEncomenda: esperado pacote"},
        BadRead{"PacketForDelta", [](const ArgReader& r) { r.delta(8); },
                "argumento 9 de GetEncomenda: esperado delta"},
        BadRead{"Missing", [](const ArgReader& r) { r.text(13); }, "argumento 14 de GetEncomenda: ausente"},
        BadRead{"TooFew", [](const ArgReader& r) { r.expectCount(14); },
                "GetEncomenda: esperados 14 argumentos, recebidos 13"},
        BadRead{"OutOfRange", [](const ArgReader& r) { r.expectCount(1, 3); },
                "GetEncomenda: esperados 1 a 3 argumentos, recebidos 13"},
        BadRead{"InfiniteNumber", [](const ArgReader& r) { r.number(10); },
                "argumento 11 de GetEncomenda: número não finito"},
        BadRead{"NotANumber", [](const ArgReader& r) { r.number(11); },
                "argumento 12 de GetEncomenda: número não finito"},
        BadRead{"TextLongerThanItsField", [](const ArgReader& r) { r.text(12, 3); },
                "argumento 13 de GetEncomenda: texto com mais de 3 caracteres"}),
    [](const testing::TestParamInfo<BadRead>& p) { return p.param.name; });

TEST(ArgReader, ReadsEveryKind)
{
    const ArgReader reader("GetEncomenda", args);
    reader.expectCount(13);
    EXPECT_EQ(reader.text(0), "0001");
    EXPECT_EQ(reader.text(12, 4), "Crúú");  // four characters in six bytes
    EXPECT_EQ(reader.date(1), test::day(2026, 12, 18));
    // Null is accepted for a date, a packet or a delta and comes back as an empty result, whereas
    // text(2) on the same argument throws in the table above.
    EXPECT_EQ(reader.date(2), std::nullopt);
    EXPECT_EQ(reader.packet(2), nullptr);
    EXPECT_EQ(reader.delta(2), nullptr);
    EXPECT_EQ(reader.number(3), 2.5);
    // An integer may be read as a number, 7 becoming 7.0, but 2.5 is refused as an integer.
    EXPECT_EQ(reader.number(4), 7.0);
    EXPECT_EQ(reader.integer(4), 7);
    EXPECT_TRUE(reader.boolean(5));
    EXPECT_TRUE(reader.array(6).empty());
    EXPECT_TRUE(reader.object(7).empty());
    EXPECT_EQ(reader.packet(8)->rowCount(), test::itemPacket().rowCount());
    EXPECT_EQ(reader.delta(9)->changes.size(), 3u);
    // The reference points into args, so it is valid only as long as that array lives.
    EXPECT_EQ(&reader.text(0), &args[0].asText());  // a reference, not a copy
}

TEST(Variant, ValuesConvertBothWays)
{
    // One value per kind: null, text, integer, fraction, date, and date with time. Each must
    // survive the trip through Variant unchanged.
    for (const data::Value& value : {data::Value(), data::Value("Crú"), data::Value(std::int64_t{-5}),
                                     data::Value(0.25), data::Value(test::day(2026, 12, 18)),
                                     data::Value(test::moment(2026, 12, 18, 1, 2, 3))})
        EXPECT_EQ(Variant::fromValue(value).toValue(), value);
    // Lists and packets have no single field value to become, so the conversion throws instead of
    // yielding null.
    EXPECT_THROW(Variant(Array{}).toValue(), ArgumentError);
    EXPECT_THROW(Variant(test::itemPacket()).toValue(), ArgumentError);
}

TEST(Variant, MembersOfObjects)
{
    const Variant login(Object{{"token", "t"}, {"NIVEIS", 3}});
    ASSERT_NE(login.member("NIVEIS"), nullptr);
    EXPECT_EQ(login.member("NIVEIS")->asInteger(), 3);
    // An absent key gives a null pointer, which callers must test before use; asking a non-object
    // for a member is an error and throws.
    EXPECT_EQ(login.member("ausente"), nullptr);
    EXPECT_THROW(Variant("x").member("a"), ArgumentError);
}

TEST(Variant, PacketsCompareByContent)
{
    EXPECT_TRUE(Variant(test::itemPacket()) == Variant(test::itemPacket()));
    // A separate packet that loses its last row, so the two differ in rows alone.
    auto other = test::itemPacket();
    other.rows.pop_back();
    EXPECT_FALSE(Variant(test::itemPacket()) == Variant(other));
}

}  // namespace
}  // namespace rpc
