// The application server under the order screen's heaviest loads, on SQLite and on PostgreSQL,
// through its process and its HTTP interface only, each figure beside a floor doing the same
// work, measured in the same run:
//
//   GetEncomenda/<engine>       the pending orders of a branch of 100,000 orders with 1,000,000
//                               items (30 % pending), request to decoded packets, beside the
//                               engine's own tool exporting the five statements the call runs;
//                               `slowdown` = system time / floor time. On SQLite also beside the
//                               same statements read through its C API (`capi_slowdown`).
//                               `server_peak_MiB` is the server's peak during the loads.
//   ServerMemory/<engine>       the server's resident memory after one load and after 51;
//                               `rss_ratio`.
//   ItemRecordSet/<engine>      the heap a client record set holds for the pending items, per row,
//                               beside the CSV bytes of a row; `bytes_ratio`.
//   SetEncomenda/<engine>/clients:N
//                               typical new orders (5 items of 5 products, 2 payment terms, 1
//                               remark) as the screen saves them (GetPrxEncomenda, then
//                               SetEncomenda), N clients at once, beside raw inserts of the rows
//                               one such save wrote, N connections (SQLite: one writer at a
//                               time, as the server writes); `rate_ratio` = system rate / floor
//                               rate. SetEncomendaNumberedInSave: one call, the save
//                               numbering the order itself.
//
// ENCOMENDA_BENCH_ORDERS changes the number of orders (default 100000).

#include "large_branch.h"
#include "load_floor.h"
#include "save_floor.h"

#include "data/data_packet.h"
#include "data/record_set.h"
#include "rpc/rpc_client.h"
#include "layouts/packets.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>

#include <malloc.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bench_support::Clock;
using bench_support::Engine;
using bench_support::kBranch;
using bench_support::seconds;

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

/// Starts the process's peak memory (VmHWM) again from its present size, so that a peak read
/// later is the peak of what ran in between; false when the kernel does not allow it.
bool resetPeakMemory(qint64 pid)
{
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

/// Bytes in use on the heap (small blocks and mapped ones).
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

/// The large branch with its server process and a logged-in session.
struct ServedBranch {
    explicit ServedBranch(Engine engine) : branch(engine), port(branch.startServer())
    {
        rpc::RpcClient client("127.0.0.1", port);
        token = client.call("suite", "Login", {bench_support::kOperator, bench_support::kPassword})
                    .check()
                    .member("token")
                    ->asText();
    }
    std::unique_ptr<rpc::RpcClient> client() const
    {
        auto connection = std::make_unique<rpc::RpcClient>("127.0.0.1", port);
        connection->setToken(token);
        return connection;
    }
    bench_support::LargeBranch branch;
    int port;
    std::string token;
};

std::unique_ptr<ServedBranch> served;

ServedBranch& servedBranch(Engine engine)
{
    if (!served || served->branch.engine() != engine) {
        // Only one large database at a time: the previous engine's goes first.
        served.reset();
        served = std::make_unique<ServedBranch>(engine);
    }
    return *served;
}

const rpc::Array kPendingOfBranch{kBranch, "", "", nullptr, nullptr, "", "", "", "1", ""};

void getEncomenda(benchmark::State& state, Engine engine)
{
    ServedBranch& db = servedBranch(engine);
    const auto client = db.client();
    std::size_t headers = 0, items = 0;
    double total = 0, floor = 0, capiFloor = 0;
    const double rssBefore = memoryMiB(db.branch.serverPid(), "VmRSS");
    if (!resetPeakMemory(db.branch.serverPid()))
        state.SkipWithError("o pico de memória do servidor não pode ser medido (clear_refs)");
    for (auto _ : state) {
        const auto start = Clock::now();
        const rpc::Variant answer = client->call("ORE00200.rdmEncomenda", "GetEncomenda", kPendingOfBranch).check();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        headers = answer.asArray()[0].asPacket().rowCount();
        items = answer.asArray()[1].asPacket().rowCount();
        floor += bench_support::orderListExportSeconds(db.branch);
        if (engine == Engine::Sqlite)
            capiFloor += bench_support::orderListCApiSeconds(db.branch);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pending_orders"] = static_cast<double>(headers);
    state.counters["items"] = static_cast<double>(items);
    state.counters["floor_s"] = floor / runs;
    state.counters["load_s"] = total / runs;
    state.counters["slowdown"] = total / floor;
    if (engine == Engine::Sqlite) {
        state.counters["capi_floor_s"] = capiFloor / runs;
        state.counters["capi_slowdown"] = total / capiFloor;
    }
    state.counters["server_rss_before_MiB"] = rssBefore;
    state.counters["server_rss_MiB"] = memoryMiB(db.branch.serverPid(), "VmRSS");
    state.counters["server_peak_MiB"] = memoryMiB(db.branch.serverPid(), "VmHWM");
}

// The server's resident memory after one load and after 50, the loads spread over five clients
// at once so that many of the server's threads serve one; `rss_ratio` = after 50 / after one.
void serverMemory(benchmark::State& state, Engine engine)
{
    ServedBranch& db = servedBranch(engine);
    constexpr int clients = 5, rounds = 10;
    double afterOne = 0, afterAll = 0;
    for (auto _ : state) {
        db.client()->call("ORE00200.rdmEncomenda", "GetEncomenda", kPendingOfBranch).check();
        afterOne = memoryMiB(db.branch.serverPid(), "VmRSS");
        std::atomic<int> failures{0};
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::thread> loads;
            for (int c = 0; c < clients; ++c)
                loads.emplace_back([&] {
                    if (!db.client()->call("ORE00200.rdmEncomenda", "GetEncomenda", kPendingOfBranch).ok())
                        ++failures;
                });
            for (auto& load : loads)
                load.join();
        }
        if (failures > 0)
            state.SkipWithError("cargas falharam");
        afterAll = memoryMiB(db.branch.serverPid(), "VmRSS");
    }
    state.counters["loads"] = 1 + clients * rounds;
    state.counters["rss_after_one_MiB"] = afterOne;
    state.counters["rss_after_all_MiB"] = afterAll;
    state.counters["rss_ratio"] = afterAll / afterOne;
}

// The pending items answer in a client record set: the heap it holds per row, over the bytes
// of the same row as CSV.
void itemRecordSet(benchmark::State& state, Engine engine)
{
    ServedBranch& db = servedBranch(engine);
    const auto client = db.client();
    double perRow = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        data::RecordSet items;
        {
            const rpc::Variant answer = client->call("ORE00200.rdmEncomenda", "GetEncomenda", kPendingOfBranch).check();
            const data::DataPacket& packet = answer.asArray()[1].asPacket();
            items.setData(packet);
        }
        perRow = (heapInUse() - before) / items.recordCount();
        state.counters["rows"] = items.recordCount();
    }
    const bench_support::CsvSize csv = bench_support::itemsCsv(db.branch);
    const double csvPerRow = static_cast<double>(csv.bytes) / static_cast<double>(csv.rows);
    state.counters["bytes_per_row"] = perRow;
    state.counters["csv_bytes_per_row"] = csvPerRow;
    state.counters["bytes_ratio"] = perRow / csvPerRow;
}

