// The order window at scale against the application server itself: a branch of 100,000 orders
// with 1,000,000 items (30 % pending; ENCOMENDA_BENCH_ORDERS changes it), on SQLite through the
// embedded server (as the shell runs it with no server address) and on PostgreSQL through an
// `encomenda-server` process, each figure beside a floor measured in the same run:
//
//   OrderList   Refresh until the list is on screen (the six record sets filled, the window
//               painted) / the engine's own export of the five statements GetEncomenda runs;
//               `slowdown`.
//   Scroll      the next order made current with the items page in front (the items narrowed
//               to it, its total summed) / the same scroll in a window on the demo branch (a
//               handful of orders); `slowdown`.
//   Confirm     a typical new order (five items of five products, the client's two payment
//               terms, one remark) entered as the clerk enters it (not timed), then Confirm (its
//               checks, the number, SetEncomenda, the saved order read back and put in place,
//               the order current again) / the same work on the engine's C API: raw inserts of
//               the rows that save wrote and the five statements of the list run for that one
//               order; `slowdown`. Beside it, one save of the same order through the server
//               (GetPrxEncomenda and SetEncomenda, no screen): `per_save` = Confirm / that save.
//   Close       "Gerar Pedidos" on a pending order (its sales orders generated, the branch
//               reloaded) / the engine's export of the list, which the close reloads; `slowdown`.
//   NewItem     a new item row of the current order posted through the item chain / the same
//               in the demo branch's window; `slowdown`.
//
// Run with QT_QPA_PLATFORM=offscreen (set when missing).

#include "large_branch.h"
#include "load_floor.h"
#include "save_floor.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_state.h"
#include "order_window/items/item_entry.h"
#include "order_window/shell/module_entry.h"
#include "order_window/shell/window_frame.h"

#include "ui_cli_ore00200.h"

#include "order_window/header/client_selection.h"

#include "host/controls/dateedit.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "server/embedded_server.h"
#include "server/methods/order_list_sql.h"

#include <QApplication>
#include <QDate>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ore00200;
using bench_support::Clock;
using bench_support::Engine;
using bench_support::seconds;

/// The order window of one branch, logged in as the demo operator, its pending orders loaded.
struct BranchWindow {
    BranchWindow(int port, const char* branch) {
        services.setServer(QStringLiteral("127.0.0.1"), port);
        services.applyLogin(services.suite().callChecked(
            QStringLiteral("Login"), {rpc::Variant(bench_support::kOperator), rpc::Variant(bench_support::kPassword)}));
        window.reset(CriaLancOrcaFesta(services, state));
        window->show();
        QApplication::setActiveWindow(window.get());
        window->ui().medCdFilial->setValueText(QString::fromLatin1(branch));
        window->showPage(window->tshFolhaDados());
        load();
    }
    /// Refresh, and the window painted with what it now shows.
    void load() {
        window->sbtVerificarClick();
        window->repaint();
        QApplication::processEvents();
    }
    data::RecordSet& headers() { return window->context().cdsOrcaEvento; }
    data::RecordSet& items() { return window->context().cdsItemOrcaEven; }
    /// The next pending order made current (the first after the last).
    void scroll() {
        headers().next();
        if (headers().eof()) headers().first();
    }
    /// One item row of the current order, as the clerk types it (into the row a new order opens
    /// with, else appended), at the product's base price; false when a check refused it.
    bool newItem(const char* product = "2.01.001", double basePrice = 90.0) {
        return window->runCommand([this, product, basePrice] {
            data::RecordSet& rows = items();
            if (!rows.editing()) rows.append();
            rows.field("CDARVPROD").setValue(data::Value(product));
            rows.field("QTITEMORCEVE").setValue(data::Value(2.0));
            rows.field("VRITEMORCEVE").setValue(data::Value(basePrice));
            window->itemEntry().Vd_CdProduto();  // the product's checks
            rows.post();
        });
    }

