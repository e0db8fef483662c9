/*
 * Builds a throwaway database with a large generated branch and can start a server process on it.
 * The constructor settles the database's URL, starting a PostgreSQL cluster if needed, then has
 * the server program create the schema and demo data, and only then generates rows, which copy the
 * demo branch's set-up. The generated values are computed from a row counter, so equal order
 * counts give equal data on both engines. The temporary folder holds the database and any scratch
 * files, and the destructor stops the processes using it before it is removed.
 */
#include "large_branch.h"

#include "engine_connection.h"

#include <httplib.h>

#include <QDir>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bench_support {
namespace {

// The generated orders ($1 branch, $2 count): statuses 1 (30 %), 3 and 7, ten items each.
constexpr const char* kSqliteOrders =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)"
    " INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, CDALTEORCEVE, DTINCLORCEVE, CDOPEINCOREV,"
    " CDVENDEDOR, CDCLIENTE, IDSITCLIOREV, DTHRENTROREV, IDENDENTOREV, IDSITUORCEVE, DSENDENTOREV, CDPAIS, SGESTADO,"
    " CDMUNICIPIO, CDBAIRRO, NMBAIENTOREV, CDPRECOBASE, IDTPORCAEVEN, DSREFENDOREV, CDOPEJUSTORC, NMCONTCLIENC,"
    " CDTPRECEOREV, IDTPFORMPGTOREV, CDEMPRESAORCA)"
    " SELECT $1, printf('%010d', i), '00', printf('%010d', i), '2026-01-01 09:00:00', '000000000001', '0001',"
    " 'J11222333000181', 'C', datetime('2027-02-01', '+' || (i % 365) || ' days', '+18 hours'), 'C',"
    " CASE WHEN i % 10 < 3 THEN '1' WHEN i % 10 < 8 THEN '3' ELSE '7' END, 'Rua das Encomendas, ' || i, '0055', 'SP',"
    " '0001', '0000000001', 'Pinheiros', '01', 'E', 'Portão ' || (i % 50), '000000000001', 'Contato ' || (i % 100),"
    " '02', 'E', '01' FROM n";
// The counter i runs from 0 to ten times the order count minus one, and integer division spreads
// it over the orders. For i = 25 the order is 25 / 10 + 1 = 3 and the item 25 % 10 + 1 = 6, with
// product 1001, quantity 1 + 25 % 7 = 5 and price 10.5 + 25 = 35.5.
constexpr const char* kSqliteItems =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $2 * 10 - 1)"
    " INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO, QTITEMORCEVE,"
    " VRITEMORCEVE, IDITOREVPROD, IDAPRPROENTR, VRDESCITOREV, VRACREITOREV, CDGRUPPRODREL, CDSUBGRPRODREL,"
    " VRCUSTOESTPROD)"
    " SELECT $1, printf('%010d', i / 10 + 1), '00', printf('%010d', i % 10 + 1),"
    " CASE i % 5 WHEN 0 THEN '1001' WHEN 1 THEN '1002' WHEN 2 THEN '2001' WHEN 3 THEN '2002' ELSE '3001' END,"
    " 1 + i % 7, 10.5 + i % 40, 'N', 'P', 0, 0, '1', '101', 5.25 FROM n";
