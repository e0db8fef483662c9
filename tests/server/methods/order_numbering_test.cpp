// Order numbers from reserved blocks: stores on one database (as server processes are) never give
// a number twice, a restart leaves at most one block unused, only the session a number was
// handed to may save under it, and the numbering ends at ten digits without moving the counter
// further.

#include "order_test_support.h"

#include "rpc/errors.h"
#include "server/methods/order_numbering.h"

#include <mutex>
#include <set>
#include <thread>

namespace server::testing {
namespace {

using methods::handedOutTo;
using methods::handOutOrderNumber;
using methods::orderNumberBlock;

// stoll reads base 10, so leading zeros change nothing: "0000000007" gives 7. Text that does not
// begin with a number throws and fails the test.
std::int64_t asNumber(const std::string& text) { return std::stoll(text); }

/// A number for the store's own use, as a save numbering its new order takes one.
std::string nextOrderNumber(Store& store, std::string_view branch) { return handOutOrderNumber(store, branch, {}); }

// The inverse of asNumber for a number from 0 to 9999999999: 7 becomes "0000000007". More than ten
// digits would wrap the unsigned subtraction below, so callers must stay within the range.
std::string tenDigits(std::int64_t number)
{
    const std::string digits = std::to_string(number);
    return std::string(10 - digits.size(), '0') + digits;
}

// Works on stores directly, without a server in between, once per database engine.
class OrderNumberingTest : public EngineTest {
protected:
    // Reads the stored counter past the numbering code. It tells how far blocks have been
    // reserved, which may be ahead of the last number given. The row must exist, since the result
    // is dereferenced unchecked.
    std::int64_t counter()
    {
        return store().scalar("SELECT NRULTIMO FROM CONTADOR WHERE CDFILIAL = '0001' AND NMCONTADOR = 'ORCAEVENTO'")->toInteger();
    }
};

TEST_P(OrderNumberingTest, StoresOnOneDatabaseNeverGiveTheSameNumber)
{
    // 3 stores x 4 threads x 30 calls make 360 numbers, enough for the stores to compete for
    // blocks and for threads to compete inside one store.
    constexpr int stores = 3, threads = 4, calls = 30;
    std::vector<std::unique_ptr<Store>> servers;
    // Separate Store objects share no memory, so the database alone can keep their blocks apart.
    for (int s = 0; s < stores; ++s)
        servers.push_back(std::make_unique<Store>(database().url()));
    std::mutex mutex;
    std::vector<std::string> numbers;
    std::vector<std::thread> workers;
    // The store's pointer is copied into the lambda because the loop variable ends with its
    // iteration; the vector keeps the store itself alive until after the join.
    for (auto& server : servers)
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, s = server.get()] {
                for (int i = 0; i < calls; ++i) {
                    // Taken before the lock, so that the calls really overlap. The mutex guards
                    // the shared vector and nothing else.
                    std::string number = nextOrderNumber(*s, "0001");
                    const std::lock_guard lock(mutex);
                    numbers.push_back(std::move(number));
                }
            });
    // The workers write to numbers by reference, so it may be read only after they have ended.
    for (auto& worker : workers)
        worker.join();
    // A repeated number would collapse here and leave fewer than 360. With equal widths, text
    // order is numeric order, so the first element is the smallest number and the last the
    // largest.
    const std::set<std::string> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(stores * threads * calls));
    EXPECT_GE(*distinct.begin(), "0000000007");  // the demo's counter stands at 6
    // A block is reserved in the database before its numbers go out, so no given number may lie
    // above the counter.
    EXPECT_GE(counter(), asNumber(*distinct.rbegin()));
}

