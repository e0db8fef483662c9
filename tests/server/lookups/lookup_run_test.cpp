// suite.Lookup's statements on every engine, over the fixed rows of lookup_fixture.cpp.

#include "lookup_fixture.h"
#include "server_test_support.h"

#include "rpc/errors.h"
#include "server/lookups/lookup_catalog.h"
#include "server/lookups/lookup_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using server::lookups::allLookups;
using server::lookups::ParamKind;
using server::lookups::runLookup;

using TextParams = std::vector<std::pair<std::string, std::string>>;

// Each value goes in as text, in the order given, with repeated names kept. Calls that need a
// date, number, null or list build their rpc::Object themselves.
rpc::Object objectOf(const TextParams& params)
{
    rpc::Object object;
    for (const auto& [name, value] : params)
        object.emplace_back(name, value);
    return object;
}

// Values are compared as text, so a price of 55 reads "55" and codes keep their zeros. No rows
// give an empty vector, which is how a case says that nothing is found.
std::vector<std::string> column(const data::DataPacket& packet, const std::string& field)
{
    std::vector<std::string> values;
    for (std::size_t row = 0; row < packet.rowCount(); ++row)
        values.push_back(packet.value(row, field).toString());
    return values;
}

// Each test starts from the bare schema plus the rows of loadLookupFixture, so an expected list is
// complete and an extra row is a failure too.
class LookupRunTest : public server::testing::EngineTest {
protected:
    server::testing::Content content() const override { return server::testing::Content::Schema; }
    void SetUp() override
    {
        // The base class goes first, since the rows are loaded into the store it prepares.
        EngineTest::SetUp();
        server::testing::loadLookupFixture(store());
    }
    // Goes through runLookup, so a case also passes its search by name and its checks of the
    // parameters.
    data::DataPacket run(const std::string& name, const TextParams& params = {})
    {
        return runLookup(store(), name, objectOf(params));
    }
};

// One call and the values expected in a single column of its answer; the other columns aren't
// compared here.
struct RowsCase {
    const char* label;
    const char* lookup;
    TextParams params;
    const char* field;
    std::vector<std::string> expected;
    bool ordered = true;  ///< false for statements without ORDER BY
};

