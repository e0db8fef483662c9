/*
 * Exercises the login from its parts up to a whole server. The first tests take password hashing,
 * code padding, the guess throttle, the slow-down by address and the check queue alone, with
 * FakeClock in place of real waiting where delays are measured. The LoginTest cases then go
 * through RPC on each engine. A guess is counted under the operator's code and is let through,
 * made to wait or refused before the password is looked at, while failures from an address only
 * add delay. Counts and sessions live in the database, so further instances opened on it must see
 * them.
 */
#include "server_test_support.h"

#include "rpc/errors.h"
#include "server/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace server {
namespace {

using testing::kDemoOperator;
using testing::kDemoPassword;
using testing::ServerTest;

// Upper case is applied to both sides, so three spellings of SENHA1 match one hash. Blanks count:
// the trailing one in the last case is enough to fail.
TEST(PasswordHash, MatchesTheTypedTextInUpperCaseOnly) {
    const std::string hash = hashPassword("Senha1");
    EXPECT_NE(hash.find("$argon2"), std::string::npos);
    EXPECT_EQ(hash.find("SENHA1"), std::string::npos);
    struct Case {
        const char* typed;
        bool matches;
    };
    for (const Case& c : {Case{"SENHA1", true}, Case{"senha1", true}, Case{"Senha1", true}, Case{"SENHA2", false},
                          Case{"", false}, Case{"SENHA1 ", false}}) {
        EXPECT_EQ(passwordMatches(c.typed, hash), c.matches) << c.typed;
    }
    EXPECT_FALSE(passwordMatches("", ""));
    EXPECT_FALSE(passwordMatches("SENHA1", "SENHA1"));  // a stored clear text never matches
    EXPECT_NE(hashPassword("Senha1"), hash);            // salted
}

// An empty code stays empty, so a blank field is not turned into a code of twelve zeros.
TEST(OperatorCode, IsPaddedToTwelve) {
    EXPECT_EQ(padOperatorCode("1"), "000000000001");
    EXPECT_EQ(padOperatorCode("000000000001"), "000000000001");
    EXPECT_EQ(padOperatorCode(""), "");
}

/// A clock that moves only when a guess waits, and remembers the waits.
struct FakeClock {
    std::int64_t now = 1'000'000'000;
    std::vector<std::int64_t> waits;
    // Both functions hold a pointer to this object, so it must outlive the throttle that uses them
    // and stay where it is.
    GuessClock clock() {
        return {[this] { return now; },
                [this](std::chrono::milliseconds wait) {
                    waits.push_back(wait.count());
                    now += wait.count();
                }};
    }
};

// Counting from the clock's start, three guesses at 0 are free, the fourth sleeps until 1 s and
// the fifth until 3 s. At 3.1 s the sixth still owes 3.9 of its 4 seconds, more than take sleeps
// through, so it is refused with the wait rounded up to 4.
TEST(GuessThrottle, FreeGuessesThenSlowerOnesThenRefusalsThatSayTheWait) {
    FakeClock time;
    const GuessThrottle throttle(GuessPolicy{}, time.clock());
    MemoryGuessLedger ledger;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(throttle.take(ledger, "operador:2"), std::nullopt);
    EXPECT_TRUE(time.waits.empty());
    EXPECT_EQ(throttle.take(ledger, "operador:2"), std::nullopt);  // the fourth waits a second
    EXPECT_EQ(throttle.take(ledger, "operador:2"), std::nullopt);  // the fifth two
    EXPECT_EQ(time.waits, (std::vector<std::int64_t>{1000, 2000}));
    time.now += 100;
    EXPECT_EQ(throttle.take(ledger, "operador:2"), std::chrono::seconds(4));  // refused unchecked: 3.9 s to go
    EXPECT_EQ(ledger.read("operador:2")->counted, 5);
    EXPECT_EQ(throttle.take(ledger, "operador:3"), std::nullopt);  // another key is not held up
    // A count written by an instance whose clock runs a minute ahead waits no longer than its delay.
    ASSERT_TRUE(ledger.replace("operador:4", std::nullopt, GuessCount{3, time.now + 60000}));
    // Three are counted, so this is the fourth guess and owes one second; taking the stored time
    // at its word would make it 61.
    EXPECT_EQ(throttle.take(ledger, "operador:4"), std::nullopt);
    EXPECT_EQ(time.waits.back(), 1000);
    ledger.withdraw("operador:2");  // a right guess gives its count back
    time.now += 2000;
    EXPECT_EQ(throttle.take(ledger, "operador:2"), std::nullopt);
    time.now += 15 * 60 * 1000 + 1;  // a quiet quarter of an hour forgets
    EXPECT_EQ(throttle.take(ledger, "operador:2"), std::nullopt);
    EXPECT_EQ(ledger.read("operador:2")->counted, 1);
}

TEST(GuessThrottle, RacingGuessesNeverShareATurn) {
    GuessPolicy noWaiting;
    // With a limit of 0 a guess that owes a wait is refused instead of sleeping, so the free ones
    // are what gets through.
    noWaiting.slowDownLimit = std::chrono::milliseconds(0);
    const GuessThrottle throttle(noWaiting);
    MemoryGuessLedger ledger;
    std::atomic<int> taken{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < 32; ++i)
        guesses.emplace_back([&] {
            // An empty answer from take means the guess may go ahead. If reading and raising the
            // count were separate steps, two threads could both see 2 and both take the third
            // turn.
            if (!throttle.take(ledger, "operador:2")) ++taken;
        });
    for (auto& guess : guesses) guess.join();
    EXPECT_EQ(taken.load(), 3);
    EXPECT_EQ(ledger.read("operador:2")->counted, 3);
}

TEST(PeerSlowDown, FailuresOfAnAddressSlowItDownByAtMostTwoSeconds) {
    FakeClock time;
    PeerSlowDown peers(PeerSlowDown::Policy{}, time.clock());
    // Ten failures cost nothing, the eleventh brings one second, and fifty more, 61 in all, stay
    // at the cap of two.
    for (int i = 0; i < 10; ++i) peers.failed("10.0.0.1");
    EXPECT_EQ(peers.delay("10.0.0.1").count(), 0);
    peers.failed("10.0.0.1");
    EXPECT_EQ(peers.delay("10.0.0.1").count(), 1000);
    for (int i = 0; i < 50; ++i) peers.failed("10.0.0.1");
    EXPECT_EQ(peers.delay("10.0.0.1").count(), 2000);
    EXPECT_EQ(peers.delay("10.0.0.2").count(), 0);
    time.now += 15 * 60 * 1000 + 1;
    EXPECT_EQ(peers.delay("10.0.0.1").count(), 0);
}

TEST(CheckQueue, LetsALimitedNumberOfChecksOfOneKeyRunAtATime) {
    CheckQueue queue(3);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> checks;
    for (int i = 0; i < 24; ++i)
        checks.emplace_back([&, i] {
            const CheckQueue::Place place(queue, i % 2 ? "a" : "b");
            const int now = ++inside;
            // Raises most to now unless another thread has already stored as much. A failed
            // exchange reloads seen, so the condition is tested against the latest value.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Goes down while the place is still held; after its release the next thread could be
            // counted beside this one and push most over the limit.
            --inside;
        });
    for (auto& check : checks) check.join();
    EXPECT_LE(most.load(), 6);  // three of each key
    EXPECT_GE(most.load(), 2);
}

class LoginTest : public ServerTest {
protected:
    /// A login as if made from another address (the same dispatch the HTTP server runs).
    rpc::Answer loginFrom(const std::string& peer, const char* operatorCode, const char* password) {
        // The context is filled in by hand because a network client can't choose the address it
        // comes from. Context, body and decoding have to use the same encoding.
        rpc::CallContext context;
        context.object = "suite";
        context.method = "Login";
        context.remoteAddress = peer;
        context.encoding = rpc::Encoding::Json;
        const auto reply =
            server().rpcServer().dispatch(context, rpc::encode(rpc::Array{operatorCode, password}, rpc::Encoding::Json));
        return rpc::decodeAnswer(reply.body, rpc::Encoding::Json);
    }
};

TEST_P(LoginTest, AnswersTheOperatorBranchAndPicture) {
    auto client = newClient();
    const rpc::Answer answer = client->call("suite", "Login", {"1", "encomenda"});
    ASSERT_TRUE(answer.ok()) << *answer.error;
    const auto& result = answer.result;
    EXPECT_EQ(result.member("token")->asText().size(), 64u);
    EXPECT_EQ(result.member("CDOPERADOR")->asText(), kDemoOperator);
    EXPECT_EQ(result.member("NMOPERADOR")->asText(), "Administrador");
    EXPECT_EQ(result.member("CDFILIAL")->asText(), "0001");
    EXPECT_EQ(result.member("NMFILIAL")->asText(), "Matriz Pinheiros");
    EXPECT_FALSE(result.member("MODUFILI")->asBool());
    EXPECT_EQ(result.member("DBPICT")->asText(), "9.99.999;1;_");
    EXPECT_EQ(result.member("NIVEIS")->asInteger(), 3);

    const rpc::Answer tied = client->call("suite", "Login", {"3", kDemoPassword});
    ASSERT_TRUE(tied.ok());
    EXPECT_TRUE(tied.result.member("MODUFILI")->asBool());
    EXPECT_EQ(tied.result.member("CDFILIAL")->asText(), "0002");
}

TEST_P(LoginTest, RefusesWrongOperatorsPasswordsAndInactiveOperators) {
    auto client = newClient();
    struct Case {
        const char* operatorCode;
        const char* password;
    };
    // One text answers an unknown code, a wrong password and an inactive operator, so a caller
    // can't tell which it was. Each code is tried once and stays within its free guesses.
    for (const Case& c : {Case{"1", "errada"}, Case{"999", kDemoPassword}, Case{"4", kDemoPassword}, Case{"", ""},
                          Case{"1' OR '1'='1", "x' OR '1'='1"}}) {
        const rpc::Answer answer = client->call("suite", "Login", {c.operatorCode, c.password});
        ASSERT_FALSE(answer.ok()) << c.operatorCode;
        EXPECT_EQ(*answer.error, "Operador ou senha inválidos.");
        EXPECT_EQ(answer.httpStatus, 200);
    }
}

/// The answer of a login refused for the throttle: never the wrong-password text.
void expectThrottled(const rpc::Answer& answer) {
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.httpStatus, 200);
    // The number of seconds depends on timing, so the text is checked at its two ends.
    EXPECT_TRUE(answer.error->starts_with("Muitas tentativas; aguarde ") && answer.error->ends_with(" segundos."))
        << *answer.error;
}

