// Streamed answers: the batched form of a packet's rows, decoding while the body arrives, and a
// streamed handler over loopback, also when the stream fails or is cut midway.
#include "rpc/answer_stream.h"
#include "rpc/errors.h"
#include "rpc/packet_rows_thread.h"
#include "rpc/rpc_client.h"
#include "rpc/rpc_server.h"
#include "sample_values.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace rpc {
namespace {

using namespace std::string_literals;

constexpr const char* orders = "ORE00200.rdmEncomenda";
// The one token the StreamingServer's authenticator accepts, so clients and raw requests have to
// carry it.
constexpr const char* token = "sessao-boa";

/// Writes `value` through an AnswerStream, packets of an array row by row; gives the whole body
/// and, through `pieces`, how many pieces went to the sink.
std::string streamed(const Variant& value, Encoding encoding, std::size_t pieceBytes, std::size_t* pieces = nullptr)
{
    std::string body;
    std::size_t count = 0;
    // The sink collects the pieces in order. Together with what finish() returns they make up the
    // whole body.
    AnswerStream answer(encoding, [&](std::string piece) {
        body += piece;
        ++count;
    }, pieceBytes);
    const auto write = [&](const Variant& item) {
        // Null for anything that is not a packet; such an item is written whole by value().
        // Packets are streamed row by row at the top level or as items of the outer array, not
        // deeper.
        const auto packet = item.kind() == VariantKind::Packet ? item.packet() : nullptr;
        if (!packet) {
            answer.value(item);
            return;
        }
        answer.beginPacket(packet->layout);
        for (const auto& row : packet->rows)
            answer.row(row);
        answer.endPacket();
    };
    if (value.kind() == VariantKind::Array) {
        answer.beginArray(value.asArray().size());
        for (const auto& item : value.asArray())
            write(item);
        answer.endArray();
    } else {
        write(value);
    }
    // The tail returned here has not gone through the sink, so `count` leaves it out: a body that
    // stays below the piece size reports 0 pieces.
    body += answer.finish();
    if (pieces)
        *pieces = count;
    return body;
}

/// The body fed to an AnswerDecoder in the given pieces: the answer, or the CodecError's text.
struct Outcome {
    std::optional<std::string> answer;  ///< re-encoded, so that -0.0 and 0.0 differ
    std::string error;
};

// The reference for decodedInPieces(). Just CodecError is turned into an outcome; another
// exception escapes and fails the test that called.
Outcome decodedWhole(std::string_view body, const DecodeLimits& limits = {})
{
    try {
        return {encodeAnswer(decodeAnswer(body, Encoding::MessagePack, limits), Encoding::MessagePack), {}};
    } catch (const CodecError& error) {
        return {std::nullopt, error.what()};
    }
}

// `cuts` holds ascending end offsets. For a body of 10 bytes, {4} feeds bytes 0 to 3 and then 4 to
// 9.
Outcome decodedInPieces(std::string_view body, const std::vector<std::size_t>& cuts, const DecodeLimits& limits = {})
{
    AnswerDecoder decoder(limits, 1);
    std::size_t from = 0;
    try {
        for (const auto cut : cuts) {
            // A refused piece just ends the loop. The answer or the error is taken from finish(),
            // as with a body that was fed to its end.
            if (!decoder.feed(body.substr(from, cut - from)))
                break;
            from = cut;
        }
        if (from < body.size())
            decoder.feed(body.substr(from));
        return {encodeAnswer(decoder.finish(), Encoding::MessagePack), {}};
    } catch (const CodecError& error) {
        return {std::nullopt, error.what()};
    }
}

struct Body {
    const char* name;
    std::string bytes;
};

std::vector<Body> sampleBodies()
{
    const auto msgpack = Encoding::MessagePack;
    // Plain and batched encodings side by side, so the decoding tests cover both. A piece size of
    // 40 bytes splits the rows over several batches, while 1 << 20 (1,048,576 bytes) is meant to
    // hold them in one.
    return {
        {"Packet", encodeAnswer(Answer::success(test::itemPacket()), msgpack)},
        {"Delta", encodeAnswer(Answer::success(test::itemDelta()), msgpack)},
        {"LoadAnswer", encodeAnswer(Answer::success(test::loadAnswer()), msgpack)},
        {"Error", encodeAnswer(Answer::failure("Encomenda não está pendente."), msgpack)},
        {"StreamedLoadAnswer", streamed(test::loadAnswer(), msgpack, 40)},
        {"StreamedPacketInOneBatch", streamed(test::itemPacket(), msgpack, 1 << 20)},
    };
}

TEST(AnswerStream, JsonIsTheWholeBodyAsBefore)
{
    std::size_t pieces = 0;
    const auto body = streamed(test::loadAnswer(), Encoding::Json, 16, &pieces);
    // Shows that the body really left in several pieces; otherwise the comparison below would
    // prove nothing about streaming.
    EXPECT_GT(pieces, 3u);
    EXPECT_EQ(body, encodeAnswer(Answer::success(test::loadAnswer()), Encoding::Json));
}

TEST(AnswerStream, MessagePackBatchesDecodeToTheSameValue)
{
    // From a threshold that the first byte already reaches to one far above the sample's size.
    for (const std::size_t pieceBytes : {1, 40, 1 << 20}) {
        const auto body = streamed(test::loadAnswer(), Encoding::MessagePack, pieceBytes);
        // Compared after decoding and encoding again, because the batched bytes need not equal
        // those of the plain encoding.
        EXPECT_EQ(encodeAnswer(decodeAnswer(body, Encoding::MessagePack), Encoding::MessagePack),
                  encodeAnswer(Answer::success(test::loadAnswer()), Encoding::MessagePack))
            << pieceBytes;
    }
}

TEST(AnswerStream, MisuseIsRefused)
{
    const auto layout = test::itemPacket().layout;
    const auto row = test::itemPacket().rows[0];
    // Each case runs on a fresh stream without a sink. The whole lambda sits inside EXPECT_THROW,
    // so the exception may come from any of its calls, such as the closing endArray() or finish().
    const std::vector<std::pair<const char*, std::function<void(AnswerStream&)>>> misuses = {
        {"two results", [](AnswerStream& a) { a.value(1); a.value(2); }},
        {"short array", [](AnswerStream& a) { a.beginArray(2); a.value(1); a.endArray(); }},
        {"row outside a packet", [&](AnswerStream& a) { a.row(row); }},
        {"value inside a packet", [&](AnswerStream& a) { a.beginPacket(layout); a.value(1); }},
        {"unfinished packet", [&](AnswerStream& a) { a.beginPacket(layout); a.row(row); a.finish(); }},
        {"no result", [](AnswerStream& a) { a.finish(); }},
    };
    for (const auto& [name, misuse] : misuses) {
        AnswerStream answer(Encoding::MessagePack);
        EXPECT_THROW(misuse(answer), std::logic_error) << name;
    }
}

TEST(AnswerStream, RestartsOnlyBeforeItsFirstPiece)
{
    std::string sunk;
    AnswerStream answer(Encoding::MessagePack, [&](std::string piece) { sunk += piece; }, 64);
    // Leaves an array open on purpose. If restart() did not discard it, "de novo" would become its
    // element and finish() would meet an unclosed array.
    answer.beginArray(1);
    EXPECT_TRUE(answer.restart());
    answer.value("de novo");
    EXPECT_EQ(decodeAnswer(answer.finish(), Encoding::MessagePack).result, Variant("de novo"));

    AnswerStream big(Encoding::MessagePack, [&](std::string piece) { sunk += piece; }, 64);
    big.beginPacket(test::itemPacket().layout);
    for (const auto& row : test::itemPacket().rows)
        big.row(row);
    // The sample's rows exceed the 64 bytes, so a piece has gone to the sink. It cannot be taken
    // back, which is why restart() must now refuse.
    ASSERT_TRUE(big.committed());
    EXPECT_FALSE(big.restart());
}

TEST(AnswerDecoding, EverySampleSplitAtEveryByteIsTheWholeDecode)
{
    for (const auto& [name, body] : sampleBodies()) {
        const auto whole = decodedWhole(body);
        // Without this check two failures would compare as equal, since both answers would be
        // empty.
        ASSERT_TRUE(whole.answer) << name << ": " << whole.error;
        // Both ends count: cut 0 feeds an empty piece first, and cut body.size() feeds everything
        // at once with nothing left over.
        for (std::size_t cut = 0; cut <= body.size(); ++cut) {
            const auto split = decodedInPieces(body, {cut});
            ASSERT_EQ(split.answer, whole.answer) << name << " cut at " << cut << ": " << split.error;
        }
        // End offsets 1, 2, 3 and so on, which makes decodedInPieces() feed one byte at a time.
        std::vector<std::size_t> everyByte(body.size());
        for (std::size_t i = 0; i < body.size(); ++i)
            everyByte[i] = i + 1;
        EXPECT_EQ(decodedInPieces(body, everyByte).answer, whole.answer) << name;
    }
}

TEST(AnswerDecoding, EveryTruncatedBodyFailsBothWays)
{
    for (const auto& [name, body] : sampleBodies())
        for (std::size_t size = 0; size < body.size(); ++size) {
            // Every proper prefix, from the empty body to one byte short of the whole. In the
            // second check the prefix arrives in two halves.
            const auto part = std::string_view(body).substr(0, size);
            ASSERT_FALSE(decodedWhole(part).answer) << name << " of " << size << " bytes";
            ASSERT_FALSE(decodedInPieces(part, {size / 2}).answer) << name << " of " << size << " bytes";
        }
}

TEST(AnswerDecoding, MalformedBatchesFailBothWays)
{
    // These three parts are the common start of the bodies below. The valid body further down is
    // built from them too, so a refusal comes from what follows them and not from the parts
    // themselves.
    const std::string result = "\x81\xa6result";
    // The literals are split because a hex escape takes in every hex digit after it: without the
    // break, the f of "fields" and the A would be read as part of the escape.
    const std::string fields = "\x82\xa6" "fields\x91\x82\xa4name\xa1" "A\xa4type\xa7integer\xa4rows";
    // Needs the s suffix: the marker contains a zero byte, at which a plain literal would end. The
    // same goes for the entries below that carry the suffix.
    const std::string marker = "\xc7\x00\x01"s;
    const std::vector<Body> bad = {
        {"MarkerAsAValue", result + marker + "\x90"},
        {"MarkerOfAnotherType", result + fields + "\xc7\x00\x02\x91\x91\x01\x90"s},
        {"BatchThatIsNoArray", result + fields + marker + "\xc0"},
        {"NoEndingBatch", result + fields + marker + "\x91\x91\x01"},
        {"BatchCountBeyondTheBody", result + fields + marker + "\xdd\x00\x01\x00\x00\x91\x01\x90"s},
        {"DataAfterTheAnswer", result + fields + marker + "\x91\x91\x01\x90\x90"},
        {"RowOfTheWrongWidth", result + fields + marker + "\x91\x92\x01\x02\x90"},
    };
    for (const auto& [name, body] : bad) {
        EXPECT_FALSE(decodedWhole(body).answer) << name;
        EXPECT_FALSE(decodedInPieces(body, {body.size() / 2}).answer) << name;
    }
    // Two batches, of two rows and of one, then the empty batch that ends the packet: 2 + 1 = 3
    // rows.
    const std::string good = result + fields + marker + "\x92\x91\x01\x91\x02\x91\x91\x03\x90";
    ASSERT_TRUE(decodedWhole(good).answer) << decodedWhole(good).error;
    EXPECT_EQ(decodeAnswer(good, Encoding::MessagePack).result.asPacket().rowCount(), 3u);
}

TEST(AnswerDecoding, LimitsHoldWhileTheBodyArrives)
{
    const auto body = streamed(test::loadAnswer(), Encoding::MessagePack, 40);
    DecodeLimits small;
    // One byte too few. Neither half exceeds the limit alone, so the decoder has to add up the
    // pieces: with a body of 1000 bytes the limit is 999 and the halves have 500 each.
    small.maxBytes = body.size() - 1;
    EXPECT_FALSE(decodedInPieces(body, {body.size() / 2}, small).answer);
    DecodeLimits shallow;
    // Too shallow for the nesting of the load answer, whose packets lie inside an outer value.
    shallow.maxDepth = 2;
    EXPECT_FALSE(decodedWhole(body, shallow).answer);
    EXPECT_FALSE(decodedInPieces(body, {body.size() / 2}, shallow).answer);
}

/// A packet of `count` rows, the sample packet's rows over and over.
data::DataPacket manyRows(std::size_t count)
{
    const auto sample = test::itemPacket();
    data::DataPacket packet(sample.layout);
    // With a sample of 3 rows, a count of 5 gives rows 0, 1, 2, 0, 1. The sample must have at
    // least one row, or the remainder would divide by zero.
    for (std::size_t i = 0; i < count; ++i)
        packet.rows.push_back(sample.rows[i % sample.rows.size()]);
    return packet;
}

TEST(AnswerDecoding, ABodyFarLargerThanTheDecodersQueueGoesThrough)
{
    const auto body = streamed(Variant(manyRows(60000)), Encoding::MessagePack, 64 << 10);
    // Keeps the premise true: the body must exceed 8,388,608 bytes (8 << 20), whatever the sample
    // rows look like.
    ASSERT_GT(body.size(), std::size_t{8} << 20);
    AnswerDecoder decoder;
    // Everything is fed before finish() is called, so the decoder has to work through its queue
    // while the pieces arrive. substr() shortens the last piece to what is left.
    for (std::size_t from = 0; from < body.size(); from += 4096)
        ASSERT_TRUE(decoder.feed(std::string_view(body).substr(from, 4096)));
    EXPECT_EQ(decoder.finish().result.asPacket().rowCount(), 60000u);
}

constexpr std::size_t bigCount = 20000;  ///< rows: several pieces, well past the first

/// A server whose "Lista" streams a large packet, and whose other streamed methods fail before
/// or after their first piece, or stream until the connection goes.
class StreamingServer {
public:
    StreamingServer()
    {
        // Takes the lock because the server logs from its own threads while a test reads through
        // logged().
        server.setLogSink([this](LogLevel, const std::string& text) {
            std::lock_guard lock(mutex);
            log += text + "\n";
        });
        server.setAuthenticator([](const std::string& t) -> std::any { return t == token ? std::any(1) : std::any(); });
        // Leaves the packet open: "Lista" closes it, and the failing handlers throw with it
        // unfinished.
        const auto writeRows = [](AnswerStream& answer, std::size_t count) {
            const auto packet = manyRows(count);
            answer.beginPacket(packet.layout);
            for (const auto& row : packet.rows)
                answer.row(row);
        };
        server.handleStreamed(orders, "Lista", [writeRows](const CallContext&, const Array&, AnswerStream& answer) {
            // The size announced must match what follows: the packet and "fim" make two items.
            answer.beginArray(2);
            writeRows(answer, bigCount);
            answer.endPacket();
            answer.value("fim");
            answer.endArray();
        });
        server.handleStreamed(orders, "Pequena", [](const CallContext&, const Array& args, AnswerStream& answer) {
            answer.value(args);
        });
        // Two rows stay below the size of the first piece, so nothing has been sent and the error
        // can still become an ordinary answer.
        server.handleStreamed(orders, "RecusaLogo", [writeRows](const CallContext&, const Array&, AnswerStream& answer) {
            writeRows(answer, 2);
            throw BusinessError("Filial sem parâmetros.");
        });
        // The same failure after many rows: the head and the first pieces are already on their
        // way.
        server.handleStreamed(orders, "FalhaNoMeio", [writeRows](const CallContext&, const Array&, AnswerStream& answer) {
            writeRows(answer, bigCount);
            throw std::runtime_error("banco caiu");
        });
        // Rows written by a thread of their own until the connection goes, which ends the handler.
        server.handleStreamed(orders, "SemFim", [this](const CallContext&, const Array&, AnswerStream& answer) {
            const auto sample = test::itemPacket();
            answer.beginPacket(sample.layout);
            PacketRowsThread rows(answer);
            // Has no end condition: the loop is left through an exception once rows can no longer
            // be sent.
            for (std::size_t i = 0;; ++i) {
                auto row = sample.rows[i % sample.rows.size()];
                rows.add(std::move(row));
                // True a single time, after 20,001 rows have been added. The signal therefore
                // comes when the answer is well past its first piece.
                if (i == bigCount) {
                    std::lock_guard lock(mutex);
                    streaming = true;
                    changed.notify_all();
                }
            }
        });
        server.handleStreamed(orders, "ListaEmLinha", [](const CallContext&, const Array&, AnswerStream& answer) {
            const auto packet = manyRows(bigCount);
            answer.beginPacket(packet.layout);
            PacketRowsThread rows(answer);
            for (auto row : packet.rows)
                rows.add(std::move(row));
            // Comes before endPacket(), because rows still waiting in the thread belong to the
            // open packet.
            rows.finish();
            answer.endPacket();
        });
        // The handlers are registered before the server starts; the port it returns is the one
        // that client() and the raw requests connect to.
        port = server.start("127.0.0.1");
    }