// Gives the same rows as the SQLite statement, so a change to one belongs in the other. Order 12
// has 12 % 10 = 2, hence status 1, and is due on 2027-02-13 at 18:00, twelve days after the base
// date. The cast fixes the type of $2, which is sent without one.
constexpr const char* kPostgresOrders =
    "INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, CDALTEORCEVE, DTINCLORCEVE, CDOPEINCOREV,"
    " CDVENDEDOR, CDCLIENTE, IDSITCLIOREV, DTHRENTROREV, IDENDENTOREV, IDSITUORCEVE, DSENDENTOREV, CDPAIS, SGESTADO,"
    " CDMUNICIPIO, CDBAIRRO, NMBAIENTOREV, CDPRECOBASE, IDTPORCAEVEN, DSREFENDOREV, CDOPEJUSTORC, NMCONTCLIENC,"
    " CDTPRECEOREV, IDTPFORMPGTOREV, CDEMPRESAORCA)"
    " SELECT $1, lpad(i::text, 10, '0'), '00', lpad(i::text, 10, '0'), TIMESTAMP '2026-01-01 09:00:00',"
    " '000000000001', '0001', 'J11222333000181', 'C', TIMESTAMP '2027-02-01 18:00:00' + (i % 365) * INTERVAL '1 day',"
    " 'C', CASE WHEN i % 10 < 3 THEN '1' WHEN i % 10 < 8 THEN '3' ELSE '7' END, 'Rua das Encomendas, ' || i, '0055',"
    " 'SP', '0001', '0000000001', 'Pinheiros', '01', 'E', 'Portão ' || (i % 50), '000000000001',"
    " 'Contato ' || (i % 100), '02', 'E', '01' FROM generate_series(1, CAST($2 AS INTEGER)) AS i";
// Uses the same arithmetic on i as the SQLite items, from 0 so that the first ten rows fall in
// order 1.
constexpr const char* kPostgresItems =
    "INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO, QTITEMORCEVE,"
    " VRITEMORCEVE, IDITOREVPROD, IDAPRPROENTR, VRDESCITOREV, VRACREITOREV, CDGRUPPRODREL, CDSUBGRPRODREL,"
    " VRCUSTOESTPROD)"
    " SELECT $1, lpad((i / 10 + 1)::text, 10, '0'), '00', lpad((i % 10 + 1)::text, 10, '0'),"
    " CASE i % 5 WHEN 0 THEN '1001' WHEN 1 THEN '1002' WHEN 2 THEN '2001' WHEN 3 THEN '2002' ELSE '3001' END,"
    " 1 + i % 7, 10.5 + i % 40, 'N', 'P', 0, 0, '1', '101', 5.25"
    " FROM generate_series(0, CAST($2 AS INTEGER) * 10 - 1) AS i";

/// Branch 0001's rows that saving and closing an order of a branch look for.
constexpr const char* kBranchSetUp[] = {"PARAMORCAEVE", "PARAMPEDIDO",  "FILIEMPRESA", "PRODDEPTOFIL",
                                        "CUSTOPRODFIL", "LOCALIMPRE",   "FORMPGTOCLIE", "PRAZOPGTOCLIE"};

// Gives what the command wrote to standard output, without its trailing line ends. The exit status
// is dropped and a pipe that cannot be opened gives an empty string, so a caller that cares has to
// check the output.
std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// The address is bound with port 0, which lets the system choose an unused port; getsockname then
// reads the choice back in network byte order.
int freePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

}  // namespace

