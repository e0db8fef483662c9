// RegistraCliente: sessions on two instances registering one order's new client at once all
// get its code, and the client and its address are stored once.

#include "order_test_support.h"

#include <latch>
#include <thread>

namespace server::testing {
namespace {

// The fixture adds nothing to its base. A type of its own gives the test a suite name to
// instantiate per engine.
class NewClientRegistrationTest : public OrderServerTest {};

TEST_P(NewClientRegistrationTest, SimultaneousRegistrationsOnTwoInstancesAllAnswerTheClient)
{
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer other(options);
    // Port 0 lets the system pick a free port, and start() returns the port taken.
    const int ports[] = {port(), other.start("127.0.0.1", 0)};
    constexpr int sessions = 8;
    // All eight sessions wait here until the last is connected, so that thread start-up does not
    // spread the calls out and hide a race.
    std::latch start(sessions);
    // Sized before the threads start: each writes its own element, so no lock is needed.
    std::vector<rpc::Answer> answers(sessions);
    std::vector<std::thread> clerks;
    for (int i = 0; i < sessions; ++i)
        clerks.emplace_back([&, i] {
            // Even sessions go to the fixture's server and odd ones to the second, four on each.
            rpc::RpcClient clerk("127.0.0.1", ports[i % 2]);
            clerk.setToken(token());
            start.arrive_and_wait();
            answers[i] = clerk.call("ORE00105.rdmNovoCliente", "RegistraCliente", {"0001", "0000000002", "00"});
        });
    for (auto& clerk : clerks)
        clerk.join();
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.ok()) << *answer.error;
        EXPECT_EQ(answer.result.asArray()[0].asText(), "F32165498700");
    }
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM CLIENTE WHERE CDCLIENTE = 'F32165498700'")->toInteger(), 1);
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ENDECLIE WHERE CDCLIENTE = 'F32165498700'")->toInteger(), 1);
    EXPECT_EQ(store().scalar("SELECT CDCLIENTE FROM ENDENOVOCLIE WHERE NRORCAEVENTO = '0000000002'")->toString(),
              "F32165498700");
}

INSTANTIATE_TEST_SUITE_P(Engines, NewClientRegistrationTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