TEST_P(LoginTest, ARightPasswordRefusedForTheThrottleIsToldToWait) {
    auto client = newClient();
    // Three free guesses, then one a second later and one two seconds after that.
    for (int i = 0; i < 5; ++i) {
        const rpc::Answer wrong = client->call("suite", "Login", {"2", "errada"});
        ASSERT_FALSE(wrong.ok());
        EXPECT_EQ(*wrong.error, "Operador ou senha inválidos.");
    }
    // The sixth guess owes four seconds, so it is turned away before the password is checked,
    // right as it is.
    expectThrottled(client->call("suite", "Login", {"2", kDemoPassword}));
}

TEST_P(LoginTest, WrongGuessesFromAnAddressOnlySlowARightLoginDown) {
    // Twelve failures on made-up operators from one office: its clerk still gets in.
    for (int i = 0; i < 12; ++i) {
        // Twelve different codes, 900 to 911, keep each operator's count at one while the address
        // passes its ten free failures. The temporary string behind c_str() lives until the call
        // returns.
        const rpc::Answer guess = loginFrom("10.5.5.5", std::to_string(900 + i).c_str(), "x");
        ASSERT_FALSE(guess.ok());
        EXPECT_EQ(*guess.error, "Operador ou senha inválidos.");
    }
    const rpc::Answer clerk = loginFrom("10.5.5.5", "1", kDemoPassword);
    EXPECT_TRUE(clerk.ok()) << *clerk.error;
    // Made-up codes leave nothing in the database.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM TENTALOGIN WHERE CDCHAVETENT <> 'operador:000000000001'")->toInteger(), 0);
}