    // Each call gives a new client with the token already set, so tests do not share a connection.
    RpcClient client(Encoding encoding = Encoding::MessagePack) const
    {
        ClientOptions options;
        options.encoding = encoding;
        RpcClient c("127.0.0.1", port, options);
        c.setToken(token);
        return c;
    }

    bool logged(const std::string& part)
    {
        std::lock_guard lock(mutex);
        return log.find(part) != std::string::npos;
    }

    void waitUntilStreaming()
    {
        std::unique_lock lock(mutex);
        // The predicate covers a handler that signalled before this wait began, as well as
        // spurious wake-ups.
        changed.wait(lock, [this] { return streaming; });
    }

    RpcServer server;
    int port = 0;
    // Guards `log` and `streaming`, which server threads write and the test thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::string log;
    bool streaming = false;
};

// The parameter is the encoding, so each test below runs once with MessagePack and once with JSON.
class StreamedCall : public testing::TestWithParam<Encoding> {};

TEST_P(StreamedCall, LargeAnswerArrivesWhole)
{
    StreamingServer server;
    auto client = server.client(GetParam());
    const auto answer = client.call(orders, "Lista", {}).check();
    const auto& items = answer.asArray();
    ASSERT_EQ(items.size(), 2u);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both packets of 20,000 rows on a
    // mismatch.
    EXPECT_TRUE(items[0] == Variant(manyRows(bigCount)));
    EXPECT_EQ(items[1], Variant("fim"));
    // The rows pass through a second thread here and must still arrive complete and in order.
    EXPECT_TRUE(client.call(orders, "ListaEmLinha", {}).check() == Variant(manyRows(bigCount)));
    // A small answer still goes whole, and the connection serves the next call.
    EXPECT_EQ(client.call(orders, "Pequena", {1, "x"}).check(), Variant(Array{1, "x"}));
}

TEST_P(StreamedCall, ItsBodyIsChunkedAndASmallOneIsNot)
{
    StreamingServer server;
    // A plain HTTP client, because the test looks at response headers, which the call() of
    // RpcClient does not show in its answer.
    httplib::Client http("127.0.0.1", server.port);
    const httplib::Headers headers = {{"Authorization", std::string("Bearer ") + token}};
    const auto type = std::string(contentType(GetParam()));
    const auto large = http.Post("/rpc/ORE00200.rdmEncomenda/Lista", headers, encode(Array{}, GetParam()), type);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->get_header_value("Transfer-Encoding"), "chunked");
    const auto small = http.Post("/rpc/ORE00200.rdmEncomenda/Pequena", headers, encode(Array{}, GetParam()), type);
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->has_header("Transfer-Encoding"));
    EXPECT_EQ(small->get_header_value("Content-Length"), std::to_string(small->body.size()));
}

