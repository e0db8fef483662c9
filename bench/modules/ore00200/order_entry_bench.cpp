// Entering an order in a window holding a large branch (100,000 orders, 1,000,000 items): New,
// the header filled, Confirm (posts, SetEncomenda, merge, the branch reloaded, the saved order
// current again), beside its floor: the same reload alone, which Confirm cannot do without.
// The loopback server answers what the header's checks ask; SetEncomenda answers at once.
// Run with QT_QPA_PLATFORM=offscreen.

#include "generated_branch.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_record_sets.h"
#include "order_window/encomenda_state.h"
#include "order_window/shell/module_entry.h"
#include "services/rdm_encomenda.h"

#include "ui_cli_ore00200.h"

#include "host/controls/dateedit.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "rpc/rpc_server.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace ore00200;
namespace rs = record_sets;

// Filters its own copy; the remaining fields keep their order. Packets sent by the server leave
// out calculated fields.
data::FieldDefs stored(data::FieldDefs fields) {
    std::erase_if(fields, [](const data::FieldDef& f) { return f.calculated; });
    return fields;
}

/// One row of `fields`, the named values set, the others null.
data::DataPacket oneRow(const data::FieldDefs& fields, const std::map<std::string, data::Value>& values) {
    // Walks the packet's fields rather than the map, so each value lands in its field's position.
    // A name in `values` that matches no stored field is dropped without an error.
    data::DataPacket packet(stored(fields));
    std::vector<data::Value> row;
    for (const auto& field : packet.fields()) {
        const auto it = values.find(field.name);
        row.push_back(it == values.end() ? data::Value() : it->second);
    }
    packet.addRow(std::span<const data::Value>(row));
    return packet;
}

// A loopback server, the host services and one order window, wired together and already holding
// the large branch. The handlers capture `this`, so the object has to stay where it was
// constructed.
struct LargeBranchWindow {
    LargeBranchWindow() : answer(bench::generatedBranch(100000, 10)) {
        server.setAuthenticator([](const std::string&) { return std::any(1); });
        // Registers a handler with a fixed answer; the lambda keeps its own copy of the reply,
        // which therefore outlives the constructor.
        const auto method = [this](const char* name, rpc::Variant reply) {
            server.handle(services::ServidorEncomenda, name,
                          [reply](const rpc::CallContext&, const rpc::Array&) { return reply; });
        };
        server.handle(services::ServidorEncomenda, "GetEncomenda",
                      [this](const rpc::CallContext&, const rpc::Array&) { return answer; });
        // Each call hands out the next number: with lastNumber at 100000 the first answer is
        // "0000100001".
        server.handle(services::ServidorEncomenda, "GetPrxEncomenda", [this](const rpc::CallContext&, const rpc::Array&) {
            char number[16];
            std::snprintf(number, sizeof number, "%010d", ++lastNumber);
            return rpc::Variant(std::string(number));
        });
        // Repeats the number handed out last and stores nothing. `answer` never grows, so each
        // reload brings the same 100,000 orders however many were confirmed before.
        server.handle(services::ServidorEncomenda, "SetEncomenda", [this](const rpc::CallContext&, const rpc::Array&) {
            char number[16];
            std::snprintf(number, sizeof number, "%010d", lastNumber.load());
            return rpc::Variant(rpc::Array{std::string(number), "00"});
        });
        method("GetEndeFili", oneRow(rs::cdsEndeFili(), {{"CDFILIAL", "0001"}, {"DSENDEFILI", "Rua A, 1"}}));
        method("GetTipoRece", oneRow(rs::cdsTipoRece(), {{"CDTPRECEOREV", "01"}, {"NMTPRECEOREV", "Retirada"}}));
        method("GetObsCliente", data::DataPacket(stored(rs::cdsObsCliente())));
        method("GetImpCli", rpc::Array{nullptr, nullptr});
        // Query name to the single row it returns. The codes match what the benchmark types into
        // the header, for example document 12345678909 and seller 0001, so the header's checks
        // find their rows.
        const std::map<std::string, std::map<std::string, data::Value>> lookups = {
            {"ORE00200.qryEmpRelac", {{"CDEMPRESA", "01"}, {"NMEMPRESA", "EMPRESA"}}},
            {"ORE00200.qryVd_PrcBase", {{"CDPRECOBASE", "01"}, {"DSPRECOBASE", "TABELA"}}},
            {"ORE00200.qryVdVend", {{"CDVENDEDOR", "0001"}, {"NMFANVEN", "VENDEDOR"}}},
            {"ORE00200.qryEmpresa", {{"CDEMPRESA", "01"}, {"NMEMPRESA", "EMPRESA"}}},
            {"ORE00200.qryVd_Cliente", {{"CDCLIENTE", "F12345678909"}, {"NMFANTCLIE", "CLIENTE"}, {"IDTPIJURCLIE", "F"},
                                        {"NRINSJURCLIE", "12345678909"}}},
        };
        // The first argument names the query. The reply's layout is made from the map's keys, as
        // text fields of size 100; an unknown name gets a packet without fields.
        server.handle("suite", "Lookup", [lookups](const rpc::CallContext&, const rpc::Array& args) {
            const auto it = lookups.find(args.at(0).asText());
            data::FieldDefs fields;
            std::map<std::string, data::Value> values;
            if (it != lookups.end()) values = it->second;
            for (const auto& [name, value] : values) fields.push_back(data::textField(name, 100));
            return rpc::Variant(oneRow(fields, values));
        });
        server.handle("suite", "AcessoOperEmpresa", [](const rpc::CallContext&, const rpc::Array&) { return rpc::Variant(true); });
        // Started once the handlers are registered; the value that start() returns tells the
        // services where to connect.
        services.setServer(QStringLiteral("127.0.0.1"), server.start("127.0.0.1"));
        services.setSessionToken(QStringLiteral("b"));
        services.applyLogin(rpc::Variant(rpc::Object{{"token", "b"}, {"CDOPERADOR", "000000000001"}, {"NMOPERADOR", "OPERADOR"},
                                                     {"CDFILIAL", "0001"}, {"NMFILIAL", "MATRIZ"}, {"MODUFILI", false},
                                                     {"DBPICT", "9.99.999"}, {"NIVEIS", 3}}));
        window.reset(CriaLancOrcaFesta(services, state));
        // The branch code has to be in the control before sbtVerificarClick(), which loads the
        // orders of that branch.
        window->ui().medCdFilial->setValueText(QStringLiteral("0001"));
        window->sbtVerificarClick();
        // The generated orders end at 0000100000, so new numbers start right after them and do not
        // collide with a loaded order.
        lastNumber = 100000;
    }
    // Members are destroyed from the bottom up: the window goes before the state and services it
    // was given, and the server before the answer and counter its handlers use.
    rpc::Variant answer;
    std::atomic<int> lastNumber{0};
    rpc::RpcServer server;
    host::HostServices services;
    ModuleState state;
    std::unique_ptr<TfrmEncomenda> window;
};