// The price cases expect, for each product, the latest price that has started by the date given.
// On 2026-07-01 product 1 costs 55, because its 99 starts in 2099, and product 2 costs 30. On
// 2026-06-01 the 55 already counts, so the first day is included; on 2025-12-31 no price has
// started and no product comes back. Product 3 has a price but is inactive and stays out.
const std::vector<RowsCase>& rowsCases()
{
    // T in a parameter switches its condition off: in qryVd_Cliente, T for the last two searches
    // by code, and T for the code searches by registration and kind. In qryEmpresa, T in the
    // second parameter lists both companies, while other text leaves the first to decide, so the
    // flag shaped as SQL still gives 01 alone. Codes are matched as stored: 1 doesn't find 0001.
    // The inactive client is absent from the check by code, yet listed by filterClients.
    static const std::vector<RowsCase> cases{
        {"branchList", "ORE00200.qryFilial", {}, "CDFILIAL", {"0001", "0002", "0003"}},
        {"branchFound", "ORE00200.qryVdFilial", {{"P_CDFILIAL", "0002"}}, "NMFILIAL", {"Filial Norte"}},
        {"branchUnknown", "ORE00200.qryVdFilial", {{"P_CDFILIAL", "0009"}}, "CDFILIAL", {}},
        {"branchNotPadded", "ORE00200.qryVdFilial", {{"P_CDFILIAL", "1"}}, "CDFILIAL", {}},
        {"branchCompany", "ORE00200.qryEmpRelac", {{"P_CDFILIAL", "0001"}}, "NMEMPRESA", {"Doces Finos"}},
        {"branchWithoutCompany", "ORE00200.qryEmpRelac", {{"P_CDFILIAL", "0003"}}, "CDEMPRESA", {}},
        {"sellerList", "ORE00200.qryVendedor", {}, "CDVENDEDOR", {"0001", "0002"}},
        {"sellerFound", "ORE00200.qryVdVend", {{"P_CDVENDEDOR", "0002"}}, "NMFANVEN", {"Bruno"}},
        {"companyList", "ORE00200.qryEmpresa", {{"P_CDEMPRESA", ""}, {"P_TCDEMPRESA", "T"}}, "CDEMPRESA", {"01", "02"}},
        {"companyFound", "ORE00200.qryEmpresa", {{"P_CDEMPRESA", "02"}, {"P_TCDEMPRESA", ""}}, "NMRAZSOCEMPR",
         {"Salgados Reais SA"}},
        {"companyUnknown", "ORE00200.qryEmpresa", {{"P_CDEMPRESA", "03"}, {"P_TCDEMPRESA", ""}}, "CDEMPRESA", {}},
        {"clientListByName", "ORE00200.qryCliente", {}, "NMFANTCLIE", {"Antigo Cliente", "Buffet Alegria", "Carlos Souza"}},
        {"clientByCode", "ORE00200.qryVd_Cliente",
         {{"P_CDCLIENTE", "J11222333000181"}, {"P_NRINSJURCLIE", "T"}, {"P_IDTPIJURCLIE", "T"}}, "NMFANTCLIE",
         {"Buffet Alegria"}},
        {"clientByRegistration", "ORE00200.qryVd_Cliente",
         {{"P_CDCLIENTE", "T"}, {"P_NRINSJURCLIE", "12345678909"}, {"P_IDTPIJURCLIE", "F"}}, "CDCLIENTE",
         {"F12345678909"}},
        {"clientRegistrationOfOtherKind", "ORE00200.qryVd_Cliente",
         {{"P_CDCLIENTE", "T"}, {"P_NRINSJURCLIE", "12345678909"}, {"P_IDTPIJURCLIE", "J"}}, "CDCLIENTE", {}},
        {"clientInactive", "ORE00200.qryVd_Cliente",
         {{"P_CDCLIENTE", "F98765432100"}, {"P_NRINSJURCLIE", "T"}, {"P_IDTPIJURCLIE", "T"}}, "CDCLIENTE", {}},
        {"countryList", "ORE00200.qryPais", {}, "NMPAIS", {"Brasil", "Argentina"}},
        {"statesOfCountry", "ORE00200.qryEstado", {{"P_CDPAIS", "0001"}}, "SGESTADO", {"RJ", "SP"}},
        {"citiesOfState", "ORE00200.qryMunicipio", {{"P_CDPAIS", "0001"}, {"P_SGESTADO", "SP"}}, "NMMUNICIPIO",
         {"São Paulo", "Campinas"}},
        {"countryFound", "ORE00200.qryVd_Pais", {{"P_CDPAIS", "0002"}}, "NMPAIS", {"Argentina"}},
        {"stateByAbbreviationAlone", "ORE00200.qryVd_Estado", {{"P_SGESTADO", "BA"}}, "NMESTADO", {"Buenos Aires"}},
        {"cityByStateAndCode", "ORE00200.qryVd_Municipio", {{"P_SGESTADO", "RJ"}, {"P_CDMUNICIPIO", "0001"}},
         "NMMUNICIPIO", {"Rio de Janeiro"}},
        {"neighbourhoodFound", "ORE00200.qryVd_Bairro",
         {{"P_CDPAIS", "0001"}, {"P_SGESTADO", "SP"}, {"P_CDMUNICIPIO", "0001"}, {"P_CDBAIRRO", "0000000002"}},
         "NMBAIRRO", {"Bela Vista"}},
        {"neighbourhoodOfOtherCity", "ORE00200.qryVd_Bairro",
         {{"P_CDPAIS", "0001"}, {"P_SGESTADO", "SP"}, {"P_CDMUNICIPIO", "0002"}, {"P_CDBAIRRO", "0000000002"}},
         "NMBAIRRO", {}},
        {"productsAtLatestPrice", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "2026-07-01"}},
         "VRITEPREBASE", {"55", "30"}},
        {"productsAtEarlierPrice", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "2026-03-01"}},
         "CDARVPROD", {"1.01.001", "1.01.002"}},
        {"productsOnFirstDay", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "2026-06-01"}},
         "VRITEPREBASE", {"55", "30"}},
        {"productsBeforeAnyPrice", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "2025-12-31"}},
         "CDPRODUTO", {}},
        {"productsOfOtherTable", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "02"}, {"P_DTINIVALIPB", "2026-07-01"}},
         "VRITEPREBASE", {"45"}},
        {"priceTables", "ORE00200.qryPrecoBase", {}, "DSPRECOBASE", {"Varejo", "Atacado"}},
        {"priceTableFound", "ORE00200.qryVd_PrcBase", {{"P_CDPRECOBASE", "02"}}, "DSPRECOBASE", {"Atacado"}},
        {"freightProduct", "ORE00200.qryProdFrete", {{"P_CDPRODUTO", "0000000009"}}, "NMPRODUTO", {"Frete"}},
        {"paymentForms", "ORE00200.qryFormPgto", {{"P_CDFORMPGTO", ""}, {"P_TCDFORMPGTO", "T"}}, "NMFORMPGTO",
         {"Dinheiro", "Cartão"}},
        {"paymentFormFound", "ORE00200.qryFormPgto", {{"P_CDFORMPGTO", "02"}, {"P_TCDFORMPGTO", ""}}, "NMFORMPGTO",
         {"Cartão"}},
        {"departments", "ORE00200.qryDepartamento", {}, "NMDEPTO", {"Confeitaria", "Salgados"}},
        {"departmentFound", "ORE00200.qryVdDepto", {{"P_CDDEPTO", "002"}}, "NMDEPTO", {"Salgados"}},
        {"filterSellers", "ORE00201.qryVendedor", {}, "NMFANVEN", {"Ana", "Bruno"}},
        {"filterClients", "ORE00201.qryCliente", {}, "CDCLIENTE", {"F98765432100", "J11222333000181", "F12345678909"}},
        {"filterProductsAll", "ORE00201.qryProduto", {}, "CDARVPROD", {"1.01.001", "1.01.002", "1.02.001", "9.99.999"}},
        {"operatorFound", "ORE00205.qryOperador", {{"P_CDOPERADOR", "000000000002"}}, "NMOPERADOR", {"Operador Dois"}},
        {"operatorsOfGroup", "ORE00205.qryPesqOper", {{"P_CDGRUPOPER", "01"}}, "CDOPERADOR",
         {"000000000001", "000000000002"}, false},
        // Text shaped as SQL is a value like any other: it matches nothing and runs nothing.
        {"quoteInCode", "ORE00200.qryVdFilial", {{"P_CDFILIAL", "0001' OR '1'='1"}}, "CDFILIAL", {}},
        {"statementInCode", "ORE00200.qryVdVend", {{"P_CDVENDEDOR", "0001'; DELETE FROM VENDEDOR; --"}}, "CDVENDEDOR",
         {}},
        {"alwaysTrueInFlag", "ORE00200.qryEmpresa", {{"P_CDEMPRESA", "01"}, {"P_TCDEMPRESA", "' OR 1=1 --"}},
         "CDEMPRESA", {"01"}},
    };
    return cases;
}

