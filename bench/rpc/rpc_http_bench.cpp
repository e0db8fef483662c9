// The HTTP transport over loopback: small calls one after the other on a keep-alive connection
// (one client and eight at once), and a large streamed answer. "vs_floor" compares each figure
// with a plain TCP exchange of the same bytes (a blocking socket echo, or one send of the
// answer's bytes), the least any HTTP layer must do on this machine.
#include "rpc/rpc_client.h"
#include "rpc/rpc_server.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs an RPC server and its clients in one process, then times the same kind of exchange over
// bare sockets. Both benchmarks share one lazily built server, whose handlers echo their arguments
// or stream a prebuilt table. Each benchmark adds up its own wall time, and after its loop
// floorSeconds runs a TcpFloor with matching connection counts and byte sizes. The ratio of the
// two per-exchange times becomes the counter.
constexpr const char* orders = "ORE00200.rdmEncomenda";
constexpr const char* token = "sessao";
constexpr std::size_t streamedRows = 200'000;

// Builds the rows once, so that streaming them later costs no row construction. Row 41, for
// example, holds "0001", "1000000041", 1.5 and the fixed product name.
data::DataPacket manyRows()
{
    using namespace data;
    DataPacket packet(FieldDefs{textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), floatField("QTITEMORCEVE"),
                                textField("NMPRODUTO", 50)});
    packet.rows.reserve(streamedRows);
    RowBuilder row(*packet.layout);
    for (std::size_t i = 0; i < streamedRows; ++i) {
        row.addText("0001");
        // Starting at 1000000000 keeps every key at ten digits, the field's width; the last one is
        // 1000199999.
        row.addText(std::to_string(1000000000 + i));
        row.addReal(static_cast<double>(i % 40) + 0.5);
        row.addText("Bolo de chocolate com cobertura de brigadeiro");
        packet.rows.push_back(row.finish());
    }
    return packet;
}

class Server {
public:
    Server()
    {
        server.setAuthenticator([](const std::string& t) -> std::any { return t == token ? std::any(1) : std::any(); });
        server.handle(orders, "Eco", [](const rpc::CallContext&, const rpc::Array& args) { return rpc::Variant(args); });
        server.handleStreamed(orders, "Lista", [this](const rpc::CallContext&, const rpc::Array&, rpc::AnswerStream& answer) {
            answer.beginPacket(rows.layout);
            for (const auto& row : rows.rows)
                answer.row(row);
            answer.endPacket();
        });
        // Started last, once the authenticator and both handlers are in place; the port it returns
        // is the one client() connects to.
        port = server.start("127.0.0.1");
    }
    rpc::RpcClient client() const
    {
        rpc::RpcClient c("127.0.0.1", port);
        c.setToken(token);
        return c;
    }
    // The "Lista" handler reads these rows through `this`. Declared before `server`, they are
    // built before it and destroyed after it.
    data::DataPacket rows = manyRows();
    rpc::RpcServer server;
    int port = 0;
};

Server& server()
{
    // Built on the first call, which also pays for the 200,000 rows. Both benchmarks make that
    // call before their timed loops.
    static Server shared;
    return shared;
}

/// A blocking TCP peer that answers every `requestBytes` read with `answerBytes`, or sends
/// `answerBytes` once per request.
class TcpFloor {
public:
    TcpFloor(std::size_t requestBytes, std::size_t answerBytes) : request_(requestBytes), answer_(answerBytes, 'a')
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves the port at 0, so the kernel picks a free one, which getsockname reads
        // back below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                // Blocks until a client connects; the destructor's shutdown of the listener makes
                // it fail, which ends this thread.
                const int peer = ::accept(listener_, nullptr, nullptr);
                if (peer < 0)
                    return;
                // Only the acceptor thread touches peers_ until the destructor has joined it, so
                // the vector needs no lock.
                peers_.emplace_back([this, peer] { serve(peer); });
            }
        });
    }
    ~TcpFloor()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // The acceptor goes first so that peers_ can no longer grow. Each peer thread ends only
        // when its client's socket closes, so callers must close their sockets before this object
        // is destroyed.
        acceptor_.join();
        for (auto& peer : peers_)
            peer.join();
    }
    /// A connected client socket.
    int connect() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Turns off Nagle's algorithm, which could hold back small writes and distort the timing;
        // serve() does the same at its end.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }
    /// One exchange: the request's bytes out, the answer's bytes in.
    void exchange(int fd) const
    {
        const std::string request(request_, 'r');
        sendAll(fd, request);
        receive(fd, answer_.size());
    }

