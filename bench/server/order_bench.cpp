// The application server under the order screen's heaviest loads, on SQLite and on PostgreSQL:
//
//   GetEncomenda   the pending orders of a branch of 100,000 orders with 1,000,000 items (30%
//                  pending), end to end (request to decoded packets in the client), beside the
//                  time the engine's own client takes to read the same rows (sqlite3 CSV, psql
//                  COPY) measured in the same run; and the server process's memory meanwhile.
//   SetEncomenda   new orders of 10 items (GetPrxEncomenda, then SetEncomenda, as the screen saves),
//                  one client and eight at once, beside the rate of the same rows inserted straight
//                  through the store (one transaction per order).
//
// ENCOMENDA_BENCH_ORDERS changes the number of orders (default 100000). PostgreSQL runs in a
// cluster of its own with fsync on, started and stopped by the run.

#include "data/data_packet.h"
#include "rpc/rpc_client.h"
#include "server/demo_data.h"
#include "server/methods/order_layouts.h"
#include "server/store.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using server::Engine;

constexpr const char* kBranch = "0009";     ///< the large branch
constexpr const char* kRawBranch = "0008";  ///< rows inserted straight through the store

// Text that is not a number reads as 0 and is raised to the minimum of 10, which still yields
// three pending orders; only an unset variable gives the default.
int orderCount()
{
    const char* text = std::getenv("ENCOMENDA_BENCH_ORDERS");
    return text ? std::max(10, std::atoi(text)) : 100000;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

int freePort()
{
    // The port in the address stays zero, so the kernel picks an unused one at bind and
    // getsockname reads it back. The socket is closed before returning so that the server can bind
    // that number itself.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

/// A field of /proc/<pid>/status in MiB ("VmRSS", "VmHWM").
double memoryMiB(qint64 pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon is part of the match, so a field whose name merely begins with the same letters is
    // not taken. The value is in kB: "VmRSS:   20480 kB" is parsed up to the unit and gives 20.
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    // Reached when the process has gone, so that the file does not open, or when the field is not
    // listed; a zero counter therefore means no reading.
    return 0;
}

// The generated orders: one branch, statuses 1 (30%), 3 and 7, ten items each.
constexpr const char* kSqliteOrders =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :N)"
    " INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, CDALTEORCEVE, DTINCLORCEVE, CDOPEINCOREV,"
    " CDVENDEDOR, CDCLIENTE, IDSITCLIOREV, DTHRENTROREV, IDENDENTOREV, IDSITUORCEVE, DSENDENTOREV, CDPAIS, SGESTADO,"
    " CDMUNICIPIO, CDBAIRRO, NMBAIENTOREV, CDPRECOBASE, IDTPORCAEVEN, DSREFENDOREV, CDOPEJUSTORC, NMCONTCLIENC,"
    " CDTPRECEOREV, IDTPFORMPGTOREV, CDEMPRESAORCA)"
    " SELECT :B, printf('%010d', i), '00', printf('%010d', i), '2026-01-01 09:00:00', '000000000001', '0001',"
    " 'J11222333000181', 'C', datetime('2026-01-01', '+' || (i % 365) || ' days', '+18 hours'), 'C',"
    " CASE WHEN i % 10 < 3 THEN '1' WHEN i % 10 < 8 THEN '3' ELSE '7' END, 'Rua das Encomendas, ' || i, '0055', 'SP',"
    " '0001', '0000000001', 'Pinheiros', '01', 'E', 'Portão ' || (i % 50), '000000000001', 'Contato ' || (i % 100),"
    " '02', 'E', '01' FROM n";
// Counts items from 0, so that integer division gives the order and the remainder the item. Row 23
// becomes item 4 of order 3, product 2002, quantity 3, price 33.5. The orders must be inserted
// first, since the items refer to their numbers.
constexpr const char* kSqliteItems =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :N * 10 - 1)"
    " INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO, QTITEMORCEVE,"
    " VRITEMORCEVE, IDITOREVPROD, IDAPRPROENTR, VRDESCITOREV, VRACREITOREV, CDGRUPPRODREL, CDSUBGRPRODREL,"
    " VRCUSTOESTPROD)"
    " SELECT :B, printf('%010d', i / 10 + 1), '00', printf('%010d', i % 10 + 1),"
    " CASE i % 5 WHEN 0 THEN '1001' WHEN 1 THEN '1002' WHEN 2 THEN '2001' WHEN 3 THEN '2002' ELSE '3001' END,"
    " 1 + i % 7, 10.5 + i % 40, 'N', 'P', 0, 0, '1', '101', 5.25 FROM n";
