// The layouts of the order window's record sets: sizes, flags and formats the other parts and the
// server rely on, and the storage rules (fixed fields padded, long texts cut) on real record sets.

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_record_sets.h"

#include "data/filter.h"
#include "data/record_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using data::FieldType;
namespace rs = ore00200::record_sets;

// Copies the fields of the named set into holder and returns a pointer into that copy, so holder
// must outlive the result, and a second call with the same holder invalidates the first pointer.
// An unknown set or field gives nullptr.
const data::FieldDef* findField(std::string_view recordSet, std::string_view field, data::FieldDefs& holder) {
    for (const auto& layout : rs::all()) {
        if (layout.name != recordSet) continue;
        holder = layout.fields();
        for (const auto& def : holder)
            if (def.name == field) return &def;
    }
    return nullptr;
}

// One expected field definition. It is keyed by set and field together because the same field name
// is defined differently from set to set: NRINSJURORCA has size 21 in cdsEndeNovoClie and 20 in
// cdsEndeNovoClieAux.
struct FieldCase {
    const char* recordSet;
    const char* field;
    FieldType type;
    int size;
    const char* label;
    bool shown;
    bool calculated;
    const char* displayFormat;
    const char* editFormat;
};

// GoogleTest finds this through the parameter's namespace and prints "set.field" in a failure
// instead of the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.recordSet << '.' << c.field; }

class FieldLayout : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldLayout, MatchesTheScreensDefinition) {
    const FieldCase& c = GetParam();
    data::FieldDefs holder;
    const data::FieldDef* def = findField(c.recordSet, c.field, holder);
    // Stops the test here for a missing set or field, since the checks below dereference def.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, c.type);
    EXPECT_EQ(def->size, c.size);
    EXPECT_EQ(def->label, c.label);
    EXPECT_EQ(def->shown, c.shown);
    EXPECT_EQ(def->calculated, c.calculated);
    EXPECT_EQ(def->displayFormat, c.displayFormat);
    EXPECT_EQ(def->editFormat, c.editFormat);
}

constexpr auto T = FieldType::Text;
// Unlike Text, FixedText is filled up with spaces to its size: NRSEQORCAEVE is FixedText in
// cdsOrcaEvento, where "*" is stored as "* ", but Text in cdsObsExtOrcaEv, where "0" stays "0".
constexpr auto X = FieldType::FixedText;
constexpr auto F = FieldType::Float;
constexpr auto M = FieldType::Memo;
constexpr auto DT = FieldType::DateTime;

