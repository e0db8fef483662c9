// Record-set figures at the size of a full order list: 100,000 headers and 1,000,000 items.
#include "order_generator.h"

#include "data/record_set.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>

namespace data::bench {
namespace {

// The checks below follow from these two sizes: a filter on one order must leave itemsPerOrder
// rows, and the next free item number is orders * itemsPerOrder + 1.
constexpr std::size_t orders = 100'000;
constexpr std::size_t itemsPerOrder = 10;

// Adds two glibc figures: bytes in use inside the malloc arenas, and bytes in blocks that malloc
// took directly with mmap. Large arrays usually land in the second, so the first alone would miss
// them.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Plain equalities joined by AND, the form that the record set can answer from an index; the
// full-scan benchmark words the same condition differently to avoid that.
const char* narrowing = "NRORCAEVENTO = '%s' AND NRSEQORCAEVE = '00'";

// Order 7 with the narrowing pattern gives NRORCAEVENTO = '0000000007' AND NRSEQORCAEVE = '00'.
// The padding must match the stored text, hence orderNumber().
std::string orderFilter(const char* pattern, std::size_t order)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, orderNumber(order).c_str(), orderNumber(order).c_str());
    return buf;
}

// The loaded item record set, shared by the benchmarks that only read or filter it.
RecordSet& loadedItems()
{
    // Loaded on the first call, which the callers make before their timed loop. Filter, index and
    // pending changes outlive a benchmark, so each one that depends on them sets them up itself.
    static std::unique_ptr<RecordSet> items = [] {
        auto rs = std::make_unique<RecordSet>("cdsItemOrcaEven", itemFields());
        rs->setData(itemPacket(orders, itemsPerOrder));
        return rs;
    }();
    return *items;
}

// The cost of generating the rows alone, as a measure for the benchmarks that have to build a
// packet first.
void BM_BuildItemRows(benchmark::State& state)
{
    for (auto _ : state) {
        DataPacket packet = itemPacket(orders, itemsPerOrder);
        benchmark::DoNotOptimize(packet.rows.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orders * itemsPerOrder));
}
BENCHMARK(BM_BuildItemRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadItems(benchmark::State& state)
{
    double bytesPerRow = 0, csvPerRow = 0;
    std::unique_ptr<RecordSet> rs;
    for (auto _ : state) {
        state.PauseTiming();
        rs.reset();  // freeing the previous load is not part of the figure
        rs = std::make_unique<RecordSet>("cdsItemOrcaEven", itemFields());
        // Read before the packet is built, because setData() is handed the packet by move: the
        // rows' memory is allocated here and not during the load.
        const std::size_t before = heapInUse();
        DataPacket packet = itemPacket(orders, itemsPerOrder);
        const std::size_t rows = packet.rowCount();
        // Has to be measured before setData(), as the packet is moved from afterwards.
        csvPerRow = static_cast<double>(csvBytes(packet)) / static_cast<double>(rows);
        state.ResumeTiming();

        rs->setData(std::move(packet));

        state.PauseTiming();
        bytesPerRow = static_cast<double>(heapInUse() - before) / static_cast<double>(rows);
        state.ResumeTiming();
    }
    // The counters hold the figures of the last iteration. A ratio of 2 would mean that a loaded
    // row takes twice the bytes of its CSV text.
    state.counters["heap_bytes_per_row"] = bytesPerRow;
    state.counters["csv_bytes_per_row"] = csvPerRow;
    state.counters["ratio"] = bytesPerRow / csvPerRow;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orders * itemsPerOrder));
}
BENCHMARK(BM_LoadItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadItemsOtherLayout(benchmark::State& state)
{
    // The packet's fields in another order and one size apart: every cell is taken by name.
    FieldDefs fields = itemFields();
    // The packet still arrives in the order of itemFields(), so its last field, VRCUSTOESTPROD, is
    // now the record set's first.
    std::reverse(fields.begin(), fields.end());
    for (auto& f : fields)
        if (f.name == "NMPRODUTO")
            f.size = 60;
    std::unique_ptr<RecordSet> rs;
    for (auto _ : state) {
        state.PauseTiming();
        // Frees the previous million rows while the timer is stopped; declaring rs outside the
        // loop makes that possible.
        rs.reset();
        rs = std::make_unique<RecordSet>("cdsItemOrcaEven", fields);
        DataPacket packet = itemPacket(orders, itemsPerOrder);
        state.ResumeTiming();
        rs->setData(std::move(packet));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orders * itemsPerOrder));
}
BENCHMARK(BM_LoadItemsOtherLayout)->Unit(benchmark::kMillisecond)->Iterations(2);

