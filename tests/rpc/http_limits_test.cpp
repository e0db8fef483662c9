// The transport under attack, as a prober ran it, smaller where the point stands: bodies beyond
// their limits (chunked or not, before and after login), slow heads and bodies, many
// connections from one peer, peers that never read a large answer, idle connections up to the
// cap, and a server that trickles its answer to the client. Each attack is refused while other
// clients keep being answered.
#include "rpc/errors.h"
#include "rpc/rpc_client.h"
#include "rpc/rpc_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rpc {
namespace {

using namespace std::chrono_literals;

constexpr const char* orders = "ORE00200.rdmEncomenda";
constexpr const char* goodToken = "sessao-boa";

/// A client socket that writes raw bytes and reads raw answers, from a loopback address of its choice.
class RawConnection {
public:
    /// `receiveBuffer` (bytes, 0: the system's) bounds what the kernel takes in for us unread.
    explicit RawConnection(int port, const char* from = "127.0.0.1", int receiveBuffer = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    /// False once the server closed or reset the connection.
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

    /// Reads until the server closes or `wait` passes without a byte.
    std::string readUntilClosed(std::chrono::milliseconds wait = 10s)
    {
        std::string text;
        char chunk[4096];
        for (;;) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0)
                return text;
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                return text;
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }

    /// What the server sends next (one read), empty when nothing comes within `wait`.
    std::string readSome(std::chrono::milliseconds wait = 10s)
    {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0)
            return {};
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        return got > 0 ? std::string(chunk, static_cast<std::size_t>(got)) : std::string();
    }

