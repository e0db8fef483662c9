#pragma once
// The server's warnings, at most one line a second. A warning tells of something outside the
// server (the database away, the disk full) that every call meets while it lasts: written as it
// came, a short database outage filled the log with a hundred thousand lines. The first warning
// of a second is written; those after it in that second are only counted, and the next line
// written says how many were left out ("... (após 1234 avisos omitidos)").

#include "rpc/rpc_server.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace server {

class WarningLog {
public:
    using Clock = std::chrono::steady_clock;
    explicit WarningLog(rpc::LogSink sink, std::function<Clock::time_point()> now = Clock::now);
    ~WarningLog();  ///< writes the count still pending
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    /// Warnings go through the limit; infos and errors are written as they come.
    void write(rpc::LogLevel level, const std::string& text);

private:
    rpc::LogSink sink_;
    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    Clock::time_point lastWritten_{};
    bool anyWritten_ = false;
    long long leftOut_ = 0;  ///< warnings since the last line written
    std::string lastLeftOut_;

    void writeLeftOut();
};

}  // namespace server
