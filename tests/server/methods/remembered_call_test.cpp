// Writing calls that carry an idempotency key: the same call made again, on this instance or
// another over the same database, gets the first answer and writes nothing more; a refused one
// gives back what it took (its order number, the closing it gave up); a key is bound
// to its method and its session and goes when the session ends.

#include "order_test_support.h"

#include "rpc/call_kinds.h"
#include "server/application_server.h"

#include <set>

namespace server::testing {
namespace {

// Runs against each database engine. The helpers build an order ready to be saved, draw order
// numbers and read single figures straight from the database, so the tests can check what was
// written and not just what was answered.
class RememberedCallTest : public OrderServerTest {
protected:
    /// A new parent order without a number (the server gives it), with one item.
    rpc::Array newOrder(double quantity) const
    {
        // The orders are loaded only for their layouts: packet 0 is the header's and packet 1 the
        // items'. The cast is there because loading is not a const member, while this helper is.
        auto packets = const_cast<RememberedCallTest*>(this)->loadOrders("0001");
        const rpc::Variant header = DeltaBuilder(packets[0]->layout)
                                        .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", ""}, {"NRSEQORCAEVE", "00"},
                                                 {"DTHRENTROREV", momentFromToday(4, 12)}, {"IDSITUORCEVE", "1"},
                                                 {"IDTPORCAEVEN", "E"}, {"CDVENDEDOR", "0001"},
                                                 {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"},
                                                 {"CDEMPRESAORCA", "01"}, {"IDENDENTOREV", "P"}, {"CDPRECOBASE", "01"},
                                                 {"DTINCLORCEVE", momentFromToday(0, 9)}})
                                        .variant();
        // The item carries the same branch, empty number and sequence as the header, so the two
        // still agree while the order has no number.
        const rpc::Variant items = DeltaBuilder(packets[1]->layout)
                                       .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", ""}, {"NRSEQORCAEVE", "00"},
                                                {"NRITEMORCEVE", "0000000001"}, {"CDPRODUTO", "1001"},
                                                {"QTITEMORCEVE", quantity}, {"VRITEMORCEVE", 65.0},
                                                {"IDAPRPROENTR", "P"}, {"IDITOREVPROD", "N"}})
                                       .variant();
        // The order of arguments is the one save() sends: header, items, external, operation, new
        // client, internal, persons, terms. Tests replace entries by position, 1 for the items and
        // 3 for the operation.
        return {header, items, {}, "ALTERA", {}, {}, {}, {}};
    }
    /// The next order number of branch 0001 through a client.
    static std::string nextNumber(rpc::RpcClient& client)
    {
        // Each call takes a number from the counter, so calling this changes what later saves will
        // get.
        return client.call("ORE00200.rdmEncomenda", "GetPrxEncomenda", {"0001", "0001"}).check().asText();
    }
    std::int64_t count(const char* sql)
    {
        // The query must yield a value, as the result is dereferenced unchecked; a COUNT always
        // gives one row, even over an empty table.
        return store().scalar(sql)->toInteger();
    }
};

// Two server instances share one database. The first save goes to the fixture's server and its
// repeat to the second, so the remembered answer can only reach the second through the database.
TEST_P(RememberedCallTest, TheSameSaveMadeAgainOnAnotherInstanceGetsTheFirstAnswerAndIsAppliedOnce)
{
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer second(std::move(options));
    // Port 0 lets the system choose, and start() returns the port the client must use.
    rpc::RpcClient other("127.0.0.1", second.start("127.0.0.1", 0));
    // Both clients use one token and so one session; a key is bound to its session, and the repeat
    // would not be recognised from another.
    other.setToken(token());

    const std::string key = rpc::newIdempotencyKey();
    const rpc::Array order = newOrder(2);
    const rpc::Answer first = client().call("ORE00200.rdmEncomenda", "SetEncomenda", order, key);
    ASSERT_TRUE(first.ok()) << *first.error;
    // Taken after the first save, so these figures already include it and any later growth comes
    // from the repeat.
    const std::int64_t orders = count("SELECT COUNT(*) FROM ORCAEVENTO");
    const std::int64_t counter = count("SELECT NRULTIMO FROM CONTADOR WHERE CDFILIAL = '0001' AND NMCONTADOR = 'ORCAEVENTO'");

    const rpc::Answer again = other.call("ORE00200.rdmEncomenda", "SetEncomenda", order, key);
    ASSERT_TRUE(again.ok()) << *again.error;
    // Comparing the encoded results covers the whole answer, including the order number it gave
    // out.
    EXPECT_EQ(rpc::encode(again.result, rpc::Encoding::Json), rpc::encode(first.result, rpc::Encoding::Json));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORCAEVENTO"), orders) << "applied twice";
    // An unchanged counter shows that the repeat did not even draw a number, which the row count
    // alone could not tell.
    EXPECT_EQ(count("SELECT NRULTIMO FROM CONTADOR WHERE CDFILIAL = '0001' AND NMCONTADOR = 'ORCAEVENTO'"), counter);

    // Another key is another save.
    const rpc::Answer another = other.call("ORE00200.rdmEncomenda", "SetEncomenda", newOrder(3), rpc::newIdempotencyKey());
    ASSERT_TRUE(another.ok()) << *another.error;
    EXPECT_NE(another.result.asArray().at(0).asText(), first.result.asArray().at(0).asText());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORCAEVENTO"), orders + 1);
    second.stop();
}