// The initializers are positional: set, field, type, size, label, shown, calculated, display
// format, edit format. The two flags stand side by side, so swapping them still compiles. Float,
// Memo and DateTime rows carry size 0. The calculated VRTOTALITEM has a display format but an
// empty edit format.
INSTANTIATE_TEST_SUITE_P(
    OrderRecordSets, FieldLayout,
    testing::Values(
        FieldCase{"cdsOrcaEvento", "NRORCAEVENTO", T, 10, "Nr. Encomenda", true, false, "", ""},
        FieldCase{"cdsOrcaEvento", "NRSEQORCAEVE", X, 2, "Nr. Seq.", true, false, "", ""},
        FieldCase{"cdsOrcaEvento", "NMCLIENTE", T, 100, "Cliente", true, true, "", ""},
        FieldCase{"cdsOrcaEvento", "DTHRENTROREV", DT, 0, "Data de Entrega", true, false, "", ""},
        FieldCase{"cdsOrcaEvento", "IDSITUORCEVE", T, 1, "Situação", true, false, "", ""},
        FieldCase{"cdsOrcaEvento", "DSENDENTOREV", T, 50, "Local de Entrega", false, false, "", ""},
        FieldCase{"cdsOrcaEvento", "IDTPORCAEVEN", X, 1, "", false, false, "", ""},
        FieldCase{"cdsOrcaEvento", "CDTPRECEOREV", T, 50, "", false, false, "", ""},
        FieldCase{"cdsOrcaEvento", "DSORCAEVEN", T, 50, "", false, true, "", ""},
        FieldCase{"cdsOrcaEvento", "DSCOMPENDORCEVE", T, 200, "Complemento", false, false, "", ""},
        FieldCase{"cdsOrcaEvento", "NMEMPRESA", T, 40, "", false, false, "", ""},
        FieldCase{"cdsItemOrcaEven", "NRSEQORCAEVE", X, 2, "", true, false, "", ""},
        FieldCase{"cdsItemOrcaEven", "QTITEMORCEVE", F, 0, "", true, false, "#,##0.00", "0.00"},
        FieldCase{"cdsItemOrcaEven", "VRTOTALITEM", F, 0, "", true, true, "#,##0.00", ""},
        FieldCase{"cdsItemOrcaEven", "IDAPRPROENTR", X, 1, "", false, false, "", ""},
        FieldCase{"cdsItemOrcaEven", "VRDESCITOREV", F, 0, "Desconto", true, false, "#,##0.00", "0.00"},
        FieldCase{"cdsItemOrcaEven", "VRACREITOREV", F, 0, "Acréscimo", true, false, "#,##0.00", "0.00"},
        FieldCase{"cdsItemOrcaEven", "CDARVPROD", T, 20, "", true, false, "", ""},
        FieldCase{"cdsObsExtOrcaEv", "NRSEQORCAEVE", T, 2, "", false, false, "", ""},
        FieldCase{"cdsObsExtOrcaEv", "TXOBSEXTOREV", M, 0, "", true, false, "", ""},
        FieldCase{"cdsObsInt", "NMDEPTO", T, 30, "Nome do Departamento", true, false, "", ""},
        FieldCase{"cdsObsInt", "NRSEQORCAEVE", X, 2, "", true, false, "", ""},
        FieldCase{"cdsPrazoPgto", "VRPERCPGTOREV", F, 0, "Percentual", true, false, "#0.00 %", "#0.00"},
        FieldCase{"cdsPrazoPgto", "NRSEQORCAEVE", T, 2, "", true, false, "", ""},
        FieldCase{"cdsEndeNovoClie", "NRINSJURORCA", T, 21, "", true, false, "", ""},
        FieldCase{"cdsEndeNovoClie", "IDTPINJUORCA", X, 1, "", true, false, "", ""},
        FieldCase{"cdsEndeNovoClieAux", "NRINSJURORCA", T, 20, "", true, false, "", ""},
        FieldCase{"cdsEndeNovoClieAux", "IDTPINJUORCA", T, 1, "", true, false, "", ""},
        FieldCase{"cdsInteclieOrev", "DTNASCINCLOREV", DT, 0, "", true, false, "", ""},
        FieldCase{"cdsTotalItem", "NRSEQORCAEVE", X, 2, "", true, false, "", ""},
        FieldCase{"cdsParamOrcaEve", "CDPRODFRETE", T, 10, "", true, false, "", ""},
        FieldCase{"cdsErro", "CDERRO", T, 500, "Erro", true, false, "", ""},
        FieldCase{"cdsBairro", "VRFRETEROTA", F, 0, "Vr. Frete", false, false, "#,##0.00", "#,##0.00"},
        FieldCase{"cdsCliente", "DSPTOREFECLI", T, 30, "", false, false, "", ""},
        FieldCase{"cdsProdutoCompra", "PRODCOMPRA", X, 1, "", true, false, "", ""},
        FieldCase{"cdsPedidoOp", "NRORDPROD", T, 10, "Nr. Op.", true, false, "", ""},
        FieldCase{"cdsBuscaNovoCli", "IDTPINJUORCA", X, 1, "", true, false, "", ""},
        FieldCase{"cdsItemOrcaAux", "VRTOTALITEM", F, 0, "", true, true, "#,##0.00", ""}));

// insert() reports false in second when the name is already there, which turns a duplicate into a
// failure that names it.
TEST(RecordSetLayouts, EveryNameOnceAndEveryFieldOncePerSet) {
    std::set<std::string_view> names;
    for (const auto& layout : rs::all()) {
        EXPECT_TRUE(names.insert(layout.name).second) << layout.name;
        // Starts afresh for each layout, because a field name such as NRSEQORCAEVE may appear in
        // many sets but just once within one.
        std::set<std::string> fields;
        for (const auto& def : layout.fields())
            EXPECT_TRUE(fields.insert(def.name).second) << layout.name << '.' << def.name;
    }
    // Adding or removing a record set means changing this number too.
    EXPECT_EQ(names.size(), 37u);
}

