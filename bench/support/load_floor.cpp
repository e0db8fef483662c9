#include "load_floor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace bench_support {
namespace {

// GetEncomenda's statements as the server runs them (src/server/methods/order_list.cpp), its
// filter (order_filter.cpp) for one branch and status "1" with the values written in.
const std::string kWhere = std::string(" WHERE O.CDFILIAL = '") + kBranch + "' AND O.IDSITUORCEVE IN ('1')";
const std::string kByOrder = " ORDER BY O.NRORCAEVENTO, O.NRSEQORCAEVE";

const std::string kHeaders =
    "SELECT O.NRORCAEVENTO, O.NRSEQORCAEVE, CL.NMFANTCLIE, O.DTHRENTROREV, O.IDENDENTOREV, O.IDSITUORCEVE,"
    " O.DSENDENTOREV, O.CDFILIAL, O.CDALTEORCEVE, O.DTINCLORCEVE, O.CDOPEINCOREV, O.CDVENDEDOR, O.CDCLIENTE,"
    " O.NMCLIEORCEVE, O.IDSITCLIOREV, O.CDPAIS, O.SGESTADO, O.CDMUNICIPIO, O.CDBAIRRO, O.NMBAIENTOREV,"
    " O.CDPRECOBASE, O.IDTPORCAEVEN, CL.NRINSJURCLIE, CL.IDTPIJURCLIE, CL.NMRAZSOCCLIE, V.NMFANVEN,"
    " OP.NMOPERADOR, PA.NMPAIS, MU.NMMUNICIPIO, PB.DSPRECOBASE, O.IDTPPGTOOREV, O.CDFILDESTENC,"
    " O.NMCONTFILENC, O.DSREFENDOREV, O.VRPEACREOREV, FD.NMFILIAL, O.CDOPEJUSTORC, O.NMCONTCLIENC,"
    " O.CDTPRECEOREV, TR.NMTPRECEOREV, O.IDTPFORMPGTOREV, O.NRDIAPGTOREV, O.IDMESINIPGTOREV,"
    " O.QTPARCPGTOREV, O.CDFORMPGTO, O.DSCOMPENDORCEVE, FP.NMFORMPGTO, O.CDEMPRESAORCA, E.NMEMPRESA"
    " FROM ORCAEVENTO O"
    " LEFT JOIN CLIENTE CL ON CL.CDCLIENTE = O.CDCLIENTE"
    " LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = O.CDVENDEDOR"
    " LEFT JOIN OPERADOR OP ON OP.CDOPERADOR = O.CDOPEINCOREV"
    " LEFT JOIN PAIS PA ON PA.CDPAIS = O.CDPAIS"
    " LEFT JOIN MUNICIPIO MU ON MU.CDPAIS = O.CDPAIS AND MU.SGESTADO = O.SGESTADO"
    " AND MU.CDMUNICIPIO = O.CDMUNICIPIO"
    " LEFT JOIN PRECOBASE PB ON PB.CDPRECOBASE = O.CDPRECOBASE"
    " LEFT JOIN FILIAL FD ON FD.CDFILIAL = O.CDFILDESTENC"
    " LEFT JOIN TIPORECE TR ON TR.CDTPRECEOREV = O.CDTPRECEOREV"
    " LEFT JOIN FORMPGTO FP ON FP.CDFORMPGTO = O.CDFORMPGTO"
    " LEFT JOIN EMPRESA E ON E.CDEMPRESA = O.CDEMPRESAORCA" +
    kWhere + kByOrder;

const std::string kItems =
    "SELECT I.CDFILIAL, I.NRORCAEVENTO, I.NRSEQORCAEVE, I.NRITEMORCEVE, I.CDPRODUTO, I.QTITEMORCEVE,"
    " I.VRITEMORCEVE, I.IDITOREVPROD, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE, I.IDAPRPROENTR,"
    " I.VRDESCITOREV, I.CDOPLIBPRORE, I.DTLIBPRODORE, I.VRACREITOREV, I.VRTOTALOREV, I.CDGRUPPRODREL,"
    " I.CDSUBGRPRODREL, I.VRCUSTOESTPROD"
    " FROM ORCAEVENTO O"
    " JOIN ITEMORCAEVEN I ON I.CDFILIAL = O.CDFILIAL AND I.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND I.NRSEQORCAEVE = O.NRSEQORCAEVE"
    " LEFT JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO" +
    kWhere + kByOrder + ", I.NRITEMORCEVE";

const std::string kExternal =
    "SELECT X.CDFILIAL, X.NRORCAEVENTO, X.NRSEQORCAEVE, X.TXOBSEXTOREV"
    " FROM ORCAEVENTO O"
    " JOIN OBSEXTORCAEV X ON X.CDFILIAL = O.CDFILIAL AND X.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND X.NRSEQORCAEVE = O.NRSEQORCAEVE" +
    kWhere + kByOrder;

const std::string kInternal =
    "SELECT N.CDDEPTO, D.NMDEPTO, N.CDFILIAL, N.NRORCAEVENTO, N.TXOBSINTOREV, N.NRSEQORCAEVE"
    " FROM ORCAEVENTO O"
    " JOIN OBSINTORCAEV N ON N.CDFILIAL = O.CDFILIAL AND N.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND N.NRSEQORCAEVE = O.NRSEQORCAEVE"
    " LEFT JOIN DEPARTAMENTO D ON D.CDDEPTO = N.CDDEPTO" +
    kWhere + kByOrder + ", N.CDDEPTO";

const std::string kParameters =
    "SELECT P.IDTPPRODPEDOREV, P.IDETAPENDCLIINF, P.CDGROPEPROPRAZO, P.CDPRODFRETE, P.CDPRECOBASE,"
    " PB.DSPRECOBASE, P.IDETAPENDENTINF, P.IDORIGPRUNITORE"
    " FROM PARAMORCAEVE P LEFT JOIN PRECOBASE PB ON PB.CDPRECOBASE = P.CDPRECOBASE"
    " WHERE P.CDFILIAL = '" +
    std::string(kBranch) + "'";

/// A script of the given statements for the engine's tool; `csv` asks PostgreSQL for CSV too.
std::string writeScript(const LargeBranch& branch, const std::string& name, const std::vector<std::string>& statements,
                        bool csv)
{
    const std::string path = branch.scratchPath(name);
    std::ofstream script(path);
    for (const auto& statement : statements) {
        if (branch.engine() == Engine::Sqlite)
            script << statement << ";\n";
        else
            script << "COPY (" << statement << ") TO STDOUT" << (csv ? " WITH (FORMAT csv)" : "") << ";\n";
    }
    return path;
}

std::string toolCommand(const LargeBranch& branch, const std::string& script)
{
    if (branch.engine() == Engine::Sqlite)
        return "sqlite3 -csv '" + branch.sqlitePath() + "' < '" + script + "'";
    return "psql -X -q -v ON_ERROR_STOP=1 '" + branch.url() + "' -f '" + script + "'";
}

}  // namespace

double orderListExportSeconds(const LargeBranch& branch)
{
    const std::string script =
        writeScript(branch, "order_list.sql", {kHeaders, kItems, kExternal, kInternal, kParameters}, false);
    const std::string command = toolCommand(branch, script) + " > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("falhou: " + command);
    return seconds(Clock::now() - start);
}

CsvSize itemsCsv(const LargeBranch& branch)
{
    const std::string command = toolCommand(branch, writeScript(branch, "items.sql", {kItems}, true));
    CsvSize size;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("falhou: " + command);
    char buffer[1 << 16];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        size.bytes += read;
        size.rows += static_cast<std::size_t>(std::count(buffer, buffer + read, '\n'));
    }
    if (::pclose(pipe) != 0)
        throw std::runtime_error("falhou: " + command);
    return size;
}

}  // namespace bench_support
