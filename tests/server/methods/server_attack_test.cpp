// The probe's attacks on a real encomenda-server process (SQLite), smaller where the point
// stands, with the process's own peak memory as the measure: bodies before login, parallel
// password guesses, connections that send their heads slowly. Each is refused while another
// clerk keeps being answered.

#include "order_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace server::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t MiB = 1 << 20;

/// A raw connection to the server, for what no well-behaved client would send.
class Raw {
public:
    explicit Raw(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~Raw() { ::close(fd_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    bool answered(std::chrono::milliseconds wait)
    {
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(wait.count())) > 0;
    }
    /// The status of the answer, once the server has sent it (0 when it closed without one).
    int status()
    {
        std::string answer;
        char chunk[4096];
        while (answer.size() < 12 && answered(10s)) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        return answer.size() >= 12 ? std::stoi(answer.substr(9, 3)) : 0;
    }

private:
    int fd_ = -1;
};

class ServerAttackTest : public OrderServerTest {
protected:
    void SetUp() override
    {
        OrderServerTest::SetUp();
        target = std::make_unique<ServerProcess>(database().url());
        clerk = target->loggedInClient();
    }
    void TearDown() override
    {
        clerk.reset();
        target.reset();
        OrderServerTest::TearDown();
    }
    /// Another clerk's calls, all answered while the attack goes on.
    void clerkWorks(int calls = 10)
    {
        for (int i = 0; i < calls; ++i)
            EXPECT_TRUE(clerk->call("ORE00200.rdmEncomenda", "GetTipoRece", {""}).ok());
    }
    std::unique_ptr<ServerProcess> target;
    std::unique_ptr<rpc::RpcClient> clerk;
};

TEST_P(ServerAttackTest, BodiesSentBeforeLoginCostTheServerNoMemory)
{
    const std::int64_t before = target->peakMemory();
    ASSERT_GT(before, 0);
    // The probe's body: empty lists, which decode at about twenty times their size.
    std::string data;
    while (data.size() < 0xF000)
        data += "[],";
    char size[32];
    std::snprintf(size, sizeof size, "%zx", data.size());
    const std::string chunk = size + ("\r\n" + data) + "\r\n";
    std::atomic<int> refused{0};
    std::vector<std::thread> attackers;
    for (int i = 0; i < 8; ++i)
        attackers.emplace_back([&, i] {
            Raw attacker(target->port());
            if (i % 2) {  // chunked, 4 MB (the limit was Content-Length only)
                attacker.send("POST /rpc/suite/Login HTTP/1.1\r\nContent-Type: application/json\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n1\r\n[\r\n");
                for (std::size_t sent = 0; sent < (std::size_t{4} << 20) && attacker.send(chunk); sent += data.size()) {
                }
            } else {  // a declared 66 MB
                attacker.send("POST /rpc/suite/Login HTTP/1.1\r\nContent-Type: application/json\r\n"
                              "Content-Length: 69206016\r\n\r\n[" + data);
            }
            if (attacker.status() == 413)
                ++refused;
        });
    clerkWorks();
    for (auto& attacker : attackers)
        attacker.join();
    EXPECT_EQ(refused.load(), 8);
    EXPECT_LT(target->peakMemory() - before, 32 * MiB);
    clerkWorks();
}

TEST_P(ServerAttackTest, LargeBodiesAfterLoginAreRefusedBeforeTheyAreBuilt)
{
    // The probe's body: an array claiming 16,777,208 items, then as many zeros (one byte each),
    // which decoded into some 40 bytes each; the same inside one argument, and as a packet's rows.
    const auto zeros = [](std::string prefix) {
        std::string body = std::move(prefix) + std::string("\xdd\x00\xff\xff\xf8", 5);
        body.append(0xfffff8, '\0');
        return body;
    };
    const struct {
        std::string body;
        int status;
    } bodies[] = {{zeros(""), 400}, {zeros("\x91"), 413}};
    for (const auto& [body, status] : bodies) {
        const std::int64_t before = target->peakMemory();
        std::atomic<int> refused{0};
        std::vector<std::thread> attackers;
        for (int i = 0; i < 8; ++i)
            attackers.emplace_back([&] {
                Raw attacker(target->port());
                attacker.send("POST /rpc/ORE00200.rdmEncomenda/GetTipoRece HTTP/1.1\r\nContent-Type: application/msgpack\r\n"
                              "Authorization: Bearer " + clerk->token() + "\r\nContent-Length: "
                              + std::to_string(body.size()) + "\r\n\r\n" + body);
                const int answered = attacker.status();
                if (answered == status)
                    ++refused;
                else
                    ADD_FAILURE() << answered;
            });
        for (auto& attacker : attackers)
            attacker.join();
        EXPECT_EQ(refused.load(), 8) << status;
        // Each body is 16 MiB, read into a buffer that grows by doubling (up to three times
        // that while it moves); their decoded values took 375-600 MB each, 5 GB in all.
        EXPECT_LT(target->peakMemory() - before, 8 * 3 * 16 * MiB + 64 * MiB) << status;
        clerkWorks(2);
    }
}

TEST_P(ServerAttackTest, ParallelGuessesAreCheckedAFewAtATime)
{
    const std::int64_t before = target->peakMemory();
    std::atomic<int> refusedAsWrong{0};
    std::atomic<int> refusedToWait{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 32; ++i)
        guessers.emplace_back([&, i] {
            rpc::RpcClient guesser("127.0.0.1", target->port());
            const rpc::Answer answer = guesser.call("suite", "Login", {"2", "palpite" + std::to_string(i)});
            if (!answer.ok() && *answer.error == "Operador ou senha inválidos.")
                ++refusedAsWrong;
            else if (!answer.ok() && answer.error->starts_with("Muitas tentativas; aguarde "))
                ++refusedToWait;
        });
    clerkWorks();
    for (auto& guesser : guessers)
        guesser.join();
    EXPECT_EQ(refusedAsWrong.load() + refusedToWait.load(), 32);
    EXPECT_LE(refusedAsWrong.load(), 5);  // checked: the free guesses and the two slowed down
    // Each check takes 64 MiB: 32 at once took 2 GB; a few at a time take a few of them.
    EXPECT_LT(target->peakMemory() - before, 320 * MiB);
}

TEST_P(ServerAttackTest, SlowHeadsHoldNoWorker)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 48; ++i)  // more than the server's 32 workers
        slow.emplace_back([&] {
            Raw attacker(target->port());
            attacker.send("POST /rpc/suite/Login HTTP/1.1\r\n");
            for (int line = 0; !done && !attacker.answered(50ms); ++line)
                if (!attacker.send("X-Lento-" + std::to_string(line) + ": 1\r\n"))
                    break;
        });
    // The clerk's calls go through while every slow connection is still open; a short time-out
    // makes a starved server fail the test instead of hanging it.
    rpc::ClientOptions options;
    options.readTimeout = 5s;
    rpc::RpcClient impatient("127.0.0.1", target->port(), options);
    impatient.setToken(clerk->token());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(impatient.call("ORE00200.rdmEncomenda", "GetTipoRece", {""}).ok());
    done = true;
    for (auto& thread : slow)
        thread.join();
}

INSTANTIATE_TEST_SUITE_P(SQLite, ServerAttackTest, ::testing::Values(Engine::Sqlite), engineName);

}  // namespace
}  // namespace server::testing