// Built on the first call, inside the benchmark but ahead of its loop. That keeps the load out of
// the timing and puts the window after the application object, which Qt widgets require.
LargeBranchWindow& large() {
    static LargeBranchWindow window;
    return window;
}

// Each iteration enters and confirms one order; the floor, the reload alone, is timed after it
// outside the measured time, and `slowdown` is Confirm's time over the reload's.
void BM_NewAndConfirmLarge(benchmark::State& state) {
    TfrmEncomenda& window = *large().window;
    auto& ui = window.ui();
    // Kept by hand because the library's timer reports just one figure, while the slowdown needs
    // both. confirmTime runs from opening the page to the saved order, so it includes New and the
    // filling of the header.
    std::chrono::steady_clock::duration confirmTime{}, reloadTime{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.showPage(window.tshFolhaDados());
        window.sbtIncluirClick();
        // Relative to today, so the delivery lies in the future on whatever day the benchmark
        // runs.
        ui.depEntrega->setDate(QDate::currentDate().addDays(3));
        ui.medHrEntrega->setValueText(QStringLiteral("1430"));
        data::RecordSet& header = window.context().cdsOrcaEvento;
        // These values go in after sbtIncluirClick(), which starts the new order; set earlier,
        // they would go to the order that was current before.
        header.field("CDVENDEDOR").setValue(data::Value("0001"));
        header.field("CDTPRECEOREV").setValue(data::Value("01"));
        header.field("CDPRECOBASE").setValue(data::Value("01"));
        header.field("NRINSJURCLIE").setValue(data::Value("12345678909"));
        // The command returning is not enough: the header must also be back in Browse, since an
        // order still being edited was not saved. The dialog messages then become the error text.
        if (!window.runCommand([&window] { window.sbtConfirmarClick(); }) ||
            window.context().cdsOrcaEvento.state() != data::DataSetState::Browse) {
            state.SkipWithError(("not saved: " + host::DialogHook::messages().join(QLatin1Char('|')).toStdString()).c_str());
            break;
        }
        const auto confirmed = std::chrono::steady_clock::now();
        confirmTime += confirmed - start;
        // With the timer stopped, the comparison reload stays out of the reported time; it runs
        // right after Confirm, on the same window and data.
        state.PauseTiming();
        const auto reloadStart = std::chrono::steady_clock::now();
        window.sbtVerificarClick();
        reloadTime += std::chrono::steady_clock::now() - reloadStart;
        state.ResumeTiming();
    }
    state.counters["orders"] = static_cast<double>(window.context().cdsOrcaEvento.recordCount());
    state.counters["reload_ms"] = std::chrono::duration<double, std::milli>(reloadTime).count() / double(state.iterations());
    // Ratio of the two totals: 3 s for entering and confirming against 2 s of reloading gives 1.5.
    state.counters["slowdown"] = std::chrono::duration<double>(confirmTime) / std::chrono::duration<double>(reloadTime);
}
BENCHMARK(BM_NewAndConfirmLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, because Qt reads the variable when it is
    // constructed. A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    host::Application app(argc, argv);
    // Armed before any benchmark runs, since the failure branch above reads the messages the hook
    // has gathered.
    host::DialogHook::arm();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
