#include "server_test_support.h"

#include "server/demo_data.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using testing::EngineTest;

class DemoDataTest : public EngineTest {};

struct Expectation {
    const char* what;
    const char* countSql;  ///< must count at least one row
};

// Every path of the order screen needs something to walk on: each line names one.
const Expectation kExpectations[] = {
    {"two branches", "SELECT COUNT(*) - 1 FROM FILIAL"},
    {"a client of each registration kind",
     "SELECT COUNT(DISTINCT IDTPIJURCLIE) - 1 FROM CLIENTE WHERE IDCLIEATIV = 'S'"},
    {"an inactive client", "SELECT COUNT(*) FROM CLIENTE WHERE IDCLIEATIV = 'N'"},
    {"a client with observations", "SELECT COUNT(*) FROM OBSCLIENTE"},
    {"a client with a main and another address",
     "SELECT COUNT(*) FROM ENDECLIE A JOIN ENDECLIE B ON B.CDCLIENTE = A.CDCLIENTE"
     " WHERE A.IDENDEPRINCLI = 'S' AND B.IDENDEPRINCLI = 'N'"},
    {"payment settings with terms", "SELECT COUNT(*) FROM FORMPGTOCLIE F JOIN PRAZOPGTOCLIE P"
                                    " ON P.CDFILIAL = F.CDFILIAL AND P.CDCLIENTE = F.CDCLIENTE"},
    {"a discount for a subgroup", "SELECT COUNT(*) FROM PARADESCORE WHERE CDSUBGRPROD IS NOT NULL AND CDPRODUTO IS NULL"},
    {"a discount for a product", "SELECT COUNT(*) FROM PARADESCORE WHERE CDPRODUTO IS NOT NULL"},
    {"a discount without subgroup", "SELECT COUNT(*) FROM PARADESCORE WHERE CDSUBGRPROD IS NULL"},
    {"a product's own discount", "SELECT COUNT(*) FROM DESCPRODCLIE"},
    {"a product with lead time", "SELECT COUNT(*) FROM PRODUTO WHERE HRLIMPRODORE IS NOT NULL"},
    {"a product without lead time", "SELECT COUNT(*) FROM PRODUTO WHERE HRLIMPRODORE IS NULL AND IDPRODATIVPR = 'S'"},
    {"a product with daily capacity", "SELECT COUNT(*) FROM CAPACPRODFIL"},
    {"a product without daily capacity",
     "SELECT COUNT(*) FROM PRODUTO P WHERE NOT EXISTS (SELECT 1 FROM CAPACPRODFIL C WHERE C.CDPRODUTO = P.CDPRODUTO)"},
    {"the freight product of each branch",
     "SELECT COUNT(*) FROM PARAMORCAEVE PA JOIN PRODUTO P ON P.CDPRODUTO = PA.CDPRODFRETE"
     " WHERE (SELECT COUNT(*) FROM PARAMORCAEVE) = (SELECT COUNT(*) FROM FILIAL)"},
    {"a product without department", "SELECT COUNT(*) FROM PRODUTO P WHERE P.IDPRODATIVPR = 'S' AND NOT EXISTS"
                                     " (SELECT 1 FROM PRODDEPTOFIL D WHERE D.CDPRODUTO = P.CDPRODUTO AND D.CDFILIAL = '0001')"},
    {"two base price tables", "SELECT COUNT(*) - 1 FROM PRECOBASE"},
    {"a product priced in one table and not the other",
     "SELECT COUNT(*) FROM ITEMPREBASE A WHERE A.CDPRECOBASE = '01' AND NOT EXISTS"
     " (SELECT 1 FROM ITEMPREBASE B WHERE B.CDPRECOBASE = '02' AND B.CDPRODUTO = A.CDPRODUTO)"},
    {"a neighbourhood with freight",
     "SELECT COUNT(*) FROM BAIRRO B JOIN ROTATRANS R ON R.CDROTATRANS = B.CDROTATRANS WHERE R.VRFRETEROTA > 0"},
    {"a neighbourhood without freight", "SELECT COUNT(*) FROM BAIRRO WHERE CDROTATRANS IS NULL"},
    {"operators in the lead-time group",
     "SELECT COUNT(*) FROM OPERGRUPOP G JOIN PARAMORCAEVE P ON P.CDGROPEPROPRAZO = G.CDGRUPOPER"},
    {"every order status", "SELECT COUNT(DISTINCT IDSITUORCEVE) - 7 FROM ORCAEVENTO"},
    {"a closed order delivering ahead",
     "SELECT COUNT(*) FROM ORCAEVENTO WHERE IDSITUORCEVE = '3' AND DTHRENTROREV > CURRENT_TIMESTAMP"},
    {"a child order", "SELECT COUNT(*) FROM ORCAEVENTO WHERE NRSEQORCAEVE <> '00'"},
    {"a pending order of a new client", "SELECT COUNT(*) FROM ORCAEVENTO O JOIN ENDENOVOCLIE N"
                                        " ON N.CDFILIAL = O.CDFILIAL AND N.NRORCAEVENTO = O.NRORCAEVENTO"
                                        " WHERE O.IDSITCLIOREV = 'N' AND O.IDSITUORCEVE = '1'"},
    {"a pending order paid by form with terms",
     "SELECT COUNT(*) FROM ORCAEVENTO O JOIN PRAZOPGTOREV P ON P.CDFILIAL = O.CDFILIAL AND P.NRORCAEVENTO = O.NRORCAEVENTO"
     " WHERE O.IDTPFORMPGTOREV = 'V' AND O.IDSITUORCEVE = '1'"},
    {"a pending order blocked by a production order",
     "SELECT COUNT(*) FROM ORDPROD P JOIN ORCAEVENTO O ON O.CDFILIAL = P.CDFILIORCA AND O.NRORCAEVENTO = P.NRORCAEVENTO"
     " WHERE O.IDSITUORCEVE = '1'"},
    {"order counters ahead of every order number",
     "SELECT COUNT(*) FROM CONTADOR C WHERE C.NMCONTADOR = 'ORCAEVENTO' AND NOT EXISTS (SELECT 1 FROM ORCAEVENTO O"
     " WHERE O.CDFILIAL = C.CDFILIAL AND CAST(O.NRORCAEVENTO AS INTEGER) > C.NRULTIMO)"},
};

TEST_P(DemoDataTest, OffersSomethingForEveryPathOfTheScreen) {
    for (const Expectation& expectation : kExpectations) {
        const auto count = store().scalar(expectation.countSql);
        ASSERT_TRUE(count) << expectation.what;
        EXPECT_GT(count->toInteger(), 0) << expectation.what;
    }
}

TEST_P(DemoDataTest, StoresOnlyPasswordHashesAndIsNeverLoadedTwice) {
    const auto clear = store().scalar("SELECT COUNT(*) FROM OPERADOR WHERE CDSENHOPER NOT LIKE '$argon2%'");
    EXPECT_EQ(clear->toInteger(), 0);
    EXPECT_FALSE(databaseIsEmpty(store()));
    const auto orders = store().scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger();
    EXPECT_THROW(loadDemoData(store()), StoreError);
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger(), orders);
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoDataTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
