// The order window's client side against a loopback server answering at once with generated
// packets: the order-list load into the six record sets and browsing with the items page in
// front at 1,000 and 10,000 orders; with 100,000 orders and 1,000,000 items, the first item
// number and the bulk presentation change of one order. The same window against the real server
// and database at that scale, beside its floors, is order_scale_bench.cpp. Run with
// QT_QPA_PLATFORM=offscreen.

#include "generated_branch.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_record_sets.h"
#include "order_window/encomenda_state.h"
#include "order_window/items/item_presentation.h"
#include "order_window/shell/module_entry.h"
#include "services/rdm_encomenda.h"

#include "ui_cli_ore00200.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "rpc/rpc_server.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ore00200;

struct Branch {
    explicit Branch(int orders, int itemsPerOrder) : answer(bench::generatedBranch(orders, itemsPerOrder)) {
        server.setAuthenticator([](const std::string&) { return std::any(1); });
        server.handle(services::ServidorEncomenda, "GetEncomenda",
                      [this](const rpc::CallContext&, const rpc::Array&) { return answer; });
        answerItemChain();
        services.setServer(QStringLiteral("127.0.0.1"), server.start("127.0.0.1"));
        services.setSessionToken(QStringLiteral("b"));
        window.reset(CriaLancOrcaFesta(services, state));
        window->ui().medCdFilial->setValueText(QStringLiteral("0001"));
    }
    /// The item chain's calls, answered as the server answers a product with a base price, a
    /// cost, no lead time, no stock limit and no discount.
    void answerItemChain() {
        namespace rs = record_sets;
        const auto fixed = [this](const char* object, const char* method, rpc::Variant reply) {
            server.handle(object, method, [reply](const rpc::CallContext&, const rpc::Array&) { return reply; });
        };
        data::DataPacket product(rs::cdsVdProduto());
        product.addRow({"1001", "1.01.001", "PRODUTO", "UN", 12.5});
        fixed(services::ServidorEncomenda, "GetVdProduto", product);
        data::DataPacket cost(rs::cdsProdutoCompra());
        cost.addRow({"1001", "1001", 1.0, 5.0, "N"});
        fixed(services::ServidorOrcaFesta, "getProdutoCompra", cost);
        fixed(services::ServidorEncomenda, "GetPrazoProd", data::DataPacket(rs::cdsPrazoProd()));
        fixed(services::ServidorEncomenda, "GetParamOre", rpc::Array{rpc::Variant(), ""});
        fixed(services::ServidorEncomenda, "GetDesconto",
              rpc::Array{data::DataPacket(rs::cdsDesconto()), data::DataPacket(rs::cdsDescSemGrupo())});
        fixed(services::ServidorEncomenda, "GetDescProd", rpc::Array{0.0});
    }
    rpc::Variant answer;
    rpc::RpcServer server;
    host::HostServices services;
    ModuleState state;
    std::unique_ptr<TfrmEncomenda> window;
};

void BM_LoadOrderList(benchmark::State& state) {
    Branch branch(static_cast<int>(state.range(0)), 10);
    for (auto _ : state) branch.window->sbtVerificarClick();
    state.counters["orders"] = static_cast<double>(state.range(0));
    state.counters["items"] = static_cast<double>(state.range(0) * 10);
}
BENCHMARK(BM_LoadOrderList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BrowseItemsPage(benchmark::State& state) {
    Branch branch(static_cast<int>(state.range(0)), 10);
    branch.window->sbtVerificarClick();
    branch.window->showPage(branch.window->ui().tshItens);
    data::RecordSet& headers = branch.window->context().cdsOrcaEvento;
    for (auto _ : state) {
        headers.next();
        if (headers.eof()) headers.first();
    }
    state.counters["orders"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_BrowseItemsPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// The packets of a large branch, built once for the benchmarks that share them.
const rpc::Array& largeBranch() {
    static const rpc::Variant answer = bench::generatedBranch(100000, 10);
    return answer.asArray();
}

/// A window whose record sets hold the large branch as a load leaves them (the server is not
/// asked: the packets are assigned as the load assigns them), with the items page in front.
struct LargeWindow {
    LargeWindow() : branch(0, 0) {
        const rpc::Array& packets = largeBranch();
        EncomendaContext& ctx = branch.window->context();
        ctx.cdsOrcaEvento.setData(packets[0].asPacket());
        ctx.cdsItemOrcaEven.setData(packets[1].asPacket());
        ctx.cdsObsExtOrcaEv.setData(packets[2].asPacket());
        ctx.cdsTotalItem.setData(packets[3].asPacket());
        ctx.cdsParamOrcaEve.setData(packets[4].asPacket());
        ctx.cdsObsInt.setData(packets[5].asPacket());
        branch.window->showPage(branch.window->ui().tshItens);
    }
    Branch branch;
};

// The first number after the rows were replaced: one pass over the 1,000,000 items, no copy.
void BM_FirstItemNumberLarge(benchmark::State& state) {
    data::RecordSet items("cdsItemOrcaEven", record_sets::cdsItemOrcaEven());
    items.setData(largeBranch()[1].asPacket());
    for (auto _ : state) benchmark::DoNotOptimize(items.nextNumber("NRITEMORCEVE"));
    state.counters["items"] = static_cast<double>(items.recordCount());
}
BENCHMARK(BM_FirstItemNumberLarge)->Unit(benchmark::kMillisecond);

// The presentation of every item of the current order (10 rows) changed at once with 1,000,000
// items loaded: each row posted through the item chain.
void BM_BulkPresentationLarge(benchmark::State& state) {
    LargeWindow large;
    ItemPresentation& presentation = large.branch.window->itemPresentation();
    int choice = 0;
    for (auto _ : state) {
        host::DialogHook::answer(host::mrFirstCustom + (choice++ % 3));
        presentation.sbtCadEntregaCruClick();
    }
    state.counters["rows"] = static_cast<double>(large.branch.window->context().cdsItemOrcaEven.recordCount());
}
BENCHMARK(BM_BulkPresentationLarge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    host::Application app(argc, argv);
    host::DialogHook::arm();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
