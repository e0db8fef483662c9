#include "load_floor.h"

#include "server/methods/order_list_sql.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace bench_support {
namespace {

// GetEncomenda's own statements, its filter (order_filter.cpp) for one branch and status "1"
// with the values written in: the engines' tools bind nothing.
const server::methods::order_list_sql::Statements kOrderList = server::methods::order_list_sql::statements(
    std::string(" WHERE O.CDFILIAL = '") + kBranch + "' AND O.IDSITUORCEVE IN ('1')", std::string("'") + kBranch + "'");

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
        writeScript(branch, "order_list.sql", {kOrderList.headers, kOrderList.items, kOrderList.external, kOrderList.parameters,
                     kOrderList.internal}, false);
    const std::string command = toolCommand(branch, script) + " > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("falhou: " + command);
    return seconds(Clock::now() - start);
}

CsvSize itemsCsv(const LargeBranch& branch)
{
    const std::string command = toolCommand(branch, writeScript(branch, "items.sql", {kOrderList.items}, true));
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