TEST_P(LoginTest, SimultaneousRightLoginsAllPass) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> clerks;
    for (int i = 0; i < 32; ++i)
        clerks.emplace_back([&] {
            // 32 logins of one operator go far beyond three free guesses, so a right login must
            // not leave its count behind.
            const rpc::Answer answer = newClient()->call("suite", "Login", {"1", kDemoPassword});
            if (answer.ok())
                ++accepted;
            else
                ADD_FAILURE() << *answer.error;
        });
    for (auto& clerk : clerks) clerk.join();
    EXPECT_EQ(accepted.load(), 32);
}

TEST_P(LoginTest, GuessesFromManyAddressesOnTwoInstancesShareOneCountThatOutlivesThem) {
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    // Not started on a port: dispatch is called on it directly. It opens the same database as
    // server(), whereas a count kept in memory would give each instance its own free guesses.
    ApplicationServer other(options);
    // The probe: four guesses from each of thirty addresses, spread over two instances.
    int checked = 0;
    for (int guess = 0; guess < 120; ++guess) {
        rpc::CallContext context;
        context.object = "suite";
        context.method = "Login";
        // Four guesses an address stay below the ten free failures, so the slow-down by address
        // plays no part and the operator's count decides.
        context.remoteAddress = "10.7.0." + std::to_string(guess % 30);
        context.encoding = rpc::Encoding::Json;
        ApplicationServer& instance = guess % 2 ? other : server();
        const auto reply = instance.rpcServer().dispatch(
            context, rpc::encode(rpc::Array{"2", "palpite" + std::to_string(guess)}, rpc::Encoding::Json));
        const rpc::Answer answer = rpc::decodeAnswer(reply.body, rpc::Encoding::Json);
        ASSERT_FALSE(answer.ok());
        if (*answer.error == "Operador ou senha inválidos.")
            ++checked;
        else
            expectThrottled(answer);
    }
    // Three free, then one after each delay (1, 2, 4 s...) that passes while the guesses go on:
    // the probe had all 120 checked in 7.6 s.
    EXPECT_LE(checked, 7);
    // An instance started afresh reads the same count.
    ApplicationServer restarted(options);
    rpc::CallContext context;
    context.object = "suite";
    context.method = "Login";
    // A new address and the right password: what refuses this login is the count stored for
    // operator 2.
    context.remoteAddress = "10.8.0.1";
    context.encoding = rpc::Encoding::Json;
    const auto reply = restarted.rpcServer().dispatch(context, rpc::encode(rpc::Array{"2", kDemoPassword}, rpc::Encoding::Json));
    expectThrottled(rpc::decodeAnswer(reply.body, rpc::Encoding::Json));
}

