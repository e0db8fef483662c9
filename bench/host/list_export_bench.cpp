// The list export of 30,000 orders and their 300,000 items, as the order screen writes them
// (the list's six columns, the items grid's eleven), beside the floor: the same cells, formatted
// beforehand, joined by the plainest loop (std::string append) and written with fwrite.

#include "order_generator.h"

#include "host/error_path.h"
#include "host/export/csv_table.h"
#include "host/export/list_export.h"

#include "data/record_set.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// With 10 items per order the items file gets 300,000 rows; the row check after the timed loop
// relies on both constants.
constexpr std::size_t orders = 30000;
constexpr std::size_t itemsPerOrder = 10;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Each name is looked up in `rows` itself, so the resulting positions hold only for a record set
// with the same field order. The title is the field's label, or its name when the label is empty.
std::vector<host::csv::Column> columnsOf(const data::RecordSet& rows, std::initializer_list<const char*> names) {
    std::vector<host::csv::Column> out;
    for (const char* name : names) {
        const data::Field& field = rows.field(name);
        out.push_back({field.index(), field.def().label.empty() ? field.name() : field.def().label});
    }
    return out;
}

// Both record sets with their columns, set up as one object so that the export and the floor work
// from the same rows.
struct ListAndItems {
    data::RecordSet list{"cdsOrcaEvento"}, items{"cdsItemOrcaEven"};
    std::vector<host::csv::Column> listColumns, itemColumns;
    host::ListExportDetail detail;

    ListAndItems() {
        list.setFieldDefs(data::bench::headerFields());
        list.setData(data::bench::headerPacket(orders));
        // The screen's calculated fields cost what they cost there.
        list.onCalcFields = [](data::RecordSet& rs) { rs.field("NMCLIENTE").setValue(rs.field("NMFANTCLIE").value()); };
        items.setFieldDefs(data::bench::itemFields());
        items.setData(data::bench::itemPacket(orders, itemsPerOrder));
        listColumns = columnsOf(list, {"NRORCAEVENTO", "NRSEQORCAEVE", "NMCLIENTE", "DTHRENTROREV", "IDENDENTOREV",
                                       "IDSITUORCEVE"});
        // The export reads this copy through `detail`, not `items`, so the handler for the total
        // is set on the copy and the item columns are looked up in it.
        detail.rows = std::make_unique<data::RecordSet>();
        detail.rows->copyFrom(items);
        detail.rows->onCalcFields = [](data::RecordSet& rs) {
            rs.field("VRTOTALITEM").setValue(rs.field("VRITEMORCEVE").asFloat() * rs.field("QTITEMORCEVE").asFloat());
        };
        detail.keyFields = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"};
        detail.columns = columnsOf(*detail.rows, {"NRORCAEVENTO", "NRSEQORCAEVE", "CDARVPROD", "NMPRODUTO",
                                                  "QTITEMORCEVE", "SGUNIDADE", "VRITEMORCEVE", "VRDESCITOREV",
                                                  "VRACREITOREV", "VRTOTALITEM", "IDAPRPROENTR"});
        detail.name = QStringLiteral("itens");
    }
};

/// The floor's input: every cell of both files as it goes out, formatted beforehand.
struct Cells {
    std::vector<std::string> listHeader, itemHeader;
    std::vector<std::vector<std::string>> list, items;
};

// Formats one row with the export's own writer and cuts it back into cells, so the floor writes
// the same text without paying for the formatting. Empty cells survive: "7;;x" gives "7", "" and
// "x".
std::vector<std::string> cellsOf(const host::csv::TableWriter& writer, int position) {
    std::string line;
    writer.appendRow(line, position);
    // Drops the closing "\r\n", which `writeFloor` appends again itself; left in, it would end up
    // inside the last cell.
    line.resize(line.size() - 2);
    std::vector<std::string> out;
    std::size_t start = 0;
    // The benchmark's rows hold no quoted ";", so a plain split gives the cells back.
    for (std::size_t at; (at = line.find(';', start)) != std::string::npos; start = at + 1) out.push_back(line.substr(start, at - start));
    // The last cell has no ";" after it, so the loop leaves it over: a row with n separators gives
    // n + 1 cells.
    out.push_back(line.substr(start));
    return out;
}

