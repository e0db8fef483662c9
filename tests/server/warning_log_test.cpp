/*
 * Checks that the log lets one warning through per second, counts those it holds back and reports
 * the count later. A clock moved by hand replaces real time, and the lines are compared only once
 * the log has been destroyed, since its closing writes too.
 */
#include "server/warning_log.h"

#include <gtest/gtest.h>

#include <vector>

namespace server {
namespace {

using namespace std::chrono_literals;

TEST(WarningLog, WritesOneWarningASecondAndCountsTheRest) {
    std::vector<std::pair<rpc::LogLevel, std::string>> lines;
    WarningLog::Clock::time_point now{};
    {
        WarningLog log([&](rpc::LogLevel level, const std::string& text) { lines.emplace_back(level, text); },
                       [&] { return now; });
        log.write(rpc::LogLevel::Warning, "conexão com o banco de dados perdida: A");
        for (int i = 0; i < 1000; ++i) {
            // A thousand steps of 900 µs make 0.9 s, so each of these warnings falls within the
            // second opened by A.
            now += 900us;
            log.write(rpc::LogLevel::Warning, "GetTipoRece: O banco de dados não está disponível.");
        }
        log.write(rpc::LogLevel::Error, "GetTipoRece: falha");  // errors and infos are never held back
        log.write(rpc::LogLevel::Info, "servindo");
        // Now 1.9 s after A: B is written with the count, and C, at the same instant, is held
        // back.
        now += 1s;
        log.write(rpc::LogLevel::Warning, "conexão com o banco de dados perdida: B");
        log.write(rpc::LogLevel::Warning, "conexão com o banco de dados perdida: C");
    }
    const std::vector<std::pair<rpc::LogLevel, std::string>> expected = {
        {rpc::LogLevel::Warning, "conexão com o banco de dados perdida: A"},
        {rpc::LogLevel::Error, "GetTipoRece: falha"},
        {rpc::LogLevel::Info, "servindo"},
        {rpc::LogLevel::Warning, "conexão com o banco de dados perdida: B (após 1000 avisos omitidos)"},
        // What the last second left out is told when the log closes.
        {rpc::LogLevel::Warning, "conexão com o banco de dados perdida: C (último de 1 avisos omitidos)"},
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace server
