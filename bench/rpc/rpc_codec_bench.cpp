// Encoding and decoding of an order-list load's item packet: 1,000,000 rows of the item record
// set's stored fields. "vs_read_once" compares each figure with one checksum pass over the
// encoded bytes, the least any decoder must do.
#include "rpc/codec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

constexpr std::size_t itemRows = 1'000'000;

// The order here is a contract with itemPacket(), whose row builder takes values by position: the
// twenty fields and the twenty values added per row must stay in step.
data::FieldDefs itemFields()
{
    using namespace data;
    return {textField("CDFILIAL", 4),       textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
            textField("NRITEMORCEVE", 10),  textField("CDPRODUTO", 10),    floatField("QTITEMORCEVE"),
            floatField("VRITEMORCEVE"),     textField("IDITOREVPROD", 1),  textField("CDARVPROD", 20),
            textField("NMPRODUTO", 50),     textField("SGUNIDADE", 10),    fixedField("IDAPRPROENTR", 1),
            floatField("VRDESCITOREV"),     textField("CDOPLIBPRORE", 12), dateField("DTLIBPRODORE"),
            floatField("VRACREITOREV"),     floatField("VRTOTALOREV"),     textField("CDGRUPPRODREL", 10),
            textField("CDSUBGRPRODREL", 10), floatField("VRCUSTOESTPROD")};
}

// Capping the length at the width keeps the unsigned subtraction from wrapping, so a number longer
// than the width comes back whole; padded(42, 10) gives "0000000042".
std::string padded(std::uint64_t number, int width)
{
    auto text = std::to_string(number);
    return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(text.size(), width), '0') + text;
}

/// Ten items per order, a hundred thousand orders, a few hundred products.
const rpc::Variant& itemPacket()
{
    // Built on the first call and kept for the run. measure() reaches it through encoded() before
    // its loop, which keeps the building out of the timings.
    static const rpc::Variant packet = [] {
        static const char* const names[] = {"Bolo de chocolate", "Torta de maçã", "Pão de mel", "Coxinha",
                                            "Salgado sortido", "Doce de leite Crú"};
        data::DataPacket p(itemFields());
        p.rows.reserve(itemRows);
        data::RowBuilder row(*p.layout);
        for (std::uint64_t i = 0; i < itemRows; ++i) {
            // 7919 leaves 419 modulo 500, which shares no factor with 500, so rows jump about (0,
            // 419, 338, ...) and meet all 500 products in every 500 rows.
            const auto product = i * 7919 % 500;
            row.addText("0001");
            row.addText(padded(i / 10 + 1, 10));
            row.addText("00");
            row.addText(padded(i % 10 + 1, 10));
            row.addText(padded(product, 10));
            row.addReal(static_cast<double>(i % 40 + 1));
            row.addReal(static_cast<double>(product) * 1.25 + 0.99);
            row.addText("N");
            row.addText("01.02." + padded(product, 4));
            row.addText(names[product % 6]);
            row.addText(product % 3 ? "UN" : "KG");
            row.addText("P");
            row.addReal(i % 5 ? 0.0 : 2.5);
            // Sixteen rows in seventeen hold nulls in this pair of fields. Both branches must add
            // exactly two values, or the later ones would land in the wrong fields.
            if (i % 17) {
                row.addNull();
                row.addNull();
            } else {
                row.addText("000000000007");
                // The day stays within 1 to 28, so the date is valid and can be dereferenced
                // without a test; row 17 gets 18 December.
                row.addDate(*data::Date::fromYmd(2026, 12, 1 + static_cast<int>(i % 28)));
            }
            row.addReal(0.0);
            row.addReal(static_cast<double>(i % 40 + 1) * (static_cast<double>(product) * 1.25 + 0.99));
            row.addText(padded(product % 12, 10));
            row.addText(padded(product % 40, 10));
            row.addReal(static_cast<double>(product) * 0.6);
            p.rows.push_back(row.finish());
        }
        return rpc::Variant(std::move(p));
    }();
    return packet;
}

// The first call encodes both bodies, whichever one is asked for, so it has to happen before any
// clock starts.
const std::string& encoded(rpc::Encoding encoding)
{
    static const std::string msgpack = rpc::encode(itemPacket(), rpc::Encoding::MessagePack);
    static const std::string json = rpc::encode(itemPacket(), rpc::Encoding::Json);
    return encoding == rpc::Encoding::Json ? json : msgpack;
}

std::uint64_t checksum(const std::string& bytes)
{
    std::uint64_t sum = 0;
    std::size_t i = 0;
    // Whole words first, then the tail byte by byte: a 20-byte body gives two words and four
    // single bytes. The sum may wrap, which is well defined for unsigned numbers.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        sum = sum * 31 + word;
    }
    for (; i < bytes.size(); ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum;
}

double secondsOfOneRead(const std::string& bytes)
{
    // Keeps the fastest of five passes, the one least disturbed by the rest of the machine; the
    // starting value only has to exceed any real pass.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(checksum(bytes));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

template <class Work>
void measure(benchmark::State& state, rpc::Encoding encoding, Work&& work)
{
    const auto& bytes = encoded(encoding);
    const double read = secondsOfOneRead(bytes);
    // The library's own timing is not readable inside the loop's function, so the time is summed
    // here as well for the ratio below.
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * itemRows));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["body_MB"] = static_cast<double>(bytes.size()) / 1e6;
    // Mean time of one call divided by one read: 0.6 s over 3 iterations against a 0.05 s read
    // gives 4.
    state.counters["vs_read_once"] = spent / static_cast<double>(state.iterations()) / read;
}

void BM_ReadBytesOnce(benchmark::State& state)
{
    const auto& bytes = encoded(rpc::Encoding::MessagePack);
    for (auto _ : state)
        benchmark::DoNotOptimize(checksum(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_EncodeMessagePack(benchmark::State& state)
{
    // The result is a temporary inside the timed call, so freeing it counts too; the same holds
    // for the decoded values in the decoding benchmarks.
    measure(state, rpc::Encoding::MessagePack,
            [] { benchmark::DoNotOptimize(rpc::encode(itemPacket(), rpc::Encoding::MessagePack)); });
}

void BM_DecodeMessagePack(benchmark::State& state)
{
    const auto& bytes = encoded(rpc::Encoding::MessagePack);
    measure(state, rpc::Encoding::MessagePack,
            [&] { benchmark::DoNotOptimize(rpc::decode(bytes, rpc::Encoding::MessagePack)); });
}

void BM_EncodeJson(benchmark::State& state)
{
    measure(state, rpc::Encoding::Json, [] { benchmark::DoNotOptimize(rpc::encode(itemPacket(), rpc::Encoding::Json)); });
}

void BM_DecodeJson(benchmark::State& state)
{
    const auto& bytes = encoded(rpc::Encoding::Json);
    measure(state, rpc::Encoding::Json, [&] { benchmark::DoNotOptimize(rpc::decode(bytes, rpc::Encoding::Json)); });
}

BENCHMARK(BM_ReadBytesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeMessagePack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeMessagePack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeJson)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