TEST(RecordSetLayouts, FieldOrderOfTheKeyedSetsIsTheServersOrder) {
    // The intervening persons start with the number, the copy of the new client lacks its code.
    EXPECT_EQ(rs::cdsInteclieOrev().front().name, "NRORCAEVENTO");
    // The two sizes differ by one, and the field at the end of the longer set is CDCLIENTE. Code
    // that copies between the two sets by position would depend on that field staying last.
    EXPECT_EQ(rs::cdsEndeNovoClie().size(), 32u);
    EXPECT_EQ(rs::cdsEndeNovoClieAux().size(), 31u);
    EXPECT_EQ(rs::cdsEndeNovoClie().back().name, "CDCLIENTE");
    EXPECT_EQ(rs::cdsOrcaEvento().size(), 51u);
    EXPECT_EQ(rs::cdsItemOrcaEven().size(), 21u);
}

// The texts are std::string, not const char*, so that a row can own a built value such as sixty
// letters.
struct StoredCase {
    const char* recordSet;
    const char* field;
    std::string typed;
    std::string stored;
};

// The quotes make leading and trailing spaces of the typed text visible in a failure.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.recordSet << '.' << c.field << " <- '" << c.typed << "'"; }

class StoredText : public testing::TestWithParam<StoredCase> {};

// Writes one value into a new record, posts it and reads it back, so the comparison sees what the
// record keeps after post.
TEST_P(StoredText, FixedFieldsArePaddedAndLongTextsCut) {
    const StoredCase& c = GetParam();
    data::FieldDefs defs;
    for (const auto& layout : rs::all())
        if (layout.name == c.recordSet) defs = layout.fields();
    // A misspelt set name matches no layout and leaves defs empty; the test ends here instead of
    // building a set without fields.
    ASSERT_FALSE(defs.empty());
    data::RecordSet set(c.recordSet, defs);
    set.createDataSet();
    set.append();
    set.field(c.field).setValue(data::Value(c.typed));
    set.post();
    EXPECT_EQ(set.field(c.field).asString(), c.stored);
}

// Empty text in a FixedText field becomes all spaces, two for size 2 and one for size 1. Longer
// text is cut from the right: "000123" in CDFILIAL keeps "0001". The district name is cut to 30
// characters, not bytes: its two accented letters take two bytes each in UTF-8, so the stored text
// is 32 bytes long.
INSTANTIATE_TEST_SUITE_P(
    OrderRecordSets, StoredText,
    testing::Values(
        StoredCase{"cdsOrcaEvento", "NRSEQORCAEVE", "*", "* "},
        StoredCase{"cdsOrcaEvento", "IDTPORCAEVEN", "E", "E"},
        StoredCase{"cdsOrcaEvento", "NMFANTCLIE", std::string(60, 'A'), std::string(50, 'A')},
        StoredCase{"cdsOrcaEvento", "CDFILIAL", "000123", "0001"},
        StoredCase{"cdsItemOrcaEven", "NRSEQORCAEVE", "0", "0 "},
        StoredCase{"cdsItemOrcaEven", "IDAPRPROENTR", "Crú", "C"},
        StoredCase{"cdsObsExtOrcaEv", "NRSEQORCAEVE", "0", "0"},
        StoredCase{"cdsObsInt", "NRSEQORCAEVE", "1", "1 "},
        StoredCase{"cdsTotalItem", "NRSEQORCAEVE", "", "  "},
        StoredCase{"cdsEndeNovoClie", "IDTPINJUORCA", "", " "},
        StoredCase{"cdsEndeNovoClie", "NMBAIRCLIORE", "São João do Meriti e mais um bairro", "São João do Meriti e mais um b"}));

