#pragma once
// Sessions and login. A token is 32 random bytes shown as hex; the database keeps only its
// SHA-256 digest (table SESSAOSERV), so every server instance on one database accepts it and a
// copy of the table opens nothing. A session ends after `idleLimit` without a call.
//
// Passwords: OPERADOR.CDSENHOPER holds libsodium's crypto_pwhash_str of the upper-case password
// (the suite compares passwords in upper case). Guesses are throttled per operator, across every
// instance, and slowed per peer address (login_throttle.h). At most a few passwords are checked
// at a time, each costing 64 MiB.
//
// A session is looked up in the database on every call (one prepared lookup by key), so a
// deactivated operator or a session ended on any instance sharing the database is refused at
// the next call; no instance keeps a copy that could outlive it. Its last access is written at
// most once a minute.

#include "server/login_throttle.h"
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

class SessionManager {
public:
    explicit SessionManager(Store& store, std::chrono::minutes idleLimit = std::chrono::hours(12));

    struct LoginResult {
        std::string token;
        Session session;
    };
    /// Checks operator and password; throws rpc::BusinessError "Operador ou senha inválidos."
    /// for an unknown operator or a wrong password, and "Muitas tentativas; aguarde N segundos."
    /// for a guess refused unchecked by the throttle.
    LoginResult login(std::string_view operatorCode, std::string_view password,
                      const std::string& peerAddress);
    /// The session of a token, or nullopt when it is unknown, expired or its operator inactive.
    std::optional<Session> find(const std::string& token);
    /// Ends the session of a token on every instance: the next call with it answers 401.
    void end(const std::string& token);

    /// One password guess for an operator (the code as stored; `known`: a registered one),
    /// throttled as login_throttle.h says; `purpose` keeps a login's count apart from another
    /// dialog's. Whether the password is right; throws rpc::BusinessError "Muitas tentativas;
    /// aguarde N segundos." when the guess is refused unchecked.
    bool guessPassword(std::string_view purpose, const std::string& operatorCode, bool known,
                       const std::string& peerAddress, std::string_view typed, std::string_view storedHash);

private:
    Store& store_;
    std::chrono::minutes idleLimit_;
    GuessThrottle throttle_;
    DatabaseGuessLedger registered_;  ///< guesses on operators that exist: shared by every instance
    MemoryGuessLedger madeUp_;        ///< guesses on codes of no operator
    PeerSlowDown peers_;
    CheckQueue checks_;
    std::mutex touchedMutex_;
    std::map<std::string, std::chrono::steady_clock::time_point> touched_;  ///< last access written, by token digest
};

}  // namespace server