Cells preformatted(const ListAndItems& data) {
    Cells cells;
    const host::csv::TableWriter list(data.list, data.listColumns), items(*data.detail.rows, data.detail.columns);
    for (const auto& c : data.listColumns) cells.listHeader.push_back(c.title);
    for (const auto& c : data.detail.columns) cells.itemHeader.push_back(c.title);
    for (int row = 0; row < data.list.recordCount(); ++row) cells.list.push_back(cellsOf(list, row));
    // The generated items come in the list's order already.
    for (int row = 0; row < data.detail.rows->recordCount(); ++row) cells.items.push_back(cellsOf(items, row));
    return cells;
}

void writeFloor(const std::string& path, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    // The mark sits in the buffer ahead of the header, so it goes out once, with the first write.
    std::string out(host::csv::byteOrderMark);
    const auto line = [&out](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) out.push_back(';');
            out.append(fields[i]);
        }
        out.append("\r\n");
    };
    line(header);
    for (const auto& row : rows) {
        line(row);
        // The size is checked only after a whole row, so a block is at least 1 MiB (1,048,576
        // bytes) and goes past it by less than one row.
        if (out.size() >= (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    // Writes what is left below the threshold; a table smaller than 1 MiB goes out entirely here.
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}

void BM_ExportOrdersAndItems(benchmark::State& state) {
    // Static, so the rows are built and preformatted once, outside the timed loop, even if the
    // function is entered again. `cells` is made from `data` and has to follow it.
    static ListAndItems data;
    static const Cells cells = preformatted(data);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("encomendas.csv"));
    const std::string floorPath = folder.filePath(QStringLiteral("piso.csv")).toStdString();
    const std::string floorItemsPath = folder.filePath(QStringLiteral("piso-itens.csv")).toStdString();
    Clock::duration exported{}, floor{};
    host::ListExportResult result;
    for (auto _ : state) {
        auto start = Clock::now();
        host::ListExport job(data.list, data.listColumns, &data.detail);
        result = job.run(nullptr, path, QStringLiteral("Exportando encomendas..."));
        const auto elapsed = Clock::now() - start;
        exported += elapsed;
        // Only the export counts as the benchmark's time. The floor runs afterwards in the same
        // iteration, under similar machine conditions, and is summed separately.
        state.SetIterationTime(seconds(elapsed));
        start = Clock::now();
        writeFloor(floorPath, cells.listHeader, cells.list);
        writeFloor(floorItemsPath, cells.itemHeader, cells.items);
        floor += Clock::now() - start;
    }
    // Checks the last run's result: 30,000 orders and 300,000 items. On a mismatch no counters are
    // set, so an incomplete export reports no slowdown.
    if (result.rows != static_cast<int>(orders) || result.detailRows != static_cast<int>(orders * itemsPerOrder)) {
        state.SkipWithError("the export did not write every row");
        return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["orders"] = result.rows;
    state.counters["items"] = result.detailRows;
    state.counters["export_s"] = seconds(exported) / runs;
    state.counters["floor_s"] = seconds(floor) / runs;
    // A ratio of the two totals, so the number of runs cancels out: 6 s of exports over 2 s of
    // floor gives 3.
    state.counters["slowdown"] = seconds(exported) / seconds(floor);
}
// Manual time makes the library use the value given to `SetIterationTime` instead of the whole
// loop body, which would include the floor.
BENCHMARK(BM_ExportOrdersAndItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before the application object exists, since Qt picks its platform plugin while
    // constructing it. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    host::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
