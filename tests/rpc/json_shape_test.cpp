// The JSON that tools and curl users see and write, exactly as the server contract shows it.
#include "rpc/codec.h"
#include "sample_values.h"

#include <gtest/gtest.h>

namespace rpc {
namespace {

using test::day;
using test::moment;

// These tests compare whole strings, so key order, spacing and number format all count.
std::string json(const Variant& value) { return encode(value, Encoding::Json); }

TEST(JsonShape, Scalars)
{
    EXPECT_EQ(json(Variant()), "null");
    EXPECT_EQ(json(true), "true");
    EXPECT_EQ(json(-12), "-12");
    // A whole float keeps its ".0", which lets a reader tell it from the integer 2. The next line
    // pins the sign of negative zero in the same way.
    EXPECT_EQ(json(2.0), "2.0");
    EXPECT_EQ(json(-0.0), "-0.0");
    EXPECT_EQ(json(0.1), "0.1");
    EXPECT_EQ(json(1e21), "1e+21");
    EXPECT_EQ(json("Crú \"x\"\n\\\x01"), "\"Crú \\\"x\\\"\\n\\\\\\u0001\"");
}

TEST(JsonShape, DatesAreTaggedObjects)
{
    EXPECT_EQ(json(day(2026, 12, 18)), R"({"$date":"2026-12-18"})");
    EXPECT_EQ(json(moment(2026, 12, 18, 9, 5, 0)), R"({"$datetime":"2026-12-18T09:05:00"})");
}

TEST(JsonShape, ObjectsKeepTheirOrder)
{
    // A map sorted by key would put CDFILIAL first, since capitals come before small letters in
    // ASCII, so this order fails if insertion order is lost.
    EXPECT_EQ(json(Object{{"token", "t"}, {"CDFILIAL", "0001"}, {"MODUFILI", false}}),
              R"({"token":"t","CDFILIAL":"0001","MODUFILI":false})");
}

data::DataPacket smallPacket()
{
    data::DataPacket packet({data::textField("CDFILIAL", 4), data::fixedField("NRSEQORCAEVE", 2),
                             data::floatField("QTITEMORCEVE"), data::dateField("DTLIBPRODORE")});
    // The fixed field has size 2, so "0" comes out as "0 " with a trailing blank. The second row's
    // "01" already fills it.
    packet.addRow({"0001", "0", 3.0, day(2026, 12, 18)});
    packet.addRow({nullptr, "01", -0.0, nullptr});
    return packet;
}

TEST(JsonShape, Packet)
{
    EXPECT_EQ(json(smallPacket()),
              R"({"fields":[{"name":"CDFILIAL","type":"text","size":4},{"name":"NRSEQORCAEVE","type":"fixedtext","size":2},)"
              R"({"name":"QTITEMORCEVE","type":"float"},{"name":"DTLIBPRODORE","type":"date"}],)"
              R"("rows":[["0001","0 ",3.0,{"$date":"2026-12-18"}],[null,"01",-0.0,null]]})");
}

TEST(JsonShape, Delta)
{
    data::Delta delta(data::makeLayout({data::textField("A", 1)}));
    // Rows are built against the delta's own layout, taken by reference, so delta has to outlive
    // the lambda.
    const auto row = [&](const char* a) { return data::Row::fromValues(*delta.layout, std::vector<data::Value>{a}); };
    // The two rows of a change are old and new. An insert has no old row and a delete no new one,
    // and the JSON leaves the missing side out instead of writing null.
    delta.changes.push_back({data::ChangeOp::Insert, {}, row("i")});
    delta.changes.push_back({data::ChangeOp::Modify, row("o"), row("n")});
    delta.changes.push_back({data::ChangeOp::Delete, row("d"), {}});
    EXPECT_EQ(json(delta), R"({"fields":[{"name":"A","type":"text","size":1}],"changes":[)"
                           R"({"op":"insert","row":["i"]},{"op":"modify","old":["o"],"row":["n"]},)"
                           R"({"op":"delete","old":["d"]}]})");
}

TEST(JsonShape, Answers)
{
    EXPECT_EQ(encodeAnswer(Answer::success(Array{"0000000001", "01"}), Encoding::Json),
              R"({"result":["0000000001","01"]})");
    EXPECT_EQ(encodeAnswer(Answer::failure("Encomenda não está pendente."), Encoding::Json),
              R"({"error":{"message":"Encomenda não está pendente."}})");
}

TEST(JsonShape, HandWrittenJsonReadsAsTheEncodedPacket)
{
    // As a person or a tool writes it: blanks, escapes, keys in another order, integers in
    // float fields, a byte-order mark.
    const std::string typed = "\xEF\xBB\xBF"
                              R"({ "rows": [ ["0001", "0", 3, {"$date": "2026-12-18"}],
                                             [null, "01", -0.0, null] ],
                                  "fields": [ {"type": "text", "name": "CDFILIAL", "size": 4},
                                              {"name": "NRSEQORCAEVE", "size": 2, "type": "fixedtext"},
                                              {"name": "QTITEMORCEVE", "type": "float"},
                                              {"name": "DTLIBPRODORE", "type": "date"} ] })";
    // "rows" comes before "fields" here, so the types of the cells are not yet known when they are
    // first met. The 3 must still end up as the float 3.0, because its field is a float.
    const auto decoded = decode(typed, Encoding::Json);
    EXPECT_TRUE(decoded == Variant(smallPacket()));
    // In C++ -0.0 == 0.0 holds, but their texts differ, so comparing the encodings pins the sign
    // as well.
    EXPECT_EQ(json(decoded), json(smallPacket()));
}

TEST(JsonShape, SortedKeysDeltaReads)
{
    // "changes" sorts before "fields".
    const auto decoded = decode(R"({"changes":[{"op":"insert","row":["\u00e7"]}],"fields":[{"name":"A","size":1,"type":"text"}]})",
                                Encoding::Json);
    const auto& delta = decoded.asDelta();
    // An ASSERT, because the next line indexes the first change.
    ASSERT_EQ(delta.changes.size(), 1u);
    // ç takes two bytes in UTF-8 though the field has size 1, and it must come back whole.
    EXPECT_EQ(delta.changes[0].row.value(*delta.layout, 0).text(), "ç");
}

TEST(JsonShape, UnicodeEscapesDecode)
{
    EXPECT_EQ(decode(R"("Cr\u00fa \ud83c\udf6f \/")", Encoding::Json).asText(), "Crú 🍯 /");
}

}  // namespace
}  // namespace rpc