// Must produce the same rows as the SQLite statement, or the two engines' figures would not
// compare. The last digit of the order number picks the status: 0 to 2 give '1', 3 to 7 give '3',
// 8 and 9 give '7', a split of 30, 50 and 20 percent.
constexpr const char* kPostgresOrders =
    "INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, CDALTEORCEVE, DTINCLORCEVE, CDOPEINCOREV,"
    " CDVENDEDOR, CDCLIENTE, IDSITCLIOREV, DTHRENTROREV, IDENDENTOREV, IDSITUORCEVE, DSENDENTOREV, CDPAIS, SGESTADO,"
    " CDMUNICIPIO, CDBAIRRO, NMBAIENTOREV, CDPRECOBASE, IDTPORCAEVEN, DSREFENDOREV, CDOPEJUSTORC, NMCONTCLIENC,"
    " CDTPRECEOREV, IDTPFORMPGTOREV, CDEMPRESAORCA)"
    " SELECT :B, lpad(i::text, 10, '0'), '00', lpad(i::text, 10, '0'), TIMESTAMP '2026-01-01 09:00:00',"
    " '000000000001', '0001', 'J11222333000181', 'C', TIMESTAMP '2026-01-01 18:00:00' + (i % 365) * INTERVAL '1 day',"
    " 'C', CASE WHEN i % 10 < 3 THEN '1' WHEN i % 10 < 8 THEN '3' ELSE '7' END, 'Rua das Encomendas, ' || i, '0055',"
    " 'SP', '0001', '0000000001', 'Pinheiros', '01', 'E', 'Portão ' || (i % 50), '000000000001',"
    " 'Contato ' || (i % 100), '02', 'E', '01' FROM generate_series(1, CAST(:N AS INTEGER)) AS i";
// The cast makes the series an integer one, so i / 10 drops the remainder just as it does in
// SQLite. With 100,000 orders the last row, 999,999, is item 10 of order 100,000.
constexpr const char* kPostgresItems =
    "INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO, QTITEMORCEVE,"
    " VRITEMORCEVE, IDITOREVPROD, IDAPRPROENTR, VRDESCITOREV, VRACREITOREV, CDGRUPPRODREL, CDSUBGRPRODREL,"
    " VRCUSTOESTPROD)"
    " SELECT :B, lpad((i / 10 + 1)::text, 10, '0'), '00', lpad((i % 10 + 1)::text, 10, '0'),"
    " CASE i % 5 WHEN 0 THEN '1001' WHEN 1 THEN '1002' WHEN 2 THEN '2001' WHEN 3 THEN '2002' ELSE '3001' END,"
    " 1 + i % 7, 10.5 + i % 40, 'N', 'P', 0, 0, '1', '101', 5.25"
    " FROM generate_series(0, CAST(:N AS INTEGER) * 10 - 1) AS i";

/// The rows the order-list load reads, as the engine's own client reads them.
const std::string kPendingHeaders = std::string("SELECT * FROM ORCAEVENTO WHERE CDFILIAL = '") + kBranch +
                                    "' AND IDSITUORCEVE = '1' ORDER BY NRORCAEVENTO";
// The status is held by the header alone, so the items are filtered through a join on the full
// three-column key.
const std::string kPendingItems = std::string("SELECT I.* FROM ITEMORCAEVEN I JOIN ORCAEVENTO O ON O.CDFILIAL = I.CDFILIAL"
                                              " AND O.NRORCAEVENTO = I.NRORCAEVENTO AND O.NRSEQORCAEVE = I.NRSEQORCAEVE"
                                              " WHERE O.CDFILIAL = '") +
                                  kBranch + "' AND O.IDSITUORCEVE = '1' ORDER BY I.NRORCAEVENTO, I.NRITEMORCEVE";

