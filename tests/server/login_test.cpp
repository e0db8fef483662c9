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

TEST(OperatorCode, IsPaddedToTwelve) {
    EXPECT_EQ(padOperatorCode("1"), "000000000001");
    EXPECT_EQ(padOperatorCode("000000000001"), "000000000001");
    EXPECT_EQ(padOperatorCode(""), "");
}

TEST(LoginThrottle, DelaysGrowAfterTheFreeAttemptsAndSuccessForgets) {
    LoginThrottle::Policy policy;
    policy.freeAttempts = 2;
    policy.firstDelay = std::chrono::seconds(1);
    policy.maxDelay = std::chrono::seconds(4);
    LoginThrottle throttle(policy);
    auto t = LoginThrottle::Clock::time_point{} + std::chrono::hours(1);
    const std::string key = "operador:1";
    throttle.failed(key, t);
    throttle.failed(key, t);
    EXPECT_TRUE(throttle.allowed(key, t));
    throttle.failed(key, t);  // third failure: 1 s
    EXPECT_FALSE(throttle.allowed(key, t + std::chrono::milliseconds(999)));
    EXPECT_TRUE(throttle.allowed(key, t + std::chrono::seconds(1)));
    t += std::chrono::seconds(1);
    throttle.failed(key, t);  // fourth: 2 s
    EXPECT_FALSE(throttle.allowed(key, t + std::chrono::milliseconds(1999)));
    t += std::chrono::seconds(2);
    for (int i = 0; i < 5; ++i) throttle.failed(key, t);  // capped at 4 s
    EXPECT_TRUE(throttle.allowed(key, t + std::chrono::seconds(4)));
    EXPECT_TRUE(throttle.allowed("operador:2", t));
    throttle.succeeded(key);
    EXPECT_TRUE(throttle.allowed(key, t));
    throttle.failed(key, t);
    EXPECT_TRUE(throttle.allowed(key, t));
}

TEST(LoginThrottle, GuessesAreCountedBeforeTheyAreChecked) {
    LoginThrottle byOperator;  // three free failures
    LoginThrottle::Policy lenient;
    lenient.freeAttempts = 10;
    LoginThrottle byPeer(lenient);
    const auto t = LoginThrottle::Clock::time_point{} + std::chrono::hours(1);
    std::atomic<int> checked{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < 32; ++i)
        guesses.emplace_back([&] {
            if (LoginThrottle::countGuess(byOperator, "operador:2@p", byPeer, "origem:p", t)) ++checked;
        });
    for (auto& guess : guesses) guess.join();
    EXPECT_EQ(checked.load(), 4);  // the three free ones and the one that starts the back-off
    // Refused guesses counted nothing: the back-off ends one second after the fourth guess.
    EXPECT_TRUE(byOperator.allowed("operador:2@p", t + std::chrono::seconds(1)));
    EXPECT_TRUE(byPeer.allowed("origem:p", t));
}

TEST(LoginThrottle, ARightGuessTakesBackOnlyItsOwnCount) {
    LoginThrottle::Policy policy;
    policy.freeAttempts = 2;
    LoginThrottle byPeer(policy);
    const auto t = LoginThrottle::Clock::time_point{} + std::chrono::hours(1);
    byPeer.failed("origem:p", t);
    byPeer.failed("origem:p", t);
    byPeer.failed("origem:p", t);  // a right guess, counted first
    byPeer.withdraw("origem:p");
    EXPECT_TRUE(byPeer.allowed("origem:p", t));
    byPeer.failed("origem:p", t);  // the two earlier failures still count
    EXPECT_FALSE(byPeer.allowed("origem:p", t));
}

class LoginTest : public ServerTest {
protected:
    /// A login as if made from another address (the same dispatch the HTTP server runs).
    rpc::Answer loginFrom(const std::string& peer, const char* operatorCode, const char* password) {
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
    for (const Case& c : {Case{"1", "errada"}, Case{"999", kDemoPassword}, Case{"4", kDemoPassword}, Case{"", ""},
                          Case{"1' OR '1'='1", "x' OR '1'='1"}}) {
        const rpc::Answer answer = client->call("suite", "Login", {c.operatorCode, c.password});
        ASSERT_FALSE(answer.ok()) << c.operatorCode;
        EXPECT_EQ(*answer.error, "Operador ou senha inválidos.");
        EXPECT_EQ(answer.httpStatus, 200);
    }
}

TEST_P(LoginTest, RepeatedFailuresLockTheOperatorOutEvenWithTheRightPassword) {
    auto client = newClient();
    for (int i = 0; i < 4; ++i) ASSERT_FALSE(client->call("suite", "Login", {"2", "errada"}).ok());
    const rpc::Answer answer = client->call("suite", "Login", {"2", kDemoPassword});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(*answer.error, "Operador ou senha inválidos.");
}

TEST_P(LoginTest, AnotherPeersGuessesNeverLockTheClerkOut) {
    for (int i = 0; i < 12; ++i) ASSERT_FALSE(loginFrom("10.9.9.9", "2", "errada").ok());
    ASSERT_FALSE(loginFrom("10.9.9.9", "2", kDemoPassword).ok());  // the guesser is held up
    const rpc::Answer clerk = loginFrom("10.1.1.1", "2", kDemoPassword);
    EXPECT_TRUE(clerk.ok()) << *clerk.error;
}

TEST_P(LoginTest, ASuccessDoesNotClearThePeersCountForOtherOperators) {
    // Ten failures from one office, on made-up operators: the office is not held up yet.
    for (int i = 0; i < 10; ++i) ASSERT_FALSE(loginFrom("10.2.2.2", std::to_string(100 + i).c_str(), "x").ok());
    // An operator of the office logs in: that takes back its own guess, not the others'.
    ASSERT_TRUE(loginFrom("10.2.2.2", "1", kDemoPassword).ok());
    ASSERT_FALSE(loginFrom("10.2.2.2", "110", "x").ok());  // the eleventh failure starts the back-off
    const rpc::Answer during = loginFrom("10.2.2.2", "2", kDemoPassword);
    ASSERT_FALSE(during.ok());
    EXPECT_EQ(*during.error, "Operador ou senha inválidos.");
}

TEST_P(LoginTest, AnOperatorDeactivatedIsRefusedAtTheNextCall) {
    EXPECT_TRUE(client().call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
    store().execCount("UPDATE OPERADOR SET IDOPERATIVO = 'N' WHERE CDOPERADOR = :C", {{"C", data::Value(kDemoOperator)}});
    EXPECT_THROW(client().call("suite", "AcessoOperEmpresa", {"01"}), rpc::SessionError);
}

TEST_P(LoginTest, KeepsOnlyTheTokenDigestAndRefusesUnknownTokens) {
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
    SessionManager afterIdle(store());
    EXPECT_FALSE(afterIdle.find(token()));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
