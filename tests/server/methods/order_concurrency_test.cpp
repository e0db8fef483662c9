// Many sessions at once: order numbers are never handed out twice, by threads of one server or
// by two server processes on one PostgreSQL database; and a server killed in the middle of a
// long save leaves the order as it was before that save.

#include "order_test_support.h"

#include "rpc/errors.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace server::testing {
namespace {

// Pads with zeros on the left to ten characters, the width of an item number: 100 becomes
// "0000000100" and 60099 becomes "0000060099". The number must not be negative, as the sign would
// end up after the zeros.
std::string padItem(int number)
{
    const std::string digits = std::to_string(number);
    return std::string(10 - digits.size(), '0') + digits;
}

/// Polls the condition until it holds or the time is up; true when it held.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::seconds timeout)
{
    // The steady clock is used because a change of the system time must not shorten or stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The time is looked at after a failed check, so the condition is tried at least once even
        // with a timeout of zero. A check that itself takes long can run past the deadline, since
        // nothing interrupts it.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class OrderConcurrencyTest : public OrderServerTest {
protected:
    /// Takes numbers from each port with `threads` clients of the session, each `calls` times.
    std::vector<std::string> takeNumbers(const std::vector<int>& ports, int threads, int calls)
    {
        // Guards numbers alone. The failure count is atomic and each worker has a client of its
        // own, so nothing else is shared for writing.
        std::mutex mutex;
        std::vector<std::string> numbers;
        std::vector<std::thread> workers;
        std::atomic<int> failures{0};
        for (const int port : ports)
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&, port] {
                    // The port is captured by value because the loop variable it comes from is
                    // gone once the loop moves on, possibly before this thread runs. What is
                    // captured by reference outlives the workers, as they are joined before the
                    // method returns.
                    rpc::RpcClient client("127.0.0.1", port);
                    client.setToken(token());
                    for (int i = 0; i < calls; ++i) {
                        // The call is made before the lock is taken. Holding the mutex here would
                        // put the calls in line one after another and leave no concurrency to
                        // test.
                        const rpc::Answer answer = client.call("ORE00200.rdmEncomenda", "GetPrxEncomenda", {"0001", "0001"});
                        if (!answer.ok()) {
                            // A failed call adds no number and the worker goes on, so one failure
                            // shows both in the count checked below and as a shortfall in the
                            // numbers returned.
                            ++failures;
                            continue;
                        }
                        const std::lock_guard lock(mutex);
                        numbers.push_back(answer.result.asText());
                    }
                });
        for (auto& worker : workers)
            worker.join();
        EXPECT_EQ(failures.load(), 0);
        return numbers;
    }
};

TEST_P(OrderConcurrencyTest, ConcurrentCallsNeverGetTheSameNumber)
{
    std::vector<int> ports{port()};
    std::unique_ptr<ServerProcess> second;
    // With PostgreSQL a second server process shares the database, so the numbers must stay
    // distinct across processes and not just across the threads of one. With SQLite the fixture's
    // server is the sole one.
    if (engine() == Engine::Postgres) {
        second = std::make_unique<ServerProcess>(database().url());
        ports.push_back(second->port());
    }
    const auto numbers = takeNumbers(ports, 6, 15);
    // A set drops repeats, so it is as large as the list exactly when no number came twice. One
    // port gives 6 × 15 = 90 numbers, two give 180.
    const std::set<std::string> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.size(), ports.size() * 6 * 15);
    EXPECT_EQ(distinct.size(), numbers.size());
    // The numbers are padded to one width, so the set's text order is also numeric order and its
    // first element is the lowest number taken.
    EXPECT_EQ(*distinct.begin(), "0000000007");  // the demo's counter stands at 6
}