// Owns one engine's whole setup: the temporary folder, the database in it, a store opened directly
// by this process and a server process on the same database. Construction builds them in that
// order and destruction takes them down in reverse, so a benchmark that holds a reference finds
// everything ready.
class BenchDatabase {
public:
    explicit BenchDatabase(Engine engine) : engine_(engine)
    {
        if (engine == Engine::Sqlite) {
            urlText_ = "sqlite:" + dir_.filePath("orders.sqlite").toStdString();
        } else {
            // The cluster runs as the postgres user when we are root: it must reach its folder.
            QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther);
            // A non-empty clusterDir_ also tells the destructor that there is a cluster to stop;
            // with SQLite it stays empty.
            clusterDir_ = dir_.filePath("pg").toStdString();
            // The start script prints the database URL, and that output is the only sign of
            // success: no output counts as a failed start.
            urlText_ = run(std::string(ENCOMENDA_BENCH_PG_SCRIPT) + " start " + clusterDir_);
            if (urlText_.empty())
                throw std::runtime_error("PostgreSQL de benchmark não iniciou");
        }
        // The order matters: the tables must exist before the demo data, and the large branch is
        // generated before the server starts, so the server opens a database that is already
        // complete.
        store_ = std::make_unique<server::Store>(server::DatabaseUrl::parse(urlText_));
        store_->migrate();
        server::loadDemoData(*store_);
        generate();
        startServer();
    }
    ~BenchDatabase()
    {
        // The server goes first, with up to ten seconds to end by itself, then this process's own
        // store. Both are clients of the cluster, so their connections should be closed before it
        // is stopped.
        if (server_.state() == QProcess::Running) {
            server_.terminate();
            server_.waitForFinished(10000);
        }
        store_.reset();
        if (!clusterDir_.empty())
            run(std::string(ENCOMENDA_BENCH_PG_SCRIPT) + " stop " + clusterDir_);
    }

    Engine engine() const { return engine_; }
    server::Store& store() { return *store_; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    qint64 serverPid() const { return server_.processId(); }

    /// Seconds the engine's own client takes to read the pending headers and their items.
    double floorSeconds() const
    {
        std::string command;
        // Dropping the seven characters of "sqlite:" leaves the file path the command-line client
        // expects. Output goes to /dev/null, so the client still reads and formats each row but no
        // disk or terminal slows it.
        if (engine_ == Engine::Sqlite)
            command = "sqlite3 -csv '" + urlText_.substr(7) + "' \"" + kPendingHeaders + "; " + kPendingItems +
                      ";\" > /dev/null";
        else
            command = "psql -X -q '" + urlText_ + "' -c \"COPY (" + kPendingHeaders + ") TO STDOUT\" -c \"COPY (" +
                      kPendingItems + ") TO STDOUT\" > /dev/null";
        // Takes the median of three runs, so one slow start or cold cache does not set the floor:
        // 0.9, 0.7 and 0.8 s give 0.8. Each run includes starting the shell and the client.
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            if (std::system(command.c_str()) != 0)
                throw std::runtime_error("falhou: " + command);
            runs.push_back(seconds(Clock::now() - start));
        }
        std::sort(runs.begin(), runs.end());
        return runs[1];
    }

