/*
 * Counts password guesses per key and works out how long the next one must wait.
 * GuessThrottle::take reads a ledger, in memory or in the database, then sleeps, refuses or claims
 * the turn through the ledger's compare-and-set; withdraw later takes a right guess back.
 * PeerSlowDown keeps separate counts of failures and only gives a delay, leaving the waiting to
 * its caller. CheckQueue limits how many checks of one key run at once, for as long as each Place
 * lives.
 */
#include "server/login_throttle.h"

#include <algorithm>
#include <thread>

namespace server {
namespace {

/// A quiet key or peer starts again from zero.
bool forgotten(const GuessCount& count, std::int64_t nowMs, std::chrono::minutes forgetAfter) {
    // The limit itself still counts as recent: with 15 minutes, a gap of 900000 ms is remembered
    // and 900001 ms is forgotten.
    return nowMs - count.lastMs > std::chrono::duration_cast<std::chrono::milliseconds>(forgetAfter).count();
}

std::chrono::milliseconds doubling(std::chrono::milliseconds first, int doublings, std::chrono::milliseconds ceiling) {
    // The exponent stops at 20 so that a large count cannot overflow the shift; the ceiling then
    // cuts the result, as 1000 ms doubled 6 times gives 64000 and becomes 60000.
    return std::min<std::chrono::milliseconds>(first * (std::int64_t{1} << std::min(doublings, 20)), ceiling);
}

/// Keeps a map of counts from growing without bound under a stream of made-up keys.
void forgetQuiet(std::map<std::string, GuessCount>& counts, std::int64_t nowMs, std::chrono::minutes forgetAfter) {
    // The full sweep runs only above 10000 entries, and recent entries survive it. Callers hold
    // the mutex of the map.
    if (counts.size() > 10000)
        std::erase_if(counts, [&](const auto& entry) { return forgotten(entry.second, nowMs, forgetAfter); });
}

}  // namespace

std::chrono::milliseconds GuessPolicy::delayAfter(int counted) const {
    if (counted < freeAttempts) return std::chrono::milliseconds(0);
    // With the default policy, 3 counted guesses give 1 s, 4 give 2 s, 8 give 32 s, and from 9 on
    // it stays at 60 s.
    return doubling(firstDelay, counted - freeAttempts, maxDelay);
}

GuessClock GuessClock::system() {
    return {[] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            },
            [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }};
}

MemoryGuessLedger::MemoryGuessLedger(std::chrono::minutes forgetAfter) : forgetAfter_(forgetAfter) {}

std::optional<GuessCount> MemoryGuessLedger::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(key);
    if (found == counts_.end()) return std::nullopt;
    return found->second;
}

bool MemoryGuessLedger::replace(const std::string& key, const std::optional<GuessCount>& seen, const GuessCount& next) {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(key);
    // A missing key matches only a caller that saw none; a present one must equal what was seen in
    // both count and time.
    const bool unchanged = found == counts_.end() ? !seen : seen && found->second == *seen;
    if (!unchanged) return false;
    // The sweep may erase this key's own old entry, so the iterator is not used after it and the
    // write looks the key up again.
    forgetQuiet(counts_, next.lastMs, forgetAfter_);
    counts_[key] = next;
    return true;
}

void MemoryGuessLedger::withdraw(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(key);
    // The time of the last guess stays as it was; only the count drops, and not below zero.
    if (found != counts_.end() && found->second.counted > 0) --found->second.counted;
}

std::optional<GuessCount> DatabaseGuessLedger::read(const std::string& key) {
    const auto row = store_.firstRow("SELECT QTTENTATIVA, NRMSULTTENT FROM TENTALOGIN WHERE CDCHAVETENT = :CHAVE",
                                     {{"CHAVE", data::Value(key)}});
    if (!row || row->size() != 2) return std::nullopt;
    return GuessCount{static_cast<int>((*row)[0].toInteger()), (*row)[1].toInteger()};
}

bool DatabaseGuessLedger::replace(const std::string& key, const std::optional<GuessCount>& seen, const GuessCount& next) {
    // A write of its own, queued with the store's other writers (on SQLite a long save holds the
    // write lock; a write outside the queue would only wait for SQLite's busy time-out).
    Transaction transaction(store_);
    const bool replaced = writeCount(key, seen, next);
    transaction.commit();
    return replaced;
}

bool DatabaseGuessLedger::writeCount(const std::string& key, const std::optional<GuessCount>& seen,
                                     const GuessCount& next) {
    // If another instance inserted the key first, the conflict leaves 0 rows changed and the
    // caller learns that it lost the race.
    if (!seen)
        return store_.execCount("INSERT INTO TENTALOGIN (CDCHAVETENT, QTTENTATIVA, NRMSULTTENT)"
                                " VALUES (:CHAVE, :QT, :MS) ON CONFLICT DO NOTHING",
                                {{"CHAVE", data::Value(key)},
                                 {"QT", data::Value(static_cast<std::int64_t>(next.counted))},
                                 {"MS", data::Value(next.lastMs)}}) == 1;
    // The comparison sits in the WHERE clause, so testing and writing are one statement: a count
    // changed since it was read matches no row.
    return store_.execCount("UPDATE TENTALOGIN SET QTTENTATIVA = :QT, NRMSULTTENT = :MS"
                            " WHERE CDCHAVETENT = :CHAVE AND QTTENTATIVA = :QTVISTA AND NRMSULTTENT = :MSVISTO",
                            {{"QT", data::Value(static_cast<std::int64_t>(next.counted))},
                             {"MS", data::Value(next.lastMs)},
                             {"CHAVE", data::Value(key)},
                             {"QTVISTA", data::Value(static_cast<std::int64_t>(seen->counted))},
                             {"MSVISTO", data::Value(seen->lastMs)}}) == 1;
}

