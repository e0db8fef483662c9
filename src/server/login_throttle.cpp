/*
 * Slows down repeated login failures per key: once the free attempts are used up, each further
 * failure blocks the key for a doubling delay, up to a maximum. The public methods take the mutex
 * and the Locked ones expect it held, which lets countGuess check and charge two throttles as one
 * step. A charged guess can be taken back with withdraw or wiped with succeeded.
 */
#include "server/session.h"

#include <algorithm>

namespace server {

LoginThrottle::LoginThrottle() : LoginThrottle(Policy{}) {}
LoginThrottle::LoginThrottle(Policy policy) : policy_(policy) {}

bool LoginThrottle::allowed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    return allowedLocked(key, now);
}

void LoginThrottle::failed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    failedLocked(key, now);
}

bool LoginThrottle::allowedLocked(const std::string& key, Clock::time_point now) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return true;
    if (now - found->second.last > policy_.forgetAfter) {
        entries_.erase(found);
        return true;
    }
    return now >= found->second.blockedUntil;
}

void LoginThrottle::failedLocked(const std::string& key, Clock::time_point now) {
    // Forget quiet keys now and then so that a stream of made-up names cannot grow the map.
    if (entries_.size() > 10000)
        std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.last > policy_.forgetAfter; });
    Entry& entry = entries_[key];
    if (entry.failures > 0 && now - entry.last > policy_.forgetAfter) entry = Entry{};
    ++entry.failures;
    entry.last = now;
    entry.blockedUntil = now + backOff(entry.failures);
}

std::chrono::milliseconds LoginThrottle::backOff(int failures) const {
    if (failures <= policy_.freeAttempts) return std::chrono::milliseconds(0);
    // With freeAttempts 3 and firstDelay 1 s, failures 4, 5 and 6 wait 1, 2 and 4 s. The limit of
    // 16 keeps the shift within int.
    const int doublings = std::min(failures - policy_.freeAttempts - 1, 16);
    return std::min<std::chrono::milliseconds>(policy_.firstDelay * (1 << doublings), policy_.maxDelay);
}

void LoginThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void LoginThrottle::withdraw(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.failures == 0) return;
    Entry& entry = found->second;
    --entry.failures;
    // Counted from the last failure, not from now, so the key returns to the shorter block of the
    // lower count.
    entry.blockedUntil = entry.last + backOff(entry.failures);
}

bool LoginThrottle::countGuess(LoginThrottle& first, const std::string& firstKey, LoginThrottle& second,
                               const std::string& secondKey, Clock::time_point now) {
    std::scoped_lock lock(first.mutex_, second.mutex_);
    // Both keys are tested before either is charged, so a refused guess adds no failure and
    // lengthens no block.
    if (!first.allowedLocked(firstKey, now) || !second.allowedLocked(secondKey, now)) return false;
    first.failedLocked(firstKey, now);
    second.failedLocked(secondKey, now);
    return true;
}

}  // namespace server
