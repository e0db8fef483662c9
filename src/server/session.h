#pragma once
// Sessions and login. A token is 32 random bytes shown as hex; the database keeps only its
// SHA-256 digest (table SESSAOSERV), so every server instance on one database accepts it and a
// copy of the table opens nothing. A session ends after `idleLimit` without a call.
//
// Passwords: OPERADOR.CDSENHOPER holds libsodium's crypto_pwhash_str of the upper-case password
// (the suite compares passwords in upper case). Guesses are throttled per operator and peer
// address together and per peer address alone: a guess is counted before its password is
// checked, so parallel guesses cannot all pass; after a few failures each further guess waits
// longer, up to a ceiling, and a guess during that back-off is refused unchecked (the right
// password too, but never for longer than the back-off after the last failure). A guess from
// one peer never holds up another peer, and a success takes back only its own count.
// At most a few passwords are checked at a time, each costing 64 MiB.
//
// A session is looked up in the database on every call (one prepared lookup by key), so a
// deactivated operator or a session ended on any instance sharing the database is refused at
// the next call; no instance keeps a copy that could outlive it. Its last access is written at
// most once a minute.

#include "server/store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct Session {
    std::string operatorCode;  ///< padded to 12
    std::string operatorName;
    std::string branch;        ///< the operator's default branch
    bool tiedToBranch = false; ///< OPERADOR.IDMODUFILI 'S': the operator works in `branch` only
};

/// The operators' group (OPERGRUPOP) of administrators, the one init-db gives its first
/// operator: only its members change what every operator shares, such as report models.
inline constexpr const char* kAdministratorGroup = "01";

/// A password beyond this many bytes is no password of the suite's: a login never checks one.
inline constexpr std::size_t kMaxPasswordBytes = 255;

/// Hash of a password as OPERADOR.CDSENHOPER stores it (the text is upper-cased first).
std::string hashPassword(std::string_view password);
/// Whether a typed password matches a stored hash; an empty or malformed hash never matches.
bool passwordMatches(std::string_view typed, std::string_view storedHash);
/// Operator codes are right-aligned with zeros to 12 characters ("1" -> "000000000001").
std::string padOperatorCode(std::string_view code);
/// The SHA-256 digest of a session token, in hex: how SESSAOSERV (and what refers to a session)
/// names it.
std::string tokenDigest(const std::string& token);

/// Counts password guesses per key (operator and peer, peer) in this process.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Policy {
        int freeAttempts = 3;                          ///< failures before any delay
        std::chrono::milliseconds firstDelay{1000};    ///< doubled for each further failure
        std::chrono::milliseconds maxDelay{60000};
        std::chrono::minutes forgetAfter{15};          ///< a quiet key starts again from zero
    };
    LoginThrottle();
    explicit LoginThrottle(Policy policy);

    /// True when a guess for the key may be checked now.
    bool allowed(const std::string& key, Clock::time_point now = Clock::now());
    void failed(const std::string& key, Clock::time_point now = Clock::now());
    /// The key's count starts again from zero.
    void succeeded(const std::string& key);
    /// One counted guess turned out right: it no longer counts.
    void withdraw(const std::string& key);

    /// Counts a guess against both keys at once, before it is checked; false, counting nothing,
    /// while either key is in its back-off.
    static bool countGuess(LoginThrottle& first, const std::string& firstKey, LoginThrottle& second,
                           const std::string& secondKey, Clock::time_point now = Clock::now());

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    Policy policy_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;

    bool allowedLocked(const std::string& key, Clock::time_point now);
    void failedLocked(const std::string& key, Clock::time_point now);
    std::chrono::milliseconds backOff(int failures) const;
};

class SessionManager {
public:
    explicit SessionManager(Store& store, std::chrono::minutes idleLimit = std::chrono::hours(12));

    struct LoginResult {
        std::string token;
        Session session;
    };
    /// Checks operator and password; throws rpc::BusinessError "Operador ou senha inválidos."
    /// for an unknown operator, a wrong password or a throttled attempt.
    LoginResult login(std::string_view operatorCode, std::string_view password,
                      const std::string& peerAddress);
    /// The session of a token, or nullopt when it is unknown, expired or its operator inactive.
    std::optional<Session> find(const std::string& token);
    /// Ends the session of a token on every instance: the next call with it answers 401.
    void end(const std::string& token);

    enum class Guess { Right, Wrong, Throttled };
    /// One password guess for an operator (the code as stored), throttled as described above;
    /// `purpose` keeps a login's count apart from another dialog's.
    Guess guessPassword(std::string_view purpose, const std::string& operatorCode, const std::string& peerAddress,
                        std::string_view typed, std::string_view storedHash);

private:
    Store& store_;
    std::chrono::minutes idleLimit_;
    LoginThrottle byOperator_;
    LoginThrottle byPeer_;
    std::mutex touchedMutex_;
    std::map<std::string, std::chrono::steady_clock::time_point> touched_;  ///< last access written, by token digest
};

}  // namespace server