TEST_P(OrderNumberingTest, ARestartLeavesAtMostOneBlockUnused)
{
    std::string before;
    {
        // The inner scope ends this store with most of its block unused; what the next one knows
        // comes from the database.
        Store first(database().url());
        before = nextOrderNumber(first, "0001");
        EXPECT_EQ(nextOrderNumber(first, "0001"), tenDigits(asNumber(before) + 1)) << "one store hands out in order";
    }
    Store restarted(database().url());
    const std::int64_t after = asNumber(nextOrderNumber(restarted, "0001"));
    // Two numbers were given, before and before + 1. From a counter at 6 these are 7 and 8, so the
    // restarted store must give at least 9 and at most 7 plus the block size.
    EXPECT_GT(after, asNumber(before) + 1);
    EXPECT_LE(after, asNumber(before) + orderNumberBlock);
}

TEST_P(OrderNumberingTest, ANumberMayBeSavedOnlyByTheSessionItWasHandedTo)
{
    const std::string session = std::string(64, 'a'), other = std::string(64, 'b');
    // The first number of a fresh block for this session; the expectations below count from it.
    const std::int64_t given = asNumber(handOutOrderNumber(store(), "0001", session));
    struct Case {
        const char* name;
        std::string number;
        std::string session;
        bool onAnotherServer;
        bool accepted;
    };
    // Being at or below the counter is not enough: given + 1 is already reserved, yet not handed
    // out. The last two cases fail on their form, ten characters and digits alone, whatever value
    // they might be read as.
    const Case cases[] = {
        {"the number handed out", tenDigits(given), session, false, true},
        {"the number handed out, on another server", tenDigits(given), session, true, true},
        {"the number handed out, by another session", tenDigits(given), other, false, false},
        {"a number of an order stored before", "0000000001", session, false, false},
        {"the next number of the store's block", tenDigits(given + 1), session, false, false},
        {"beyond the counter", tenDigits(counter() + 1), session, true, false},
        {"nine digits", "000000007", session, false, false},
        {"not digits", "00000000A7", session, false, false},
    };
    // Opened after the number was handed out, so it can recognise it only by what the database
    // holds.
    Store anotherServer(database().url());
    for (const auto& c : cases)
        EXPECT_EQ(handedOutTo(c.onAnotherServer ? anotherServer : store(), "0001", c.number, c.session), c.accepted)
            << c.name;
    // Another session's numbers come from a block of its own.
    const std::string next = handOutOrderNumber(store(), "0001", other);
    // If the first session got 7, its block runs up to 6 plus the block size, and the other
    // session starts right after that.
    EXPECT_EQ(next, tenDigits(given + orderNumberBlock));
    EXPECT_TRUE(handedOutTo(store(), "0001", next, other)) << "once handed out";
    EXPECT_FALSE(handedOutTo(store(), "0001", next, session));
    // The first session goes on in its own block, undisturbed by the one reserved in between.
    EXPECT_EQ(handOutOrderNumber(store(), "0001", session), tenDigits(given + 1));
}

TEST_P(OrderNumberingTest, TheNumberingEndsAtTenDigitsWithoutMovingTheCounterFurther)
{
    // Set before this store reserves anything, so its first block starts at 9999999991 and nine
    // numbers remain.
    store().execCount("UPDATE CONTADOR SET NRULTIMO = 9999999990 WHERE CDFILIAL = '0001' AND NMCONTADOR = 'ORCAEVENTO'");
    for (std::int64_t expected = 9999999991; expected <= 9999999999; ++expected)
        EXPECT_EQ(nextOrderNumber(store(), "0001"), tenDigits(expected));
    const std::int64_t counterAtTheEnd = counter();
    // Tried twice, because a failed attempt must neither move the counter nor let a later one
    // through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            nextOrderNumber(store(), "0001");
            ADD_FAILURE() << "a number beyond ten digits";
        } catch (const rpc::BusinessError& error) {
            EXPECT_STREQ(error.what(), "Numeração esgotada para a filial 0001.");
        }
    }
    EXPECT_EQ(counter(), counterAtTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderNumberingTest, forEachEngine(), engineName);

// Checks the same rules through the server's calls, where the session comes from the client's
// login.
class OrderNumberSaveTest : public OrderServerTest {};

