// The lookup catalogue as the screens call it: screen-qualified names and the parameters each
// statement takes, and the placeholder scan that derives those parameters from the SQL.

#include "server/lookups/lookup_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using server::lookups::allLookups;
using server::lookups::findLookup;
using server::lookups::ParamKind;
using server::lookups::placeholderNames;

// label becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct PlaceholderCase {
    const char* label;
    const char* sql;
    std::vector<std::string> expected;
};

class PlaceholderScan : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(PlaceholderScan, FindsEachNamedParameterOnce)
{
    // The comparison covers order and number: names come in order of first appearance, and a
    // repeated one is listed once.
    EXPECT_EQ(placeholderNames(GetParam().sql), GetParam().expected);
}

// The last cases hold colons that start no parameter: inside a literal, in a :: cast and before a
// blank. In 'it''s :P_NOT' the literal goes on past the doubled quote, so P_NOT is still text and
// P_B is the one name found.
INSTANTIATE_TEST_SUITE_P(
    Statements, PlaceholderScan,
    ::testing::Values(
        PlaceholderCase{"none", "SELECT CDPAIS FROM PAIS", {}},
        PlaceholderCase{"one", "SELECT 1 FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL", {"P_CDFILIAL"}},
        PlaceholderCase{"inOrderOfAppearance", "WHERE B = :P_B AND A = :P_A", {"P_B", "P_A"}},
        PlaceholderCase{"repeatedOnce", "WHERE A = :P_A OR :P_A = 'T'", {"P_A"}},
        PlaceholderCase{"atTheEnd", "WHERE A=:P_A", {"P_A"}},
        PlaceholderCase{"insideQuotesIgnored", "WHERE A = ':P_NOT' AND B = :P_B", {"P_B"}},
        PlaceholderCase{"doubledQuoteInLiteral", "WHERE A = 'it''s :P_NOT' AND B = :P_B", {"P_B"}},
        PlaceholderCase{"castIsNoPlaceholder", "SELECT A::TEXT FROM T WHERE B = :P_B", {"P_B"}},
        PlaceholderCase{"lonelyColon", "SELECT ': ' || A FROM T WHERE B = : P_B", {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

struct ContractCase {
    const char* name;
    std::vector<std::string> params;
};

class LookupContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(LookupContract, ExistsWithTheScreensParameters)
{
    const auto* statement = findLookup(GetParam().name);
    // findLookup gives a null pointer for an unknown name; the assertion ends the test before it
    // is dereferenced.
    ASSERT_NE(statement, nullptr) << GetParam().name;
    std::vector<std::string> names;
    for (const auto& param : statement->params)
        names.push_back(param.name);
    // Vectors compare in order, so parameters that change places fail here even when the names are
    // the same.
    EXPECT_EQ(names, GetParam().params);
}

// Every lookup the screens run, with the parameters their components set.
INSTANTIATE_TEST_SUITE_P(
    Screens, LookupContract,
    ::testing::Values(
        ContractCase{"ORE00200.qryFilial", {}},
        ContractCase{"ORE00200.qryVdFilial", {"P_CDFILIAL"}},
        ContractCase{"ORE00200.qryEmpRelac", {"P_CDFILIAL"}},
        ContractCase{"ORE00200.qryVendedor", {}},
        ContractCase{"ORE00200.qryVdVend", {"P_CDVENDEDOR"}},
        ContractCase{"ORE00200.qryEmpresa", {"P_CDEMPRESA", "P_TCDEMPRESA"}},
        ContractCase{"ORE00200.qryCliente", {}},
        ContractCase{"ORE00200.qryVd_Cliente", {"P_CDCLIENTE", "P_NRINSJURCLIE", "P_IDTPIJURCLIE"}},
        ContractCase{"ORE00200.qryPais", {}},
        ContractCase{"ORE00200.qryEstado", {"P_CDPAIS"}},
        ContractCase{"ORE00200.qryMunicipio", {"P_CDPAIS", "P_SGESTADO"}},
        ContractCase{"ORE00200.qryVd_Pais", {"P_CDPAIS"}},
        ContractCase{"ORE00200.qryVd_Estado", {"P_SGESTADO"}},
        ContractCase{"ORE00200.qryVd_Municipio", {"P_SGESTADO", "P_CDMUNICIPIO"}},
        ContractCase{"ORE00200.qryVd_Bairro", {"P_CDPAIS", "P_SGESTADO", "P_CDMUNICIPIO", "P_CDBAIRRO"}},
        ContractCase{"ORE00200.qryProduto", {"P_CDPRECOBASE", "P_DTINIVALIPB"}},
        ContractCase{"ORE00200.qryPrecoBase", {}},
        ContractCase{"ORE00200.qryVd_PrcBase", {"P_CDPRECOBASE"}},
        ContractCase{"ORE00200.qryProdFrete", {"P_CDPRODUTO"}},
        ContractCase{"ORE00200.qryFormPgto", {"P_CDFORMPGTO", "P_TCDFORMPGTO"}},
        ContractCase{"ORE00200.qryDepartamento", {}},
        ContractCase{"ORE00200.qryVdDepto", {"P_CDDEPTO"}},
        ContractCase{"ORE00201.qryVendedor", {}},
        ContractCase{"ORE00201.qryCliente", {}},
        ContractCase{"ORE00201.qryProduto", {}},
        ContractCase{"ORE00205.qryOperador", {"P_CDOPERADOR"}},
        ContractCase{"ORE00205.qryPesqOper", {"P_CDGRUPOPER"}}),
    [](const auto& caseInfo) {
        std::string name = caseInfo.param.name;
        // GoogleTest names can't hold a dot, so ORE00200.qryFilial is listed as
        // ORE00200_qryFilial.
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(LookupCatalogue, NamesAreScreenQualifiedAndFindable)
{
    // As many as the cases listed for LookupContract. A lookup added to the catalogue fails here
    // until the number is raised, which is the moment to give it a case there as well.
    EXPECT_EQ(allLookups().size(), 27u);
    for (const auto& statement : allLookups()) {
        // The screen part, such as ORE00200, has eight characters, which puts the dot at index 8.
        EXPECT_EQ(statement.name.find('.'), 8u) << statement.name;
        // Compares addresses: the search has to return this very entry, so a second entry under
        // the same name would fail.
        EXPECT_EQ(findLookup(statement.name), &statement);
    }
    // Names match whole and in the same case: a missing screen part or small letters find nothing.
    EXPECT_EQ(findLookup("ORE00200.qryInexistente"), nullptr);
    EXPECT_EQ(findLookup("qryVdFilial"), nullptr);
    EXPECT_EQ(findLookup("ore00200.qryvdfilial"), nullptr);
}

TEST(LookupCatalogue, OnlyThePriceDateIsADateParameter)
{
    // Comparing two booleans checks both directions: the price date must be of kind Date, and no
    // other parameter may be.
    for (const auto& statement : allLookups())
        for (const auto& param : statement.params)
            EXPECT_EQ(param.kind == ParamKind::Date, param.name == "P_DTINIVALIPB") << statement.name;
}

TEST(LookupCatalogue, NoStatementReadsThePasswordColumn)
{
    for (const auto& statement : allLookups()) {
        // The field list is checked as well as the SQL, since a SELECT * would bring the column
        // without naming it.
        EXPECT_EQ(statement.sql.find("CDSENHOPER"), std::string::npos) << statement.name;
        for (const auto& field : statement.fields)
            EXPECT_NE(field.name, "CDSENHOPER") << statement.name;
    }
}

}  // namespace