private:
    std::size_t request_;
    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> peers_;

    void serve(int peer) const
    {
        const int yes = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Waits for a whole request before answering and stops when the client closes. request_
        // must be above zero: receive() would otherwise succeed without reading and the loop would
        // never wait.
        while (receive(peer, request_))
            sendAll(peer, answer_);
        ::close(peer);
    }
    static void sendAll(int fd, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // send may take only part of the bytes, so the loop continues from `sent`.
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
            // would end the process.
            const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }
    static bool receive(int fd, std::size_t bytes)
    {
        std::vector<char> chunk(65536);
        while (bytes > 0) {
            // Never asks for more than is still due, so bytes of a following message stay in the
            // socket. For 100,000 bytes, the first read asks for 65,536 and later ones for at most
            // the remainder.
            const auto n = ::recv(fd, chunk.data(), std::min(bytes, chunk.size()), 0);
            if (n <= 0)
                return false;
            bytes -= static_cast<std::size_t>(n);
        }
        return true;
    }
};

/// Seconds per exchange of the floor with `clients` connections at once.
double floorSeconds(std::size_t requestBytes, std::size_t answerBytes, int clients, int exchanges)
{
    TcpFloor floor(requestBytes, answerBytes);
    std::vector<int> fds;
    for (int c = 0; c < clients; ++c)
        fds.push_back(floor.connect());
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (const int fd : fds)
        threads.emplace_back([&, fd] {
            for (int i = 0; i < exchanges; ++i)
                floor.exchange(fd);
        });
    for (auto& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Closing the clients here lets the peer threads finish, which `floor`'s destructor waits for
    // on return.
    for (const int fd : fds) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    // Wall time over all exchanges together, not the latency of one: 8 clients with 2,000
    // exchanges each in 0.4 s give 25 microseconds.
    return seconds / (static_cast<double>(exchanges) * clients);
}

/// Request and answer of one small call, as the client sends and the server answers them.
constexpr std::size_t smallRequestBytes = 220;
constexpr std::size_t smallAnswerBytes = 120;

void BM_SmallCalls(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    constexpr int callsPerClient = 2000;
    std::vector<rpc::RpcClient> connections;
    // Connected up front and kept across iterations, so each thread reuses its own client for all
    // its calls.
    for (int c = 0; c < clients; ++c)
        connections.push_back(server().client());
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Thread start and join fall inside the timed span, as they do in floorSeconds.
        std::vector<std::thread> threads;
        for (auto& connection : connections)
            threads.emplace_back([&connection] {
                for (int i = 0; i < callsPerClient; ++i)
                    benchmark::DoNotOptimize(connection.call(orders, "Eco", {i, "0001"}).check());
            });
        for (auto& thread : threads)
            thread.join();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // With 3 iterations and 8 clients this is 3 * 2000 * 8 = 48,000 calls.
    const double calls = static_cast<double>(state.iterations()) * callsPerClient * clients;
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["vs_floor"] = spent / calls / floorSeconds(smallRequestBytes, smallAnswerBytes, clients, callsPerClient);
}

void BM_StreamedAnswer(benchmark::State& state)
{
    auto connection = server().client();
    std::size_t bytes = 0;
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto answer = connection.call(orders, "Lista", {}).check();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(answer);
    }
    // The body size comes from encoding the same rows as one MessagePack value after the loop,
    // outside the timing; it also sets how many bytes the floor sends.
    bytes = rpc::encode(rpc::Variant(server().rows), rpc::Encoding::MessagePack).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["body_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["vs_floor"] = spent / static_cast<double>(state.iterations()) / floorSeconds(200, bytes, 1, 5);
}

// Real time is reported because the calls run on other threads, whose work the main thread's CPU
// time would miss.
BENCHMARK(BM_SmallCalls)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StreamedAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