std::string engineName(Engine engine)
{
    return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

int orderCount()
{
    const char* text = std::getenv("ENCOMENDA_BENCH_ORDERS");
    // At least 10 orders, enough for i % 10 to take each value and so for all three statuses to
    // occur. A text that is not a number counts as 0 and also gives 10.
    return text ? std::max(10, std::atoi(text)) : 100000;
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

LargeBranch::LargeBranch(Engine engine) : engine_(engine), dir_(QDir::tempPath() + "/encomenda-bench-XXXXXX")
{
    if (engine == Engine::Sqlite) {
        sqlitePath_ = dir_.filePath("orders.sqlite").toStdString();
        url_ = "sqlite:" + sqlitePath_;
    } else {
        // The cluster runs as the postgres user when we are root: it must reach its folder.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        clusterDir_ = dir_.filePath("pg").toStdString();
        // The script's "start" prints the database's URL, which becomes the server's --db
        // argument; empty output is therefore taken as a failed start.
        url_ = run(std::string(ENCOMENDA_BENCH_PG_SCRIPT) + " start " + clusterDir_);
        if (url_.empty())
            throw std::runtime_error("PostgreSQL de benchmark não iniciou");
    }
    // The order matters: generate copies branch 0001's rows, which exist only after the demo data
    // is in.
    initDemo();
    generate();
}

// The server stops before the cluster it is connected to, and both before dir_ deletes the folder,
// which happens after this body when the members are destroyed.
LargeBranch::~LargeBranch()
{
    if (server_.state() == QProcess::Running) {
        server_.terminate();
        server_.waitForFinished(10000);
    }
    // clusterDir_ is set only for PostgreSQL, so SQLite has nothing to stop here.
    if (!clusterDir_.empty())
        run(std::string(ENCOMENDA_BENCH_PG_SCRIPT) + " stop " + clusterDir_);
}

std::string LargeBranch::scratchPath(const std::string& name) const
{
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

void LargeBranch::initDemo()
{
    QProcess init;
    init.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    init.start(QString::fromUtf8(ENCOMENDA_SERVER_EXE), {"--db", QString::fromStdString(url_), "--init-demo"});
    // waitForFinished is also false when the process never started, so that case, a run over 120
    // seconds and a non-zero exit all end in the same exception.
    if (!init.waitForFinished(120000) || init.exitCode() != 0)
        throw std::runtime_error("encomenda-server --init-demo falhou");
}

void LargeBranch::generate()
{
    const auto start = Clock::now();
    const bool sqlite = engine_ == Engine::Sqlite;
    EngineConnection db(*this);
    const CellRow params{Cell::ofText(kBranch), Cell::ofInteger(orderCount())};
    db.exec("BEGIN");
    // Both branches get the set-up, but only kBranch gets orders, through params below.
    for (const char* branch : {kBranch, kRawBranch}) {
        // Copying through a temporary table changes the branch code without listing the columns:
        // copy the rows, rewrite CDFILIAL, insert them back. COPIA is dropped each time so that
        // the next copy can use the name.
        db.exec("CREATE TEMP TABLE COPIA AS SELECT * FROM FILIAL WHERE CDFILIAL = '0001'");
        db.exec("UPDATE COPIA SET CDFILIAL = $1, NMFILIAL = 'Filial de carga'", {Cell::ofText(branch)});
        db.exec("INSERT INTO FILIAL SELECT * FROM COPIA");
        db.exec("DROP TABLE COPIA");
        for (const char* table : kBranchSetUp) {
            // A table name cannot be a bound parameter, so it is joined into the text; the names
            // come from the constant list above.
            db.exec(std::string("CREATE TEMP TABLE COPIA AS SELECT * FROM ") + table + " WHERE CDFILIAL = '0001'");
            db.exec("UPDATE COPIA SET CDFILIAL = $1", {Cell::ofText(branch)});
            db.exec(std::string("INSERT INTO ") + table + " SELECT * FROM COPIA");
            db.exec("DROP TABLE COPIA");
        }
    }
    db.exec(sqlite ? kSqliteOrders : kPostgresOrders, params);
    db.exec("COMMIT");
    // With the headers' statistics known, the items' key checks use the key's index.
    db.exec("ANALYZE");
    db.exec("BEGIN");
    db.exec(sqlite ? kSqliteItems : kPostgresItems, params);
    db.exec("COMMIT");
    // Run again because the first ANALYZE saw no generated items; the benchmarks' queries are then
    // planned with statistics that include them.
    db.exec("ANALYZE");
    std::fprintf(stderr, "%s: %d pedidos e %d itens gerados em %.1f s\n", engineName(engine_).c_str(), orderCount(),
                 orderCount() * 10, seconds(Clock::now() - start));
}

int LargeBranch::startServer()
{
    const int port = freePort();
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QString::fromUtf8(ENCOMENDA_SERVER_EXE),
                  {"--db", QString::fromStdString(url_), "--listen", QString("127.0.0.1:%1").arg(port)});
    httplib::Client health("127.0.0.1", port);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        // A refused connection gives an empty reply, which is normal while the server is still
        // starting, so the reply is tested before its status.
        if (const auto reply = health.Get("/health"); reply && reply->status == 200)
            return port;
        // Serves as the pause between two attempts: it waits up to 50 ms, or less if the process
        // ends.
        server_.waitForFinished(50);
    }
    throw std::runtime_error("encomenda-server não respondeu");
}

}  // namespace bench_support
