// GetEncomenda over the demo orders: every filter alone and combined, and the five companion
// packets holding exactly the listed orders.

#include "order_test_support.h"

#include <QDate>

#include <algorithm>
#include <set>

namespace server::testing {
namespace {

// Runs GetEncomenda against the demo orders on each engine that forEachEngine() gives. The first
// test walks a table of filters, reduces the packets of each answer to short order labels and
// compares them with the labels the case expects. The second looks inside the packets of the
// pending orders for joined names, totals and parameters. The third sends arguments of a wrong
// count or type and looks only at the HTTP status. The tests here only read, so the expected rows
// depend on nothing but the demo data and today's date.
class OrderListTest : public OrderServerTest {};

// QDate does the carry over month and year ends, so fromYmd is given a day that exists in the
// calendar and its result can be dereferenced directly.
rpc::Variant dayFromToday(int days)
{
    const QDate day = QDate::currentDate().addDays(days);
    return rpc::Variant(*data::Date::fromYmd(day.year(), day.month(), day.day()));
}

// Being a set, the result holds an order once however many rows it has, so an item packet reduces
// to its orders. The label drops the first eight characters of the ten-digit number: "0000000003"
// with sequence "01" becomes "03/01". A number shorter than eight characters would make substr
// throw.
std::set<std::string> orderLabels(const data::DataPacket& packet)
{
    std::set<std::string> labels;
    for (std::size_t row = 0; row < packet.rows.size(); ++row)
        labels.insert(textAt(packet, row, "NRORCAEVENTO").substr(8) + "/" + textAt(packet, row, "NRSEQORCAEVE"));
    return labels;
}

// The fields stand in the order of the method's ten arguments, with the name before them and the
// expected labels after. An empty text leaves its filter out, except for the branch, where the
// no_branch case expects no order at all.
struct FilterCase {
    const char* name;
    const char* branch;
    const char* numberFrom;
    const char* numberTo;
    int deliveryFrom;  ///< days from today; 999: no date
    int deliveryTo;
    const char* sellers;
    const char* clients;
    const char* products;
    const char* statuses;
    const char* newClientName;
    std::set<std::string> expected;  ///< last two digits of the number / sequence
};

// A number of days that no case uses. The call turns it into a null date, which leaves 0 free to
// mean today.
constexpr int noDate = 999;

TEST_P(OrderListTest, EachFilterSelectsExactlyItsOrders)
{
    // Statuses are a run of one-character codes, so "137" asks for 1, 3 and 7 together. Sellers
    // and products are comma lists matched by whole codes: "20" must not find product 2001, while
    // the blank in "1002, 9001" must do no harm. Both ends of a range count, so numbers 2 to 3
    // bring both sequences of order 3, and days 5 to 7 bring the deliveries on either end. The "%"
    // and the quoted SQL are plain text that matches nothing.
    const FilterCase cases[] = {
        {"pending", "0001", "", "", noDate, noDate, "", "", "", "1", "", {"01/00", "02/00", "03/01", "05/00", "06/00"}},
        {"closed", "0001", "", "", noDate, noDate, "", "", "", "3", "", {"03/00"}},
        {"ended", "0001", "", "", noDate, noDate, "", "", "", "7", "", {"04/00"}},
        {"every_status", "0001", "", "", noDate, noDate, "", "", "", "137", "",
         {"01/00", "02/00", "03/00", "03/01", "04/00", "05/00", "06/00"}},
        {"number_range_inclusive", "0001", "0000000002", "0000000003", noDate, noDate, "", "", "", "137", "",
         {"02/00", "03/00", "03/01"}},
        {"delivery_days_inclusive", "0001", "", "", 5, 7, "", "", "", "137", "", {"01/00", "02/00"}},
        {"delivery_one_day", "0001", "", "", 7, 7, "", "", "", "137", "", {"02/00"}},
        {"one_seller", "0001", "", "", noDate, noDate, "0002", "", "", "137", "", {"02/00", "06/00"}},
        {"seller_list", "0001", "", "", noDate, noDate, "0001,0003", "", "", "137", "",
         {"01/00", "03/00", "03/01", "04/00", "05/00"}},
        {"client", "0001", "", "", noDate, noDate, "", "F12345678909", "", "137", "", {"03/00", "03/01"}},
        {"product", "0001", "", "", noDate, noDate, "", "", "2001", "137", "", {"02/00", "05/00", "06/00"}},
        {"product_list", "0001", "", "", noDate, noDate, "", "", "1002, 9001", "137", "",
         {"01/00", "03/00", "03/01", "05/00"}},
        {"new_client_lower_case", "0001", "", "", noDate, noDate, "", "", "", "137", "carla", {"02/00"}},
        {"new_client_part", "0001", "", "", noDate, noDate, "", "", "", "137", "MENDES", {"02/00"}},
        {"new_client_wildcard_is_text", "0001", "", "", noDate, noDate, "", "", "", "137", "%", {}},
        {"seller_and_status", "0001", "", "", noDate, noDate, "0001", "", "", "1", "", {"01/00", "03/01", "05/00"}},
        {"other_branch", "0002", "", "", noDate, noDate, "", "", "", "1", "", {"01/00"}},
        {"no_branch", "", "", "", noDate, noDate, "", "", "", "1", "", {}},
        {"code_cut_in_half", "0001", "", "", noDate, noDate, "", "", "20", "137", "", {}},
        {"client_made_to_look_like_sql", "0001", "", "", noDate, noDate, "", "J1' OR '1'='1", "", "137", "", {}},
    };
    for (const auto& c : cases) {
        const rpc::Variant answer = result(
            "GetEncomenda",
            {c.branch, c.numberFrom, c.numberTo, c.deliveryFrom == noDate ? rpc::Variant() : dayFromToday(c.deliveryFrom),
             c.deliveryTo == noDate ? rpc::Variant() : dayFromToday(c.deliveryTo), c.sellers, c.clients, c.products,
             c.statuses, c.newClientName});
        // The indexes used below need all six elements, so a shorter answer must stop the test
        // here.
        ASSERT_EQ(answer.asArray().size(), 6u) << c.name;
        const auto& headers = answer.asArray()[0].asPacket();
        EXPECT_EQ(orderLabels(headers), c.expected) << c.name;
        // Items, observations and totals of exactly the listed orders.
        for (const std::size_t element : {1u, 2u, 3u, 5u}) {
            // Element 4 is left out of this loop because it holds the screen's parameters, which
            // belong to no order.
            const auto& detail = answer.asArray()[element].asPacket();
            const auto labels = orderLabels(detail);
            // std::includes needs sorted ranges, which std::set gives. The check is for a subset
            // and not for equality, since a listed order may have no observation, but a row of an
            // unlisted order still fails it.
            EXPECT_TRUE(std::includes(c.expected.begin(), c.expected.end(), labels.begin(), labels.end()))
                << c.name << " element " << element;
        }
        // Totals get the stricter check: one row for each header, so a listed order without its
        // total is noticed as well.
        EXPECT_EQ(answer.asArray()[3].asPacket().rowCount(), headers.rowCount()) << c.name;
    }
}

TEST_P(OrderListTest, PacketsCarryTheScreensLayoutsAndJoinedNames)
{
    const auto packets = loadOrders("0001", "1");
    const auto& headers = *packets[0];
    const auto first = findRow(headers, {{"NRORCAEVENTO", "0000000001"}, {"NRSEQORCAEVE", "00"}});
    ASSERT_TRUE(first);
    EXPECT_EQ(textAt(headers, *first, "NMFANTCLIE"), "Padaria Central");
    EXPECT_EQ(textAt(headers, *first, "NMFANVEN"), "Ana Vendas");
    EXPECT_EQ(textAt(headers, *first, "NMEMPRESA"), "Doces & Eventos");
    EXPECT_EQ(headers.value(*first, "DTHRENTROREV"), data::Value(momentFromToday(5, 18)));
    // The sequence has to arrive as fixed-width text, because "00" and "01" are codes whose
    // leading zero belongs to the key.
    EXPECT_EQ(headers.fields()[headers.layout->indexOf("NRSEQORCAEVE")].type, data::FieldType::FixedText);

    const auto& items = *packets[1];
    EXPECT_EQ(countRows(items, {{"NRORCAEVENTO", "0000000001"}}), 3u);
    const auto cake = findRow(items, {{"NRORCAEVENTO", "0000000001"}, {"CDPRODUTO", "1001"}});
    ASSERT_TRUE(cake);
    EXPECT_EQ(textAt(items, *cake, "CDARVPROD"), "1.01.001");

    const auto& totals = *packets[3];
    const auto total = findRow(totals, {{"NRORCAEVENTO", "0000000001"}});
    ASSERT_TRUE(total);
    // 4 x 65.00 - 13.00 + 2 x 120.00 + 1 x 35.00
    EXPECT_DOUBLE_EQ(totals.value(*total, "VRTOTALITEM").toDouble(), 522.0);
    // The discount comes as a positive amount although the total above already has it taken off.
    // Subtracting it once more would give 509 instead of 522.
    EXPECT_DOUBLE_EQ(totals.value(*total, "DESCONTO").toDouble(), 13.0);

    const auto& parameters = *packets[4];
    ASSERT_EQ(parameters.rowCount(), 1u);
    EXPECT_EQ(textAt(parameters, 0, "CDPRODFRETE"), "9001");
    EXPECT_EQ(textAt(parameters, 0, "DSPRECOBASE"), "Tabela Varejo");

    const auto& internal = *packets[5];
    EXPECT_EQ(countRows(internal, {{"NRORCAEVENTO", "0000000001"}}), 2u);
    // This takes the first row of department 001, whichever order it belongs to, since only the
    // joined name matters here.
    EXPECT_EQ(textAt(internal, *findRow(internal, {{"CDDEPTO", "001"}}), "NMDEPTO"), "Confeitaria");
}

TEST_P(OrderListTest, MalformedArgumentsAreRefusedWithA400)
{
    // Nine arguments where the method takes ten. The three arrays after it have the right count
    // and one value each of a wrong kind.
    const rpc::Array tooFew{"0001", "", "", nullptr, nullptr, "", "", "", "1"};
    const rpc::Array numberAsBranch{1, "", "", nullptr, nullptr, "", "", "", "1", ""};
    const rpc::Array textAsDate{"0001", "", "", "amanhã", nullptr, "", "", "", "1", ""};
    // A status text with other characters is refused outright, unlike the quoted client code of
    // the filter table, which is a valid text that finds no order.
    const rpc::Array statusLikeSql{"0001", "", "", nullptr, nullptr, "", "", "", "1' OR '1'='1", ""};
    for (const auto* args : {&tooFew, &numberAsBranch, &textAsDate, &statusLikeSql}) {
        const rpc::Answer answer = call("GetEncomenda", *args);
        EXPECT_FALSE(answer.ok());
        EXPECT_EQ(answer.httpStatus, 400);
    }
    // A method name that does not exist answers 404, so a caller can tell it from the 400 of a
    // known method with bad arguments.
    EXPECT_EQ(call("GetEncomendas", {}).httpStatus, 404);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderListTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