private:
    Engine engine_;
    // Declared before the store and the server process, so it is destroyed after them and the
    // folder is removed only when neither uses it any more.
    QTemporaryDir dir_{QDir::tempPath() + "/encomenda-bench-XXXXXX"};
    std::string urlText_, clusterDir_;
    std::unique_ptr<server::Store> store_;
    QProcess server_;
    int port_ = 0;
    std::string token_;

    // Returns what the command wrote to standard output, read in pieces of up to 511 characters. A
    // command that could not be started gives an empty string, the same as one that printed
    // nothing.
    static std::string run(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            ::pclose(pipe);
        }
        // Without this the newline that ends the script's output would become part of the database
        // URL.
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        return output;
    }

    void generate()
    {
        const auto start = Clock::now();
        // Both engines' statements use the same two parameter names, so one set serves the orders
        // and the items.
        const server::SqlParams params{{"B", data::Value(kBranch)}, {"N", data::Value(orderCount())}};
        const bool sqlite = engine_ == Engine::Sqlite;
        {
            // Branches and headers are committed together before the statistics are gathered; the
            // branches come first because the orders name them.
            server::Transaction transaction(*store_);
            for (const char* branch : {kBranch, kRawBranch})
                store_->execCount("INSERT INTO FILIAL (CDFILIAL, NMFILIAL, CDEMPRESA) VALUES (:B, 'Filial de carga', '01')",
                                  {{"B", data::Value(branch)}});
            store_->execCount(sqlite ? kSqliteOrders : kPostgresOrders, params);
            transaction.commit();
        }
        // With the headers' statistics known, the items' key checks use the key's index.
        store_->execCount("ANALYZE");
        {
            server::Transaction transaction(*store_);
            store_->execCount(sqlite ? kSqliteItems : kPostgresItems, params);
            transaction.commit();
        }
        // Gathered again now that the items are in, so that the measured queries are planned with
        // figures for both tables.
        store_->execCount("ANALYZE");
        std::fprintf(stderr, "%s: %d pedidos e %d itens gerados em %.1f s\n", sqlite ? "SQLite" : "PostgreSQL",
                     orderCount(), orderCount() * 10, seconds(Clock::now() - start));
    }

    void startServer()
    {
        // The port has to be known before the start, because it is passed on the command line and
        // then used by the health check and by each benchmark's client.
        port_ = freePort();
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(QString::fromUtf8(ENCOMENDA_SERVER_EXE),
                      {"--db", QString::fromStdString(urlText_), "--listen", QString("127.0.0.1:%1").arg(port_)});
        httplib::Client health("127.0.0.1", port_);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // Polls until the server answers 200, for at most 30 seconds. Running out of time only
        // ends the loop, so the login below is then the first call to meet a server that is not
        // ready.
        while (Clock::now() < deadline) {
            if (const auto reply = health.Get("/health"); reply && reply->status == 200)
                break;
            // Serves as the 50 ms pause between two polls while the server is running.
            server_.waitForFinished(50);
        }
        rpc::RpcClient client("127.0.0.1", port_);
        // Logs in once; the benchmarks' clients all reuse this token, so no login falls inside a
        // measured time.
        token_ = client.call("suite", "Login", {"000000000001", "ENCOMENDA"}).check().member("token")->asText();
    }
};

// Kept at namespace scope so that main can destroy them explicitly, while the Qt application
// object still exists.
std::unique_ptr<BenchDatabase> sqliteDatabase, postgresDatabase;

// Builds an engine's database on first use and keeps it for that engine's later benchmarks. Going
// back to an engine whose database was dropped would generate everything again, which is why
// registerAll() groups the benchmarks by engine.
BenchDatabase& database(Engine engine)
{
    auto& sqlite = sqliteDatabase;
    auto& postgres = postgresDatabase;
    auto& slot = engine == Engine::Sqlite ? sqlite : postgres;
    if (!slot) {
        // Only one large database at a time: the previous engine's goes first.
        (engine == Engine::Sqlite ? postgres : sqlite).reset();
        slot = std::make_unique<BenchDatabase>(engine);
    }
    return *slot;
}

void getEncomenda(benchmark::State& state, Engine engine)
{
    BenchDatabase& db = database(engine);
    // Measured on the same database just before the loads, while the server is idle, so both
    // figures refer to the same rows.
    const double floor = db.floorSeconds();
    rpc::RpcClient client("127.0.0.1", db.port());
    client.setToken(db.token());
    std::size_t headers = 0, items = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const rpc::Variant answer = client.call("ORE00200.rdmEncomenda", "GetEncomenda",
                                                {kBranch, "", "", nullptr, nullptr, "", "", "", "1", ""})
                                        .check();
        // The clock is read while the answer is still alive: decoding is included, freeing the
        // packets is not.
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        // The answer holds the headers first and the items second. Each iteration overwrites the
        // counts, so the counters show those of the last one.
        headers = answer.asArray()[0].asPacket().rowCount();
        items = answer.asArray()[1].asPacket().rowCount();
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["pending_orders"] = static_cast<double>(headers);
    state.counters["items"] = static_cast<double>(items);
    state.counters["floor_s"] = floor;
    state.counters["load_s"] = mean;
    // A mean load of 3 s over a floor of 1.5 s gives 2: the whole trip costs twice what the
    // engine's own client needs.
    state.counters["ratio_to_floor"] = mean / floor;
    // Read after the loop, from the live server. The peak covers the process's whole life so far,
    // not this benchmark alone.
    state.counters["server_rss_MiB"] = memoryMiB(db.serverPid(), "VmRSS");
    state.counters["server_peak_MiB"] = memoryMiB(db.serverPid(), "VmHWM");
}