// Follows one key through its life: a refused call leaves it unused, a successful save binds it,
// another method may not take it, and logging out removes it.
TEST_P(RememberedCallTest, AKeyIsBoundToItsMethodAFailedCallLeavesNoneAndTheyEndWithTheSession)
{
    const std::string key = rpc::newIdempotencyKey();
    // Refused (an unknown operation): nothing is kept, and the key stays free.
    rpc::Array refused = newOrder(1);
    // Position 3 is the operation.
    refused[3] = "TROCA";
    EXPECT_FALSE(client().call("ORE00200.rdmEncomenda", "SetEncomenda", refused, key).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM CHAMADASERV"), 0);

    // The same key as in the refused call is accepted, and now exactly one row is remembered.
    ASSERT_TRUE(client().call("ORE00200.rdmEncomenda", "SetEncomenda", newOrder(1), key).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM CHAMADASERV"), 1);
    const rpc::Answer otherMethod = client().call("ORE00200.rdmEncomenda", "SetObservacoes", {{}, {}}, key);
    EXPECT_EQ(otherMethod.httpStatus, 400);
    EXPECT_EQ(otherMethod.error.value_or(""), "Chave de idempotência já usada em outra chamada.");
    // The first is too short. The other two have 32 characters, but one uses capitals and the
    // other ends in "g", which is not a hexadecimal digit.
    for (const char* malformed : {"curta", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdeg"}) {
        const rpc::Answer bad = client().call("ORE00200.rdmEncomenda", "SetObservacoes", {{}, {}}, malformed);
        EXPECT_EQ(bad.httpStatus, 400) << malformed;
    }

    ASSERT_TRUE(client().call("suite", "Logout", {}).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM CHAMADASERV"), 0);
}

// A refused save must not leave the counter in a state where two instances hand out the same
// number.
TEST_P(RememberedCallTest, ANumberTakenByARefusedSaveIsNeverHandedOutTwiceAcrossInstances)
{
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer second(std::move(options));
    rpc::RpcClient other("127.0.0.1", second.start("127.0.0.1", 0));
    other.setToken(token());

    // Numbered inside the call's transaction, then refused: the number goes back with it.
    rpc::Array refused = newOrder(1);
    // Only the items are replaced, with a product code the save is expected to refuse; the header
    // stays valid and still asks for a number.
    refused[1] = DeltaBuilder(loadOrders("0001")[1]->layout)
                     .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", ""}, {"NRSEQORCAEVE", "00"},
                              {"NRITEMORCEVE", "0000000001"}, {"CDPRODUTO", "ZZZZ"}, {"QTITEMORCEVE", 1.0},
                              {"VRITEMORCEVE", 1.0}, {"IDAPRPROENTR", "P"}, {"IDITOREVPROD", "N"}})
                     .variant();
    const rpc::Answer answer = client().call("ORE00200.rdmEncomenda", "SetEncomenda", refused, rpc::newIdempotencyKey());
    ASSERT_FALSE(answer.ok());
    // The draws alternate between two instances, two from each. A set drops duplicates, so its
    // size is 4 only if all the numbers differ.
    std::set<std::string> numbers{nextNumber(other), nextNumber(other), nextNumber(client()), nextNumber(client())};
    EXPECT_EQ(numbers.size(), 4u);
    second.stop();
}

// An answer without an error is not enough for a key to be kept: a closing that only lists
// products succeeds as a call but has written nothing worth remembering.
TEST_P(RememberedCallTest, AClosingThatGivesUpKeepsNoKeyAndOneThatClosesAnswersTheSameWhenMadeAgain)
{
    // A product no department takes: the closing lists the products and closes nothing.
    const auto items = loadOrders("0001")[1];
    // No header is sent; the delta just adds item 16 to order 5, which already exists.
    ASSERT_TRUE(save({}, DeltaBuilder(items->layout)
                             .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                                      {"NRITEMORCEVE", "0000000016"}, {"CDPRODUTO", "2003"}, {"QTITEMORCEVE", 1.0},
                                      {"VRITEMORCEVE", 85.0}, {"IDAPRPROENTR", "P"}})
                             .variant())
                    .ok());
    const auto close = [&](const char* number, const std::string& key) {
        return client().call("ORE00200.rdmEncomenda", "FechaEncomenda", {"0001", number, "00", kDemoOperator, "0001"}, key);
    };
    const rpc::Answer listed = close("0000000005", rpc::newIdempotencyKey());
    ASSERT_TRUE(listed.ok()) << *listed.error;
    // Element 1 holds the list of products that stopped the closing, so it is not null here.
    EXPECT_FALSE(listed.result.asArray().at(1).isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM CHAMADASERV"), 0);

    const std::string key = rpc::newIdempotencyKey();
    const rpc::Answer closed = close("0000000001", key);
    ASSERT_TRUE(closed.ok()) << *closed.error;
    // Counted after the closing, so the sale it made is already included.
    const std::int64_t sales = count("SELECT COUNT(*) FROM PEDIDO");
    const rpc::Answer again = close("0000000001", key);
    // The order is closed by now, so running the method afresh would be refused with the quoted
    // message; success means the stored answer came back.
    ASSERT_TRUE(again.ok()) << "not \"Encomenda não está pendente.\": " << again.error.value_or("");
    EXPECT_EQ(rpc::encode(again.result, rpc::Encoding::Json), rpc::encode(closed.result, rpc::Encoding::Json));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PEDIDO"), sales);
}

// The kind depends on the object and method together: the last case pairs a writing method's name
// with another object and is expected to be a read.
TEST(CallKinds, ReadsWritesAndRememberedWrites)
{
    const struct {
        const char* object;
        const char* method;
        rpc::CallKind kind;
    } cases[] = {
        {"ORE00200.rdmEncomenda", "SetEncomenda", rpc::CallKind::RememberedWrite},
        {"ORE00200.rdmEncomenda", "FechaEncomenda", rpc::CallKind::RememberedWrite},
        {"ORE00105.rdmNovoCliente", "RegistraCliente", rpc::CallKind::RememberedWrite},
        {"ORE00200.rdmEncomenda", "GetPrxEncomenda", rpc::CallKind::Write},
        {"suite", "ConfirmOperator", rpc::CallKind::Write},
        {"ORE00200.rdmEncomenda", "GetEncomenda", rpc::CallKind::Read},
        {"suite", "Lookup", rpc::CallKind::Read},
        {"ore00100.rdmorcafesta", "SetEncomenda", rpc::CallKind::Read},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rpc::callKind(c.object, c.method), c.kind) << c.object << "." << c.method;
    // Generated keys must pass the same check that the server's malformed-key refusals rest on,
    // and two in a row must differ.
    EXPECT_TRUE(rpc::validIdempotencyKey(rpc::newIdempotencyKey()));
    EXPECT_NE(rpc::newIdempotencyKey(), rpc::newIdempotencyKey());
}

// Checks the write list against the method registry, so that a name spelt differently in either
// one shows up as a failure.
TEST(CallKinds, EveryListedWriteIsAMethodTheServerServes)
{
    MethodRegistry registry = MethodRegistry::withAllFamilies();
    const char* writes[][2] = {{"ORE00200.rdmEncomenda", "SetEncomenda"},   {"ORE00200.rdmEncomenda", "SetObservacoes"},
                               {"ORE00200.rdmEncomenda", "FechaEncomenda"}, {"ORE00200.rdmEncomenda", "CompEncomenda"},
                               {"ORE00105.rdmNovoCliente", "RegistraCliente"}, {"suite", "SaveReportModel"},
                               {"ORE00200.rdmEncomenda", "GetPrxEncomenda"}};
    for (const auto& [object, method] : writes) {
        // A pair the call kinds do not recognise would come out as a read, so this catches a write
        // missing from them.
        EXPECT_NE(rpc::callKind(object, method), rpc::CallKind::Read) << object << "." << method;
        EXPECT_NE(registry.find(object, method), nullptr) << object << "." << method;
    }
}

// Parameterised tests run only when instantiated: this runs each RememberedCallTest case once per
// engine, while the plain CallKinds tests run once.
INSTANTIATE_TEST_SUITE_P(Engines, RememberedCallTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