TEST_P(OrderNumberSaveTest, TheSaveRefusesANumberTheServerHasNotHandedOutYet)
{
    const auto packets = loadOrders("0001");
    const auto header = [&](const std::string& number) {
        return DeltaBuilder(packets[0]->layout)
            .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"},
                     {"DTHRENTROREV", momentFromToday(4, 12)}, {"IDSITUORCEVE", "1"}, {"IDTPORCAEVEN", "E"},
                     {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"}, {"CDEMPRESAORCA", "01"}})
            .variant();
    };
    const std::string given = result("GetPrxEncomenda", {"0001", "0001"}).asText();
    // given + 1 is the number this session would get next, but it has not been asked for yet.
    const rpc::Answer early = save(header(tenDigits(asNumber(given) + 1)));
    ASSERT_FALSE(early.ok());
    EXPECT_EQ(early.httpStatus, 400);
    const rpc::Answer saved = save(header(given));
    ASSERT_TRUE(saved.ok()) << *saved.error;
    EXPECT_EQ(saved.result.asArray()[0].asText(), given);
    // The number refused above is now handed out normally: the early attempt did not use it up,
    // and saving under a given number took no further one.
    EXPECT_EQ(result("GetPrxEncomenda", {"0001", "0001"}).asText(), tenDigits(asNumber(given) + 1));
}

TEST_P(OrderNumberSaveTest, ANumberHandedToOneSessionIsRefusedToAnotherOnAnyServer)
{
    // The other session works on a server process of its own where the engine allows several.
    std::unique_ptr<ServerProcess> second;
    if (engine() == Engine::Postgres)
        second = std::make_unique<ServerProcess>(database().url());
    auto other = second ? second->loggedInClient() : newClient(rpc::Encoding::MessagePack);
    if (!second) {
        // The login uses the demo operator again, so a number has to belong to the session, not to
        // the operator.
        const rpc::Answer login = other->call("suite", "Login", {kDemoOperator, kDemoPassword});
        ASSERT_TRUE(login.ok()) << *login.error;
        other->setToken(login.result.member("token")->asText());
    }
    const auto packets = loadOrders("0001");
    // Builds the whole argument list, eight positions with the operation in the fourth, because
    // the other client is called directly and not through the fixture's save.
    const auto header = [&](const std::string& number) {
        return rpc::Array{DeltaBuilder(packets[0]->layout)
                              .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"},
                                       {"DTHRENTROREV", momentFromToday(4, 12)}, {"IDSITUORCEVE", "1"},
                                       {"IDTPORCAEVEN", "E"}, {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"},
                                       {"CDEMPRESAORCA", "01"}})
                              .variant(),
                          nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr};
    };
    const std::string mine = result("GetPrxEncomenda", {"0001", "0001"}).asText();
    // The first number was handed to the fixture's session, the second to nobody; the other
    // session may save under neither.
    for (const std::string& number : {mine, tenDigits(asNumber(mine) + 5)}) {
        const rpc::Answer taken = other->call("ORE00200.rdmEncomenda", "SetEncomenda", header(number));
        ASSERT_FALSE(taken.ok()) << number;
        EXPECT_EQ(taken.httpStatus, 400);
    }
    const std::string theirs = other->call("ORE00200.rdmEncomenda", "GetPrxEncomenda", {"0001", "0001"}).check().asText();
    EXPECT_FALSE(call("SetEncomenda", header(theirs)).ok());
    // The refusals cost the owners nothing: each session can still save under its own number.
    const rpc::Answer saved = call("SetEncomenda", header(mine));
    ASSERT_TRUE(saved.ok()) << *saved.error;
    EXPECT_EQ(saved.result.asArray()[0].asText(), mine);
    const rpc::Answer savedThere = other->call("ORE00200.rdmEncomenda", "SetEncomenda", header(theirs));
    ASSERT_TRUE(savedThere.ok()) << *savedThere.error;
    EXPECT_EQ(savedThere.result.asArray()[0].asText(), theirs);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderNumberSaveTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
