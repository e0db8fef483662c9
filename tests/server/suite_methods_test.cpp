/*
 * Calls the suite's remote methods through a client and checks what a caller gets back: a result,
 * an error key or an HTTP status. The tests are run for the engines that forEachEngine supplies.
 * Tables or short loops put the arguments beside the expected outcome and send them over the
 * fixture's client. Answers can depend on the session and on earlier failures, so a second client
 * with its own token gives another operator's view.
 */
#include "server_test_support.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using testing::kDemoPassword;
using testing::ServerTest;

class SuiteMethodsTest : public ServerTest {};

struct ConfirmCase {
    const char* name;
    const char* group;
    const char* operatorCode;
    const char* password;
    const char* result;  ///< the padded code, or the error key
    bool ok;
};

TEST_P(SuiteMethodsTest, ConfirmOperatorChecksGroupAndPassword) {
    // Being outside the group gives the same key as being unknown: operator 3 with the right
    // password gets OPER_N_CAD, like 77. Operator 2 gets only two wrong passwords here, fewer than
    // the five of the throttle test below; more such rows could turn an expected key into the wait
    // message.
    const ConfirmCase cases[] = {
        {"member_lower_case_password", "02", "2", "encomenda", "000000000002", true},
        {"member_padded_code", "02", "000000000001", kDemoPassword, "000000000001", true},
        {"wrong_password", "02", "2", "ERRADA", "Sen_Inv", false},
        {"empty_password", "02", "2", "", "Sen_Inv", false},
        {"not_in_group_right_password", "02", "3", kDemoPassword, "OPER_N_CAD", false},
        {"unknown_operator", "02", "77", kDemoPassword, "OPER_N_CAD", false},
        {"inactive_operator", "01", "4", kDemoPassword, "OPER_N_CAD", false},
        {"empty_operator", "02", "", kDemoPassword, "OPER_N_INF", false},
        {"sql_in_group", "99' OR '1'='1", "2", kDemoPassword, "OPER_N_CAD", false},
    };
    for (const auto& c : cases) {
        const rpc::Answer answer = client().call("suite", "ConfirmOperator", {c.group, c.operatorCode, c.password});
        EXPECT_EQ(answer.ok(), c.ok) << c.name;
        EXPECT_EQ(c.ok ? answer.result.asText() : *answer.error, c.result) << c.name;
    }
}

TEST_P(SuiteMethodsTest, ConfirmOperatorIsThrottledLikeALogin) {
    // Five wrong passwords are still answered as wrong; the sixth call is the one refused for
    // waiting.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(client().call("suite", "ConfirmOperator", {"02", "2", "ERRADA"}).error, "Sen_Inv");
    // The right password, refused for the throttle, is told to wait, never that it is wrong.
    const rpc::Answer answer = client().call("suite", "ConfirmOperator", {"02", "2", kDemoPassword});
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(answer.error->starts_with("Muitas tentativas; aguarde ")) << *answer.error;
}

TEST_P(SuiteMethodsTest, AcessoOperEmpresaFollowsTheSessionsOperator) {
    struct Case {
        const char* company;
        bool related;
    };
    // The operator is no argument, only the company is. The quoted text must be compared as a
    // plain value: spliced into SQL, its OR would match and turn the answer true.
    for (const Case& c : {Case{"01", true}, Case{"03", true}, Case{"99", false}, Case{"", false}, Case{"01' OR '1'='1", false}})
        EXPECT_EQ(client().call("suite", "AcessoOperEmpresa", {c.company}).check().asBool(), c.related) << c.company;

    // The token must be set before the calls, which are answered for its operator: 3 is denied 01,
    // which the first session has, and granted 02.
    auto other = newClient();
    const rpc::Answer login = other->call("suite", "Login", {"3", kDemoPassword});
    ASSERT_TRUE(login.ok());
    other->setToken(login.result.member("token")->asText());
    EXPECT_FALSE(other->call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
    EXPECT_TRUE(other->call("suite", "AcessoOperEmpresa", {"02"}).check().asBool());
}

TEST_P(SuiteMethodsTest, WrongArgumentsAreRefusedWith400) {
    // Covers a missing argument, a wrong type and a nested list. The explicit Variant keeps the
    // inner array a single argument; without it the braces could be read as the valid list {"01"}.
    const std::vector<std::pair<std::string, rpc::Array>> calls = {
        {"ConfirmOperator", {"02", "2"}},
        {"ConfirmOperator", {"02", 2, kDemoPassword}},
        {"AcessoOperEmpresa", {}},
        {"AcessoOperEmpresa", {rpc::Variant(rpc::Array{"01"})}},
    };
    for (const auto& [method, args] : calls) {
        const rpc::Answer answer = client(rpc::Encoding::Json).call("suite", method, args);
        ASSERT_FALSE(answer.ok()) << method;
        EXPECT_EQ(answer.httpStatus, 400) << method << ": " << *answer.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteMethodsTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