TEST_P(LookupRunTest, AnswersTheRowsOfEachCase)
{
    for (const auto& testCase : rowsCases()) {
        // The whole table runs inside one test on one loaded database, so the label is what tells
        // which case failed.
        SCOPED_TRACE(testCase.label);
        auto values = column(run(testCase.lookup, testCase.params), testCase.field);
        auto expected = testCase.expected;
        // Without ORDER BY an engine may return rows in whatever order it likes, so both lists are
        // sorted; the other cases check the order as well.
        if (!testCase.ordered) {
            std::ranges::sort(values);
            std::ranges::sort(expected);
        }
        EXPECT_EQ(values, expected);
    }
    // The statements shaped as SQL above deleted nothing.
    EXPECT_EQ(run("ORE00200.qryVendedor").rowCount(), 2u);
}

TEST_P(LookupRunTest, EveryStatementRunsAndAnswersItsLayout)
{
    for (const auto& statement : allLookups()) {
        SCOPED_TRACE(statement.name);
        rpc::Object params;
        // Blank text and a default date fit the declared kinds, so each statement is accepted and
        // reaches the engine. What counts is that the SQL is valid there; which rows come back
        // does not matter.
        for (const auto& param : statement.params)
            params.emplace_back(param.name, param.kind == ParamKind::Date ? rpc::Variant(data::Date{}) : rpc::Variant(""));
        const data::DataPacket packet = runLookup(store(), statement.name, params);
        // The fields come with the packet even when it has no rows, and have to equal the ones the
        // catalogue declares.
        EXPECT_EQ(packet.fields(), statement.fields);
    }
}

