// Closing orders: the sales orders generated per department, the four-element answer in each of
// its cases, every missing set-up key, and closings that leave the order as it was.

#include "order_test_support.h"

namespace server::testing {
namespace {

// Closes demo orders through the server and looks at three things: the four-element answer, the
// order's status read back by statusOf(), and the sales rows read by salesOrders(). A closing that
// is refused or incomplete must leave the last two as they were. Tests that need a different
// set-up change the tables with run() before calling.
class OrderClosingTest : public OrderServerTest {
protected:
    // Arguments go by position, and all five are required. The defaults are the main sequence 00
    // and the session's own operator; a different operator is refused.
    rpc::Answer close(const std::string& branch, const std::string& number, const std::string& sequence = "00",
                      const std::string& operatorCode = "000000000001")
    {
        return call("FechaEncomenda", {branch, number, sequence, operatorCode, "0001"});
    }
    // Reads the status back through the server. Here "1" is a pending order and "3" a closed one;
    // an order that is not found gives an empty string, which matches neither.
    std::string statusOf(const std::string& branch, const std::string& number, const std::string& sequence = "00")
    {
        const auto headers = loadOrders(branch)[0];
        const auto row = findRow(*headers, {{"NRORCAEVENTO", number}, {"NRSEQORCAEVE", sequence}});
        return row ? textAt(*headers, *row, "IDSITUORCEVE") : std::string();
    }
    // Returns one row per item, so a sales order with two items appears twice with the same number
    // and total. The filter is the order number alone, without the branch: orders of different
    // branches that share a number come back together.
    data::DataPacket salesOrders(const std::string& number)
    {
        return store().select("SELECT P.CDFILIAL, P.NRPEDIDO, P.CDDEPTO, P.CDCLIENTE, P.CDOPERADOR, P.VRTOTALPED,"
                              " I.CDPRODUTO, I.VRITEMPEDIDO FROM PEDIDO P JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL"
                              " AND I.NRPEDIDO = P.NRPEDIDO WHERE P.NRORCAEVENTO = :N ORDER BY P.NRPEDIDO, I.NRITEMPEDIDO",
                              {{"N", data::Value(number)}},
                              data::FieldDefs{data::textField("CDFILIAL", 4), data::textField("NRPEDIDO", 10),
                                              data::textField("CDDEPTO", 3), data::textField("CDCLIENTE", 21),
                                              data::textField("CDOPERADOR", 12), data::floatField("VRTOTALPED"),
                                              data::textField("CDPRODUTO", 10), data::floatField("VRITEMPEDIDO")});
    }
    // Changes tables behind the server's back. The commit is needed for the change to outlast this
    // function's transaction and be there for the next call.
    void run(const std::string& statement)
    {
        Transaction transaction(store());
        store().execCount(statement);
        transaction.commit();
    }
};

TEST_P(OrderClosingTest, GeneratesOneSalesOrderPerDepartmentAndAnswersTheirPrintLocations)
{
    const rpc::Answer answer = close("0001", "0000000001");
    ASSERT_TRUE(answer.ok()) << *answer.error;
    // Each position has one meaning: 0 holds failures, 1 the products when a department is
    // missing, 2 the production orders in the way, 3 the print locations. Only the one that
    // applies is filled, so after a successful closing the first three are null.
    const auto& elements = answer.result.asArray();
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_TRUE(elements[0].isNull());
    EXPECT_TRUE(elements[1].isNull());
    EXPECT_TRUE(elements[2].isNull());
    const auto& locations = elements[3].asPacket();
    EXPECT_EQ(countRows(locations, {{"DSLOCALIMPRE", "Impressora Confeitaria"}}), 1u);
    EXPECT_EQ(countRows(locations, {{"DSLOCALIMPRE", "Impressora Expedição"}}), 1u);
    // Together with the two counts above, this rules out other or repeated locations without
    // relying on row order.
    EXPECT_EQ(locations.rowCount(), 2u);

    // Cake and brigadeiro go to the pastry department, the freight to dispatch: numbered on.
    const auto sales = salesOrders("0000000001");
    ASSERT_EQ(sales.rowCount(), 3u);
    EXPECT_EQ(countRows(sales, {{"NRPEDIDO", "0000000003"}, {"CDDEPTO", "001"}}), 2u);
    EXPECT_EQ(countRows(sales, {{"NRPEDIDO", "0000000004"}, {"CDDEPTO", "004"}}), 1u);
    // Rows are sorted by sales order number, so row 0 belongs to the pastry order. Its total is 4
    // x 65.00 less 13.00 plus 2 x 120.00 = 487.00; the freight is left out because it went to the
    // other department.
    EXPECT_DOUBLE_EQ(sales.value(0, "VRTOTALPED").toDouble(), 4 * 65.0 - 13.0 + 2 * 120.0);
    EXPECT_EQ(textAt(sales, 0, "CDCLIENTE"), "J11222333000181");
    EXPECT_EQ(textAt(sales, 0, "CDOPERADOR"), kDemoOperator);
    EXPECT_EQ(statusOf("0001", "0000000001"), "3");

    // The status is now 3, so a second closing is refused. The unchanged row count shows that it
    // generated no further sales orders.
    const rpc::Answer again = close("0001", "0000000001");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(*again.error, "Encomenda não está pendente.");
    EXPECT_EQ(salesOrders("0000000001").rowCount(), 3u);
}

TEST_P(OrderClosingTest, ProductsWithoutDepartmentAreListedAndNothingIsClosed)
{
    // Adds product 2003, which has no department, to an order that could otherwise be closed. The
    // delta is built on the layout the server delivered.
    const auto items = loadOrders("0001")[1];
    ASSERT_TRUE(save({}, DeltaBuilder(items->layout)
                             .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                                      {"NRITEMORCEVE", "0000000016"}, {"CDPRODUTO", "2003"}, {"QTITEMORCEVE", 1.0},
                                      {"VRITEMORCEVE", 85.0}, {"IDAPRPROENTR", "P"}})
                             .variant())
                    .ok());
    const rpc::Answer answer = close("0001", "0000000005");
    // Being unable to close for this reason is not an error: the call succeeds and the reason is
    // in the second element.
    ASSERT_TRUE(answer.ok()) << *answer.error;
    const auto& elements = answer.result.asArray();
    EXPECT_TRUE(elements[0].isNull());
    const auto& products = elements[1].asPacket();
    // The list holds the order's products with a department too, not just the one lacking it: 1002
    // is there with 001 beside 2003 with an empty code.
    ASSERT_EQ(products.rowCount(), 3u);
    EXPECT_EQ(textAt(products, *findRow(products, {{"CDPRODUTO", "2003"}}), "CDDEPTPEDORC"), "");
    EXPECT_EQ(textAt(products, *findRow(products, {{"CDPRODUTO", "1002"}}), "CDDEPTPEDORC"), "001");
    EXPECT_EQ(statusOf("0001", "0000000005"), "1");
    EXPECT_EQ(salesOrders("0000000005").rowCount(), 0u);
}

