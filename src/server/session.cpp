#include "server/session.h"
#include "server/clock.h"

#include "rpc/errors.h"

#include <QString>

#include <sodium.h>

#include <semaphore>
#include <stdexcept>
#include <thread>

namespace server {
namespace {

constexpr const char* kLoginRefused = "Operador ou senha inválidos.";

/// Each check takes 64 MiB for a tenth of a second: a few at a time bound the memory that a
/// crowd of guesses from many peers can take.
std::counting_semaphore<> passwordChecks(4);

// Holds one of the four places for as long as it lives; a fifth check waits in the constructor.
// The destructor gives the place back even when the check throws. Copying is ruled out because a
// copy would release a place it never took.
struct PasswordCheckSlot {
    PasswordCheckSlot() { passwordChecks.acquire(); }
    ~PasswordCheckSlot() { passwordChecks.release(); }
    PasswordCheckSlot(const PasswordCheckSlot&) = delete;
    PasswordCheckSlot& operator=(const PasswordCheckSlot&) = delete;
};

void ensureSodium() {
    // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on failure,
    // so anything from 0 up is good. The static keeps the outcome, failure included, for later
    // calls.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium não pôde ser iniciada.");
}

// Goes through QString so that letters outside ASCII change too, "ç" to "Ç". Hashing and checking
// both use it: if its result changed, stored hashes would stop matching.
std::string upper(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

std::string hex(const unsigned char* bytes, std::size_t size) {
    std::string text(size * 2, '\0');
    // sodium_bin2hex also writes a closing zero, which lands on the string's own terminator; that
    // is why the size passed is one more than the text's.
    sodium_bin2hex(text.data(), text.size() + 1, bytes, size);
    return text;
}

}  // namespace

// No salt, so that one token always gives one digest and can be found by equality. That is enough
// for a random token, though it would not be for a password.
std::string tokenDigest(const std::string& token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return hex(digest, sizeof digest);
}

std::string hashPassword(std::string_view password) {
    ensureSodium();
    const std::string typed = upper(password);
    char hash[crypto_pwhash_STRBYTES];
    // The result carries its own random salt and cost settings, so hashing one password twice
    // gives different texts. Use passwordMatches to compare, never equality.
    if (crypto_pwhash_str(hash, typed.data(), typed.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Memória insuficiente para calcular o hash da senha.");
    return hash;
}

bool passwordMatches(std::string_view typed, std::string_view storedHash) {
    ensureSodium();
    // STRBYTES counts the closing zero, so a text of that length or more cannot be a hash made
    // here.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    // The library needs a zero-terminated string, which a string_view does not promise.
    const std::string hash(storedHash);
    const std::string text = upper(typed);
    return crypto_pwhash_str_verify(hash.c_str(), text.data(), text.size()) == 0;
}

std::string padOperatorCode(std::string_view code) {
    // An empty code stays empty so that login can refuse it instead of looking up twelve zeros.
    if (code.empty() || code.size() >= 12) return std::string(code);
    return std::string(12 - code.size(), '0') + std::string(code);
}

SessionManager::SessionManager(Store& store, std::chrono::minutes idleLimit)
    : store_(store), idleLimit_(idleLimit), registered_(store), checks_(GuessPolicy{}.freeAttempts) {}

bool SessionManager::guessPassword(std::string_view purpose, const std::string& operatorCode, bool known,
                                   const std::string& peerAddress, std::string_view typed, std::string_view storedHash) {
    const std::string key = std::string(purpose) + ":" + operatorCode;
    // No more checks of one operator at a time than its free guesses: those being checked are
    // counted already, and a right one gives its count back before the next in the queue reads it.
    const CheckQueue::Place place(checks_, key);
    GuessLedger& ledger = known ? static_cast<GuessLedger&>(registered_) : madeUp_;
    if (const auto wait = throttle_.take(ledger, key))
        throw rpc::BusinessError("Muitas tentativas; aguarde " + std::to_string(wait->count()) + " segundos.");
    if (const auto slower = peers_.delay(peerAddress); slower.count() > 0) std::this_thread::sleep_for(slower);
    bool right = false;
    if (typed.size() <= kMaxPasswordBytes) {
        const PasswordCheckSlot slot;
        right = passwordMatches(typed, storedHash);
    }
    if (!right) {
        peers_.failed(peerAddress);
        return false;
    }
    ledger.withdraw(key);
    return true;
}

SessionManager::LoginResult SessionManager::login(std::string_view operatorCode, std::string_view password,
                                                  const std::string& peerAddress) {
    const std::string code = padOperatorCode(operatorCode);
    if (code.empty() || code.size() > 12) throw rpc::BusinessError(kLoginRefused);

    const data::DataPacket found = store_.select(
        "SELECT O.CDOPERADOR, O.NMOPERADOR, O.CDSENHOPER, O.CDFILIAL, O.IDMODUFILI FROM OPERADOR O"
        " WHERE O.CDOPERADOR = :CDOPERADOR AND O.IDOPERATIVO = 'S'",
        {{"CDOPERADOR", data::Value(code)}},
        {data::textField("CDOPERADOR", 12), data::textField("NMOPERADOR", 40), data::textField("CDSENHOPER", 255),
         data::textField("CDFILIAL", 4), data::textField("IDMODUFILI", 1)});
    // An unknown operator costs the same hash work as a wrong password, so timing tells nothing.
    static const std::string decoy = hashPassword("\x01");
    const std::string stored = found.rowCount() == 1 ? found.value(0, "CDSENHOPER").toString() : decoy;
    const bool known = found.rowCount() == 1;
    if (!guessPassword("operador", code, known, peerAddress, password, stored) || !known)
        throw rpc::BusinessError(kLoginRefused);

    ensureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    LoginResult result;
    result.token = hex(bytes, sizeof bytes);
    result.session = {code, found.value(0, "NMOPERADOR").toString(), found.value(0, "CDFILIAL").toString(),
                      found.value(0, "IDMODUFILI").toString() == "S"};
    const std::string now = localNowText();
    {
        Transaction transaction(store_);
        // Old sessions of every operator are swept here, the only moment sessions are written.
        const std::string oldest = localNowText(static_cast<std::int64_t>(idleLimit_.count()) * 60);
        store_.execCount("DELETE FROM SESSAOSERV WHERE DTHRULTACESSO < :LIMITE", {{"LIMITE", data::Value(oldest)}});
        store_.execCount(
            "INSERT INTO SESSAOSERV (CDTOKENHASH, CDOPERADOR, CDFILIAL, DTHRCRIACAO, DTHRULTACESSO)"
            " VALUES (:HASH, :CDOPERADOR, :CDFILIAL, :AGORA, :AGORA)",
            {{"HASH", data::Value(tokenDigest(result.token))}, {"CDOPERADOR", data::Value(code)},
             {"CDFILIAL", result.session.branch.empty() ? data::Value() : data::Value(result.session.branch)},
             {"AGORA", data::Value(now)}});
        transaction.commit();
    }
    return result;
}

std::optional<Session> SessionManager::find(const std::string& token) {
    if (token.size() != 64) return std::nullopt;
    const std::string digest = tokenDigest(token);
    const std::string limit = localNowText(static_cast<std::int64_t>(idleLimit_.count()) * 60);
    // A lookup by key on a statement kept prepared: every call of every instance asks the
    // database, the only place that knows whether another instance ended the session.
    const auto found = store_.firstRow(
        "SELECT S.CDOPERADOR, O.NMOPERADOR, O.CDFILIAL, O.IDMODUFILI FROM SESSAOSERV S"
        " JOIN OPERADOR O ON O.CDOPERADOR = S.CDOPERADOR"
        " WHERE S.CDTOKENHASH = :HASH AND S.DTHRULTACESSO >= :LIMITE AND O.IDOPERATIVO = 'S'",
        {{"HASH", data::Value(digest)}, {"LIMITE", data::Value(limit)}});
    if (!found || found->size() != 4) return std::nullopt;
    Session session{(*found)[0].toString(), (*found)[1].toString(), (*found)[2].toString(), (*found)[3].toString() == "S"};
    // The last access needs minutes, not calls: it is written at most once a minute per session.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(touchedMutex_);
        const auto last = touched_.find(digest);
        if (last != touched_.end() && now - last->second < std::chrono::minutes(1)) return session;
        if (touched_.size() > 10000) touched_.clear();
        touched_[digest] = now;
    }
    try {
        store_.execCount("UPDATE SESSAOSERV SET DTHRULTACESSO = :AGORA WHERE CDTOKENHASH = :HASH",
                         {{"AGORA", data::Value(localNowText())}, {"HASH", data::Value(digest)}});
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const StoreError&) {
        // Bookkeeping only: a store that cannot write still serves its reads (GET /health says it).
    }
    return session;
}

void SessionManager::end(const std::string& token) {
    const std::string digest = tokenDigest(token);
    store_.execCount("DELETE FROM SESSAOSERV WHERE CDTOKENHASH = :HASH", {{"HASH", data::Value(digest)}});
    std::lock_guard lock(touchedMutex_);
    touched_.erase(digest);
}

}  // namespace server