    host::HostServices services;
    ModuleState state;
    std::unique_ptr<TfrmEncomenda> window;
};

/// The large branch served as a user serves its engine, with a window on it and one on the
/// demo branch.
struct ServedScreen {
    explicit ServedScreen(Engine engine) : branch(engine) {
        if (engine == Engine::Sqlite) {
            embedded = std::make_unique<server::EmbeddedServer>(branch.sqlitePath());
            port = embedded->start();
        } else {
            port = branch.startServer();
        }
        demo = std::make_unique<BranchWindow>(port, "0001");
        large = std::make_unique<BranchWindow>(port, bench_support::kBranch);
    }
    bench_support::LargeBranch branch;
    std::unique_ptr<server::EmbeddedServer> embedded;
    int port = 0;
    std::unique_ptr<BranchWindow> demo, large;
};

std::unique_ptr<ServedScreen> current;

ServedScreen& screen(Engine engine) {
    if (!current || current->branch.engine() != engine) {
        // Only one large database at a time: the previous engine's goes first.
        current.reset();
        current = std::make_unique<ServedScreen>(engine);
    }
    return *current;
}

std::string shownMessages() { return host::DialogHook::messages().join(QLatin1Char('|')).toStdString(); }

void orderList(benchmark::State& state, Engine engine) {
    BranchWindow& large = *screen(engine).large;
    double total = 0, floor = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        large.load();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        floor += bench_support::orderListExportSeconds(current->branch);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["orders"] = large.headers().recordCount();
    state.counters["items"] = large.items().recordCount();
    state.counters["load_s"] = total / runs;
    state.counters["floor_s"] = floor / runs;
    state.counters["slowdown"] = total / floor;
}

