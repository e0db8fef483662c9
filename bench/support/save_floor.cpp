#include "save_floor.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace bench_support {
namespace {

// The columns SetEncomenda writes for a header and its items (src/server/methods/order_tables.cpp);
// each list starts with CDFILIAL, NRORCAEVENTO.
const std::vector<std::string> kHeaderColumns = {
    "CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDALTEORCEVE", "DTINCLORCEVE", "CDOPEINCOREV", "CDVENDEDOR",
    "CDCLIENTE", "NMCLIEORCEVE", "IDSITCLIOREV", "DTHRENTROREV", "IDENDENTOREV", "IDSITUORCEVE", "DSENDENTOREV",
    "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV", "CDPRECOBASE", "IDTPORCAEVEN", "IDTPPGTOOREV",
    "CDFILDESTENC", "NMCONTFILENC", "DSREFENDOREV", "VRPEACREOREV", "CDOPEJUSTORC", "NMCONTCLIENC", "CDTPRECEOREV",
    "IDTPFORMPGTOREV", "NRDIAPGTOREV", "IDMESINIPGTOREV", "QTPARCPGTOREV", "CDFORMPGTO", "DSCOMPENDORCEVE",
    "CDEMPRESAORCA"};
const std::vector<std::string> kItemColumns = {
    "CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE", "CDPRODUTO", "QTITEMORCEVE", "VRITEMORCEVE",
    "IDITOREVPROD", "IDAPRPROENTR", "VRDESCITOREV", "CDOPLIBPRORE", "DTLIBPRODORE", "VRACREITOREV", "VRTOTALOREV",
    "CDGRUPPRODREL", "CDSUBGRPRODREL", "VRCUSTOESTPROD"};
constexpr std::size_t kBranchColumn = 0, kNumberColumn = 1, kChangeCodeColumn = 3;

std::string joined(const std::vector<std::string>& columns)
{
    std::string list;
    for (const auto& column : columns)
        list += (list.empty() ? "" : ", ") + column;
    return list;
}

std::string insertInto(const char* table, const std::vector<std::string>& columns)
{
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
    const auto headers = db.query("SELECT " + joined(kHeaderColumns) +
                                      " FROM ORCAEVENTO WHERE CDFILIAL = $1 AND NRORCAEVENTO = $2 AND NRSEQORCAEVE = '00'",
                                  key);
    if (headers.size() != 1)
        throw std::runtime_error("encomenda " + number + " não gravada");
    header_ = headers.front();
    items_ = db.query("SELECT " + joined(kItemColumns) +
                          " FROM ITEMORCAEVEN WHERE CDFILIAL = $1 AND NRORCAEVENTO = $2 AND NRSEQORCAEVE = '00'"
                          " ORDER BY NRITEMORCEVE",
                      key);
}

double SaveFloor::ordersPerSecond(int clients, int perClient) const
{
    struct Client {
        std::unique_ptr<EngineConnection> db;
        int header = 0, item = 0;
    };
    std::vector<Client> connections;
    for (int c = 0; c < clients; ++c) {
        Client client{std::make_unique<EngineConnection>(branch_)};
        client.header = client.db->prepare(insertInto("ORCAEVENTO", kHeaderColumns));
        client.item = client.db->prepare(insertInto("ITEMORCAEVEN", kItemColumns));
        connections.push_back(std::move(client));
    }
    const std::string begin = branch_.engine() == Engine::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
    const std::string savedNumber = header_[kNumberColumn].text;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (auto& each : connections)
        threads.emplace_back([&, this, &client = each] {
            CellRow header = header_;
            std::vector<CellRow> items = items_;
            for (int i = 0; i < perClient; ++i) {
                const Cell number = Cell::ofText(std::to_string(nextRawNumber++));
                header[kBranchColumn] = Cell::ofText(kRawBranch);
                header[kNumberColumn] = number;
                if (header_[kChangeCodeColumn].text == savedNumber)
                    header[kChangeCodeColumn] = number;
                try {
                    client.db->exec(begin);
                    client.db->run(client.header, header);
                    for (auto& item : items) {
                        item[kBranchColumn] = header[kBranchColumn];
                        item[kNumberColumn] = number;
                        client.db->run(client.item, item);
                    }
                    client.db->exec("COMMIT");
                } catch (const std::exception&) {
                    ++failures;
                    try {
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
    if (failures > 0)
        throw std::runtime_error(std::to_string(failures.load()) + " inserções do piso falharam");
    return clients * perClient / elapsed;
}

}  // namespace bench_support