TEST_P(LookupRunTest, ClientCheckBringsPaymentModalityAndSeller)
{
    const auto withBoth = run("ORE00200.qryVd_Cliente",
                              {{"P_CDCLIENTE", "J11222333000181"}, {"P_NRINSJURCLIE", "T"}, {"P_IDTPIJURCLIE", "T"}});
    // Row 0 is read below, so the test stops here if the client isn't found.
    ASSERT_EQ(withBoth.rowCount(), 1u);
    EXPECT_EQ(withBoth.value(0, "IDTPIJURCLIE"), data::Value("J"));
    EXPECT_EQ(withBoth.value(0, "DSMODPGTO"), data::Value("Boleto bancário"));
    EXPECT_EQ(withBoth.value(0, "NMFANVEN"), data::Value("Ana"));
    EXPECT_EQ(withBoth.value(0, "VRPECOMVEN"), data::Value(2.5));

    // This client has neither a payment modality nor a seller. It must still come back, with nulls
    // in those columns; an inner join to either table would lose the row.
    const auto withNeither = run("ORE00200.qryVd_Cliente",
                                 {{"P_CDCLIENTE", "F12345678909"}, {"P_NRINSJURCLIE", "T"}, {"P_IDTPIJURCLIE", "T"}});
    ASSERT_EQ(withNeither.rowCount(), 1u);
    EXPECT_TRUE(withNeither.value(0, "CDMODPGTO").isNull());
    EXPECT_TRUE(withNeither.value(0, "CDVENDEDOR").isNull());
}