/// Whether another connection is in the middle of writing items: it holds the write
/// transaction open and has already written part of them.
class ItemWriteProbe {
public:
    // Opens a connection of the probe's own. Qt keeps connections in a registry by name, and the
    // random UUID keeps this one apart from others in the process. A Qt connection belongs to the
    // thread that opened it, so the probe must be created and asked on the same thread.
    explicit ItemWriteProbe(const DatabaseUrl& url)
        : name_(QUuid::createUuid().toString().toStdString()), sqlite_(url.engine == Engine::Sqlite), path_(url.path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite_ ? "QSQLITE" : "QPSQL", QString::fromStdString(name_));
        if (sqlite_) {
            db.setDatabaseName(QString::fromStdString(url.path));
            // Without waiting, a write lock held elsewhere shows as an immediate failure of BEGIN
            // IMMEDIATE. With a timeout the probe would block until the save had finished and miss
            // the moment it looks for.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            // The log may already hold pages from earlier writes, so writing() measures growth
            // from this size and not the size itself.
            walAtStart_ = walSize();
        } else {
            db.setHostName(QString::fromStdString(url.host));
            db.setPort(url.port);
            db.setUserName(QString::fromStdString(url.user));
            db.setDatabaseName(QString::fromStdString(url.database));
        }
        EXPECT_TRUE(db.open());
    }
    ~ItemWriteProbe()
    {
        // removeDatabase() expects no live handle or query on the connection. That is why the
        // handle here is a temporary, and why the other methods look the connection up by name
        // instead of keeping a QSqlDatabase member.
        QSqlDatabase::database(QString::fromStdString(name_)).close();
        QSqlDatabase::removeDatabase(QString::fromStdString(name_));
    }
    bool writing() const
    {
        QSqlQuery query(QSqlDatabase::database(QString::fromStdString(name_)));
        if (sqlite_) {
            // The write lock is held and uncommitted pages have started to reach the log.
            const bool locked = !query.exec("BEGIN IMMEDIATE");
            // Getting the lock means nobody was writing. It is given back at once, otherwise the
            // probe would itself keep the server's save from starting.
            if (!locked)
                query.exec("ROLLBACK");
            // 512 << 10 is 524288 bytes. A lock alone could belong to some short write, while
            // growth beyond half a megabyte needs a large one that is well under way.
            return locked && walSize() > walAtStart_ + (512 << 10);
        }
        // INSERT, UPDATE and DELETE take RowExclusiveLock on their table and keep it until the
        // transaction ends, so such a lock from another backend marks an open transaction that
        // writes items. The table name is in lower case because PostgreSQL folds unquoted names
        // that way.
        query.exec("SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation"
                   " WHERE c.relname = 'itemorcaeven' AND l.mode = 'RowExclusiveLock' AND l.pid <> pg_backend_pid()");
        return query.next() && query.value(0).toInt() > 0;
    }
    /// No other connection has a transaction with writes open any more.
    bool settled() const
    {
        QSqlQuery query(QSqlDatabase::database(QString::fromStdString(name_)));
        if (sqlite_) {
            // Taking the write lock is the proof that no other connection holds it. The ROLLBACK
            // below releases it again.
            if (!query.exec("BEGIN IMMEDIATE"))
                return false;
            query.exec("ROLLBACK");
            return true;
        }
        // PostgreSQL gives a transaction its backend_xid when it first writes, so sessions that
        // are idle or just reading do not count.
        query.exec("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                   " AND backend_xid IS NOT NULL AND pid <> pg_backend_pid()");
        return query.next() && query.value(0).toInt() == 0;
    }

private:
    std::string name_;
    bool sqlite_;
    std::string path_;
    // Set and read for SQLite alone; the PostgreSQL branches ask the server's own views.
    qint64 walAtStart_ = 0;
    // SQLite keeps its write-ahead log beside the database under the same name with "-wal" added.
    // QFileInfo gives size 0 for a file that does not exist, so a missing log counts as empty. A
    // new QFileInfo for each call avoids a cached size.
    qint64 walSize() const { return QFileInfo(QString::fromStdString(path_ + "-wal")).size(); }
};