/// A new order of ten items under the number the screen asked for first.
rpc::Array newOrder(int seed, const std::string& number)
{
    using server::layouts::itemOrcaEven;
    using server::layouts::orcaEvento;
    const auto header = orcaEvento();
    data::Delta headerDelta(header);
    std::vector<data::Value> row(header->size());
    // Finds the position by field name, so the calls below need not follow the layout's order. The
    // index is used as it comes, so each name must exist in the layout passed with it.
    const auto set = [&](std::vector<data::Value>& values, const data::LayoutPtr& layout, const char* field,
                         data::Value value) { values[static_cast<std::size_t>(layout->indexOf(field))] = std::move(value); };
    set(row, header, "CDFILIAL", kBranch);
    set(row, header, "NRORCAEVENTO", number);
    set(row, header, "NRSEQORCAEVE", "00");
    set(row, header, "IDSITUORCEVE", "1");
    set(row, header, "IDTPORCAEVEN", "E");
    set(row, header, "CDCLIENTE", "J11222333000181");
    set(row, header, "IDSITCLIOREV", "C");
    set(row, header, "DTHRENTROREV", *data::DateTime::fromParts(*data::Date::fromYmd(2027, 1, 1 + seed % 28), 12, 0));
    set(row, header, "DSENDENTOREV", "Rua do Benchmark, " + std::to_string(seed));
    // An insert carries the complete new row in the last part of the change and leaves the middle
    // part empty.
    headerDelta.changes.push_back({data::ChangeOp::Insert, {}, data::Row::fromValues(*header, row)});
    const auto items = itemOrcaEven();
    data::Delta itemDelta(items);
    // The item number is nine zeros and one digit, "0000000000" to "0000000009". More than ten
    // items would make it eleven characters long.
    for (int item = 1; item <= 10; ++item) {
        std::vector<data::Value> values(items->size());
        set(values, items, "CDFILIAL", kBranch);
        set(values, items, "NRORCAEVENTO", number);
        set(values, items, "NRSEQORCAEVE", "00");
        set(values, items, "NRITEMORCEVE", "000000000" + std::to_string(item - 1));
        set(values, items, "CDPRODUTO", "1001");
        set(values, items, "QTITEMORCEVE", 1.0 + item);
        set(values, items, "VRITEMORCEVE", 65.0);
        set(values, items, "IDAPRPROENTR", "P");
        itemDelta.changes.push_back({data::ChangeOp::Insert, {}, data::Row::fromValues(*items, values)});
    }
    // The arguments of SetEncomenda go by position, so the nulls hold the places of those not used
    // here.
    return {rpc::Variant(std::move(headerDelta)), rpc::Variant(std::move(itemDelta)), nullptr, "ALTERA", nullptr,
            nullptr, nullptr, nullptr};
}

/// Runs `perThread` orders on each of `clients` threads; gives orders per second.
template <class SaveOne>
double ordersPerSecond(int clients, int perThread, SaveOne saveOne)
{
    // Atomic because all client threads count into it. A save must report failure by returning
    // false: an exception that leaves a thread's function ends the process.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    // The thread number is copied because the loop goes on changing it; the rest is captured by
    // reference, which holds because the threads are joined before this function returns.
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                if (!saveOne(t, i))
                    ++failures;
        });
    for (auto& thread : threads)
        thread.join();
    const double elapsed = seconds(Clock::now() - start);
    // A failed save may return sooner than a real one and would flatter the rate, so a single
    // failure voids the run.
    if (failures > 0)
        throw std::runtime_error(std::to_string(failures.load()) + " gravações falharam");
    return clients * perThread / elapsed;
}

