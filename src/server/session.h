#pragma once
// Sessions and login. A token is 32 random bytes shown as hex; the database keeps only its
// SHA-256 digest (table SESSAOSERV), so every server instance on one database accepts it and a
// copy of the table opens nothing. A session ends after `idleLimit` without a call.
//
// Passwords: OPERADOR.CDSENHOPER holds libsodium's crypto_pwhash_str of the upper-case password
// (the suite compares passwords in upper case). Failed attempts are throttled per operator and
// per peer address: after a few failures each further attempt waits longer, up to a ceiling,
// and a throttled attempt is refused without looking at the password.

#include "server/store.h"

#include <chrono>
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
};

/// Hash of a password as OPERADOR.CDSENHOPER stores it (the text is upper-cased first).
std::string hashPassword(std::string_view password);
/// Whether a typed password matches a stored hash; an empty or malformed hash never matches.
bool passwordMatches(std::string_view typed, std::string_view storedHash);
/// Operator codes are right-aligned with zeros to 12 characters ("1" -> "000000000001").
std::string padOperatorCode(std::string_view code);
/// The SHA-256 digest of a session token, in hex: how SESSAOSERV (and what refers to a session)
/// names it.
std::string tokenDigest(const std::string& token);

/// Counts failed password attempts per key (operator code, peer address) in this process.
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

    /// True when an attempt for the key may be checked now.
    bool allowed(const std::string& key, Clock::time_point now = Clock::now());
    void failed(const std::string& key, Clock::time_point now = Clock::now());
    void succeeded(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    Policy policy_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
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
    /// The session of a token, or nullopt when it is unknown or expired.
    std::optional<Session> find(const std::string& token);

    LoginThrottle& throttle() { return throttle_; }

private:
    Store& store_;
    std::chrono::minutes idleLimit_;
    LoginThrottle throttle_;
    struct Cached {
        Session session;
        std::chrono::steady_clock::time_point checked;
    };
    std::mutex cacheMutex_;
    std::map<std::string, Cached> cache_;  ///< by token digest, re-checked after a minute
};

}  // namespace server
