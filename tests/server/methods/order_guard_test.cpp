// What a save or a read is refused for, as an attacker would try it against a real server: an
// operator tied to one branch reaching another, order numbers the server never handed out,
// non-finite and absurd values over MessagePack, unknown codes, texts beyond their fields,
// forged audit fields and a company the operator may not bill under. Nothing refused changes
// what is stored.

#include "order_test_support.h"

#include <limits>

namespace server::testing {
namespace {

// The branch test compares refusals with this whole text, so a call refused for some other reason
// does not pass as a branch refusal.
const std::string otherBranch = "Operador sem acesso à filial 0001.";

class OrderGuardTest : public OrderServerTest {
protected:
    // The base goes first because loading the orders needs its server and session.
    void SetUp() override
    {
        OrderServerTest::SetUp();
        reload();
    }
    // Takes a new snapshot of branch 0001. A test that has saved something must call this before
    // it reads values or builds deltas from the packets again. Row indexes found earlier belong to
    // the old packets, which is why the tests look their rows up again after a reload.
    void reload()
    {
        auto packets = loadOrders("0001");
        headers = packets[0];
        items = packets[1];
        internal = packets[5];
    }
    // Opens a separate client with a session of its own, so the fixture's calls stay those of the
    // demo operator. A test can then let the other operator try something and check the result
    // through the fixture.
    std::unique_ptr<rpc::RpcClient> loggedIn(const char* operatorCode)
    {
        auto other = newClient(rpc::Encoding::MessagePack);
        const rpc::Answer login = other->call("suite", "Login", {operatorCode, kDemoPassword});
        EXPECT_TRUE(login.ok());
        other->setToken(login.result.member("token")->asText());
        return other;
    }
    std::size_t headerRow(const std::string& number)
    {
        // An order that is not in the snapshot makes value() throw, which fails the test here
        // instead of passing a wrong row on.
        return findRow(*headers, {{"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"}}).value();
    }
    // Builds a complete header that the server accepts when the number is empty, in which case the
    // server assigns one and answers with it. Tests spoil one value at a time, so a refusal can be
    // put down to that value.
    Fields newHeader(const std::string& number, const std::string& sequence = "00") const
    {
        return {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", sequence},
                {"DTHRENTROREV", momentFromToday(4, 12)}, {"IDSITUORCEVE", "1"}, {"IDTPORCAEVEN", "E"},
                {"CDVENDEDOR", "0001"}, {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"},
                {"CDEMPRESAORCA", "01"}, {"IDENDENTOREV", "P"}, {"CDPRECOBASE", "01"}};
    }
    // The item goes to order 0000000005. The quantity is a data::Value and not a double, so
    // callers can pass whatever the packet can carry.
    Fields newItem(const std::string& item, const data::Value& quantity, const std::string& product = "1001") const
    {
        return {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                {"NRITEMORCEVE", item}, {"CDPRODUTO", product}, {"QTITEMORCEVE", quantity},
                {"VRITEMORCEVE", 65.0}, {"IDAPRPROENTR", "P"}, {"IDITOREVPROD", "N"}};
    }
    /// A snapshot of the branch's orders, items and observations, to compare after refusals.
    std::vector<std::string> stored()
    {
        std::vector<std::string> rows;
        // Every packet of the load goes in, one text per row in the order loaded. A row added,
        // removed, changed or moved makes two snapshots differ.
        for (const auto& packet : loadOrders("0001"))
            for (const auto& row : packet->rows) {
                std::string text;
                for (const auto& value : row.values(*packet->layout))
                    text += value.toString() + "|";
                rows.push_back(text);
            }
        return rows;
    }

    // The snapshot serves two ends: the layouts shape new deltas, and the rows supply the stored
    // values that a modification or removal starts from.
    rpc::PacketPtr headers, items, internal;
};

TEST_P(OrderGuardTest, AnOperatorTiedToABranchWorksInThatBranchOnly)
{
    const auto before = stored();
    auto tied = loggedIn("3");  // tied to branch 0002
    // The deltas are built from what the demo operator loaded, as the tied operator cannot load
    // branch 0001. This gives that operator correct row contents, so the branch is the one thing
    // left to refuse.
    const auto order = headerRow("0000000005");
    const auto observation = *findRow(*internal, {{"NRORCAEVENTO", "0000000001"}, {"CDDEPTO", "001"}});
    const rpc::Variant change = DeltaBuilder(headers->layout).modify(*headers, order, {{"NMCONTCLIENC", "X"}}).variant();
    const rpc::Variant removal = DeltaBuilder(headers->layout).remove(*headers, order).variant();
    const rpc::Variant insertion = DeltaBuilder(headers->layout).insert(newHeader("")).variant();
    const rpc::Variant item = DeltaBuilder(items->layout).insert(newItem("0000000030", 1.0)).variant();
    const rpc::Variant note = DeltaBuilder(internal->layout).remove(*internal, observation).variant();
    const std::string objects = "ORE00200.rdmEncomenda";
    struct Case {
        const char* object;
        const char* method;
        rpc::Array args;
    };
    // The branch reaches the server in different ways: as the first argument, as a later one
    // (GetImpCli, GetPrazoPgto), inside the rows of a delta, or as a report parameter.
    // FechaEncomenda and CompEncomenda also pass the operator's own 0002, and must still be
    // refused because the order itself is in 0001.
    const Case cases[] = {
        {"ORE00200.rdmEncomenda", "GetEncomenda", {"0001", "", "", nullptr, nullptr, "", "", "", "1378", ""}},
        {"ORE00200.rdmEncomenda", "GetPrazoPgto", {"0000000005", "0001", "00"}},
        {"ORE00200.rdmEncomenda", "GetPrxEncomenda", {"0001", "0001"}},
        {"ORE00200.rdmEncomenda", "GetImpCli", {"J11222333000181", "0001"}},
        {"ORE00200.rdmEncomenda", "GetGeral", {"0001", "0000000002", "00"}},
        {"ORE00200.rdmEncomenda", "GetEndeFili", {"0001"}},
        {"ORE00200.rdmEncomenda", "GetProdOrca", {"0001", "0000000005", "1002"}},
        {"ORE00200.rdmEncomenda", "GetParamOre", {"1002", "0001", momentFromToday(3, 0).date(), "E", 1.0, "0000000005", "00", "", ""}},
        {"ORE00200.rdmEncomenda", "GetPrecoBase", {"0001", "0000000005", "00", "02", momentFromToday(0, 0).date()}},
        {"ORE00200.rdmEncomenda", "GetVdDepto", {"001", "0001", "0000000001", "00"}},
        {"ore00100.rdmorcafesta", "getProdutoCompra", {"0001", "1001"}},
        {"ORE00200.rdmEncomenda", "FechaEncomenda", {"0001", "0000000005", "00", "000000000003", "0002"}},
        {"ORE00200.rdmEncomenda", "CompEncomenda",
         {"0001", "0000000005", "00", "0002", "000000000003", momentFromToday(12, 20), "01"}},
        {"ORE00200.rdmEncomenda", "SetEncomenda", {change, nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr}},
        {"ORE00200.rdmEncomenda", "SetEncomenda", {removal, nullptr, nullptr, "DELETE", nullptr, nullptr, nullptr, nullptr}},
        {"ORE00200.rdmEncomenda", "SetEncomenda", {insertion, nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr}},
        {"ORE00200.rdmEncomenda", "SetEncomenda", {nullptr, item, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr}},
        {"ORE00200.rdmEncomenda", "SetObservacoes", {note, nullptr}},
        {"ORE00105.rdmNovoCliente", "GetNovoCliente", {"0001", "0000000002", "00"}},
        {"ORE00105.rdmNovoCliente", "RegistraCliente", {"0001", "0000000002", "00"}},
        {"suite", "ReportData",
         {"ORE002", rpc::Object{{"P_CDFILIAL", "0001"}, {"P_NRORCAEVENTO", "0000000005"}, {"P_NRSEQORCAEVE", "00"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const rpc::Answer answer = tied->call(c.object, c.method, c.args);
        ASSERT_FALSE(answer.ok());
        // A refusal by a business rule is an ordinary 200 answer that carries an error. Status 400
        // is what these tests expect for values that are malformed or unknown.
        EXPECT_EQ(answer.httpStatus, 200);
        EXPECT_EQ(*answer.error, otherBranch);
    }
    EXPECT_EQ(stored(), before);
    // The insertion above left its number empty, so a server that numbered the order before
    // checking the branch would now answer 0000000008.
    EXPECT_EQ(result("GetPrxEncomenda", {"0001", "0001"}).asText(), "0000000007");  // no number was taken

    // In its own branch the same operator reads and prints as before.
    const rpc::Answer own = tied->call(objects, "GetEncomenda", {"0002", "", "", nullptr, nullptr, "", "", "", "1", ""});
    // The counterpart of the refusals: an operator who was refused everywhere would pass the loop
    // above but fail here.
    ASSERT_TRUE(own.ok()) << *own.error;
    EXPECT_EQ(own.result.asArray()[0].asPacket().rowCount(), 1u);
    const rpc::Answer report = tied->call(
        "suite", "ReportData",
        {"ORE002", rpc::Object{{"P_CDFILIAL", "0002"}, {"P_NRORCAEVENTO", "0000000001"}, {"P_NRSEQORCAEVE", "00"}}});
    ASSERT_TRUE(report.ok()) << *report.error;
    EXPECT_EQ(report.result.member("ORCAEVENTO")->asPacket().rowCount(), 1u);
}

TEST_P(OrderGuardTest, AReportPrintsOneWholeOrderKeyOnly)
{
    // The key is left out in steps, from no part to all but the sequence, and then given whole
    // with one bad part: a null sequence, an empty branch and a branch of five characters. A
    // report that treated a missing part as no filter would print more than one order.
    const rpc::Object cases[] = {
        {},
        {{"P_CDFILIAL", "0001"}},
        {{"P_CDFILIAL", "0001"}, {"P_NRORCAEVENTO", "0000000005"}},
        {{"P_CDFILIAL", "0001"}, {"P_NRORCAEVENTO", "0000000005"}, {"P_NRSEQORCAEVE", nullptr}},
        {{"P_CDFILIAL", ""}, {"P_NRORCAEVENTO", "0000000005"}, {"P_NRSEQORCAEVE", "00"}},
        {{"P_CDFILIAL", "00011"}, {"P_NRORCAEVENTO", "0000000005"}, {"P_NRSEQORCAEVE", "00"}},
    };
    for (const auto& params : cases) {
        // The number of parameters is printed on failure to help tell the cases apart.
        const rpc::Answer answer = call("ReportData", {"ORE002", params}, "suite");
        ASSERT_FALSE(answer.ok()) << params.size();
        EXPECT_EQ(answer.httpStatus, 400) << *answer.error;
    }
    // Here the parameter object itself is missing, not just its contents.
    EXPECT_EQ(call("ReportData", {"ORE002"}, "suite").httpStatus, 400);
}

TEST_P(OrderGuardTest, OrderNumbersAreTheServersOnly)
{
    const auto before = stored();
    // Copies the header layout with another size for the order number. With eleven characters
    // declared, the long number fits the packet that the client sends, so the refusal has to come
    // from the server's own knowledge of the field.
    const auto sized = [&](int size) {
        auto fields = headers->fields();
        fields[static_cast<std::size_t>(headers->layout->indexOf("NRORCAEVENTO"))].size = size;
        return data::makeLayout(fields);
    };
    struct Case {
        const char* name;
        rpc::Variant header;
        int status;
        const char* message;  ///< nullptr: any
    };
    // The counter stands at 6, so 9999999999 was not handed out, and accepting it could leave no
    // number to follow. The others are a number that is too long, one too short, one with a
    // letter, a sequence chosen by the client, a child of a badly formed number and a number that
    // is already stored.
    const Case cases[] = {
        {"beyond_the_counter", DeltaBuilder(headers->layout).insert(newHeader("9999999999")).variant(), 400, nullptr},
        {"eleven_digits", DeltaBuilder(sized(11)).insert(newHeader("00000000007")).variant(), 400, nullptr},
        {"short", DeltaBuilder(headers->layout).insert(newHeader("7")).variant(), 400, nullptr},
        {"not_digits", DeltaBuilder(headers->layout).insert(newHeader("000000000A")).variant(), 400, nullptr},
        {"sequence_of_its_own", DeltaBuilder(headers->layout).insert(newHeader("", "05")).variant(), 400, nullptr},
        {"child_of_a_short_number", DeltaBuilder(headers->layout).insert(newHeader("3", "*")).variant(), 400, nullptr},
        {"number_in_use", DeltaBuilder(headers->layout).insert(newHeader("0000000004")).variant(), 400, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rpc::Answer answer = save(c.header);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.httpStatus, c.status) << *answer.error;
        if (c.message) {
            EXPECT_EQ(*answer.error, c.message);
        }
    }
    EXPECT_EQ(stored(), before);
    // The numbering goes on where it was, never exhausted by a client's choice.
    const std::string next = result("GetPrxEncomenda", {"0001", "0001"}).asText();
    EXPECT_EQ(next, "0000000007");
    // A number supplied by the client is fine once the server has handed it out. This shows that
    // the cases above were refused for the numbers themselves and not for having one.
    const rpc::Answer handedOut = save(DeltaBuilder(headers->layout).insert(newHeader(next)).variant());
    ASSERT_TRUE(handedOut.ok()) << *handedOut.error;
    EXPECT_EQ(handedOut.result.asArray()[0].asText(), next);
}

TEST_P(OrderGuardTest, ValuesAreCheckedOnTheWayInAndTheFieldIsNamed)
{
    const auto before = stored();
    const auto header = headerRow("0000000005");
    // Declares a field as text of a chosen size, whatever its real type. The packet is then
    // consistent in itself while it disagrees with the server's column, which a client using the
    // loaded layout could not bring about.
    const auto textFor = [&](const char* field, int size) {
        auto fields = headers->fields();
        auto& def = fields[static_cast<std::size_t>(headers->layout->indexOf(field))];
        def.type = data::FieldType::Text;
        def.size = size;
        return data::makeLayout(fields);
    };
    struct Case {
        const char* name;
        // A part left as {} is an empty Variant, so each case sends a delta for one packet and
        // nothing for the others.
        rpc::Variant header, items, internal;
        const char* field;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Each case spoils a single value, so the field named in the error is not open to doubt. 1e308
    // is a finite double, so a test for infinity and NaN alone would let it through. The text of
    // 51 characters fits the declared 200 but not the column, and "10" looks like a number yet
    // arrives as text.
    const Case cases[] = {
        {"infinite_quantity", {}, DeltaBuilder(items->layout).insert(newItem("0000000031", infinity)).variant(), {}, "QTITEMORCEVE"},
        {"minus_infinite_quantity", {}, DeltaBuilder(items->layout).insert(newItem("0000000031", -infinity)).variant(), {}, "QTITEMORCEVE"},
        {"nan_quantity", {}, DeltaBuilder(items->layout).insert(newItem("0000000031", std::numeric_limits<double>::quiet_NaN())).variant(), {}, "QTITEMORCEVE"},
        {"absurd_quantity", {}, DeltaBuilder(items->layout).insert(newItem("0000000031", 1e308)).variant(), {}, "QTITEMORCEVE"},
        {"unknown_product", {}, DeltaBuilder(items->layout).insert(newItem("0000000031", 1.0, "9999")).variant(), {}, "CDPRODUTO"},
        {"unknown_client", DeltaBuilder(headers->layout).modify(*headers, header, {{"CDCLIENTE", "J00000000000000"}}).variant(), {}, {}, "CDCLIENTE"},
        {"unknown_seller", DeltaBuilder(headers->layout).modify(*headers, header, {{"CDVENDEDOR", "0999"}}).variant(), {}, {}, "CDVENDEDOR"},
        {"unknown_type", DeltaBuilder(headers->layout).modify(*headers, header, {{"CDTPRECEOREV", "99"}}).variant(), {}, {}, "CDTPRECEOREV"},
        {"unknown_company", DeltaBuilder(headers->layout).modify(*headers, header, {{"CDEMPRESAORCA", "99"}}).variant(), {}, {}, "CDEMPRESAORCA"},
        {"unknown_department", {}, {}, DeltaBuilder(internal->layout).insert({{"CDDEPTO", "999"}, {"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"}, {"TXOBSINTOREV", "x"}}).variant(), "CDDEPTO"},
        {"text_beyond_its_column", DeltaBuilder(textFor("DSREFENDOREV", 200)).modify(*headers, header, {{"DSREFENDOREV", std::string(51, 'x')}}).variant(), {}, {}, "DSREFENDOREV"},
        {"text_for_a_number", DeltaBuilder(textFor("NRDIAPGTOREV", 10)).modify(*headers, header, {{"NRDIAPGTOREV", "10"}}).variant(), {}, {}, "NRDIAPGTOREV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rpc::Answer answer = save(c.header, c.items, {}, c.internal);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.httpStatus, 400);
        // The message has to contain the field's name; its wording is left free.
        EXPECT_NE(answer.error->find(c.field), std::string::npos) << *answer.error;
    }
    EXPECT_EQ(stored(), before);
    // Nothing stored breaks the branch's load for a JSON client.
    EXPECT_TRUE(client(rpc::Encoding::Json).call("ORE00200.rdmEncomenda", "GetEncomenda",
                                                 {"0001", "", "", nullptr, nullptr, "", "", "", "1378", ""}).ok());
    // Arguments of a read are checked as well: infinity stands where the branch test passes 1.0 to
    // the same method.
    EXPECT_EQ(call("GetParamOre", {"1002", "0001", nullptr, "E", infinity, "0000000005", "00", "", ""}).httpStatus, 400);
}

TEST_P(OrderGuardTest, MoneyValuesBelowZeroAndDiscountsBeyondTheItemAreRefused)
{
    const auto before = stored();
    const auto item = [&](double quantity, double unit, const data::Value& discount, const data::Value& surcharge) {
        Fields fields = newItem("0000000031", quantity, "1002");
        // newItem has already put in a VRITEMORCEVE of 65.0, and this adds the field a second
        // time. The limits worked out below count on the later value being the one that is sent.
        fields.emplace_back("VRITEMORCEVE", unit);
        fields.emplace_back("VRDESCITOREV", discount);
        fields.emplace_back("VRACREITOREV", surcharge);
        return DeltaBuilder(items->layout).insert(fields).variant();
    };
    // An item already stored, for the case where a change touches nothing but the discount and the
    // limit has to come from the item's other values.
    const auto stored5 = *findRow(*items, {{"NRORCAEVENTO", "0000000005"}, {"NRITEMORCEVE", "0000000001"}});
    struct Case {
        const char* name;
        rpc::Variant items;
        const char* message;
    };
    // The limit is quantity × unit value plus surcharge, with the item's value taken without its
    // sign. For 2 × 90 + 10 it is 190, so 190.01 is refused. For -2 × 65 it is 130, so 130.01 is
    // refused although the item's value is negative. The first three cases each send one amount
    // below zero.
    const Case cases[] = {
        {"negative_unit_value", item(2, -50.0, {}, {}), "Valor unitário do item deve ser maior ou igual a zero."},
        {"negative_discount", item(2, 90.0, -1.0, {}), "Valor do desconto deve ser maior ou igual a zero."},
        {"negative_surcharge", item(2, 90.0, {}, -0.01), "Valor do acréscimo deve ser maior ou igual a zero."},
        {"discount_above_the_item", item(1, 90.0, 1000.0, {}), "Valor de desconto não pode ser superior ao valor total do item."},
        {"discount_above_the_item_and_surcharge", item(2, 90.0, 190.01, 10.0), "Valor de desconto não pode ser superior ao valor total do item."},
        {"discount_above_a_reduction", item(-2, 65.0, 130.01, {}), "Valor de desconto não pode ser superior ao valor total do item."},
        {"a_change_to_a_discount_above_the_item",
         DeltaBuilder(items->layout).modify(*items, stored5, {{"VRDESCITOREV", 1e6}}).variant(),
         "Valor de desconto não pode ser superior ao valor total do item."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rpc::Answer answer = save({}, c.items);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.httpStatus, 200);
        EXPECT_EQ(answer.error.value_or(""), c.message);
    }
    EXPECT_EQ(stored(), before);
    // At the ceiling the item is taken, a child order's reduction too.
    const rpc::Answer whole = save({}, item(2, 90.0, 190.0, 10.0));
    EXPECT_TRUE(whole.ok()) << whole.error.value_or("");
    // Number 0000000031 is now taken, so the reduction gets the next one. Its unit value is
    // newItem's 65.0, which makes 130 the largest discount for a quantity of -2.
    Fields reduction = newItem("0000000032", -2.0, "1002");
    reduction.emplace_back("VRDESCITOREV", 130.0);
    const rpc::Answer reduced = save({}, DeltaBuilder(items->layout).insert(reduction).variant());
    EXPECT_TRUE(reduced.ok()) << reduced.error.value_or("");
}

TEST_P(OrderGuardTest, TextArgumentsAreLimitedToTheirFieldsSize)
{
    struct Case {
        const char* method;
        rpc::Array args;
    };
    // Most cases have one text longer than its field, by a single character or by thousands. "139"
    // is different: it is shorter than the list of eight accepted below, so what is wrong with it
    // is the 9, which is not among the letters 1 to 8.
    const Case cases[] = {
        {"GetEncomenda", {"0001", "", "", nullptr, nullptr, "", "", "", std::string(30000, '1'), ""}},
        {"GetEncomenda", {"0001", "", "", nullptr, nullptr, "", "", "", "139", ""}},
        {"GetEncomenda", {"00011", "", "", nullptr, nullptr, "", "", "", "1", ""}},
        {"GetEncomenda", {"0001", "00000000001", "", nullptr, nullptr, "", "", "", "1", ""}},
        {"GetEncomenda", {"0001", "", "", nullptr, nullptr, std::string(256, '1'), "", "", "1", ""}},
        {"GetEncomenda", {"0001", "", "", nullptr, nullptr, "", "", "", "1", std::string(51, 'a')}},
        {"GetTipoRece", {"123"}},
        {"GetCliente", {std::string(22, 'J')}},
        {"GetVdProduto", {std::string(21, '1'), "01", nullptr}},
        {"GetPrazoPgto", {"00000000055", "0001", "00"}},
        {"GetBairro", {"00550", "SP", "0001"}},
    };
    for (const auto& c : cases) {
        const rpc::Answer answer = call(c.method, c.args);
        ASSERT_FALSE(answer.ok()) << c.method;
        EXPECT_EQ(answer.httpStatus, 400) << c.method << ": " << *answer.error;
    }
    // Every status letter at once is still a list of eight.
    EXPECT_TRUE(call("GetEncomenda", {"0001", "", "", nullptr, nullptr, "", "", "", "12345678", ""}).ok());
}

TEST_P(OrderGuardTest, WhoEnteredAnOrderAndWhenAreTheServersToSay)
{
    const auto header = headerRow("0000000005");
    // Kept from before the save, to compare with what is stored after it.
    const data::Value enteredBy = headers->value(header, "CDOPEINCOREV");
    const data::Value enteredAt = headers->value(header, "DTINCLORCEVE");
    // The loaded values sent back as they were, with forged new ones.
    ASSERT_TRUE(save(DeltaBuilder(headers->layout)
                         .modify(*headers, header, {{"CDOPEINCOREV", "000000000099"},
                                                    {"DTINCLORCEVE", momentFromToday(-900, 0)},
                                                    {"NMCONTCLIENC", "Nova"}})
                         .variant())
                    .ok());
    reload();
    const auto saved = headerRow("0000000005");
    EXPECT_EQ(textAt(*headers, saved, "NMCONTCLIENC"), "Nova");
    EXPECT_EQ(headers->value(saved, "CDOPEINCOREV"), enteredBy);
    EXPECT_EQ(headers->value(saved, "DTINCLORCEVE"), enteredAt);

    // The same forgery on an insert, where there is no stored value to keep and the server has to
    // fill in its own.
    Fields forged = newHeader("");
    forged.emplace_back("CDOPEINCOREV", "000000000099");
    forged.emplace_back("DTINCLORCEVE", momentFromToday(-900, 0));
    const rpc::Answer inserted = save(DeltaBuilder(headers->layout).insert(forged).variant());
    ASSERT_TRUE(inserted.ok()) << *inserted.error;
    reload();
    // The number was left empty, so the new order is found by the one in the server's answer.
    const auto created = headerRow(inserted.result.asArray()[0].asText());
    EXPECT_EQ(textAt(*headers, created, "CDOPEINCOREV"), kDemoOperator);
    // Just the date is compared, because the test does not know the exact moment at which the
    // server stored the order.
    EXPECT_EQ(headers->value(created, "DTINCLORCEVE").dateTime().date(), momentFromToday(0, 0).date());
}

TEST_P(OrderGuardTest, AnOrderIsBilledOnlyUnderACompanyOfItsOperator)
{
    auto regina = loggedIn("2");  // company 01 only
    const auto header = headerRow("0000000005");
    // The call is written out because it has to go through this operator's client, while the
    // fixture's save() uses the demo operator's session.
    const auto saveAs = [&](const rpc::Variant& delta) {
        return regina->call("ORE00200.rdmEncomenda", "SetEncomenda",
                            {delta, nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr});
    };
    // Shows that this operator may change the order as long as the company stays the same, so the
    // refusals below come from the company alone.
    EXPECT_TRUE(saveAs(DeltaBuilder(headers->layout).modify(*headers, header, {{"NMCONTCLIENC", "Regina"}}).variant()).ok());
    // The save above changed the row, so the snapshot to compare with and the deltas that follow
    // must start from the new state.
    reload();
    const auto before = stored();
    const auto current = headerRow("0000000005");
    Fields other = newHeader("");
    // Added after the company 01 that newHeader puts in; the case relies on this later value being
    // the one sent.
    other.emplace_back("CDEMPRESAORCA", "02");
    // Both ways in are tried: moving an existing order to company 02 and creating a new one under
    // it.
    for (const auto& delta : {DeltaBuilder(headers->layout).modify(*headers, current, {{"CDEMPRESAORCA", "02"}}).variant(),
                              DeltaBuilder(headers->layout).insert(other).variant()}) {
        const rpc::Answer refused = saveAs(delta);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.httpStatus, 200);
        EXPECT_EQ(*refused.error, "Empresa não relacionada ao operador logado.");
    }
    EXPECT_EQ(stored(), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderGuardTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