TEST_P(LoginTest, AnOperatorDeactivatedIsRefusedAtTheNextCall) {
    EXPECT_TRUE(client().call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
    // The session opened before this is still there, so the refusal shows that the operator's
    // state is looked at after login too.
    store().execCount("UPDATE OPERADOR SET IDOPERATIVO = 'N' WHERE CDOPERADOR = :C", {{"C", data::Value(kDemoOperator)}});
    EXPECT_THROW(client().call("suite", "AcessoOperEmpresa", {"01"}), rpc::SessionError);
}

TEST_P(LoginTest, KeepsOnlyTheTokenDigestAndRefusesUnknownTokens) {
    // The token as the client holds it must not be found; the count of one below shows that the
    // table isn't simply empty.
    const auto stored = store().scalar("SELECT COUNT(*) FROM SESSAOSERV WHERE CDTOKENHASH = :T", {{"T", data::Value(token())}});
    EXPECT_EQ(stored->toInteger(), 0);
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM SESSAOSERV")->toInteger(), 1);

    for (const std::string& bad : {std::string(), std::string(64, 'a'), token().substr(1), token() + "0"}) {
        auto client = newClient();
        client->setToken(bad);
        EXPECT_THROW(client->call("suite", "AcessoOperEmpresa", {"01"}), rpc::SessionError) << bad;
    }
    EXPECT_TRUE(client().call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
}

TEST_P(LoginTest, SessionsOutliveTheServerButNotTheirIdleLimit) {
    SessionManager another(store());
    const auto found = another.find(token());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->operatorCode, kDemoOperator);
    EXPECT_EQ(found->branch, "0001");

    store().execCount("UPDATE SESSAOSERV SET DTHRULTACESSO = :OLD", {{"OLD", data::Value("2000-01-01 00:00:00")}});
    // A manager made after the change has only the stored row to go by, and its last access lies
    // far past the idle limit.
    SessionManager afterIdle(store());
    EXPECT_FALSE(afterIdle.find(token()));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