TEST_P(StreamedCall, AFailureBeforeTheFirstPieceAnswersAsUsual)
{
    StreamingServer server;
    auto client = server.client(GetParam());
    const auto answer = client.call(orders, "RecusaLogo", {});
    // A business error is an answer and not a failed request, hence status 200. The two rows
    // already written must not appear in it.
    EXPECT_EQ(answer.httpStatus, 200);
    EXPECT_EQ(answer.error, "Filial sem parâmetros.");
}

TEST_P(StreamedCall, AFailureAfterTheFirstPieceCutsTheBody)
{
    StreamingServer server;
    auto client = server.client(GetParam());
    // The status has been sent by then, so the failure can no longer be reported as an answer. The
    // body breaks off and the client throws.
    EXPECT_THROW(client.call(orders, "FalhaNoMeio", {}), TransportError);
    EXPECT_TRUE(server.logged("FalhaNoMeio: resposta interrompida: banco caiu"));
    // The same client must recover from the broken connection and serve the next call.
    EXPECT_EQ(client.call(orders, "Pequena", {2}).check(), Variant(Array{2}));
}

TEST_P(StreamedCall, AServerStoppedMidStreamIsAnError)
{
    StreamingServer server;
    // Runs on a thread of its own, since this call would not return while the server keeps
    // streaming.
    auto call = std::async(std::launch::async, [&] { return server.client(GetParam()).call(orders, "SemFim", {}); });
    // Without the wait, stop() could come before the request had even reached the handler, which
    // would test something else.
    server.waitUntilStreaming();
    server.server.stop();
    // get() rethrows on the test's thread what the client threw on the other one.
    EXPECT_THROW(call.get(), TransportError);
}

