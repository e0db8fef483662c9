/*
 * Measures how fast the order list can be read without the server. The statements are built once,
 * with the branch and status written into the text, and are shared by the three measurements. Two
 * of them write a script to the branch's scratch folder and feed it to sqlite3 or psql; the third
 * steps through the statements in this process with the SQLite C API. The timed functions return
 * elapsed seconds and itemsCsv returns the size of the output, and a failing tool throws instead
 * of giving a figure.
 */
#include "load_floor.h"

#include "server/methods/order_list_sql.h"

#include <sqlite3.h>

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
        // The sqlite3 tool gets its format from the command line, so csv matters only for
        // PostgreSQL. There each statement is wrapped in COPY ( ... ) and must come without a
        // semicolon of its own.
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
    // -X skips the user's psqlrc, which could change the output or the time. ON_ERROR_STOP makes a
    // failing statement end the script with a non-zero status, which is how callers notice it.
    return "psql -X -q -v ON_ERROR_STOP=1 '" + branch.url() + "' -f '" + script + "'";
}

}  // namespace

double orderListExportSeconds(const LargeBranch& branch)
{
    // The script is written before the clock starts, so the time covers the tool's start, its
    // connection and the export, but not this file.
    const std::string script =
        writeScript(branch, "order_list.sql", {kOrderList.headers, kOrderList.items, kOrderList.external, kOrderList.parameters,
                     kOrderList.internal}, false);
    const std::string command = toolCommand(branch, script) + " > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("falhou: " + command);
    return seconds(Clock::now() - start);
}

double orderListCApiSeconds(const LargeBranch& branch)
{
    if (branch.engine() != Engine::Sqlite)
        throw std::logic_error("orderListCApiSeconds: só SQLite");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(branch.sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close(db);
        throw std::runtime_error("não abriu " + branch.sqlitePath());
    }
    std::size_t bytes = 0;  // what was read, so that nothing is optimised away
    const auto start = Clock::now();
    for (const std::string* sql : {&kOrderList.headers, &kOrderList.items, &kOrderList.external, &kOrderList.parameters,
                                   &kOrderList.internal}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql->c_str(), static_cast<int>(sql->size()), &statement, nullptr) != SQLITE_OK) {
            // Copied before the close, because the text belongs to the connection.
            const std::string error = sqlite3_errmsg(db);
            sqlite3_close(db);
            throw std::runtime_error("falhou: " + error);
        }
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < columns; ++column)
                switch (sqlite3_column_type(statement, column)) {
                // Numbers add at most 1 to the sum, just enough to make use of the value read;
                // text adds its length. The total is a sign that data was read, not a size.
                case SQLITE_INTEGER: bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, column) & 1); break;
                case SQLITE_FLOAT: bytes += sqlite3_column_double(statement, column) > 0 ? 1 : 0; break;
                case SQLITE_NULL: break;
                default:
                    // Asking for the text first converts the value if needed, so that the byte
                    // count below is the length of that text.
                    sqlite3_column_text(statement, column);
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
                }
        sqlite3_finalize(statement);
    }
    const double elapsed = seconds(Clock::now() - start);
    sqlite3_close(db);
    // A run that read nothing would look very fast, so it is an error instead of a result.
    if (bytes == 0)
        throw std::runtime_error("a leitura pela API C não leu nada");
    return elapsed;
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
        // Counting line ends chunk by chunk needs no line buffer, and a row split between two
        // reads is still counted once, where its line end falls.
        size.rows += static_cast<std::size_t>(std::count(buffer, buffer + read, '\n'));
    }
    // pclose waits for the tool and gives its exit status, so output cut short by an error is not
    // reported as a size.
    if (::pclose(pipe) != 0)
        throw std::runtime_error("falhou: " + command);
    return size;
}

}  // namespace bench_support
