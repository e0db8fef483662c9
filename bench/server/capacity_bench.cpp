// A product's capacity days (GetCapacidadeDias) at the large branch of the scale benchmarks
// (100,000 orders, 1,000,000 items; ENCOMENDA_BENCH_ORDERS changes it), on SQLite and on
// PostgreSQL, through the server's process and its HTTP interface, beside a floor running the
// same statement for the same range on the engine's own C API (its rows read, not summed):
//
//   CapacityDays/<engine>   fifteen delivery days of a product, the chart's week before and after
//                           a delivery day; `slowdown` = system time / floor time.

#include "engine_connection.h"
#include "large_branch.h"

#include "rpc/rpc_client.h"
#include "server/methods/product_capacity.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace {

using bench_support::Cell;
using bench_support::Clock;
using bench_support::Engine;
using bench_support::seconds;

/// Delivery days of the generated orders run from 2027-02-01 over a year.
constexpr const char* kFirstDay = "2027-03-01";
constexpr const char* kLastDay = "2027-03-15";
constexpr const char* kEndMoment = "2027-03-16 00:00:00";
constexpr const char* kProduct = "1001";

/// The server's statement with its named placeholders written $1, $2, ... in order of first
/// appearance, as the C API's connection takes them; `order` gets the names in that order.
std::string numbered(std::string_view sql, std::map<std::string, int>& order)
{
    std::string out;
    for (std::size_t i = 0; i < sql.size();) {
        if (sql[i] != ':') {
            out += sql[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
            ++end;
        const std::string name(sql.substr(i + 1, end - i - 1));
        const auto [at, added] = order.emplace(name, static_cast<int>(order.size()) + 1);
        out += "$" + std::to_string(at->second);
        i = end;
    }
    return out;
}

struct ServedBranch {
    explicit ServedBranch(Engine engine) : branch(engine), port(branch.startServer())
    {
        client = std::make_unique<rpc::RpcClient>("127.0.0.1", port);
        client->setToken(client->call("suite", "Login", {bench_support::kOperator, bench_support::kPassword})
                             .check()
                             .member("token")
                             ->asText());
    }
    bench_support::LargeBranch branch;
    int port;
    std::unique_ptr<rpc::RpcClient> client;
};

std::unique_ptr<ServedBranch> served;

void capacityDays(benchmark::State& state, Engine engine)
{
    served.reset();  // one large database at a time
    served = std::make_unique<ServedBranch>(engine);
    const rpc::Array args{bench_support::kBranch, kProduct, *data::Date::parseIso(kFirstDay),
                          *data::Date::parseIso(kLastDay), "", ""};
    std::map<std::string, int> order;
    const std::string sql = numbered(server::methods::capacity::bookedPerMomentSql, order);
    const std::map<std::string, std::string> values{{"P_CDFILIAL", bench_support::kBranch},
                                                    {"P_DTDE", std::string(kFirstDay) + " 00:00:00"},
                                                    {"P_DTATE", kEndMoment},
                                                    {"P_CDPRODUTO", kProduct},
                                                    {"P_NRORCAEVENTO", ""},
                                                    {"P_NRSEQORCAEVE", ""}};
    bench_support::CellRow params(order.size());
    for (const auto& [name, position] : order)
        params[static_cast<std::size_t>(position - 1)] = Cell::ofText(values.at(name));
    bench_support::EngineConnection db(served->branch);

    double total = 0, floor = 0, booked = 0;
    std::size_t moments = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const rpc::Variant answer = served->client->call("ORE00200.rdmEncomenda", "GetCapacidadeDias", args).check();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        booked = 0;
        const data::DataPacket& days = answer.asPacket();
        for (std::size_t day = 0; day < days.rowCount(); ++day)
            booked += days.value(day, "QTRESERVADA").toDouble();
        start = Clock::now();
        moments = db.query(sql, params).size();
        floor += seconds(Clock::now() - start);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["booked"] = booked;
    state.counters["moments"] = static_cast<double>(moments);
    state.counters["days_ms"] = total / runs * 1000;
    state.counters["floor_ms"] = floor / runs * 1000;
    state.counters["slowdown"] = total / floor;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (const Engine engine : {Engine::Sqlite, Engine::Postgres})
        benchmark::RegisterBenchmark(("CapacityDays/" + bench_support::engineName(engine)).c_str(), capacityDays, engine)
            ->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    served.reset();  // stops the server and the PostgreSQL cluster
    return 0;
}