// The position expected from each of the two mappings for the same code; -1 means that the mapping
// does not know the code.
struct PositionCase {
    const char* code;
    int entrega;
    int formaPgto;
};

class CodePositions : public testing::TestWithParam<PositionCase> {};

TEST_P(CodePositions, CodesMapToTheirControlPositions) {
    const auto& c = GetParam();
    EXPECT_EQ(ore00200::codes::tipoEntregaPosicao(c.code), c.entrega);
    EXPECT_EQ(ore00200::codes::formaPgtoPosicao(c.code), c.formaPgto);
}

// The empty code falls back to position 0 in both mappings. Otherwise no code listed here has a
// position in both: "P" is 0 for the delivery type and -1 for the payment form, "E" the reverse.
INSTANTIATE_TEST_SUITE_P(Codes, CodePositions,
                         testing::Values(PositionCase{"", 0, 0}, PositionCase{"P", 0, -1}, PositionCase{"C", 1, -1},
                                         PositionCase{"D", 2, -1}, PositionCase{"E", -1, 0},
                                         PositionCase{"F", -1, 1}, PositionCase{"V", -1, 2},
                                         PositionCase{"X", -1, -1}, PositionCase{"Z", -1, -1}));

// The round trip starts from the position because the way from code to position is not one to one:
// both "" and "P" give delivery position 0.
TEST(Codes, PositionsGiveBackTheirCodes) {
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(ore00200::codes::tipoEntregaPosicao(ore00200::codes::tipoEntregaCodigo(position)), position);
        EXPECT_EQ(ore00200::codes::formaPgtoPosicao(ore00200::codes::formaPgtoCodigo(position)), position);
    }
    // Position -1 gives the empty code, which maps back to 0, so -1 does not survive a round trip
    // and stays outside the loop.
    EXPECT_EQ(ore00200::codes::tipoEntregaCodigo(-1), "");
    // An unknown or empty payment code counts as "E", while a known one such as "V" is kept.
    EXPECT_EQ(ore00200::codes::formaPgtoEfetiva("X"), "E");
    EXPECT_EQ(ore00200::codes::formaPgtoEfetiva(""), "E");
    EXPECT_EQ(ore00200::codes::formaPgtoEfetiva("V"), "V");
}

TEST(Codes, OrderFilterSelectsExactlyTheRowsOfOneOrder) {
    const std::string text = ore00200::codes::filtroEncomenda("0000000007", "01");
    EXPECT_EQ(text, "NRORCAEVENTO = '0000000007' AND NRSEQORCAEVE = '01'");

    data::RecordSet items("cdsItemOrcaEven", rs::cdsItemOrcaEven());
    items.createDataSet();
    // All three rows share the order number, so the sequence alone decides: "00" drops out and
    // both "01" rows stay, which makes the expected count 2.
    for (const char* seq : {"00", "01", "01"}) {
        items.append();
        items["NRORCAEVENTO"].setValue("0000000007");
        items["NRSEQORCAEVE"].setValue(seq);
        items.post();
    }
    items.setFilter(text);
    items.setFiltered(true);
    EXPECT_EQ(items.recordCount(), 2);
}

TEST(Codes, AQuoteInsideAValueCannotWidenTheFilter) {
    data::RecordSet items("cdsItemOrcaEven", rs::cdsItemOrcaEven());
    items.createDataSet();
    items.append();
    items["NRORCAEVENTO"].setValue("1");
    items["NRSEQORCAEVE"].setValue("00");
    items.post();
    // Pasted in unchanged, the quotes would end the literal early and add the condition
    // NRORCAEVENTO <> '', which the row with number "1" and sequence "00" meets. A count of 0
    // shows that the whole text is compared as one value.
    items.setFilter(ore00200::codes::filtroEncomenda("x' OR NRORCAEVENTO <> '", "00"));
    items.setFiltered(true);
    EXPECT_EQ(items.recordCount(), 0);
    EXPECT_EQ(ore00200::codes::filtroEncomendaFilial("0001", "2", "00"),
              "CDFILIAL = '0001' AND NRORCAEVENTO = '2' AND NRSEQORCAEVE = '00'");
}

}  // namespace