/// Times `step` in the large branch's window (the benchmark's time) and in the demo branch's
/// (the floor), one after the other in each iteration. A step gives false when it failed.
template <class Step>
void besideDemoBranch(benchmark::State& state, Engine engine, Step step) {
    ServedScreen& served = screen(engine);
    Clock::duration large{}, demo{};
    for (auto _ : state) {
        auto start = Clock::now();
        const bool done = step(*served.large);
        const auto elapsed = Clock::now() - start;
        large += elapsed;
        state.SetIterationTime(seconds(elapsed));
        start = Clock::now();
        if (!done || !step(*served.demo)) {
            state.SkipWithError(("falhou: " + shownMessages()).c_str());
            return;
        }
        demo += Clock::now() - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["orders"] = served.large->headers().recordCount();
    state.counters["floor_ms"] = seconds(demo) * 1000 / iterations;
    state.counters["slowdown"] = seconds(large) / seconds(demo);
}

void scroll(benchmark::State& state, Engine engine) {
    ServedScreen& served = screen(engine);
    for (BranchWindow* window : {served.large.get(), served.demo.get()})
        window->window->showPage(window->window->ui().tshItens);
    besideDemoBranch(state, engine, [](BranchWindow& window) {
        window.scroll();
        return true;
    });
}

void newItem(benchmark::State& state, Engine engine) {
    ServedScreen& served = screen(engine);
    for (BranchWindow* window : {served.large.get(), served.demo.get()})
        window->window->showPage(window->window->ui().tshItens);
    besideDemoBranch(state, engine, [](BranchWindow& window) { return window.newItem(); });
}

/// Five products of price table 01 with their base prices, none inside a lead time.
constexpr std::pair<const char*, double> kTypicalItems[] = {
    {"1.01.002", 45.0}, {"2.01.001", 90.0}, {"2.02.001", 95.0}, {"2.01.002", 85.0}, {"2.02.002", 10.0}};
/// The registered client whose payment form brings two terms.
constexpr const char* kTypicalClient = "11222333000181";

/// New, the header filled as the clerk fills it (the client's payment form and its two terms
/// taken over), the typical items and one external remark entered; false when a check refused
/// something.
bool enterOrder(BranchWindow& branch) {
    TfrmEncomenda& window = *branch.window;
    auto& ui = window.ui();
    window.showPage(window.tshFolhaDados());
    window.sbtIncluirClick();
    ui.depEntrega->setDate(QDate::currentDate().addDays(5));
    ui.medHrEntrega->setValueText(QStringLiteral("1430"));
    data::RecordSet& header = branch.headers();
    header.field("CDVENDEDOR").setValue(data::Value("0001"));
    header.field("CDTPRECEOREV").setValue(data::Value("01"));
    header.field("CDPRECOBASE").setValue(data::Value("01"));
    header.field("NRINSJURCLIE").setValue(data::Value(kTypicalClient));
    // Leaving the client's number, as the clerk does: its remarks shown, its payment settings taken.
    host::DialogHook::answer([](QDialog& remarks) { remarks.accept(); });
    if (!window.runCommand([&window] { window.clientSelection().Vd_Cliente(false, true); })) return false;
    if (window.context().cdsPrazoPgto.recordCount() != 2) return false;
    window.showPage(ui.tshItens);
    for (const auto& [product, price] : kTypicalItems)
        if (!branch.newItem(product, price)) return false;
    window.showPage(ui.tshObservacao);
    ui.pgcObservacoes->setActivePage(ui.tshObsExt);
    window.sbtIncluirClick();
    window.context().cdsObsExtOrcaEv.field("TXOBSEXTOREV").setValue(data::Value("Entregar pela portaria dos fundos."));
    return true;
}

/// One save of the order `number` as stored, through the server alone, as a new order:
/// GetPrxEncomenda, then SetEncomenda with the header, items, remark and terms as inserts.
/// Seconds, or a negative number when the server refused it.
double saveThroughServer(BranchWindow& branch, const std::string& number) {
    EncomendaContext& ctx = branch.window->context();
    const QString branchCode = QString::fromLatin1(bench_support::kBranch);
    const QString stored = QString::fromStdString(number);
    const rpc::Array order = ctx.rdmEncomenda.GetEncomenda(branchCode, stored, stored, {}, {}, {}, {}, {}, {}, {}).asArray();
    const data::DataPacket terms = ctx.rdmEncomenda.GetPrazoPgto(stored, branchCode, QStringLiteral("00")).asPacket();
    // Inserts of the stored rows, numbered as the server hands the number out.
    const auto asInserts = [](const data::DataPacket& rows, const std::string& newNumber) {
        if (rows.rowCount() == 0) return rpc::Variant();
        data::RecordSet copy("copia", rows.fields());
        copy.createDataSet();
        for (std::size_t row = 0; row < rows.rowCount(); ++row) {
            copy.append();
            for (std::size_t field = 0; field < rows.fields().size(); ++field)
                copy.field(field).setValue(rows.rows[row].value(*rows.layout, field));
            copy.field("NRORCAEVENTO").setValue(data::Value(newNumber));
            if (copy.findField("CDALTEORCEVE")) copy.field("CDALTEORCEVE").clear();
            copy.post();
        }
        return rpc::Variant(copy.delta());
    };
    const auto start = Clock::now();
    try {
        const std::string newNumber = ctx.rdmEncomenda.GetPrxEncomenda(branchCode, QStringLiteral("0001")).toValue().toString();
        ctx.rdmEncomenda.SetEncomenda(asInserts(order.at(0).asPacket(), newNumber), asInserts(order.at(1).asPacket(), newNumber),
                                      asInserts(order.at(2).asPacket(), newNumber), QStringLiteral("ALTERA"), nullptr,
                                      nullptr, nullptr, asInserts(terms, newNumber));
    } catch (const std::exception&) {
        return -1;
    }
    return seconds(Clock::now() - start);
}

/// The C-API floor of reading one order back: the list's five statements for that order alone,
/// with the filter the server builds for a number range of one number.
double readOrderFloorSeconds(const bench_support::LargeBranch& large, const std::string& number) {
    namespace sql = server::methods::order_list_sql;
    const auto statements = sql::statements(" WHERE O.CDFILIAL = $1 AND O.NRORCAEVENTO >= $2 AND O.NRORCAEVENTO <= $3", "$1");
    const bench_support::CellRow params{bench_support::Cell::ofText(bench_support::kBranch),
                                        bench_support::Cell::ofText(number), bench_support::Cell::ofText(number)};
    bench_support::EngineConnection db(large);
    const auto start = Clock::now();
    std::size_t rows = 0;
    for (const std::string* statement :
         {&statements.headers, &statements.items, &statements.external, &statements.internal})
        rows += db.query(*statement, params).size();
    rows += db.query(statements.parameters, {bench_support::Cell::ofText(bench_support::kBranch)}).size();
    const double elapsed = seconds(Clock::now() - start);
    return rows > 0 ? elapsed : -1;
}

/// Orders the floor inserts beside each Confirm, for its time per order.
constexpr int kFloorOrders = 20;

void confirm(benchmark::State& state, Engine engine) {
    BranchWindow& large = *screen(engine).large;
    host::DialogHook::clearShown();
    double total = 0, floorSeconds = 0, saveSeconds = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const bool entered = enterOrder(large);
        TfrmEncomenda& window = *large.window;
        const auto start = Clock::now();
        if (!entered || !window.runCommand([&window] { window.sbtConfirmarClick(); }) ||
            large.headers().state() != data::DataSetState::Browse) {
            state.SkipWithError(("não gravou: " + shownMessages()).c_str());
            return;
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        const std::string number = large.headers().field("NRORCAEVENTO").asString();
        const double save = saveThroughServer(large, number);
        const double read = readOrderFloorSeconds(current->branch, number);
        if (save < 0 || read < 0) {
            state.SkipWithError(("a gravação ou a leitura de referência falhou: " + shownMessages()).c_str());
            return;
        }
        saveSeconds += save;
        const bench_support::SaveFloor floor(current->branch, bench_support::kBranch, number);
        floorSeconds += 1 / floor.ordersPerSecond(1, kFloorOrders) + read;
        rows = floor.rows();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["orders"] = large.headers().recordCount();
    state.counters["saved_rows"] = static_cast<double>(rows);
    state.counters["confirm_ms"] = total / runs * 1000;
    state.counters["save_ms"] = saveSeconds / runs * 1000;
    state.counters["floor_ms"] = floorSeconds / runs * 1000;
    state.counters["per_save"] = total / saveSeconds;
    state.counters["slowdown"] = total / floorSeconds;
}

void close(benchmark::State& state, Engine engine) {
    BranchWindow& large = *screen(engine).large;
    TfrmEncomenda& window = *large.window;
    double total = 0, floor = 0;
    for (auto _ : state) {
        window.showPage(window.tshFolhaDados());
        large.headers().first();
        host::DialogHook::clearShown();
        const auto start = Clock::now();
        window.frame().sbtGeraPed->click();
        const double elapsed = seconds(Clock::now() - start);
        if (shownMessages().find("Encomenda fechada com sucesso") == std::string::npos) {
            state.SkipWithError(("não fechou: " + shownMessages()).c_str());
            return;
        }
        state.SetIterationTime(elapsed);
        total += elapsed;
        floor += bench_support::orderListExportSeconds(current->branch);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["close_s"] = total / runs;
    state.counters["floor_s"] = floor / runs;
    state.counters["slowdown"] = total / floor;
}

void registerAll() {
    for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        const std::string name = bench_support::engineName(engine);
        benchmark::RegisterBenchmark(("OrderList/" + name).c_str(), orderList, engine)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Scroll/" + name).c_str(), scroll, engine)
            ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Confirm/" + name).c_str(), confirm, engine)
            ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Close/" + name).c_str(), close, engine)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("NewItem/" + name).c_str(), newItem, engine)
            ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    host::Application app(argc, argv);
    host::DialogHook::arm();
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    current.reset();  // the windows, then the servers and the PostgreSQL cluster
    return 0;
}