TEST_P(OrderConcurrencyTest, AServerKilledDuringASaveLeavesTheOrderAsItWas)
{
    const auto before = loadOrders("0001");
    const auto header = *findRow(*before[0], {{"NRORCAEVENTO", "0000000005"}});
    DeltaBuilder items(before[1]->layout);
    // 60,000 items, numbered 100 to 60099, make the save last long enough to be caught halfway.
    for (int item = 100; item < 60100; ++item)
        items.insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                      {"NRITEMORCEVE", padItem(item)}, {"CDPRODUTO", "1002"}, {"QTITEMORCEVE", 1.0},
                      {"VRITEMORCEVE", 45.0}, {"IDAPRPROENTR", "P"}});
    // The header change and the items travel in one call, so a save applied in part would show in
    // the contact name or in the item count.
    const rpc::Array longSave{DeltaBuilder(before[0]->layout).modify(*before[0], header, {{"NMCONTCLIENC", "Durante a queda"}}).variant(),
                              items.variant(), nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr};

    {
        ServerProcess doomed(database().url());
        auto client = doomed.loggedInClient();
        // Made after the server has started and the client has logged in, so what those steps
        // wrote is already part of the starting log size.
        const ItemWriteProbe probe(database().url());
        // The call blocks until it is answered or the connection breaks, so it needs a thread of
        // its own while this one polls and kills the server.
        std::thread saving([&] {
            try {
                // The exception has to be caught inside the thread: one that leaves a thread's
                // function ends the whole test program.
                client->call("ORE00200.rdmEncomenda", "SetEncomenda", longSave);
            } catch (const rpc::TransportError&) {
                // the server died under the call, as intended
            }
        });
        // The outcome is kept and asserted after the join. ASSERT_TRUE returns from the test, and
        // destroying a thread that is still joinable calls std::terminate. Asserting it at all
        // makes the test fail when the kill did not fall inside a save.
        const bool inTheMiddle = waitUntil([&] { return probe.writing(); }, std::chrono::seconds(60));
        doomed.kill();
        saving.join();
        ASSERT_TRUE(inTheMiddle);
        // PostgreSQL rolls the dead connection's transaction back when it notices the loss.
        EXPECT_TRUE(waitUntil([&] { return probe.settled(); }, std::chrono::seconds(30)));
    }

    ServerProcess restarted(database().url());
    auto client = restarted.loggedInClient();
    const rpc::Variant after = client->call("ORE00200.rdmEncomenda", "GetEncomenda",
                                            {"0001", "", "", nullptr, nullptr, "", "", "", "1", ""})
                                   .check();
    const auto& headers = after.asArray()[0].asPacket();
    const auto& itemsAfter = after.asArray()[1].asPacket();
    // Both parts of the killed save are checked: the contact name is the old one, and the order
    // has its two items and none of the 60,000.
    EXPECT_EQ(textAt(headers, *findRow(headers, {{"NRORCAEVENTO", "0000000005"}}), "NMCONTCLIENC"), "Dona Célia");
    EXPECT_EQ(countRows(itemsAfter, {{"NRORCAEVENTO", "0000000005"}}), 2u);
    // And the restarted server saves normally.
    const rpc::Answer saved = client->call(
        "ORE00200.rdmEncomenda", "SetEncomenda",
        {DeltaBuilder(headers.layout).modify(headers, *findRow(headers, {{"NRORCAEVENTO", "0000000005"}}),
                                             {{"NMCONTCLIENC", "Depois"}}).variant(),
         nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr});
    EXPECT_TRUE(saved.ok()) << saved.error.value_or("");
}