// Measures memory, not time. Set against heap_bytes_per_row of BM_LoadItems, the difference shows
// what the index adds to each row.
void BM_ItemMemoryWithIndex(benchmark::State& state)
{
    double bytesPerRow = 0;
    for (auto _ : state) {
        RecordSet rs("cdsItemOrcaEven", itemFields());
        const std::size_t before = heapInUse();
        rs.setData(itemPacket(orders, itemsPerOrder));
        rs.setFilter(orderFilter(narrowing, 1));
        rs.setFiltered(true);
        rs.setFilter(orderFilter(narrowing, 2));  // the second look-up builds the index
        bytesPerRow = static_cast<double>(heapInUse() - before) / static_cast<double>(orders * itemsPerOrder);
    }
    state.counters["heap_bytes_per_row"] = bytesPerRow;
}
BENCHMARK(BM_ItemMemoryWithIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NarrowToOneOrderIndexed(benchmark::State& state)
{
    RecordSet& rs = loadedItems();
    // Brings the shared set to a known state: two look-ups in a row make sure the index exists, so
    // the loop times narrowing without the build.
    rs.setFiltered(false);
    rs.setFilter(orderFilter(narrowing, 1));
    rs.setFiltered(true);
    rs.setFilter(orderFilter(narrowing, 2));
    std::mt19937 random(3);
    for (auto _ : state) {
        // Orders 1 to 100,000. The full-scan benchmark uses the same seed and so asks for the same
        // sequence of orders.
        rs.setFilter(orderFilter(narrowing, 1 + random() % orders));
        if (rs.recordCount() != static_cast<int>(itemsPerOrder))
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_NarrowToOneOrderIndexed)->Unit(benchmark::kMicrosecond);

void BM_NarrowToOneOrderFullScan(benchmark::State& state)
{
    // The same rows through a filter with no top-level equality: every row is tested.
    const char* scanning = "NOT (NRORCAEVENTO <> '%s') AND NOT (NRSEQORCAEVE <> '00')";
    RecordSet& rs = loadedItems();
    rs.setFiltered(false);
    rs.setFilter(orderFilter(scanning, 1));
    rs.setFiltered(true);
    std::mt19937 random(3);
    for (auto _ : state) {
        rs.setFilter(orderFilter(scanning, 1 + random() % orders));
        if (rs.recordCount() != static_cast<int>(itemsPerOrder))
            state.SkipWithError("wrong row count");
    }
    // Leaves the shared record set showing all its rows again.
    rs.setFiltered(false);
}
BENCHMARK(BM_NarrowToOneOrderFullScan)->Unit(benchmark::kMillisecond);

void BM_FirstIndexBuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RecordSet rs("cdsItemOrcaEven", itemFields());
        rs.setData(itemPacket(orders, itemsPerOrder));
        // The first look-up on new data scans. It is spent while the timer is stopped, so that the
        // index build falls to the setFilter() after ResumeTiming().
        rs.setFilter(orderFilter(narrowing, 1));
        rs.setFiltered(true);
        state.ResumeTiming();
        rs.setFilter(orderFilter(narrowing, 2));
    }
}
BENCHMARK(BM_FirstIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LocateHeaderKey(benchmark::State& state)
{
    // Static because the library may call this function several times to settle the iteration
    // count; the headers are loaded only while the set is empty.
    static RecordSet headers("cdsOrcaEvento", headerFields());
    if (headers.recordCount() == 0)
        headers.setData(headerPacket(orders));
    std::mt19937 random(5);
    for (auto _ : state) {
        const std::size_t n = 1 + random() % orders;
        const bool found = headers.locate("CDFILIAL;NRORCAEVENTO;NRSEQORCAEVE",
                                          {Value("0001"), Value(orderNumber(n)), Value("00")}, {true, false});
        // Record numbers count from 0 and headers are generated in order, so order 1 must be found
        // at 0 and order 100,000 at 99,999.
        if (!found || headers.recNo() != static_cast<int>(n - 1))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_LocateHeaderKey)->Unit(benchmark::kMillisecond);

void BM_DeltaOfThousandChanges(benchmark::State& state)
{
    RecordSet& rs = loadedItems();
    // moveTo() needs the whole list: with a filter for one order left on, only ten rows would be
    // there. Cancelling clears changes that would add to the thousand made here.
    rs.setFiltered(false);
    rs.cancelUpdates();
    for (int i = 0; i < 1000; ++i) {
        // The last row reached is 999 * 997 = 996,003, still inside the 1,000,000 items.
        rs.moveTo(i * 997);  // a thousand different rows spread over the list
        rs.edit();
        rs["QTITEMORCEVE"].setValue(i + 0.25);  // never a value the generator gives
        rs.post();
    }
    for (auto _ : state) {
        Delta delta = rs.delta();
        benchmark::DoNotOptimize(delta.changes.data());
    }
    state.counters["changes"] = rs.changeCount();
    // Restores the generated quantities for later users of the shared set; the change count has to
    // be read before this.
    rs.cancelUpdates();
}
BENCHMARK(BM_DeltaOfThousandChanges)->Unit(benchmark::kMicrosecond);

void BM_NextItemNumber(benchmark::State& state)
{
    // Items are numbered 1 to 1,000,000 across all orders, so the expected answer is 1,000,001.
    RecordSet& rs = loadedItems();
    for (auto _ : state) {
        const std::int64_t next = rs.nextNumber("NRITEMORCEVE");
        if (next != static_cast<std::int64_t>(orders * itemsPerOrder + 1))
            state.SkipWithError("wrong number");
    }
}
BENCHMARK(BM_NextItemNumber)->Unit(benchmark::kMillisecond);

void BM_CopyAllItems(benchmark::State& state)
{
    RecordSet& rs = loadedItems();
    RecordSet copy("cdsItemOrcaAux", itemFields());
    for (auto _ : state)
        copy.copyFrom(rs);
}
BENCHMARK(BM_CopyAllItems)->Unit(benchmark::kMillisecond);

void BM_CopyAndNarrowScratch(benchmark::State& state)
{
    // The order total's way: copy every item into a scratch record set, then narrow the copy
    // to one order (a first look-up after new data: a scan, no index yet).
    RecordSet& rs = loadedItems();
    rs.setFiltered(false);
    RecordSet scratch("cdsItemOrcaAux", itemFields());
    std::mt19937 random(13);
    for (auto _ : state) {
        // Takes the previous order's filter off first, so that it is not in force while the new
        // rows come in.
        scratch.setFiltered(false);
        scratch.copyFrom(rs);
        const std::size_t n = 1 + random() % orders;
        // The branch condition holds for every generated row, so the expected count stays at ten.
        scratch.setFilter("CDFILIAL = '0001' AND " + orderFilter(narrowing, n));
        scratch.setFiltered(true);
        if (scratch.recordCount() != static_cast<int>(itemsPerOrder))
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_CopyAndNarrowScratch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace data::bench

BENCHMARK_MAIN();