TEST_P(OrderClosingTest, ProductionOrdersInTheWayAreListedAndNothingIsClosed)
{
    // Like a missing department, this is a successful answer, with the blocking production orders
    // in the third element.
    const rpc::Answer answer = close("0001", "0000000006");
    ASSERT_TRUE(answer.ok()) << *answer.error;
    const auto& elements = answer.result.asArray();
    EXPECT_TRUE(elements[0].isNull());
    EXPECT_TRUE(elements[1].isNull());
    const auto& production = elements[2].asPacket();
    ASSERT_EQ(production.rowCount(), 1u);
    EXPECT_EQ(textAt(production, 0, "NRORDPROD"), "0000000001");
    EXPECT_EQ(textAt(production, 0, "CDARVPROD"), "2.01.001");
    EXPECT_EQ(statusOf("0001", "0000000006"), "1");
}

// Each round breaks one setting, tries to close the same order and puts the setting back, so the
// key in the answer can only come from that one setting.
TEST_P(OrderClosingTest, EveryMissingSetUpAnswersItsKey)
{
    struct Case {
        const char* expected;
        const char* breaks;
        const char* repairs;
    };
    // Both null and an empty text count as missing, as CDMODPGTO shows. The keys about PARAMPEDIDO
    // end in the branch, the others do not. For the last two the order does name a company, 02 or
    // 03, but one that cannot be used for it.
    const Case cases[] = {
        {"N_PARAM_PED|0001", "DELETE FROM PARAMPEDIDO WHERE CDFILIAL = '0001'",
         "INSERT INTO PARAMPEDIDO (CDFILIAL, IDLANCPED, CDMODPGTO, IDTABPRECO) VALUES ('0001', 'A', '00001', 'O')"},
        {"N_PARAM_IDLANCPED|0001", "UPDATE PARAMPEDIDO SET IDLANCPED = NULL WHERE CDFILIAL = '0001'",
         "UPDATE PARAMPEDIDO SET IDLANCPED = 'A' WHERE CDFILIAL = '0001'"},
        {"N_PARAM_CDMODPGTO|0001", "UPDATE PARAMPEDIDO SET CDMODPGTO = '' WHERE CDFILIAL = '0001'",
         "UPDATE PARAMPEDIDO SET CDMODPGTO = '00001' WHERE CDFILIAL = '0001'"},
        {"N_PARAM_IDTABPRECO|0001", "UPDATE PARAMPEDIDO SET IDTABPRECO = NULL WHERE CDFILIAL = '0001'",
         "UPDATE PARAMPEDIDO SET IDTABPRECO = 'O' WHERE CDFILIAL = '0001'"},
        {"N_PARAM_TIPOOPER", "UPDATE PARAMORCAEVE SET CDTIPOOPER = NULL WHERE CDFILIAL = '0001'",
         "UPDATE PARAMORCAEVE SET CDTIPOOPER = '5101' WHERE CDFILIAL = '0001'"},
        {"N_PARAM_SERIE", "UPDATE PARAMORCAEVE SET CDSERIE = NULL WHERE CDFILIAL = '0001'",
         "UPDATE PARAMORCAEVE SET CDSERIE = '1' WHERE CDFILIAL = '0001'"},
        {"N_PARAM_TPCTREC", "UPDATE PARAMORCAEVE SET CDTPCTREC = NULL WHERE CDFILIAL = '0001'",
         "UPDATE PARAMORCAEVE SET CDTPCTREC = 'DUP' WHERE CDFILIAL = '0001'"},
        {"N_PARAM_CDEMPRESAORCA", "UPDATE ORCAEVENTO SET CDEMPRESAORCA = NULL WHERE NRORCAEVENTO = '0000000001'",
         "UPDATE ORCAEVENTO SET CDEMPRESAORCA = '01' WHERE NRORCAEVENTO = '0000000001'"},
        {"N_PARAM_EMPRESARELAC", "UPDATE ORCAEVENTO SET CDEMPRESAORCA = '02' WHERE NRORCAEVENTO = '0000000001'",
         "UPDATE ORCAEVENTO SET CDEMPRESAORCA = '01' WHERE NRORCAEVENTO = '0000000001'"},
        {"N_PARAM_NRINSCESTA", "UPDATE ORCAEVENTO SET CDEMPRESAORCA = '03' WHERE NRORCAEVENTO = '0000000001'",
         "UPDATE ORCAEVENTO SET CDEMPRESAORCA = '01' WHERE NRORCAEVENTO = '0000000001'"},
    };
    for (const auto& c : cases) {
        run(c.breaks);
        const rpc::Answer answer = close("0001", "0000000001");
        ASSERT_FALSE(answer.ok()) << c.expected;
        // The key travels as a business error, so the status stays 200, unlike the 400 of a
        // malformed call.
        EXPECT_EQ(answer.httpStatus, 200) << c.expected;
        EXPECT_EQ(*answer.error, c.expected);
        // Without the repair the next round would still be missing this setting and could answer
        // the wrong key.
        run(c.repairs);
    }
    // Ten refused closings have left the order pending and without sales rows. The closing that
    // follows succeeds, which also proves that the repairs restored everything.
    EXPECT_EQ(statusOf("0001", "0000000001"), "1");
    EXPECT_EQ(salesOrders("0000000001").rowCount(), 0u);
    ASSERT_TRUE(close("0001", "0000000001").ok());
}

