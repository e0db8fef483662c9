#pragma once
// Password guesses, slowed down and counted so that guessing does not pay:
//
// - Per operator (and per purpose: a login's count is not the lead-time dialog's), a guess is
//   counted before its password is checked, so that parallel guesses cannot all pass. The first
//   few go at once; after them each guess waits for its turn, doubling from one second after
//   the guess before it up to a minute. A guess whose turn is near waits for it (slowed down);
//   a farther one is refused unchecked with "Muitas tentativas; aguarde N segundos." — never
//   as a wrong password. A right guess takes back its own count. For an operator that exists
//   the count lives in the database (TENTALOGIN), shared by every server instance and kept
//   across restarts; a made-up code is counted in the process, so that it writes nothing.
// - Per peer address (an office behind one address, or everybody behind a proxy), failures only
//   slow the address's next guesses down, by at most a couple of seconds: no address can make
//   the server refuse another operator's right password.
// - Checks of one operator in one process run a few at a time, the rest queue: a guess being
//   checked is no failure yet, so simultaneous right logins all pass.

#include "server/store.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace server {

struct GuessPolicy {
    int freeAttempts = 3;                          ///< counted guesses before any wait
    std::chrono::milliseconds firstDelay{1000};    ///< doubled for each further guess
    std::chrono::milliseconds maxDelay{60000};
    std::chrono::milliseconds slowDownLimit{2000}; ///< a nearer turn is waited for; a farther one refused
    std::chrono::minutes forgetAfter{15};          ///< a quiet key starts again from zero
    /// How long after the last of `counted` guesses the next one may be checked.
    std::chrono::milliseconds delayAfter(int counted) const;
};

/// The guesses counted for one key, and when the last of them was (milliseconds of the wall
/// clock, which every instance on one database shares).
struct GuessCount {
    int counted = 0;
    std::int64_t lastMs = 0;
    bool operator==(const GuessCount&) const = default;
};

/// Where guesses are counted. replace() is a compare-and-set, so that two checks racing (two
/// threads, two server instances) never both take the same turn.
class GuessLedger {
public:
    virtual ~GuessLedger() = default;
    virtual std::optional<GuessCount> read(const std::string& key) = 0;
    /// Sets the key's count to `next` if it still is `seen` (nullopt: none yet); false otherwise.
    virtual bool replace(const std::string& key, const std::optional<GuessCount>& seen, const GuessCount& next) = 0;
    /// One counted guess turned out right: it no longer counts.
    virtual void withdraw(const std::string& key) = 0;
};

/// Counts in this process; forgets quiet keys so that a stream of made-up codes cannot grow it.
class MemoryGuessLedger final : public GuessLedger {
public:
    explicit MemoryGuessLedger(std::chrono::minutes forgetAfter = std::chrono::minutes(15));
    std::optional<GuessCount> read(const std::string& key) override;
    bool replace(const std::string& key, const std::optional<GuessCount>& seen, const GuessCount& next) override;
    void withdraw(const std::string& key) override;

private:
    std::chrono::minutes forgetAfter_;
    std::mutex mutex_;
    std::map<std::string, GuessCount> counts_;
};

/// Counts in the table TENTALOGIN of the server's database.
class DatabaseGuessLedger final : public GuessLedger {
public:
    explicit DatabaseGuessLedger(Store& store) : store_(store) {}
    std::optional<GuessCount> read(const std::string& key) override;
    bool replace(const std::string& key, const std::optional<GuessCount>& seen, const GuessCount& next) override;
    void withdraw(const std::string& key) override;

private:
    Store& store_;
    bool writeCount(const std::string& key, const std::optional<GuessCount>& seen, const GuessCount& next);
};

/// The wall clock and the wait, which tests replace.
struct GuessClock {
    std::function<std::int64_t()> nowMs;
    std::function<void(std::chrono::milliseconds)> sleep;
    static GuessClock system();
};

/// Gives guesses of a key their turn by a ledger's counts.
class GuessThrottle {
public:
    explicit GuessThrottle(GuessPolicy policy = {}, GuessClock clock = GuessClock::system());

    /// Waits for the guess's turn and counts it, when that turn is within the slow-down limit;
    /// otherwise counts nothing and gives how long until a guess would be taken (whole seconds,
    /// at least one).
    std::optional<std::chrono::seconds> take(GuessLedger& ledger, const std::string& key) const;

private:
    GuessPolicy policy_;
    GuessClock clock_;
};

/// Failures of one peer address slow its next guesses down; they never refuse one.
class PeerSlowDown {
public:
    struct Policy {
        int freeFailures = 10;
        std::chrono::milliseconds firstDelay{1000};
        std::chrono::milliseconds maxDelay{2000};
        std::chrono::minutes forgetAfter{15};
    };
    explicit PeerSlowDown(Policy policy, GuessClock clock = GuessClock::system());
    PeerSlowDown() : PeerSlowDown(Policy{}) {}

    /// How long the peer's next guess waits before it is checked.
    std::chrono::milliseconds delay(const std::string& peer);
    void failed(const std::string& peer);

private:
    Policy policy_;
    GuessClock clock_;
    std::mutex mutex_;
    std::map<std::string, GuessCount> failures_;
};

/// At most `limit` checks of one key at a time in this process; the others wait their turn.
class CheckQueue {
public:
    explicit CheckQueue(int limit) : limit_(limit) {}

    class Place {
    public:
        Place(CheckQueue& queue, std::string key);
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        CheckQueue& queue_;
        std::string key_;
    };

private:
    int limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::map<std::string, int> running_;
};

}  // namespace server
