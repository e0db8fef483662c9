/*
 * Passes other levels straight to the sink; warnings go through a count kept under the mutex, and
 * the destructor writes what is still counted. The sink runs with that mutex held, so it must not
 * send a warning back here.
 */
#include "server/warning_log.h"

namespace server {

WarningLog::WarningLog(rpc::LogSink sink, std::function<Clock::time_point()> now)
    : sink_(std::move(sink)), now_(std::move(now)) {}

WarningLog::~WarningLog() {
    std::lock_guard lock(mutex_);
    writeLeftOut();
}

void WarningLog::write(rpc::LogLevel level, const std::string& text) {
    if (level != rpc::LogLevel::Warning) {
        sink_(level, text);
        return;
    }
    std::lock_guard lock(mutex_);
    const auto now = now_();
    // The flag is needed because an untouched lastWritten_ is the clock's epoch, possibly under a
    // second ago.
    if (anyWritten_ && now - lastWritten_ < std::chrono::seconds(1)) {
        ++leftOut_;
        lastLeftOut_ = text;
        return;
    }
    const long long before = leftOut_;
    leftOut_ = 0;
    lastWritten_ = now;
    anyWritten_ = true;
    sink_(level, before == 0 ? text : text + " (após " + std::to_string(before) + " avisos omitidos)");
}

void WarningLog::writeLeftOut() {
    if (leftOut_ == 0) return;
    sink_(rpc::LogLevel::Warning, lastLeftOut_ + " (último de " + std::to_string(leftOut_) + " avisos omitidos)");
    leftOut_ = 0;
}

}  // namespace server
