/*
 * Measures how many orders per second the engine can store when the rows are inserted directly.
 * The constructor reads one saved order back, table by table, as the model; ordersPerSecond then
 * has several threads insert copies of it in the raw branch, each with its own connection and one
 * transaction per order. kTables ties this together: its position selects the model rows and the
 * prepared insert, its column order matches cells to parameters, and its table order puts parents
 * before children.
 */
#include "save_floor.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace bench_support {
namespace {

// The tables SetEncomenda writes, parent first, with the columns it writes in each
// (src/server/methods/order_tables.cpp); every list starts with the order's key.
struct Table {
    const char* name;
    std::vector<std::string> columns;
};
const std::vector<Table> kTables = {
    {"ORCAEVENTO",
     {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDALTEORCEVE", "DTINCLORCEVE", "CDOPEINCOREV", "CDVENDEDOR",
      "CDCLIENTE", "NMCLIEORCEVE", "IDSITCLIOREV", "DTHRENTROREV", "IDENDENTOREV", "IDSITUORCEVE", "DSENDENTOREV",
      "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV", "CDPRECOBASE", "IDTPORCAEVEN", "IDTPPGTOOREV",
      "CDFILDESTENC", "NMCONTFILENC", "DSREFENDOREV", "VRPEACREOREV", "CDOPEJUSTORC", "NMCONTCLIENC", "CDTPRECEOREV",
      "IDTPFORMPGTOREV", "NRDIAPGTOREV", "IDMESINIPGTOREV", "QTPARCPGTOREV", "CDFORMPGTO", "DSCOMPENDORCEVE",
      "CDEMPRESAORCA"}},
    {"ITEMORCAEVEN",
     {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE", "CDPRODUTO", "QTITEMORCEVE", "VRITEMORCEVE",
      "IDITOREVPROD", "IDAPRPROENTR", "VRDESCITOREV", "CDOPLIBPRORE", "DTLIBPRODORE", "VRACREITOREV", "VRTOTALOREV",
      "CDGRUPPRODREL", "CDSUBGRPRODREL", "VRCUSTOESTPROD"}},
    {"OBSEXTORCAEV", {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "TXOBSEXTOREV"}},
    {"OBSINTORCAEV", {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO", "TXOBSINTOREV"}},
    {"ENDENOVOCLIE",
     {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRINSJURORCA", "IDTPINJUORCA", "CDPAIS", "SGESTADO", "CDMUNICIPIO",
      "DSENDECLIORE", "NMBAIRCLIORE", "DSCOENDCLORE", "NRCEPCLIEORE", "NRTELEXCLIOR", "NRRAMACLIORE", "NRTELECLIORE",
      "NRFAXCLIEORE", "NMCONTCLIORE", "NRTELECLIOR1", "NRRAMACLIOR1", "CDBAIRRO", "NRCELCLIORE1", "NRTELERESOR1",
      "DSPTOREFEORE", "DSEMAILCLOR1", "DSEMAILCLOR2", "NMFANTCLIE", "NMRAZSOCCLIE", "CDCLIENTE"}},
    {"INTECLIEOREV",
     {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV", "NMINTECLIEOREV", "DSCARGINCLOREV",
      "IDTPINTECLOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "DTNASCINCLOREV", "NRTEL1INCLOREV", "NRRAM1INCLOREV",
      "NRTEL2INCLOREV", "NRRAM2INCLOREV", "NRFAXINCLOREV", "IDENDEINCLOREV", "DSENDEINCLOREV", "NMBAIRINCLOREV",
      "NRCEPINCLOREV", "DSEMAILICLOREV", "NRCELULINCLOREV", "NRTELREINCLOREV"}},
    {"PRAZOPGTOREV", {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV", "VRPERCPGTOREV"}},
};
// These positions hold in every table of kTables, which lets one loop rewrite the key in all rows.
// The change code below is a position in the header's row only.
constexpr std::size_t kBranchColumn = 0, kNumberColumn = 1;
/// The header's change code, which the save sets to the order's number when it numbers it.
constexpr std::size_t kChangeCodeColumn = 3;

std::string joined(const std::vector<std::string>& columns)
{
    std::string list;
    for (const auto& column : columns)
        list += (list.empty() ? "" : ", ") + column;
    return list;
}

std::string insertInto(const char* table, const std::vector<std::string>& columns)
{
    // Parameters count from 1 in column order, so a row read with the same column list can be
    // passed as it is. Table T with columns A and B gives "INSERT INTO T (A, B) VALUES ($1, $2)".
    std::string values;
    for (std::size_t i = 1; i <= columns.size(); ++i)
        values += (i == 1 ? "$" : ", $") + std::to_string(i);
    return "INSERT INTO " + std::string(table) + " (" + joined(columns) + ") VALUES (" + values + ")";
}

/// Numbers of the raw branch, unique across every floor of the run.
std::atomic<long long> nextRawNumber{1000000000};

}  // namespace

SaveFloor::SaveFloor(const LargeBranch& branch, const std::string& savedBranch, const std::string& number)
    : branch_(branch)
{
    EngineConnection db(branch);
    const CellRow key{Cell::ofText(savedBranch), Cell::ofText(number)};
    // Adds one entry per table even when it has no rows for this order, so that rows_ keeps the
    // same positions as kTables.
    for (const Table& table : kTables)
        rows_.push_back(db.query("SELECT " + joined(table.columns) + " FROM " + table.name +
                                     " WHERE CDFILIAL = $1 AND NRORCAEVENTO = $2 AND NRSEQORCAEVE = '00'",
                                 key));
    // The header must exist exactly once. Without this check an unsaved order would leave no
    // header for ordersPerSecond, which takes the first row unasked.
    if (rows_.front().size() != 1)
        throw std::runtime_error("encomenda " + number + " não gravada");
}

// Rows of one order over all the tables, that is, the number of inserts in each transaction of the
// measurement.
std::size_t SaveFloor::rows() const
{
    std::size_t count = 0;
    for (const auto& tableRows : rows_)
        count += tableRows.size();
    return count;
}

double SaveFloor::ordersPerSecond(int clients, int perClient) const
{
    struct Client {
        std::unique_ptr<EngineConnection> db;
        std::vector<int> inserts;  ///< one prepared statement per table
    };
    std::vector<Client> connections;
    // Connections are opened and inserts prepared before the clock starts, so only the
    // transactions and the threads' own work are timed. The vector is also complete before threads
    // refer to its elements, since growth would move them.
    for (int c = 0; c < clients; ++c) {
        Client client{std::make_unique<EngineConnection>(branch_), {}};
        for (const Table& table : kTables)
            client.inserts.push_back(client.db->prepare(insertInto(table.name, table.columns)));
        connections.push_back(std::move(client));
    }
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first insert to ask for it.
    const std::string begin = branch_.engine() == Engine::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
    const CellRow& savedHeader = rows_.front().front();
    // Tells whether the saved order carried its own number as change code. If so, each copy gets
    // its new number there too; otherwise the saved code is kept.
    const bool numberIsChangeCode = savedHeader[kChangeCodeColumn].text == savedHeader[kNumberColumn].text;
    // SQLite takes one writer at a time, as the server queues its writers: clients waiting in
    // SQLite's busy loop instead would slow each other down and make a poorer floor.
    std::mutex writer;
    const bool oneWriterAtATime = branch_.engine() == Engine::Sqlite;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    // client is bound to this round's element, so each thread keeps its own connection while the
    // loop moves on.
    for (auto& each : connections)
        threads.emplace_back([&, this, &client = each] {
            // Every thread rewrites its own copy; rows_ is shared and stays unchanged.
            std::vector<std::vector<CellRow>> order = rows_;
            for (int i = 0; i < perClient; ++i) {
                // Drawn once per order and used in all its rows, so that children match their
                // header. The atomic counter gives no two clients the same number, and it starts
                // at ten digits, the width of the generated orders' numbers.
                const Cell number = Cell::ofText(std::to_string(nextRawNumber++));
                for (auto& tableRows : order)
                    for (auto& row : tableRows) {
                        row[kBranchColumn] = Cell::ofText(kRawBranch);
                        row[kNumberColumn] = number;
                    }
                if (numberIsChangeCode)
                    order.front().front()[kChangeCodeColumn] = number;
                // Declared outside the try block so that the turn lasts through COMMIT or ROLLBACK
                // and ends with the iteration. On PostgreSQL it is never locked, and the clients
                // write in parallel.
                std::unique_lock turn(writer, std::defer_lock);
                if (oneWriterAtATime)
                    turn.lock();
                try {
                    client.db->exec(begin);
                    // Follows the order of kTables, so a header is in place before the rows that
                    // refer to it.
                    for (std::size_t t = 0; t < order.size(); ++t)
                        for (const auto& row : order[t])
                            client.db->run(client.inserts[t], row);
                    client.db->exec("COMMIT");
                } catch (const std::exception&) {
                    ++failures;
                    try {
                        // Ends the failed transaction so that this connection can begin the next
                        // order.
                        client.db->exec("ROLLBACK");
                    } catch (const std::exception&) {
                        // the connection is gone; the failure is already counted
                    }
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    const double elapsed = seconds(Clock::now() - start);
    // One failed order voids the measurement, because the rate below assumes that every order was
    // stored.
    if (failures > 0)
        throw std::runtime_error(std::to_string(failures.load()) + " inserções do piso falharam");
    // Counts orders, not rows: 4 clients with 50 orders each in 2.0 seconds give 100. The time
    // runs until the slowest client is done.
    return clients * perClient / elapsed;
}

}  // namespace bench_support
