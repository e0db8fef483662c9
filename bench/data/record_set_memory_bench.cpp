// Bytes a loaded order list takes in a record set, against the bytes of the same rows as CSV:
// 300,000 pending items of a branch, decoded through one RowBuilder as a packet is.
#include "order_generator.h"

#include "data/record_set.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace data::bench {
namespace {

constexpr std::size_t orders = 30'000;
constexpr std::size_t itemsPerOrder = 10;

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ItemRecordSetBytes(benchmark::State& state)
{
    double bytesPerRow = 0, csvPerRow = 0;
    for (auto _ : state) {
        RecordSet rs("cdsItemOrcaEven", itemFields());
        const std::size_t before = heapInUse();
        DataPacket packet = itemPacket(orders, itemsPerOrder);
        const auto rows = static_cast<double>(packet.rowCount());
        const std::size_t csv = csvBytes(packet);
        rs.setData(std::move(packet));
        packet = DataPacket{};
        bytesPerRow = static_cast<double>(heapInUse() - before) / rows;
        csvPerRow = static_cast<double>(csv) / rows;
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["csv_bytes_per_row"] = csvPerRow;
    state.counters["bytes_ratio"] = bytesPerRow / csvPerRow;
}
BENCHMARK(BM_ItemRecordSetBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ItemPacketBytes(benchmark::State& state)
{
    // The decoded rows alone, before a record set takes them.
    double bytesPerRow = 0, csvPerRow = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        DataPacket packet = itemPacket(orders, itemsPerOrder);
        const auto rows = static_cast<double>(packet.rowCount());
        bytesPerRow = static_cast<double>(heapInUse() - before) / rows;
        csvPerRow = static_cast<double>(csvBytes(packet)) / rows;
        benchmark::DoNotOptimize(packet.rows.data());
    }
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["csv_bytes_per_row"] = csvPerRow;
    state.counters["bytes_ratio"] = bytesPerRow / csvPerRow;
}
BENCHMARK(BM_ItemPacketBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace data::bench
