/*
 * Feeds the decoder bodies it must refuse and checks that it throws CodecError instead of
 * returning a partial value. Good bodies are first cut at each possible length in both encodings.
 * Two tables of malformed bodies follow, one for JSON and one for MessagePack, which share a case
 * type and pair each body with a fragment of the expected message. The closing tests cover the
 * size and depth limits, where an accepted body stands beside a refused one, and the shape of
 * answers.
 */
#include "rpc/codec.h"
#include "rpc/errors.h"
#include "sample_values.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

namespace rpc {
namespace {

// ---- truncation: no prefix of a good body is a value

class Truncated : public testing::TestWithParam<Encoding> {};

// The outer value has to be an array. Its closing bracket in JSON, or its element count in
// MessagePack, makes a shortened body incomplete, whereas a bare JSON number such as 12 has the
// valid prefix 1.
TEST_P(Truncated, EveryPrefixOfABodyFails)
{
    const auto bytes = encode(Variant(Array{test::itemPacket(), test::itemDelta(),
                                            Object{{"a", test::day(2026, 1, 2)}}, "Crú", 1.5, -3}),
                              GetParam());
    // Starts at the empty body and stops one byte short of the whole. The length is printed on
    // failure and gives the cut that was wrongly accepted.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(decode(std::string_view(bytes).substr(0, length), GetParam()), CodecError) << length;
    // Shows that the failures above come from the cut and not from the body itself.
    EXPECT_NO_THROW(decode(bytes, GetParam()));
}

TEST_P(Truncated, EveryPrefixOfAnAnswerFails)
{
    // An answer is an object around its content, so the same reasoning applies: no shorter piece
    // of it is complete.
    const auto bytes = encodeAnswer(Answer::failure("Encomenda não está pendente."), GetParam());
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(decodeAnswer(std::string_view(bytes).substr(0, length), GetParam()), CodecError) << length;
}

INSTANTIATE_TEST_SUITE_P(Codec, Truncated, testing::Values(Encoding::MessagePack, Encoding::Json),
                         [](const testing::TestParamInfo<Encoding>& p) {
                             // The names become part of the test name and must be unique within
                             // the suite and free of spaces and punctuation.
                             return p.param == Encoding::Json ? "Json" : "MessagePack";
                         });

// ---- malformed JSON bodies

struct BadBody {
    const char* name;
    // A std::string and not a C string, because some MessagePack bodies contain zero bytes that
    // would end a C string early.
    std::string body;
    const char* message;  ///< part of the error text
};

// Prints the name alone, which keeps control characters and invalid UTF-8 from the bodies out of
// the test output.
void PrintTo(const BadBody& bad, std::ostream* out) { *out << bad.name; }

// An unfinished packet: one text field A of size 4, then a comma. Each case appends its "rows" or
// "changes" and the closing brace, so a complete row has exactly one value.
const std::string textField = R"({"fields":[{"name":"A","type":"text","size":4}],)";

// The message shows which check has to catch the body, not merely that some check did. In "[01]"
// the 0 already ends the number, so the complaint is about a missing comma. The row counter starts
// at 1: with rows [["a"],[1]] the bad value is reported on "linha 2". Field names repeat
// regardless of case, as A and a show.
std::vector<BadBody> badJson()
{
    // A body should be sound apart from the defect it is named for, or another check may answer
    // first. The 100 opening brackets are therefore matched by 100 closing ones, leaving only the
    // depth to object to, and the 11-digit text sits in a field of size 10 that is otherwise
    // valid.
    return {
        {"Empty", "", "fim inesperado"},
        {"OnlyBlanks", "  \n", "fim inesperado"},
        {"TrailingComma", "[1,]", "caractere inesperado"},
        {"MissingComma", "[1 2]", "esperado ','"},
        {"TrailingData", "[1] 2", "dados após o fim"},
        {"LeadingZero", "[01]", "esperado ','"},
        {"BareWord", "[nul]", "palavra desconhecida"},
        {"NaN", "[NaN]", "caractere inesperado"},
        {"IntegerOverflow", "99999999999999999999", "inteiro fora do intervalo"},
        {"FloatOverflow", "1e999", "número fora do intervalo"},
        {"ControlInText", "\"a\tb\"", "caractere de controle"},
        {"BadEscape", R"("\x")", "escape malformado"},
        {"LoneSurrogate", R"("\ud800")", "escape \\u malformado"},
        {"LowSurrogateFirst", R"("\udc00")", "escape \\u malformado"},
        {"InvalidUtf8", "\"\xff\"", "UTF-8"},
        {"OverlongUtf8", "\"\xc0\xaf\"", "UTF-8"},
        {"Utf8Surrogate", "\"\xed\xa0\x80\"", "UTF-8"},
        {"NonTextKey", "{1:2}", "chave de mapa não é texto"},
        {"DuplicateKey", R"({"a":1,"a":2})", "chave repetida"},
        {"TooDeep", std::string(100, '[') + std::string(100, ']'), "aninhamento"},
        {"UnknownMarker", R"({"$time":"10:00"})", "marcador desconhecido"},
        {"DateNotText", R"({"$date":20261218})", "data deve ser texto"},
        {"ImpossibleDate", R"({"$date":"2026-02-30"})", "data inválida"},
        {"DateWithMoreKeys", R"({"$date":"2026-02-03","x":1})", "chaves a mais"},
        {"BadDateTime", R"({"$datetime":"2026-02-03T25:00:00"})", "data e hora inválida"},
        {"PacketWithoutFields", R"({"rows":[]})", "sem \"fields\""},
        {"PacketWithoutRows", R"({"fields":[]})", "sem \"rows\""},
        {"PacketRowsAndChanges", R"({"fields":[],"rows":[],"changes":[]})", "mais de uma lista"},
        {"PacketUnknownKey", R"({"fields":[],"rows":[],"extra":1})", "chave desconhecida"},
        {"UnknownFieldType", R"({"fields":[{"name":"A","type":"blob"}],"rows":[]})", "tipo de campo desconhecido"},
        {"FieldWithoutType", R"({"fields":[{"name":"A"}],"rows":[]})", "sem tipo"},
        {"FieldWithoutName", R"({"fields":[{"type":"text"}],"rows":[]})", "campo sem nome"},
        {"FieldEmptyName", R"({"fields":[{"name":"","type":"text"}],"rows":[]})", "campo sem nome"},
        {"FieldNameNotAnIdentifier", R"({"fields":[{"name":"A; DROP TABLE X","type":"text"}],"rows":[]})",
         "nome de campo inválido"},
        {"FieldNameStartsWithDigit", R"({"fields":[{"name":"1A","type":"text"}],"rows":[]})",
         "nome de campo inválido"},
        {"FieldUnknownKey", R"({"fields":[{"name":"A","type":"text","label":"x"}],"rows":[]})", "chave inesperada"},
        {"FieldNegativeSize", R"({"fields":[{"name":"A","type":"text","size":-1}],"rows":[]})", "fora do intervalo"},
        {"FieldHugeFixedSize", R"({"fields":[{"name":"A","type":"fixedtext","size":100000}],"rows":[]})",
         "tamanho fixo grande demais"},
        {"FieldRepeated", R"({"fields":[{"name":"A","type":"text"},{"name":"a","type":"float"}],"rows":[]})",
         "campo repetido"},
        {"RowTooShort", textField + R"("rows":[[]]})", "linha 1 não tem 1 valores"},
        {"RowTooLong", textField + R"("rows":[["a","b"]]})", "linha 1 não tem 1 valores"},
        {"RowNotArray", textField + R"("rows":["a"]})", "esperada lista"},
        {"TextFieldGetsNumber", textField + R"("rows":[["a"],[1]]})", "linha 2, campo A: esperado texto"},
        {"TextBeyondItsFieldsSize", R"({"fields":[{"name":"NR","type":"text","size":10}],"rows":[["12345678901"]]})",
         "linha 1, campo NR: texto com mais de 10 caracteres"},
        {"FixedTextBeyondItsSize", R"({"fields":[{"name":"SQ","type":"fixedtext","size":2}],"rows":[["001"]]})",
         "linha 1, campo SQ: texto com mais de 2 caracteres"},
        {"FloatFieldGetsText",
         R"({"fields":[{"name":"QT","type":"float"}],"rows":[["1,5"]]})", "campo QT: esperado número"},
        {"IntegerFieldGetsFraction",
         R"({"fields":[{"name":"N","type":"integer"}],"rows":[[1.5]]})", "campo N: esperado inteiro"},
        {"DateFieldGetsPlainText",
         R"({"fields":[{"name":"D","type":"date"}],"rows":[["2026-12-18"]]})", "campo D: esperado {\"$date\""},
        {"DateFieldGetsDateTime",
         R"({"fields":[{"name":"D","type":"date"}],"rows":[[{"$datetime":"2026-12-18T10:00:00"}]]})",
         "campo D: esperado {\"$date\""},
        {"DateTimeFieldGetsDate",
         R"({"fields":[{"name":"D","type":"datetime"}],"rows":[[{"$date":"2026-12-18"}]]})",
         "campo D: esperado {\"$datetime\""},
        {"DeltaUnknownOp", textField + R"("changes":[{"op":"upsert","row":["a"]}]})", "operação desconhecida"},
        {"DeltaWithoutOp", textField + R"("changes":[{"row":["a"]}]})", "sem \"op\""},
        {"DeltaModifyWithoutOld", textField + R"("changes":[{"op":"modify","row":["a"]}]})", "linhas erradas"},
        {"DeltaInsertWithOld", textField + R"("changes":[{"op":"insert","old":["a"],"row":["a"]}]})",
         "linhas erradas"},
        {"DeltaDeleteWithRow", textField + R"("changes":[{"op":"delete","row":["a"]}]})", "linhas erradas"},
        {"DeltaRepeatedRow", textField + R"("changes":[{"op":"insert","row":["a"],"row":["b"]}]})",
         "chave inesperada"},
        {"DeltaRowOfWrongWidth", textField + R"("changes":[{"op":"delete","old":["a",null]}]})",
         "linha 1 não tem 1 valores"},
    };
}

class BadJson : public testing::TestWithParam<BadBody> {};

TEST_P(BadJson, FailsWithAClearMessage)
{
    try {
        decode(GetParam().body, Encoding::Json);
        // FAIL returns from the test, so a body that decodes is reported here and not by the
        // checks in the handler.
        FAIL() << "decoded";
    } catch (const CodecError& error) {
        // A fragment is enough, so the wording around it can change without touching the table.
        // The full text is printed when it is not found.
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(std::string(error.what()).rfind("Dados inválidos: ", 0), 0u) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Codec, BadJson, testing::ValuesIn(badJson()),
                         [](const testing::TestParamInfo<BadBody>& p) { return p.param.name; });

// ---- malformed MessagePack bodies, built with msgpack-cxx as an independent writer

template <class Build>
std::string packed(Build&& build)
{
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    build(packer);
    // The size is passed explicitly because packed data may contain zero bytes.
    return std::string(buffer.data(), buffer.size());
}

// Builds a body byte by byte for content the packer would not write. Taking unsigned values avoids
// the narrowing error that a literal such as 0xc1 would cause in a list of signed char.
std::string bytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (const auto v : values)
        out += static_cast<char>(v);
    return out;
}

// Covers what JSON text cannot express: unsupported type bytes, and counts or lengths larger than
// the body. An array header announcing 0xffffffff elements with a single byte behind it must be
// refused for its count, not by running out of input, so a decoder must not reserve memory on the
// strength of the header.
std::vector<BadBody> badMessagePack()
{
    using Packer = msgpack::packer<msgpack::sbuffer>;
    // The nested case is 70 one-element arrays around a null. It is complete and well formed, so
    // depth is the only reason to refuse it. The largest unsigned 64-bit number is valid
    // MessagePack too, but does not fit a signed 64-bit integer.
    return {
        {"Empty", "", "fim inesperado"},
        {"NeverUsedByte", bytes({0xc1}), "não suportado (0xc1)"},
        {"Binary", bytes({0xc4, 0x01, 0x00}), "não suportado (0xc4)"},
        {"Extension", bytes({0xd4, 0x01, 0x00}), "não suportado (0xd4)"},
        {"ArrayCountBeyondBody", bytes({0xdd, 0xff, 0xff, 0xff, 0xff, 0xc0}), "contagem de elementos"},
        {"MapCountBeyondBody", bytes({0xdf, 0x00, 0x10, 0x00, 0x00, 0xa1, 0x61, 0xc0}), "contagem de elementos"},
        {"TextLengthBeyondBody", bytes({0xdb, 0x7f, 0xff, 0xff, 0xff, 0x61}), "fim inesperado"},
        {"UnsignedBeyondInt64", bytes({0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), "fora do intervalo"},
        {"InvalidUtf8", bytes({0xa2, 0xc3, 0x28}), "UTF-8"},
        {"TrailingData", bytes({0xc0, 0xc0}), "dados após o fim"},
        {"TooDeep", std::string(70, static_cast<char>(0x91)) + bytes({0xc0}), "aninhamento"},
        {"NonTextKey", packed([](Packer& p) { p.pack_map(1); p.pack(1); p.pack(2); }), "chave de mapa não é texto"},
        {"UnknownFieldType", packed([](Packer& p) {
             // The row list is empty, so the unknown type has to be noticed while reading the
             // field definitions, without a value to trip over.
             p.pack_map(2);
             p.pack("fields");
             p.pack_array(1);
             p.pack_map(2);
             p.pack("name");
             p.pack("A");
             p.pack("type");
             p.pack("decimal");
             p.pack("rows");
             p.pack_array(0);
         }),
         "tipo de campo desconhecido \"decimal\""},
        {"FloatFieldGetsBoolean", packed([](Packer& p) {
             p.pack_map(2);
             p.pack("fields");
             p.pack_array(1);
             p.pack_map(2);
             p.pack("name");
             p.pack("QT");
             p.pack("type");
             p.pack("float");
             p.pack("rows");
             p.pack_array(1);
             p.pack_array(1);
             // A boolean must not pass for the number 1 or 0 in a float field.
             p.pack(true);
         }),
         "linha 1, campo QT: esperado número"},
        {"RowsCountBeyondBody", packed([](Packer& p) {
             p.pack_map(2);
             p.pack("fields");
             p.pack_array(0);
             p.pack("rows");
             // Announces a million rows and then ends. With no byte left, the count itself is the
             // error.
             p.pack_array(1000000);
         }),
         "contagem de elementos"},
    };
}

class BadMessagePack : public testing::TestWithParam<BadBody> {};

TEST_P(BadMessagePack, FailsWithAClearMessage)
{
    try {
        decode(GetParam().body, Encoding::MessagePack);
        FAIL() << "decoded";
    } catch (const CodecError& error) {
        // Only the fragment is checked here; the common message prefix is covered by the JSON
        // suite.
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Codec, BadMessagePack, testing::ValuesIn(badMessagePack()),
                         [](const testing::TestParamInfo<BadBody>& p) { return p.param.name; });

// ---- limits and answers

TEST(CodecLimits, BodyOverTheSizeLimitIsRefusedBeforeReading)
{
    const auto body = encode(Variant(std::string(1000, 'x')), Encoding::MessagePack);
    DecodeLimits limits;
    // The text alone takes 1000 bytes, so any encoding of it exceeds 999.
    limits.maxBytes = 999;
    EXPECT_THROW(decode(body, Encoding::MessagePack, limits), CodecError);
    // The limit is inclusive: a body of exactly maxBytes is accepted.
    limits.maxBytes = body.size();
    EXPECT_NO_THROW(decode(body, Encoding::MessagePack, limits));
}

TEST(CodecLimits, DepthLimitCountsDatesAndPacketsToo)
{
    DecodeLimits limits;
    // In JSON a date is itself an object with a "$date" key and uses up a level. An array holding
    // a date reaches depth 2 and passes; one more array around it makes 3 and fails.
    limits.maxDepth = 2;
    const auto date = encode(Variant(Array{test::day(2026, 1, 1)}), Encoding::Json);
    EXPECT_NO_THROW(decode(date, Encoding::Json, limits));
    EXPECT_THROW(decode(encode(Variant(Array{Array{test::day(2026, 1, 1)}}), Encoding::Json), Encoding::Json, limits),
                 CodecError);
}

TEST(CodecAnswers, MalformedAnswersFail)
{
    // In order: no key at all, an unknown key, result and error together, an error that is not an
    // object, an error without a message, and a body that is not an object.
    for (const char* body : {R"({})", R"({"resultado":1})", R"({"result":1,"error":{"message":"x"}})",
                             R"({"error":"texto"})", R"({"error":{}})", R"([1])"})
        EXPECT_THROW(decodeAnswer(body, Encoding::Json), CodecError) << body;
}

TEST(CodecAnswers, ErrorMayCarryMoreThanTheMessage)
{
    // The extra "code" key is tolerated inside the error, unlike the unknown keys refused in
    // packets and fields, and only the message reaches the caller's error text.
    const auto answer = decodeAnswer(R"({"error":{"code":7,"message":"Operador ou senha inválidos."}})", Encoding::Json);
    EXPECT_EQ(answer.error, "Operador ou senha inválidos.");
}

}  // namespace
}  // namespace rpc