TEST_P(OrderConcurrencyTest, TwoClerksClosingOneOrderAtOnceCloseItOnce)
{
    // The second clerk works on a server process of its own where the engine allows several.
    std::unique_ptr<ServerProcess> second;
    if (engine() == Engine::Postgres)
        second = std::make_unique<ServerProcess>(database().url());
    // With SQLite both clerks use the fixture's server, still through separate clients and
    // sessions.
    const int secondPort = second ? second->port() : port();
    struct Clerk {
        std::string code;
        std::unique_ptr<rpc::RpcClient> client;
    };
    std::vector<Clerk> clerks;
    for (const auto& [code, clerkPort] : {std::pair<std::string, int>{kDemoOperator, port()}, {"000000000002", secondPort}}) {
        auto c = std::make_unique<rpc::RpcClient>("127.0.0.1", clerkPort);
        const rpc::Answer login = c->call("suite", "Login", {code, kDemoPassword});
        ASSERT_TRUE(login.ok()) << *login.error;
        c->setToken(login.result.member("token")->asText());
        clerks.push_back({code, std::move(c)});
    }
    for (const std::string number : {"0000000001", "0000000005"}) {
        SCOPED_TRACE(number);
        // The threads spin on this flag so that both calls leave at nearly the same time. Without
        // it the first close could be over before the second thread had started.
        std::atomic<bool> go{false};
        std::vector<rpc::Answer> answers(clerks.size());
        std::vector<std::thread> closing;
        for (std::size_t i = 0; i < clerks.size(); ++i)
            closing.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                answers[i] = clerks[i].client->call("ORE00200.rdmEncomenda", "FechaEncomenda",
                                                    {"0001", number, "00", clerks[i].code, "0001"});
            });
        go = true;
        for (auto& thread : closing)
            thread.join();
        // One clerk must succeed, and the other must be told that the order is no longer pending.
        // Another error, two successes or two refusals all fail the test.
        int closed = 0;
        for (const auto& answer : answers) {
            if (answer.ok()) {
                ++closed;
                EXPECT_FALSE(answer.result.asArray()[3].isNull());
            } else {
                EXPECT_EQ(*answer.error, "Encomenda não está pendente.");
            }
        }
        EXPECT_EQ(closed, 1);
        const SqlParams order{{"N", data::Value(number)}};
        // More than zero rather than one, because closing an order can give a sales order for each
        // of its departments.
        EXPECT_GT(store().scalar("SELECT COUNT(*) FROM PEDIDO WHERE CDFILIORCA = '0001' AND NRORCAEVENTO = :N", order)
                      ->toInteger(),
                  0);
        // One sales order per department, not two.
        EXPECT_FALSE(store().scalar("SELECT CDDEPTO FROM PEDIDO WHERE CDFILIORCA = '0001' AND NRORCAEVENTO = :N"
                                    " GROUP BY CDFILIAL, CDDEPTO HAVING COUNT(*) > 1",
                                    order));
    }
}

/// The items of an order as stored ("item:quantity" in item order), and those of its sales
/// orders under the same item numbers.
std::pair<std::string, std::string> orderAndSalesItems(Store& store, const std::string& number)
{
    const SqlParams order{{"N", data::Value(number)}};
    // Turns a query's rows into one text that can be compared whole. An item 0000000001 with
    // quantity 7 becomes "0000000001:7.000000 ", as std::to_string writes six decimals.
    const auto listed = [&](std::string_view sql) {
        std::string list;
        auto rows = store.exec(sql, order);
        while (rows.next())
            list += rows.value(0).toString().toStdString() + ":" + std::to_string(rows.value(1).toDouble()) + " ";
        return list;
    };
    // The sales side is found through the order key that PEDIDO carries. Items of several sales
    // orders merge into one list, so an order split by department still compares equal to its
    // source. Both queries sort by item number, without which equal contents could differ as text.
    return {listed("SELECT NRITEMORCEVE, QTITEMORCEVE FROM ITEMORCAEVEN WHERE CDFILIAL = '0001' AND NRORCAEVENTO = :N"
                   " AND NRSEQORCAEVE = '00' ORDER BY NRITEMORCEVE"),
            listed("SELECT I.NRITEMORCEVE, I.QTITEMPEDIDO FROM ITEMPEDIDO I JOIN PEDIDO P ON P.CDFILIAL = I.CDFILIAL"
                   " AND P.NRPEDIDO = I.NRPEDIDO WHERE P.CDFILIORCA = '0001' AND P.NRORCAEVENTO = :N"
                   " AND P.NRSEQORCAEVE = '00' ORDER BY I.NRITEMORCEVE")};
}