TEST_P(OrderClosingTest, CompEncomendaPricesFromTheBasePriceTableValidAtDelivery)
{
    // Delivery lies six days ahead, so the price in force at that moment is the latest one of the
    // table, valid since ten days ago.
    const auto delivery = rpc::Variant(momentFromToday(6, 12));
    // Table 09 does not exist: the group fails, nothing is closed.
    const rpc::Answer failed =
        call("CompEncomenda", {"0002", "0000000001", "00", "0002", "000000000001", delivery, "09"});
    // A price table that does not exist does not fail the call either; the failure is a row in the
    // first element, naming the table concerned.
    ASSERT_TRUE(failed.ok()) << *failed.error;
    const auto& failure = failed.result.asArray()[0].asPacket();
    ASSERT_EQ(failure.rowCount(), 1u);
    EXPECT_EQ(textAt(failure, 0, "CDTABELA"), "ITEMPREBASE");
    // Still pending, which is also what lets the same order be closed below with table 01.
    EXPECT_EQ(statusOf("0002", "0000000001"), "1");
    EXPECT_EQ(salesOrders("0000000001").rowCount(), 0u);

    const rpc::Answer closed =
        call("CompEncomenda", {"0002", "0000000001", "00", "0002", "000000000001", delivery, "01"});
    ASSERT_TRUE(closed.ok()) << *closed.error;
    EXPECT_FALSE(closed.result.asArray()[3].isNull());
    const auto sales = salesOrders("0000000001");
    // The order belongs to branch 0002, yet its sales order is looked for in branch 0001. The
    // customer is part of the search because order number 0000000001 exists in both branches.
    const auto generated = findRow(sales, {{"CDPRODUTO", "1001"}, {"CDDEPTO", "001"}, {"CDFILIAL", "0001"},
                                           {"CDCLIENTE", "F98765432100"}});
    ASSERT_TRUE(generated);
    // The order says 58.00; table 01 holds 65.00 from ten days ago (60.00 before that).
    EXPECT_DOUBLE_EQ(sales.value(*generated, "VRITEMPEDIDO").toDouble(), 65.0);
    EXPECT_EQ(statusOf("0002", "0000000001"), "3");
}