/// A typical new order under the number the screen asked for first (empty: the save numbers it),
/// delivered in a month, past every product's lead time: five items of five products, two
/// payment terms and the external remark.
rpc::Array newOrder(int seed, const std::string& number)
{
    const auto set = [&](std::vector<data::Value>& values, const data::LayoutPtr& layout, const char* field,
                         data::Value value) { values[static_cast<std::size_t>(layout->indexOf(field))] = std::move(value); };
    const auto orderRow = [&](const data::LayoutPtr& layout) {
        std::vector<data::Value> values(layout->size());
        set(values, layout, "CDFILIAL", kBranch);
        set(values, layout, "NRORCAEVENTO", number);
        set(values, layout, "NRSEQORCAEVE", "00");
        return values;
    };
    const auto inserted = [](data::Delta& delta, const std::vector<data::Value>& values) {
        delta.changes.push_back({data::ChangeOp::Insert, {}, data::Row::fromValues(*delta.layout, values)});
    };
    const auto header = layouts::orcaEvento().layout();
    data::Delta headerDelta(header);
    std::vector<data::Value> row = orderRow(header);
    const QDate delivery = QDate::currentDate().addDays(30 + seed % 28);
    set(row, header, "IDSITUORCEVE", "1");
    set(row, header, "IDTPORCAEVEN", "E");
    set(row, header, "CDCLIENTE", "J11222333000181");
    set(row, header, "IDSITCLIOREV", "C");
    set(row, header, "DTHRENTROREV",
        *data::DateTime::fromParts(*data::Date::fromYmd(delivery.year(), delivery.month(), delivery.day()), 12, 0));
    set(row, header, "DSENDENTOREV", "Rua do Benchmark, " + std::to_string(seed));
    inserted(headerDelta, row);
    const auto items = layouts::itemOrcaEven().layout();
    data::Delta itemDelta(items);
    const char* products[] = {"1001", "1002", "1003", "2001", "2002"};
    for (int item = 1; item <= 5; ++item) {
        std::vector<data::Value> values = orderRow(items);
        set(values, items, "NRITEMORCEVE", "000000000" + std::to_string(item));
        set(values, items, "CDPRODUTO", products[item - 1]);
        set(values, items, "QTITEMORCEVE", 1.0 + item);
        set(values, items, "VRITEMORCEVE", 65.0);
        set(values, items, "IDAPRPROENTR", "P");
        inserted(itemDelta, values);
    }
    const auto terms = layouts::prazoPgto().layout();
    data::Delta termsDelta(terms);
    for (const double days : {30.0, 60.0}) {
        std::vector<data::Value> values = orderRow(terms);
        set(values, terms, "QTDIASPGTOREV", days);
        set(values, terms, "VRPERCPGTOREV", 50.0);
        inserted(termsDelta, values);
    }
    const auto remark = layouts::obsExtOrcaEv().layout();
    data::Delta remarkDelta(remark);
    std::vector<data::Value> remarkRow = orderRow(remark);
    set(remarkRow, remark, "TXOBSEXTOREV", "Entregar pela manhã, portão lateral.");
    inserted(remarkDelta, remarkRow);
    return {rpc::Variant(std::move(headerDelta)), rpc::Variant(std::move(itemDelta)), rpc::Variant(std::move(remarkDelta)),
            "ALTERA", nullptr, nullptr, nullptr, rpc::Variant(std::move(termsDelta))};
}