/// numberFirst: the screen's way (GetPrxEncomenda, then SetEncomenda); otherwise one call with
/// an empty number, numbered by the save itself.
void setEncomenda(benchmark::State& state, Engine engine, bool numberFirst)
{
    BenchDatabase& db = database(engine);
    const int clients = static_cast<int>(state.range(0));
    // The total stays at 1600 orders whatever the number of clients: 1600 for one, 200 each for
    // eight. A count that does not divide 1600 would save fewer.
    const int perThread = 1600 / clients;
    double rate = 0;
    for (auto _ : state) {
        // One connection per thread, prepared before the clock starts.
        std::vector<std::unique_ptr<rpc::RpcClient>> connections;
        for (int t = 0; t < clients; ++t) {
            connections.push_back(std::make_unique<rpc::RpcClient>("127.0.0.1", db.port()));
            connections.back()->setToken(db.token());
        }
        const auto start = Clock::now();
        rate = ordersPerSecond(clients, perThread, [&](int t, int i) {
            // As the screen does: the number first (its own transaction), then the save.
            rpc::RpcClient& connection = *connections[static_cast<std::size_t>(t)];
            std::string number;
            if (numberFirst) {
                const rpc::Answer next = connection.call("ORE00200.rdmEncomenda", "GetPrxEncomenda", {kBranch, "0001"});
                // A number that could not be obtained counts as a failed order, and the save is
                // not tried.
                if (!next.ok())
                    return false;
                number = next.result.asText();
            }
            // The seed is unique within the run: thread 3, order 5, with 200 orders per thread,
            // gives 605. It varies the delivery day and the address.
            return connection.call("ORE00200.rdmEncomenda", "SetEncomenda", newOrder(t * perThread + i, number)).ok();
        });
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["orders_per_s"] = rate;
}

void rawInsert(benchmark::State& state, Engine engine)
{
    BenchDatabase& db = database(engine);
    const int clients = static_cast<int>(state.range(0));
    const int perThread = 1600 / clients;
    // Static, so the count goes on across runs. The run with eight clients starts where the run
    // with one ended, and no key is inserted twice.
    static std::atomic<int> next{0};
    double rate = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rate = ordersPerSecond(clients, perThread, [&](int, int) {
            // Starting at 1,000,000,000 gives ten digits without padding, and the atomic increment
            // hands each thread a different number.
            const std::string number = std::to_string(1000000000 + next++);
            server::Store& store = db.store();
            // One transaction per order, so the header and its ten items reach the disk in a
            // single commit, the cost this benchmark is meant to show.
            server::Transaction transaction(store);
            store.execCount("INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, IDSITUORCEVE, CDCLIENTE)"
                            " VALUES (:B, :N, '00', '1', 'J11222333000181')",
                            {{"B", data::Value(kRawBranch)}, {"N", data::Value(number)}});
            for (int item = 1; item <= 10; ++item)
                store.execCount("INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO,"
                                " QTITEMORCEVE, VRITEMORCEVE, IDAPRPROENTR) VALUES (:B, :N, '00', :I, '1001', 2, 65, 'P')",
                                {{"B", data::Value(kRawBranch)}, {"N", data::Value(number)},
                                 {"I", data::Value("000000000" + std::to_string(item - 1))}});
            transaction.commit();
            return true;
        });
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["orders_per_s"] = rate;
}

void registerAll()
{
    // The load is registered first for each engine: setEncomenda adds orders with status '1' to
    // the same branch, which would enlarge the later load and raise the server's peak memory.
    // rawInsert writes to a branch of its own.
    for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        const std::string name = engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
        benchmark::RegisterBenchmark(("GetEncomenda_pending/" + name).c_str(), getEncomenda, engine)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
        // Manual time makes the library report what SetIterationTime was given, leaving out the
        // setup of connections. Each Arg is a separate run, whose value the function reads with
        // state.range(0).
        benchmark::RegisterBenchmark(("SetEncomenda_new_10_items/" + name).c_str(), setEncomenda, engine, true)
            ->UseManualTime()->Iterations(1)->Arg(1)->Arg(8)->ArgName("clients")->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("SetEncomenda_numbered_in_save/" + name).c_str(), setEncomenda, engine, false)
            ->UseManualTime()->Iterations(1)->Arg(1)->Arg(8)->ArgName("clients")->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("RawInsert_10_items/" + name).c_str(), rawInsert, engine)
            ->UseManualTime()->Iterations(1)->Arg(1)->Arg(8)->ArgName("clients")->Unit(benchmark::kSecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before any benchmark runs because the databases drive their server through QProcess.
    QCoreApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done here rather than at static destruction, so that the servers are stopped and the folders
    // removed before the application object goes.
    sqliteDatabase.reset();
    postgresDatabase.reset();  // stops the PostgreSQL cluster
    return 0;
}
