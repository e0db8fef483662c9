#include "server/session.h"

#include <algorithm>

namespace server {

LoginThrottle::LoginThrottle() : LoginThrottle(Policy{}) {}
LoginThrottle::LoginThrottle(Policy policy) : policy_(policy) {}

bool LoginThrottle::allowed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return true;
    if (now - found->second.last > policy_.forgetAfter) {
        entries_.erase(found);
        return true;
    }
    return now >= found->second.blockedUntil;
}

void LoginThrottle::failed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Forget quiet keys now and then so that a stream of made-up names cannot grow the map.
    if (entries_.size() > 10000)
        std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.last > policy_.forgetAfter; });
    Entry& entry = entries_[key];
    if (entry.failures > 0 && now - entry.last > policy_.forgetAfter) entry = Entry{};
    ++entry.failures;
    entry.last = now;
    if (entry.failures > policy_.freeAttempts) {
        const int doublings = std::min(entry.failures - policy_.freeAttempts - 1, 16);
        const std::chrono::milliseconds delay = std::min<std::chrono::milliseconds>(policy_.firstDelay * (1 << doublings), policy_.maxDelay);
        entry.blockedUntil = now + delay;
    }
}

void LoginThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

}  // namespace server