constexpr int kOrdersPerRun = 1600;
/// The system and the floor take turns, a quarter of the orders each time, so that both see the
/// machine alike.
constexpr int kRounds = 4;

/// Saves `perClient` new orders on each connection at once; gives the seconds and the number of
/// one order saved, or an empty number when a save failed.
std::pair<double, std::string> saveOrders(std::vector<std::unique_ptr<rpc::RpcClient>>& connections, int perClient,
                                          int& seed, bool numberFirst)
{
    const int clients = static_cast<int>(connections.size());
    std::vector<std::string> lastSaved(static_cast<std::size_t>(clients));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const int firstSeed = seed;
    seed += clients * perClient;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            rpc::RpcClient& connection = *connections[static_cast<std::size_t>(c)];
            for (int i = 0; i < perClient; ++i) {
                std::string number;
                if (numberFirst) {
                    const rpc::Answer next = connection.call("ORE00200.rdmEncomenda", "GetPrxEncomenda", {kBranch, "0001"});
                    if (!next.ok()) {
                        ++failures;
                        continue;
                    }
                    number = next.result.asText();
                }
                const rpc::Answer answer = connection.call("ORE00200.rdmEncomenda", "SetEncomenda",
                                                           newOrder(firstSeed + c * perClient + i, number));
                if (answer.ok())
                    lastSaved[static_cast<std::size_t>(c)] = answer.result.asArray()[0].asText();
                else
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    const double elapsed = seconds(Clock::now() - start);
    return {elapsed, failures > 0 ? std::string() : lastSaved.front()};
}

/// numberFirst: the screen's way (GetPrxEncomenda, then SetEncomenda); otherwise one call with
/// an empty number, numbered by the save itself.
void setEncomenda(benchmark::State& state, Engine engine, bool numberFirst)
{
    ServedBranch& db = servedBranch(engine);
    const int clients = static_cast<int>(state.range(0));
    const int perClient = kOrdersPerRun / clients / kRounds;
    double systemSeconds = 0, floorSeconds = 0;
    std::size_t rows = 0;
    int seed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<rpc::RpcClient>> connections;
        for (int c = 0; c < clients; ++c)
            connections.push_back(db.client());
        std::unique_ptr<bench_support::SaveFloor> floor;
        for (int round = 0; round < kRounds; ++round) {
            const auto [elapsed, saved] = saveOrders(connections, perClient, seed, numberFirst);
            if (saved.empty()) {
                state.SkipWithError("gravações falharam");
                return;
            }
            systemSeconds += elapsed;
            if (!floor)
                floor = std::make_unique<bench_support::SaveFloor>(db.branch, kBranch, saved);
            floorSeconds += clients * perClient / floor->ordersPerSecond(clients, perClient);
        }
        rows = floor->rows();
        state.SetIterationTime(systemSeconds);
    }
    const double orders = static_cast<double>(clients * perClient * kRounds);
    state.counters["saved_rows"] = static_cast<double>(rows);
    state.counters["orders_per_s"] = orders / systemSeconds;
    state.counters["floor_orders_per_s"] = orders / floorSeconds;
    state.counters["rate_ratio"] = floorSeconds / systemSeconds;
}

void registerAll()
{
    for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        const std::string name = bench_support::engineName(engine);
        benchmark::RegisterBenchmark(("GetEncomenda/" + name).c_str(), getEncomenda, engine)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("ServerMemory/" + name).c_str(), serverMemory, engine)
            ->Iterations(1)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("ItemRecordSet/" + name).c_str(), itemRecordSet, engine)
            ->Iterations(1)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("SetEncomenda/" + name).c_str(), setEncomenda, engine, true)
            ->UseManualTime()->Iterations(1)->Arg(1)->Arg(8)->ArgName("clients")->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("SetEncomendaNumberedInSave/" + name).c_str(), setEncomenda, engine, false)
            ->UseManualTime()->Iterations(1)->Arg(1)->Arg(8)->ArgName("clients")->Unit(benchmark::kSecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    served.reset();  // stops the server and the PostgreSQL cluster
    return 0;
}