    /// True when the server has closed its side (or answered) within `wait`.
    bool readable(std::chrono::milliseconds wait)
    {
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(wait.count())) > 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

int statusOf(const std::string& answer)
{
    if (answer.size() < 12 || answer.compare(0, 9, "HTTP/1.1 ") != 0)
        return 0;
    return std::stoi(answer.substr(9, 3));
}

class GuardedServer {
public:
    explicit GuardedServer(ServerOptions options) : server(std::move(options))
    {
        server.setAuthenticator([](const std::string& token) -> std::any {
            return token == goodToken ? std::any(std::string("operador")) : std::any();
        });
        server.exemptFromSession("suite", "Login");
        const auto count = [this](const CallContext&, const Array& args) {
            ++handled;
            return Variant(static_cast<std::int64_t>(args.size()));
        };
        server.handle("suite", "Login", count);
        server.handle(orders, "Conta", count);
        server.handle(orders, "Porta", [](const CallContext& context, const Array&) { return Variant(context.remotePort); });
        // About 10 MB of JSON, as a large branch's order list.
        server.handleStreamed(orders, "GetEncomenda", [this](const CallContext&, const Array&, AnswerStream& answer) {
            ++streaming;
            const std::shared_ptr<void> counted(nullptr, [this](void*) { ++streamed; });
            data::DataPacket packet(data::FieldDefs{data::textField("NRORCAEVENTO", 10), data::textField("NMPRODUTO", 200)});
            data::RowBuilder builder(*packet.layout);
            builder.addText("0000000001");
            builder.addText(std::string(200, 'b'));
            const auto row = builder.finish();
            answer.beginPacket(packet.layout);
            for (int i = 0; i < 50000; ++i)
                answer.row(row);
            answer.endPacket();
        });
        port = server.start("127.0.0.1");
    }
    RpcClient client(ClientOptions options = {}) const
    {
        options.encoding = Encoding::Json;
        RpcClient c("127.0.0.1", port, options);
        c.setToken(goodToken);
        return c;
    }
    /// The other clients: every call answered.
    void expectOthersAnswered(int calls = 5) const
    {
        auto other = client();
        for (int i = 0; i < calls; ++i)
            EXPECT_EQ(other.call(orders, "Conta", {1, 2}).check().asInteger(), 2);
    }
    std::atomic<int> handled{0};
    std::atomic<int> streaming{0};  ///< GetEncomenda calls begun
    std::atomic<int> streamed{0};   ///< and ended, whole or not
    RpcServer server;
    int port = 0;
};

std::string post(const std::string& method, const std::string& headers)
{
    return "POST /rpc/" + method + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + headers + "\r\n";
}

/// A chunked JSON body of `bytes` that would decode into a deep pile of empty arrays.
void streamChunkedArrays(RawConnection& connection, std::size_t bytes)
{
    const std::string piece = "[],";
    std::string chunkData;
    while (chunkData.size() < 0x4000)
        chunkData += piece;
    char size[32];
    std::snprintf(size, sizeof size, "%zx", chunkData.size());
    const std::string chunk = size + ("\r\n" + chunkData) + "\r\n";
    if (!connection.send("1\r\n[\r\n"))
        return;
    for (std::size_t sent = 0; sent < bytes; sent += chunkData.size())
        if (!connection.send(chunk))
            return;  // refused: the server stopped reading and closed
    connection.send("2\r\n[]\r\n1\r\n]\r\n0\r\n\r\n");
}

TEST(HttpLimits, BodiesAreRefusedAtTheirLimitBeforeAnyDecoding)
{
    ServerOptions options;
    options.maxBodyBytes = 1 << 20;
    options.maxAnonymousBodyBytes = 16 << 10;
    GuardedServer guarded(options);
    struct Case {
        const char* name;
        std::string head;
        std::size_t chunkedBytes;  ///< 0: a Content-Length head, no body sent
        int status;
    };
    const std::string bearer = std::string("Authorization: Bearer ") + goodToken + "\r\n";
    const Case cases[] = {
        {"login_chunked_2MB", post("suite/Login", "Transfer-Encoding: chunked\r\n"), 2 << 20, 413},
        {"login_declares_100KB", post("suite/Login", "Content-Length: 102400\r\n"), 0, 413},
        {"session_chunked_2MB_over_1MB", post(std::string(orders) + "/Conta", bearer + "Transfer-Encoding: chunked\r\n"),
         2 << 20, 413},
        {"session_declares_2MB", post(std::string(orders) + "/Conta", bearer + "Content-Length: 2097152\r\n"), 0, 413},
        {"unknown_session_with_a_large_body",
         post(std::string(orders) + "/Conta", "Authorization: Bearer falsa\r\nContent-Length: 500000\r\n"), 0, 401},
        {"no_session_at_all", post(std::string(orders) + "/Conta", "Content-Length: 500000\r\n"), 0, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection attacker(guarded.port);
        ASSERT_TRUE(attacker.send(c.head));
        std::thread stream;
        if (c.chunkedBytes)
            stream = std::thread([&] { streamChunkedArrays(attacker, c.chunkedBytes); });
        guarded.expectOthersAnswered();
        const std::string answer = attacker.readUntilClosed();
        if (stream.joinable())
            stream.join();
        EXPECT_EQ(statusOf(answer), c.status) << answer.substr(0, 200);
        EXPECT_NE(answer.find("\"error\""), std::string::npos);
    }
    // Only the other clients' calls reached a handler.
    EXPECT_EQ(guarded.handled.load(), 5 * static_cast<int>(std::size(cases)));

    // Within the limits both kinds of body are read and answered.
    auto c = guarded.client();
    EXPECT_EQ(c.call(orders, "Conta", {std::string(600000, 'x')}).check().asInteger(), 1);
    RawConnection login(guarded.port);
    ASSERT_TRUE(login.send(post("suite/Login", "Transfer-Encoding: chunked\r\nConnection: close\r\n") +
                           "a\r\n[\"a\", \"b\"]\r\n0\r\n\r\n"));
    const std::string answer = login.readUntilClosed();
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_NE(answer.find("{\"result\":2}"), std::string::npos);
}

TEST(HttpLimits, ALargeBodyWaitsForItsSessionBeforeItIsRead)
{
    ServerOptions options;
    options.maxAnonymousBodyBytes = 1024;
    GuardedServer guarded(options);
    const std::string body = "[\"" + std::string(4000, 'x') + "\"]";
    const auto head = [&](const std::string& token) {
        return post(std::string(orders) + "/Conta", "Authorization: Bearer " + token + "\r\nContent-Length: " +
                                                        std::to_string(body.size()) + "\r\nExpect: 100-continue\r\n");
    };
    // curl's way: the head first, the body only after "100 Continue".
    RawConnection known(guarded.port);
    ASSERT_TRUE(known.send(head(goodToken)));
    EXPECT_EQ(known.readSome(), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(known.send(body));
    EXPECT_EQ(statusOf(known.readSome()), 200);

    RawConnection stranger(guarded.port);
    ASSERT_TRUE(stranger.send(head("falsa")));
    EXPECT_EQ(statusOf(stranger.readUntilClosed()), 401);
    EXPECT_EQ(guarded.handled.load(), 1);
}

TEST(HttpLimits, SlowHeadsAndBodiesAreClosedAtTheirDeadlinesWhileOthersAreAnswered)
{
    ServerOptions options;
    options.threadCount = 4;
    options.headTimeout = 300ms;
    options.bodyTimeout = 300ms;
    GuardedServer guarded(options);
    constexpr int slowHeads = 40;
    constexpr int slowBodies = 10;
    std::atomic<int> refused{0};
    std::vector<std::thread> attackers;
    for (int i = 0; i < slowHeads + slowBodies; ++i)
        attackers.emplace_back([&, i] {
            RawConnection slow(guarded.port);
            const bool body = i >= slowHeads;
            slow.send(body ? post(std::string(orders) + "/Conta", "Content-Length: 1000\r\n" +
                                                                       std::string("Authorization: Bearer ") + goodToken +
                                                                       "\r\n")
                           : std::string("POST /rpc/suite/Login HTTP/1.1\r\n"));
            // One more line or byte whenever 50 ms pass without the server closing: the probe's
            // header line every 30 s, faster.
            for (int line = 0; line < 400 && !slow.readable(50ms); ++line)
                if (!slow.send(body ? "x" : "X-Lento-" + std::to_string(line) + ": 1\r\n"))
                    break;
            if (statusOf(slow.readUntilClosed()) == 408)
                ++refused;
        });
    guarded.expectOthersAnswered(20);
    for (auto& attacker : attackers)
        attacker.join();
    EXPECT_EQ(refused.load(), slowHeads + slowBodies);
    EXPECT_EQ(guarded.handled.load(), 20);
}

TEST(HttpLimits, ConnectionsFromOnePeerAreCapped)
{
    ServerOptions options;
    options.maxConnectionsPerPeer = 4;
    GuardedServer guarded(options);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawConnection>(guarded.port, "127.0.0.2"));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The connections above are accepted one by one; a call on the last proves they all are.
    ASSERT_TRUE(idle.back()->send(post("suite/Login", "Content-Length: 2\r\n") + "[]"));
    EXPECT_EQ(statusOf(idle.back()->readSome()), 200);

    RawConnection extra(guarded.port, "127.0.0.2");
    const std::string answer = extra.readUntilClosed();
    EXPECT_EQ(statusOf(answer), 503);
    EXPECT_NE(answer.find("Conexões demais a partir deste endereço."), std::string::npos);
    guarded.expectOthersAnswered();  // from 127.0.0.1

    idle.pop_back();
    // The freed place can be taken as soon as the server has seen the close.
    std::string again;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (statusOf(again) != 200 && std::chrono::steady_clock::now() < giveUp) {
        RawConnection next(guarded.port, "127.0.0.2");
        next.send(post("suite/Login", "Content-Length: 2\r\n") + "[]");
        again = next.readSome();
    }
    EXPECT_EQ(statusOf(again), 200);
}

TEST(HttpLimits, PeersThatNeverReadALargeAnswerHoldNoWorker)
{
    ServerOptions options;
    options.threadCount = 4;
    options.streamPieceTimeout = 1s;
    GuardedServer guarded(options);
    const std::string request = post(std::string(orders) + "/GetEncomenda", std::string("Authorization: Bearer ") +
                                                                               goodToken + "\r\nContent-Length: 2\r\n") +
                                "[]";
    // One more than there are workers, each with the least the kernel will buffer for it.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (std::size_t i = 0; i <= options.threadCount; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(guarded.port, "127.0.0.1", 4096));
        ASSERT_TRUE(stalled.back()->send(request));
    }
    while (guarded.streaming.load() < static_cast<int>(options.threadCount))
        std::this_thread::sleep_for(10ms);

    // Every worker is writing to a peer that does not read: another client is answered once
    // they have been dropped, long before the whole answers' write deadline.
    ClientOptions patient;
    patient.readTimeout = 20s;
    auto other = guarded.client(patient);
    EXPECT_EQ(other.call(orders, "Conta", {1, 2, 3}).check().asInteger(), 3);

    // Each stalled peer got the head and part of the body, then the connection went without
    // the body's last chunk (read once every handler has ended: a reading peer is no test).
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (guarded.streamed.load() < static_cast<int>(stalled.size()) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(10ms);
    for (auto& connection : stalled) {
        const std::string answer = connection->readUntilClosed();
        EXPECT_EQ(statusOf(answer), 200);
        EXPECT_NE(answer.find("Transfer-Encoding: chunked"), std::string::npos);
        EXPECT_LT(answer.size(), std::size_t{10} << 20);
        EXPECT_FALSE(answer.ends_with("0\r\n\r\n"));
    }
    EXPECT_EQ(guarded.streaming.load(), static_cast<int>(options.threadCount) + 1);
}

TEST(HttpLimits, IdleConnectionsAtTheCapMakeRoomForLoggedInClients)
{
    ServerOptions options;
    options.maxConnections = 40;
    options.maxConnectionsPerPeer = 1000;
    options.headTimeout = 60s;
    options.keepAliveTimeout = 60s;
    GuardedServer guarded(options);
    auto loggedIn = guarded.client();
    const auto port = loggedIn.call(orders, "Porta", {}).check().asInteger();

    // One peer fills the server with connections that never send a byte, and keeps opening more.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(std::make_unique<RawConnection>(guarded.port, "127.0.0.2"));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The logged-in client keeps its connection; a new one gets in too.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loggedIn.call(orders, "Porta", {}).check().asInteger(), port);
    guarded.expectOthersAnswered();

    // Near the cap an idle connection has a short time for its first byte, or makes room for a
    // newer one: within seconds, not the head's minute, the server is below three quarters of
    // its cap again. The idle ones were closed, never answered.
    const auto stillOpen = [&] {
        std::size_t open = 0;
        for (auto& connection : idle)
            if (!connection->readable(0ms))
                ++open;
            else
                EXPECT_EQ(connection->readSome(0ms), "");
        return open;
    };
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (stillOpen() >= options.maxConnections * 3 / 4 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(50ms);
    EXPECT_LT(stillOpen(), options.maxConnections * 3 / 4);
}

std::size_t entriesIn(const char* folder)
{
    const std::filesystem::directory_iterator entries(folder);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(HttpLimits, TenThousandIdleConnectionsCostNoThreadEach)
{
    constexpr std::size_t idle = 10000;
    ServerOptions options;
    options.threadCount = 4;
    options.maxConnections = 2 * idle;
    options.maxConnectionsPerPeer = 2 * idle;
    options.headTimeout = 120s;
    GuardedServer guarded(options);

    // The idle peers live in a child process: one process may not hold both ends of 10,000
    // connections within the open-file limit of this machine.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        char connected = 'y';
        for (std::size_t i = 0; i < idle && connected == 'y'; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(guarded.port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                connected = 'n';
        }
        [[maybe_unused]] const auto told = ::write(ready[1], &connected, 1);
        char go = 0;
        [[maybe_unused]] const auto heard = ::read(release[0], &go, 1);
        ::_exit(0);
    }
    char connected = 0;
    ASSERT_EQ(::read(ready[0], &connected, 1), 1);
    EXPECT_EQ(connected, 'y');
    // Connections are accepted in the order they came: a call answered on a later one shows
    // that the server holds all of them.
    guarded.expectOthersAnswered(1);
    EXPECT_GE(entriesIn("/proc/self/fd"), idle);
    // This process: the test's thread, the server's workers and its few serving threads.
    EXPECT_LE(entriesIn("/proc/self/task"), options.threadCount + 8);

    const char go = 'x';
    EXPECT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

/// A server that answers every request with a valid head and then one byte of body at a time.
class TricklingServer {
public:
    TricklingServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int peer = ::accept(fd_, nullptr, nullptr);
            char request[4096];
            ::recv(peer, request, sizeof request, 0);
            const std::string body = "{\"result\":\"" + std::string(200, 'a') + "\"}";
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\n\r\n";
            ::send(peer, head.data(), head.size(), MSG_NOSIGNAL);
            for (const char c : body) {
                // One byte whenever 20 ms pass without the client closing (the rest of its
                // request may still come in: it is read and dropped).
                pollfd entry{peer, POLLIN, 0};
                if (::poll(&entry, 1, 20) > 0 && ::recv(peer, request, sizeof request, 0) <= 0)
                    break;
                if (::send(peer, &c, 1, MSG_NOSIGNAL) != 1)
                    break;
                ++trickled;
            }
            ::close(peer);
        });
    }
    ~TricklingServer()
    {
        thread_.join();
        ::close(fd_);
    }
    int port = 0;
    std::atomic<std::size_t> trickled{0};

private:
    int fd_ = -1;
    std::thread thread_;
};

TEST(HttpLimits, TheClientsTimeOutBoundsTheWholeCall)
{
    TricklingServer trickling;
    ClientOptions options;
    options.connectTimeout = 100ms;
    options.readTimeout = 200ms;  // each byte comes well within it
    RpcClient c("127.0.0.1", trickling.port, options);
    try {
        c.call(orders, "Conta", {});
        FAIL() << "the trickled answer was waited for";
    } catch (const TransportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "O servidor de aplicação 127.0.0.1:" + std::to_string(trickling.port) + " não respondeu a tempo.");
    }
    EXPECT_LT(trickling.trickled.load(), std::size_t{200});
}

}  // namespace
}  // namespace rpc