TEST_P(LookupRunTest, PriceDateTakesADateOrItsIsoText)
{
    const auto asText = run("ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "2026-03-01"}});
    // Calls runLookup directly, because run passes only text. The result of fromYmd can be
    // dereferenced at once, since 1 March 2026 is a real date.
    const auto asDate = runLookup(store(), "ORE00200.qryProduto",
                                  {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", *data::Date::fromYmd(2026, 3, 1)}});
    EXPECT_EQ(asDate, asText);
    // In March product 1 is still at 50; its 55 starts in June.
    EXPECT_EQ(column(asDate, "VRITEPREBASE"), (std::vector<std::string>{"50", "30"}));
    // A null date counts as given, unlike a parameter left out, which is refused. In SQL no start
    // date compares as on or before null, so no rows come back.
    const auto nullDate = runLookup(store(), "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", nullptr}});
    EXPECT_EQ(nullDate.rowCount(), 0u);
}

TEST_P(LookupRunTest, OperatorLookupGivesCodeAndNameOnly)
{
    const auto packet = run("ORE00205.qryOperador", {{"P_CDOPERADOR", "000000000001"}});
    ASSERT_EQ(packet.rowCount(), 1u);
    // Exactly two fields, so a column added to the statement, above all the password, would fail
    // here.
    ASSERT_EQ(packet.fields().size(), 2u);
    EXPECT_EQ(packet.fields()[0].name, "CDOPERADOR");
    EXPECT_EQ(packet.fields()[1].name, "NMOPERADOR");
}

// params is an rpc::Object and not TextParams, so that a case can pass a number or a list where
// text is expected.
struct BadCallCase {
    const char* label;
    const char* lookup;
    rpc::Object params;
    const char* message;
};

TEST_P(LookupRunTest, RefusesABadCallWithItsReason)
{
    // Each case breaks one rule. Nothing is converted: the number 1 isn't taken for text. A date
    // must be in ISO form and exist, so 01/03/2026 fails by its form and 2026-02-30 by its day.
    // The long text has 256 characters, one past the limit. A parameter given twice is refused
    // instead of letting the first or last value win.
    const std::vector<BadCallCase> cases{
        {"unknownLookup", "ORE00200.qryNada", {}, "Consulta desconhecida: ORE00200.qryNada."},
        {"unqualifiedName", "qryFilial", {}, "Consulta desconhecida: qryFilial."},
        {"unknownParameter", "ORE00200.qryFilial", {{"P_CDFILIAL", "0001"}},
         "A consulta ORE00200.qryFilial não tem o parâmetro P_CDFILIAL."},
        {"missingParameter", "ORE00200.qryEmpresa", {{"P_CDEMPRESA", "01"}},
         "O parâmetro P_TCDEMPRESA da consulta ORE00200.qryEmpresa não foi informado."},
        {"repeatedParameter", "ORE00200.qryVdFilial", {{"P_CDFILIAL", "0001"}, {"P_CDFILIAL", "0002"}},
         "O parâmetro P_CDFILIAL da consulta ORE00200.qryVdFilial foi informado mais de uma vez."},
        {"numberForText", "ORE00200.qryVdFilial", {{"P_CDFILIAL", 1}},
         "Valor inválido no parâmetro P_CDFILIAL da consulta ORE00200.qryVdFilial: esperado texto."},
        {"listForText", "ORE00200.qryVdFilial", {{"P_CDFILIAL", rpc::Array{"0001"}}},
         "Valor inválido no parâmetro P_CDFILIAL da consulta ORE00200.qryVdFilial: esperado texto."},
        {"localDateText", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "01/03/2026"}},
         "Valor inválido no parâmetro P_DTINIVALIPB da consulta ORE00200.qryProduto: esperada uma data (AAAA-MM-DD)."},
        {"impossibleDate", "ORE00200.qryProduto", {{"P_CDPRECOBASE", "01"}, {"P_DTINIVALIPB", "2026-02-30"}},
         "Valor inválido no parâmetro P_DTINIVALIPB da consulta ORE00200.qryProduto: esperada uma data (AAAA-MM-DD)."},
        {"textBeyondTheShortTexts", "ORE00200.qryVdFilial", {{"P_CDFILIAL", std::string(256, '0')}},
         "Valor inválido no parâmetro P_CDFILIAL da consulta ORE00200.qryVdFilial: texto com mais de 255 caracteres."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // ArgumentError alone counts as a refusal. An exception of another type isn't caught here
        // and fails the test at once, without the remaining cases.
        try {
            runLookup(store(), testCase.lookup, testCase.params);
            ADD_FAILURE() << "no error";
        } catch (const rpc::ArgumentError& error) {
            // The whole message is compared, so it has to name the lookup and, where one is at
            // fault, the parameter.
            EXPECT_STREQ(error.what(), testCase.message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LookupRunTest, server::testing::forEachEngine(), server::testing::engineName);

}  // namespace