TEST_P(OrderConcurrencyTest, ACloseRacingAChangeOfItsItemsLeavesTheSalesOrdersInStep)
{
    // Timing decides which call gets in first, so the race is run on many orders to give both
    // outcomes a chance.
    constexpr int rounds = 40;
    const auto layouts = loadOrders("0001", "1");
    const auto itemRow = [](const std::string& number, const std::string& item, double quantity) -> Fields {
        return {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"}, {"NRITEMORCEVE", item},
                {"CDPRODUTO", "1002"}, {"QTITEMORCEVE", quantity}, {"VRITEMORCEVE", 45.0}, {"IDAPRPROENTR", "P"},
                {"IDITOREVPROD", "N"}};
    };
    std::vector<std::string> numbers;
    // Each round prepares a pending order of its own with one item of quantity 1, because a closed
    // order could not be raced again.
    for (int round = 0; round < rounds; ++round) {
        const std::string number = result("GetPrxEncomenda", {"0001", "0001"}).asText();
        const rpc::Answer saved = save(
            DeltaBuilder(layouts[0]->layout)
                .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"},
                         {"DTHRENTROREV", momentFromToday(5, 12)}, {"IDSITUORCEVE", "1"}, {"IDTPORCAEVEN", "E"},
                         {"CDVENDEDOR", "0001"}, {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"},
                         {"CDEMPRESAORCA", "01"}, {"IDENDENTOREV", "P"}, {"CDPRECOBASE", "01"}})
                .variant(),
            DeltaBuilder(layouts[1]->layout).insert(itemRow(number, "0000000001", 1.0)).variant());
        ASSERT_TRUE(saved.ok()) << *saved.error;
        numbers.push_back(number);
    }
    const auto loaded = loadOrders("0001", "1")[1];
    // The close has a client of its own, apart from the save() helper that the other thread uses.
    auto closer = newClient(rpc::Encoding::MessagePack);
    closer->setToken(token());
    int changedThenClosed = 0, refusedAfterTheClose = 0;
    for (const auto& number : numbers) {
        SCOPED_TRACE(number);
        const auto firstItem = findRow(*loaded, {{"NRORCAEVENTO", number}, {"NRITEMORCEVE", "0000000001"}});
        ASSERT_TRUE(firstItem);
        // The change does two things, raising the first item from 1 to 7 and adding a second of 3,
        // so that a close seeing half of it would be noticed.
        const rpc::Variant change = DeltaBuilder(loaded->layout)
                                        .modify(*loaded, *firstItem, {{"QTITEMORCEVE", 7.0}})
                                        .insert(itemRow(number, "0000000002", 3.0))
                                        .variant();
        std::atomic<bool> go{false};
        rpc::Answer closed, changed;
        std::thread closing([&] {
            while (!go)
                std::this_thread::yield();
            closed = closer->call("ORE00200.rdmEncomenda", "FechaEncomenda", {"0001", number, "00", kDemoOperator, "0001"});
        });
        std::thread changing([&] {
            while (!go)
                std::this_thread::yield();
            changed = save(nullptr, change);
        });
        go = true;
        closing.join();
        changing.join();
        // The close must succeed in both orders of events, since a change of items leaves the
        // order pending. The check waits until both threads are joined, for it may return from the
        // test.
        ASSERT_TRUE(closed.ok()) << *closed.error;
        if (changed.ok()) {
            ++changedThenClosed;
        } else {
            EXPECT_EQ(changed.error.value_or(""), "Encomenda não está pendente.");
            ++refusedAfterTheClose;
        }
        const auto [orderItems, salesItems] = orderAndSalesItems(store(), number);
        // If the change came first, both lists read "0000000001:7.000000 0000000002:3.000000 ". If
        // the close came first, both read "0000000001:1.000000 ". A mix of the two means that the
        // sales orders were made from items that then changed.
        EXPECT_EQ(orderItems, salesItems);
    }
    // Only the sum is checked, because how the rounds split between the two outcomes depends on
    // timing.
    EXPECT_EQ(changedThenClosed + refusedAfterTheClose, rounds);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderConcurrencyTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
