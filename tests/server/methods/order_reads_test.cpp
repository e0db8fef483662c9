// The order screen's smaller read methods over the demo data, and the new-client screen's
// methods: what each answer holds for the cases the screen relies on.

#include "order_test_support.h"

#include <QDate>

namespace server::testing {
namespace {

// Calls the order screen's small read methods one by one and compares a few fields of each answer
// with the demo data, on every engine from forEachEngine(). The last two tests also write: they
// register the new client of order 2 and then close that order, so their steps depend on the
// sequence in which they stand. Answers come either as one packet, which the packet() helper
// unwraps, or as an array whose elements are packets, texts, numbers or null.
class OrderReadsTest : public OrderServerTest {
protected:
    // Unwraps an answer that is a single packet. It returns by value, so the caller can keep the
    // packet after the answer itself is gone. The object defaults to the order screen's and has to
    // be named for a method of another one.
    data::DataPacket packet(std::string_view method, const rpc::Array& args,
                            std::string_view object = "ORE00200.rdmEncomenda")
    {
        return result(method, args, object).asPacket();
    }
};

// Negative offsets work too: -30 asks for the price that was valid a month ago.
rpc::Variant dayFromToday(int days)
{
    const QDate day = QDate::currentDate().addDays(days);
    return rpc::Variant(*data::Date::fromYmd(day.year(), day.month(), day.day()));
}

TEST_P(OrderReadsTest, ProductValuesComeFromTheLatestValidityNotAfterTheDate)
{
    struct Case {
        const char* name;
        const char* code;
        const char* table;
        int day;
        std::optional<double> value;  ///< none: unknown product
    };
    // The price used is the one whose validity began last, on or before the date asked for.
    // Product 1.01.001 costs 65 today and cost 60 thirty days ago; 1.01.002 costs 45 until its new
    // price of 49 starts on day +30, that day included. A product without a price in the table, an
    // inactive one and an unknown code all expect an empty packet instead of an error.
    const Case cases[] = {
        {"latest_change", "1.01.001", "01", 0, 65.0},
        {"before_the_change", "1.01.001", "01", -30, 60.0},
        {"future_change_not_yet", "1.01.002", "01", 0, 45.0},
        {"future_change_on_its_day", "1.01.002", "01", 30, 49.0},
        {"no_value_in_table", "1.02.001", "02", 0, std::nullopt},
        {"inactive_product", "1.01.099", "01", 0, std::nullopt},
        {"unknown_code", "7.77.777", "01", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = packet("GetVdProduto", {c.code, c.table, dayFromToday(c.day)});
        // A fatal check, because the lines below read row 0.
        ASSERT_EQ(found.rowCount(), c.value ? 1u : 0u) << c.name;
        if (c.value) {
            EXPECT_DOUBLE_EQ(found.value(0, "VRITEPREBASE").toDouble(), *c.value) << c.name;
            EXPECT_EQ(textAt(found, 0, "CDARVPROD"), c.code) << c.name;
        }
    }
    // Prices the saved items of order 1 again with table 02 and returns one row for each item.
    // Product 1003 is expected at 0.0 with its name still filled in, so an item priced at zero
    // stays in the answer.
    const auto repriced = packet("GetPrecoBase", {"0001", "0000000001", "00", "02", dayFromToday(0)});
    ASSERT_EQ(repriced.rowCount(), 3u);
    EXPECT_DOUBLE_EQ(repriced.value(*findRow(repriced, {{"CDPRODUTO", "1001"}}), "VRITEMORCEVE").toDouble(), 58.0);
    EXPECT_DOUBLE_EQ(repriced.value(*findRow(repriced, {{"CDPRODUTO", "1003"}}), "VRITEMORCEVE").toDouble(), 0.0);
    EXPECT_EQ(textAt(repriced, *findRow(repriced, {{"CDPRODUTO", "1003"}}), "NMPRODUTO"), "Brigadeiro gourmet");
}

TEST_P(OrderReadsTest, DailyCapacityBalanceCountsOtherPendingOrdersOfTheDay)
{
    struct Case {
        const char* name;
        const char* product;
        int day;
        double quantity;
        const char* number;
        std::optional<double> balance;
        const char* mode;
    };
    // The balance is the capacity less what other orders take that day, less the quantity asked
    // for. A new order of 3 cakes on day +5 leaves 20 - 4 - 3 = 13, and one of 30 gives 20 - 4 -
    // 30 = -14, so the result may be negative. When order 1 itself is named, its own 4 are not
    // counted twice: 20 - 4 = 16. Without a capacity the balance is null and the mode is empty.
    const Case cases[] = {
        // Order 1 delivers 4 cakes on day +5; the capacity is 20.
        {"new_order_same_day", "1001", 5, 3, "", 13.0, "MENS_BLOQ"},
        {"the_order_itself", "1001", 5, 4, "0000000001", 16.0, "MENS_BLOQ"},
        {"other_day", "1001", 6, 3, "", 17.0, "MENS_BLOQ"},
        {"over_capacity", "1001", 5, 30, "", -14.0, "MENS_BLOQ"},
        {"warning_product", "1002", 12, 1, "", 4.0, "MENS_AVISO"},
        {"no_capacity", "2001", 5, 100, "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto answer = result("GetParamOre", {c.product, "0001", dayFromToday(c.day), "E", c.quantity, c.number,
                                                   "00", "", ""})
                                .asArray();
        ASSERT_EQ(answer.size(), 2u) << c.name;
        // Null means that there is no capacity to check, which differs from a balance of 0, where
        // the day is exactly full.
        EXPECT_EQ(answer[0].isNull(), !c.balance) << c.name;
        if (c.balance) {
            EXPECT_DOUBLE_EQ(answer[0].asDouble(), *c.balance) << c.name;
        }
        EXPECT_EQ(answer[1].asText(), c.mode) << c.name;
    }
}

TEST_P(OrderReadsTest, DiscountParametersBySubgroupThenWithout)
{
    // Plain auto keeps an array of its own here, so the references taken from its elements below
    // stay valid for the whole test.
    const auto answer = result("GetDesconto", {"J11222333000181", "1.01.002"}).asArray();
    const auto& bySubgroup = answer[0].asPacket();
    ASSERT_EQ(bySubgroup.rowCount(), 2u);
    EXPECT_EQ(textAt(bySubgroup, 0, "CDPADESCOREV"), "0001");
    // The order of the rows is part of what is checked: the row with an empty product code comes
    // before the row of the product asked for.
    EXPECT_EQ(textAt(bySubgroup, 0, "CDARVPROD"), "");
    EXPECT_EQ(textAt(bySubgroup, 1, "CDARVPROD"), "1.01.002");
    EXPECT_EQ(textAt(bySubgroup, 1, "NMSUBGRPROD"), "Bolos e tortas");
    const auto& without = answer[1].asPacket();
    ASSERT_EQ(without.rowCount(), 1u);
    EXPECT_EQ(textAt(without, 0, "IDPADESCAPRE"), "C");

    // The two calls differ only in the second argument: with "P" the client has 7.5 for this
    // product, with "C" the answer is 0.0.
    EXPECT_DOUBLE_EQ(result("GetDescProd", {"F98765432100", "P", "2.01.001"}).asArray()[0].asDouble(), 7.5);
    EXPECT_DOUBLE_EQ(result("GetDescProd", {"F98765432100", "C", "2.01.001"}).asArray()[0].asDouble(), 0.0);
}

TEST_P(OrderReadsTest, ClientAndAddressAnswers)
{
    const auto observations = packet("GetObsCliente", {"J11222333000181"});
    ASSERT_EQ(observations.rowCount(), 2u);
    EXPECT_EQ(textAt(observations, 0, "NMOPERADOR"), "Regina Prado");  // newest first

    const auto settings = result("GetImpCli", {"J11222333000181", "0001"}).asArray();
    EXPECT_EQ(textAt(settings[0].asPacket(), 0, "NMFORMPGTO"), "Boleto 30/60");
    EXPECT_EQ(settings[1].asPacket().rowCount(), 2u);
    // A client without settings gets null in both places and not empty packets, so a caller has to
    // test for null before it reads a packet.
    const auto none = result("GetImpCli", {"F98765432100", "0001"}).asArray();
    EXPECT_TRUE(none[0].isNull());
    EXPECT_TRUE(none[1].isNull());

    const auto addresses = result("GetCliente", {"J11222333000181"}).asArray()[0].asPacket();
    ASSERT_EQ(addresses.rowCount(), 2u);
    EXPECT_EQ(textAt(addresses, 0, "DSENDECLIE"), "Av. Ibirapuera, 2100");  // the main one first
    EXPECT_EQ(textAt(addresses, 0, "NMMUNICIPIO"), "São Paulo");

    const auto branch = packet("GetEndeFili", {"0001"});
    EXPECT_EQ(textAt(branch, 0, "DSENDEFILI"), "Rua dos Pinheiros, 1200");
    EXPECT_EQ(textAt(branch, 0, "NMPAIS"), "Brasil");
    const auto destination = packet("GetEnderecoFilial", {"0002"});
    EXPECT_EQ(textAt(destination, 0, "NMBAIRRO"), "Cambuí");
    // The field is still part of the layout, but its value must come back null.
    EXPECT_TRUE(destination.value(0, "CDSENHEMAILF").isNull());

    const auto neighbourhoods = packet("GetBairro", {"0055", "SP", "0001"});
    ASSERT_EQ(neighbourhoods.rowCount(), 3u);
    // A neighbourhood without a freight value stays in the list with a null, so it can still be
    // chosen. An inner join to the freight routes would lose it.
    EXPECT_TRUE(neighbourhoods.value(*findRow(neighbourhoods, {{"NMBAIRRO", "Centro"}}), "VRFRETEROTA").isNull());
    const auto freight = packet("GetVrFreteBairro", {"0055", "SP", "0001", "0000000002"});
    ASSERT_EQ(freight.rowCount(), 1u);
    EXPECT_DOUBLE_EQ(freight.value(0, "VRFRETEROTA").toDouble(), 35.0);
    EXPECT_EQ(textAt(freight, 0, "NMROTATRANS"), "Rota Sul");
}

TEST_P(OrderReadsTest, OrderDetailAnswers)
{
    // This method takes the number first and the branch second, while most calls in this test that
    // name an order start with the branch. Both are texts, so a swap would not show as a type
    // error.
    EXPECT_EQ(packet("GetPrazoPgto", {"0000000005", "0001", "00"}).rowCount(), 2u);
    // An empty code lists all the types; a given code narrows the answer to its one row.
    EXPECT_EQ(packet("GetTipoRece", {""}).rowCount(), 3u);
    const auto type = packet("GetTipoRece", {"02"});
    ASSERT_EQ(type.rowCount(), 1u);
    EXPECT_EQ(textAt(type, 0, "NMTPRECEOREV"), "Entrega própria");
    EXPECT_EQ(textAt(packet("GetPrazoProd", {"1.02.001"}), 0, "HRLIMPRODORE"), "24");
    // A product without a limit still answers with a row, whose value is null, so row 0 can be
    // read in both cases.
    EXPECT_TRUE(packet("GetPrazoProd", {"1.01.002"}).value(0, "HRLIMPRODORE").isNull());
    // Every saved sequence of the number: 6 in the parent, 2 in its child.
    EXPECT_DOUBLE_EQ(packet("GetProdOrca", {"0001", "0000000003", "1002"}).value(0, "QTITEMORCEVE").toDouble(), 8.0);
    // Order 1 has something for department 001 and nothing for 002, which gives an empty packet
    // and no error.
    EXPECT_EQ(packet("GetVdDepto", {"001", "0001", "0000000001", "00"}).rowCount(), 1u);
    EXPECT_EQ(packet("GetVdDepto", {"002", "0001", "0000000001", "00"}).rowCount(), 0u);
    // This method belongs to another object than the rest of the test, so the helper's default has
    // to be replaced.
    const auto cost = packet("getProdutoCompra", {"0001", "1003"}, "ore00100.rdmorcafesta");
    ASSERT_EQ(cost.rowCount(), 1u);
    EXPECT_DOUBLE_EQ(cost.value(0, "VRFATOCONV").toDouble(), 100.0);
    EXPECT_EQ(textAt(cost, 0, "PRODCOMPRA"), "N");
}

TEST_P(OrderReadsTest, NewClientIsRegisteredOnceAndItsOrderCanThenBeClosed)
{
    const auto saved = result("GetNovoCliente", {"0001", "0000000002", "00"}, "ORE00105.rdmNovoCliente").asArray();
    const auto& address = saved[0].asPacket();
    ASSERT_EQ(address.rowCount(), 1u);
    EXPECT_EQ(textAt(address, 0, "NMBAIRRO"), "Pinheiros");
    EXPECT_EQ(textAt(address, 0, "NMESTADO"), "São Paulo");
    EXPECT_EQ(saved[1].asPacket().rowCount(), 1u);

    // The same call is made before and after the registration, so only the registration can
    // explain why it fails first and succeeds later.
    const auto close = [&] { return call("FechaEncomenda", {"0001", "0000000002", "00", "000000000001", "0001"}); };
    const rpc::Answer unregistered = close();
    ASSERT_FALSE(unregistered.ok());
    EXPECT_EQ(*unregistered.error, "Cliente da encomenda não está cadastrado.");
    // The client code is null until the client is registered. This reading is the baseline for the
    // one after the loop.
    EXPECT_TRUE(result("GetGeral", {"0001", "0000000002", "00"}).asArray()[1].asPacket().value(0, "CDCLIENTE").isNull());

    // Registering again must return the same code and add nothing. The single address row checked
    // below shows that the second pass left no duplicate.
    for (int time = 0; time < 2; ++time) {
        const auto registered = result("RegistraCliente", {"0001", "0000000002", "00"}, "ORE00105.rdmNovoCliente");
        EXPECT_EQ(registered.asArray()[0].asText(), "F32165498700");
    }
    const auto found = result("GetGeral", {"0001", "0000000002", "00"}).asArray()[1].asPacket();
    EXPECT_EQ(textAt(found, 0, "CDCLIENTE"), "F32165498700");
    EXPECT_EQ(textAt(found, 0, "NMFANTCLIE"), "Carla Mendes");
    const auto addresses = result("GetCliente", {"F32165498700"}).asArray()[0].asPacket();
    ASSERT_EQ(addresses.rowCount(), 1u);
    EXPECT_EQ(textAt(addresses, 0, "DSENDECLIE"), "Rua Harmonia, 45");

    ASSERT_TRUE(close().ok());
    // Only status 3 is loaded here, so finding order 2 at all already shows that the closing
    // changed its status.
    const auto headers = loadOrders("0001", "3")[0];
    const auto order = findRow(*headers, {{"NRORCAEVENTO", "0000000002"}});
    ASSERT_TRUE(order);
    EXPECT_EQ(textAt(*headers, *order, "CDCLIENTE"), "F32165498700");
    EXPECT_EQ(textAt(*headers, *order, "IDSITCLIOREV"), "C");

    // Order 5 has no new-client data saved, so there is nothing to register and the call must say
    // so instead of creating an empty client.
    const rpc::Answer withoutData = call("RegistraCliente", {"0001", "0000000005", "00"}, "ORE00105.rdmNovoCliente");
    ASSERT_FALSE(withoutData.ok());
    EXPECT_EQ(*withoutData.error, "Não há dados de novo cliente gravados para a encomenda.");
}

TEST_P(OrderReadsTest, ARegisteredNewClientStaysLinkedByTheClosingAlone)
{
    // The registration number as typed in the new-client screen, with its punctuation.
    store().execCount("UPDATE ENDENOVOCLIE SET NRINSJURORCA = '321.654.987-00' WHERE NRORCAEVENTO = '0000000002'");
    // The code is the person type followed by the bare digits: F and 321.654.987-00 give
    // F32165498700. Keeping the punctuation would produce a second code for the same person.
    const std::string client = result("RegistraCliente", {"0001", "0000000002", "00"}, "ORE00105.rdmNovoCliente")
                                   .asArray()[0]
                                   .asText();
    EXPECT_EQ(client, "F32165498700");
    // What the screen joins into the header's client code is the registered client's.
    const auto found = result("GetGeral", {"0001", "0000000002", "00"}).asArray()[1].asPacket();
    // The screen builds the code by joining these two fields, so the number has to be answered
    // without the punctuation that was just stored, or the two codes would differ.
    EXPECT_EQ(textAt(found, 0, "IDTPINJUORCA") + textAt(found, 0, "NRINSJURORCA"), client);
    EXPECT_EQ(textAt(found, 0, "CDCLIENTE"), client);

    // Closing links the order to its client in its own transaction: no save of the header needed.
    ASSERT_TRUE(call("FechaEncomenda", {"0001", "0000000002", "00", "000000000001", "0001"}).ok());
    const auto headers = loadOrders("0001", "3")[0];
    const auto order = *findRow(*headers, {{"NRORCAEVENTO", "0000000002"}});
    EXPECT_EQ(textAt(*headers, order, "CDCLIENTE"), client);
    EXPECT_EQ(textAt(*headers, order, "IDSITCLIOREV"), "C");
    EXPECT_EQ(textAt(*headers, order, "NMFANTCLIE"), "Carla Mendes");
    // Counts the order's PEDIDO rows with this client and then without that condition. Equal
    // counts mean that no row of the order was left with another client or with none.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM PEDIDO WHERE NRORCAEVENTO = '0000000002' AND CDCLIENTE = :C",
                             {{"C", data::Value(client)}})
                  ->toInteger(),
              store().scalar("SELECT COUNT(*) FROM PEDIDO WHERE NRORCAEVENTO = '0000000002'")->toInteger());
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderReadsTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