void DatabaseGuessLedger::withdraw(const std::string& key) {
    Transaction transaction(store_);
    // Subtracts in SQL rather than writing back a value read earlier, so guesses counted in the
    // meantime are kept.
    store_.execCount("UPDATE TENTALOGIN SET QTTENTATIVA = QTTENTATIVA - 1 WHERE CDCHAVETENT = :CHAVE AND QTTENTATIVA > 0",
                     {{"CHAVE", data::Value(key)}});
    transaction.commit();
}

GuessThrottle::GuessThrottle(GuessPolicy policy, GuessClock clock) : policy_(policy), clock_(std::move(clock)) {}

// Gives nullopt when the guess has been counted and may be checked, or the seconds to wait when it
// is refused.
std::optional<std::chrono::seconds> GuessThrottle::take(GuessLedger& ledger, const std::string& key) const {
    const auto refusal = [](std::int64_t waitMs) {
        // Rounds up to whole seconds: 1001 ms becomes 2 s.
        return std::chrono::seconds(std::max<std::int64_t>(1, (waitMs + 999) / 1000));
    };
    std::int64_t waited = 0;
    std::optional<std::optional<GuessCount>> waitedOut;  ///< the count whose delay this guess has waited
    // Each pass either waits (bounded by the slow-down limit in all) or loses a race to a guess
    // that was counted meanwhile; a key raced that hard is refused like a throttled one.
    for (int pass = 0; pass < 64; ++pass) {
        const std::optional<GuessCount> seen = ledger.read(key);
        const std::int64_t now = clock_.nowMs();
        // A forgotten count restarts from zero, but replace must still be given the stored one in
        // seen, or its comparison would fail.
        const GuessCount current = seen && !forgotten(*seen, now, policy_.forgetAfter) ? *seen : GuessCount{};
        std::int64_t wait = 0;
        // Once its delay has been waited out, an unchanged count is not timed again; with a stored
        // time ahead of our clock the wait could otherwise repeat. A changed count starts a new
        // wait.
        if (current.counted > 0 && waitedOut != seen) {
            // Never longer than the delay itself, should another instance's clock run ahead of ours.
            const std::int64_t delay = policy_.delayAfter(current.counted).count();
            // With 3 counted and the last guess 400 ms ago, 600 ms of the 1000 remain.
            wait = std::min(delay, current.lastMs + delay - now);
        }
        if (wait > 0) {
            // The limit covers the waits of all passes together. With 5 counted and the last guess
            // 500 ms ago, 3500 ms remain, so the guess is refused with 4 s.
            if (waited + wait > policy_.slowDownLimit.count()) return refusal(wait);
            clock_.sleep(std::chrono::milliseconds(wait));
            waited += wait;
            waitedOut = seen;
            continue;
        }
        if (ledger.replace(key, seen, GuessCount{current.counted + 1, now})) return std::nullopt;
    }
    return refusal(policy_.delayAfter(policy_.freeAttempts).count());
}

PeerSlowDown::PeerSlowDown(Policy policy, GuessClock clock) : policy_(policy), clock_(std::move(clock)) {}

std::chrono::milliseconds PeerSlowDown::delay(const std::string& peer) {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(peer);
    if (found == failures_.end() || forgotten(found->second, clock_.nowMs(), policy_.forgetAfter) ||
        found->second.counted <= policy_.freeFailures)
        return std::chrono::milliseconds(0);
    // With the defaults, 10 failures cost nothing, the 11th brings 1 s, and from the 12th on it is
    // 2 s.
    return doubling(policy_.firstDelay, found->second.counted - policy_.freeFailures - 1, policy_.maxDelay);
}

void PeerSlowDown::failed(const std::string& peer) {
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_.nowMs();
    // Must come before the reference below is taken, since the sweep could erase the entry it
    // refers to.
    forgetQuiet(failures_, now, policy_.forgetAfter);
    GuessCount& count = failures_[peer];
    if (forgotten(count, now, policy_.forgetAfter)) count = {};
    ++count.counted;
    count.lastMs = now;
}

CheckQueue::Place::Place(CheckQueue& queue, std::string key) : queue_(queue), key_(std::move(key)) {
    std::unique_lock lock(queue_.mutex_);
    // Looking the key up creates its counter at zero, so a first check passes at once.
    queue_.freed_.wait(lock, [&] { return queue_.running_[key_] < queue_.limit_; });
    ++queue_.running_[key_];
}

CheckQueue::Place::~Place() {
    {
        std::lock_guard lock(queue_.mutex_);
        // Dropping the counter at zero keeps the map down to keys in use.
        if (--queue_.running_[key_] == 0) queue_.running_.erase(key_);
    }
    // Waiters of every key share one condition variable; waking just one might pick a different
    // key's waiter and leave the freed place unused.
    queue_.freed_.notify_all();
}

}  // namespace server