TEST_P(OrderClosingTest, AnOrderWithoutDeliveryMomentStillCloses)
{
    // Removes the moment that pricing by date would rely on; FechaEncomenda is given no delivery
    // argument and must manage without it.
    run("UPDATE ORCAEVENTO SET DTHRENTROREV = NULL WHERE CDFILIAL = '0001' AND NRORCAEVENTO = '0000000005'");
    const rpc::Answer answer = close("0001", "0000000005");
    ASSERT_TRUE(answer.ok()) << *answer.error;
    // Print locations in the last element are the sign that the order was closed. The two sales
    // rows below are its items as they stand in the demo data.
    EXPECT_FALSE(answer.result.asArray()[3].isNull());
    EXPECT_EQ(salesOrders("0000000005").rowCount(), 2u);
}

TEST_P(OrderClosingTest, ClosingActsForTheSessionsOperatorOnly)
{
    // The code "2" names an operator other than the one logged in, so the closing is refused with
    // a message.
    const rpc::Answer answer = close("0001", "0000000001", "00", "2");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(*answer.error, "Operador informado difere do operador da sessão.");
    // Here the operator is right but the fifth argument is absent, which is a malformed call and
    // not a business error.
    EXPECT_EQ(call("FechaEncomenda", {"0001", "0000000001", "00", "000000000001"}).httpStatus, 400);
    // Covers both refused calls above at once.
    EXPECT_EQ(statusOf("0001", "0000000001"), "1");
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderClosingTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