INSTANTIATE_TEST_SUITE_P(Loopback, StreamedCall, testing::Values(Encoding::MessagePack, Encoding::Json));

/// Accepts one connection, reads its request and answers with a chunked head and part of a
/// streamed answer, then closes the socket.
class CuttingPeer {
public:
    // The socket already listens when the constructor returns, so a client can connect at once
    // even if the thread has not reached accept().
    explicit CuttingPeer(std::string sent) : sent_(std::move(sent))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port is 0 and the system picks a free one, which getsockname()
        // reads back below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int peer = ::accept(fd_, nullptr, nullptr);
            std::string request;
            char chunk[4096];
            // Waits for the blank line that ends the request's head, or for the client to go away.
            // The content of the request does not matter.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto got = ::recv(peer, chunk, sizeof chunk, 0);
                if (got <= 0)
                    break;
                request.append(chunk, static_cast<std::size_t>(got));
            }
            // MSG_NOSIGNAL turns a client that has already gone into an error return; a SIGPIPE
            // would end the whole test program.
            [[maybe_unused]] const auto written = ::send(peer, sent_.data(), sent_.size(), MSG_NOSIGNAL);
            ::close(peer);
        });
    }
    ~CuttingPeer()
    {
        // Joins before closing the listening socket, which the thread still uses in accept(). The
        // join ends only after someone has connected, so a test must connect once for each peer.
        thread_.join();
        ::close(fd_);
    }
    int port = 0;

private:
    std::string sent_;
    int fd_ = -1;
    std::thread thread_;
};

TEST(StreamedCallCut, AClosedConnectionMidStreamIsATransportError)
{
    const auto body = streamed(Variant(manyRows(200)), Encoding::MessagePack, 1024);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/msgpack\r\nTransfer-Encoding: chunked\r\n\r\n";
    const auto part = body.substr(0, body.size() / 2);
    std::stringstream size;
    // Chunk sizes are written in hexadecimal: 1000 bytes become "3e8".
    size << std::hex << part.size();
    // The one chunk is complete and well formed. What is missing is the rest of the answer and the
    // zero-length chunk that ends a chunked body.
    CuttingPeer peer(head + size.str() + "\r\n" + part + "\r\n");
    RpcClient client("127.0.0.1", peer.port);
    client.setToken(token);
    // Caught by hand rather than with EXPECT_THROW, so that the exact message can be compared,
    // including the port chosen for this run.
    try {
        client.call(orders, "Lista", {});
        FAIL() << "a cut answer was taken";
    } catch (const TransportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "A resposta do servidor de aplicação 127.0.0.1:" + std::to_string(peer.port) + " chegou incompleta.");
    }
}

}  // namespace
}  // namespace rpc
