// The HTTP request parser: whole and split requests, chunked bodies, and the limits that refuse
// a request after as few bytes as the limit allows.
#include "rpc/http_request_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace rpc {
namespace {

using State = HttpRequestParser::State;

/// Feeds the bytes in pieces of `step` (0: all at once), admitting the body when the head is in.
/// Gives the bytes the parser consumed.
std::size_t feedAll(HttpRequestParser& parser, const std::string& bytes, std::size_t step, std::size_t maxBody)
{
    std::size_t used = 0;
    while (used < bytes.size()) {
        // Admission comes before the check for completion because an empty body completes inside
        // admitBody. In the other order the loop would go on to feed bytes of the following
        // request.
        if (parser.state() == State::Body && !parser.bodyAdmitted())
            parser.admitBody(maxBody);
        if (parser.state() == State::Complete || parser.state() == State::Failed)
            break;
        // The last piece is cut to what is left, so a step of 3 with 2 bytes remaining feeds 2.
        const std::size_t piece = step == 0 ? bytes.size() - used : std::min(step, bytes.size() - used);
        const std::size_t taken = parser.feed(std::string_view(bytes).substr(used, piece));
        used += taken;
        // A short take in state Body is normal: the parser stops at the end of the head, and the
        // rest is offered again once the body is admitted. In another state it means the parser
        // wants nothing more.
        if (taken < piece && parser.state() != State::Body)
            break;
    }
    // The input may end exactly with the head, and then the loop stops before admitting. A head
    // declaring 101 bytes against a limit of 100 is refused only by this call.
    if (parser.state() == State::Body && !parser.bodyAdmitted())
        parser.admitBody(maxBody);
    return used;
}

struct GoodCase {
    const char* name;
    std::string bytes;
    std::string body;
    bool keepAlive;
};

TEST(HttpRequestParser, ReadsRequestsWholeOrInAnyPieces)
{
    // The chunks of 4 and 3 bytes join to ["a",1]. The extension after the second size and the
    // trailer line must leave no trace in the body.
    const std::string chunked = "POST /rpc/suite/Login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "4\r\n[\"a\"\r\n3;ext=1\r\n,1]\r\n0\r\nX-Trailer: y\r\n\r\n";
    // The last three rows fix the keep-alive rules: close wins even when keep-alive stands beside
    // it, HTTP/1.0 closes by default, and it stays open only when asked to, in whatever letter
    // case.
    const GoodCase cases[] = {
        {"content_length", "POST /rpc/a/b HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n[1,2", "[1,2", true},
        {"no_body", "GET /health HTTP/1.1\r\n\r\n", "", true},
        {"bare_line_feeds", "POST /rpc/a/b HTTP/1.1\nContent-Length: 2\n\n[]", "[]", true},
        {"leading_blank_line", "\r\nGET /health HTTP/1.1\r\n\r\n", "", true},
        {"chunked_with_extension_and_trailer", chunked, "[\"a\",1]", true},
        {"connection_close", "GET /health HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n", "", false},
        {"http10_closes", "GET /health HTTP/1.0\r\n\r\n", "", false},
        {"http10_keep_alive", "GET /health HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "", true},
    };
    // Step 1 splits the input between every two bytes, even inside a CRLF, and step 3 makes pieces
    // that can straddle the end of a line, a chunk or the whole request.
    for (const auto& c : cases)
        for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step));
            HttpRequestParser parser;
            // A second request follows directly, so the count of consumed bytes shows whether the
            // parser stopped at the right place.
            const auto used = feedAll(parser, c.bytes + "GET /next HTTP/1.1\r\n\r\n", step, 1000);
            ASSERT_EQ(parser.state(), State::Complete) << parser.errorMessage();
            EXPECT_EQ(used, c.bytes.size());  // the pipelined request is left alone
            EXPECT_EQ(parser.body(), c.body);
            EXPECT_EQ(parser.head().keepAlive, c.keepAlive);
        }
}

TEST(HttpRequestParser, KeepsTheHeadsFields)
{
    HttpRequestParser parser;
    // Fed directly instead of through feedAll, to look at the state between head and admission.
    // The value of Authorization has extra spaces on both sides, and one name is in mixed case.
    parser.feed("POST /rpc/ORE00200.rdmEncomenda/GetEncomenda?x=1 HTTP/1.1\r\nAuthorization:  Bearer abc \r\n"
                "content-TYPE: application/json\r\nExpect: 100-continue\r\nContent-Length: 0\r\n\r\n");
    // Even a declared length of 0 waits in Body: the caller decides on admission from the head,
    // whatever the body's size.
    ASSERT_EQ(parser.state(), State::Body);
    const auto& head = parser.head();
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.path, "/rpc/ORE00200.rdmEncomenda/GetEncomenda");
    EXPECT_EQ(head.target, "/rpc/ORE00200.rdmEncomenda/GetEncomenda?x=1");
    ASSERT_NE(head.header("authorization"), nullptr);
    EXPECT_EQ(*head.header("authorization"), "Bearer abc");
    EXPECT_EQ(*head.header("content-type"), "application/json");
    EXPECT_TRUE(head.expectContinue);
    EXPECT_EQ(head.contentLength, 0u);
    // Nothing of the body is read before it is admitted.
    EXPECT_EQ(parser.feed("xyz"), 0u);
    // With nothing left to read, admission alone completes the request, without another feed.
    parser.admitBody(10);
    EXPECT_EQ(parser.state(), State::Complete);
}

// The limit is set per case, so a row can put its sizes just above it.
struct BadCase {
    const char* name;
    std::string bytes;
    std::size_t maxBody;
    int status;
};

TEST(HttpRequestParser, RefusesMalformedAndOversizedRequests)
{
    const std::string head = "POST /rpc/a/b HTTP/1.1\r\n";
    std::string bigHead = head;  // every line within its limit, the head beyond its own
    for (int i = 0; i < 10; ++i)
        bigHead += "X-" + std::to_string(i) + ": " + std::string(8000, 'v') + "\r\n";
    // Chunk sizes are hexadecimal: 65 is 101, one over the limit, and 32 and 33 are 50 + 51 = 101,
    // so the total is what counts. The size of 1 followed by sixteen zeros is 2^64, which would
    // wrap to 0 in 64 bits and look like the last chunk. In the chunk without end, b stands where
    // the line break after one byte belongs.
    const BadCase cases[] = {
        {"no_version", "GET /health\r\n\r\n", 100, 400},
        {"relative_target", "GET health HTTP/1.1\r\n\r\n", 100, 400},
        {"other_version", "GET /health HTTP/2.0\r\n\r\n", 100, 505},
        {"header_without_colon", head + "Host x\r\n\r\n", 100, 400},
        {"folded_header", head + "Host: x\r\n  y\r\n\r\n", 100, 400},
        {"space_before_colon", head + "Host : x\r\n\r\n", 100, 400},
        {"length_not_a_number", head + "Content-Length: 1e3\r\n\r\n", 100, 400},
        {"two_lengths", head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 100, 400},
        {"length_and_chunked", head + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 100, 400},
        {"gzip_encoding", head + "Transfer-Encoding: gzip\r\n\r\n", 100, 501},
        {"length_over_limit", head + "Content-Length: 101\r\n\r\n", 100, 413},
        {"chunk_over_limit", head + "Transfer-Encoding: chunked\r\n\r\n65\r\n", 100, 413},
        {"chunks_add_up_over_limit", head + "Transfer-Encoding: chunked\r\n\r\n32\r\n" + std::string(50, 'x') +
                                         "\r\n33\r\n",
         100, 413},
        {"chunk_size_overflow", head + "Transfer-Encoding: chunked\r\n\r\n10000000000000000\r\n", 1 << 20, 413},
        {"chunk_size_not_hex", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 100, 400},
        {"chunk_without_end", head + "Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 100, 400},
        {"endless_chunk_size_line", head + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(9000, 'x'), 100, 400},
        {"long_request_line", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 100, 431},
        {"long_head", bigHead, 100, 431},
    };
    // Whole and byte by byte must end in the same status, so a refusal cannot depend on how the
    // network splits the request.
    for (const auto& c : cases)
        for (const std::size_t step : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step));
            HttpRequestParser parser;
            feedAll(parser, c.bytes, step, c.maxBody);
            ASSERT_EQ(parser.state(), State::Failed);
            EXPECT_EQ(parser.errorStatus(), c.status);
            EXPECT_FALSE(parser.errorMessage().empty());
        }
}

TEST(HttpRequestParser, AnEndlessChunkedBodyIsRefusedAtItsLimit)
{
    HttpRequestParser parser;
    parser.feed("POST /rpc/suite/Login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    parser.admitBody(1 << 20);
    // Hexadecimal 1000 is 4096 bytes of data, or 4104 with the size line and line breaks. Exactly
    // 256 such chunks fill the limit of 1 MiB, so the 257th must be refused.
    const std::string chunk = "1000\r\n" + std::string(0x1000, '[') + "\r\n";
    std::size_t sent = 0;
    // The cap of 2 MiB ends the loop if the parser never refuses, and the test then fails on the
    // state instead of hanging.
    while (parser.state() == State::Body && sent < (std::size_t{2} << 20)) {
        parser.feed(chunk);
        sent += chunk.size();
    }
    ASSERT_EQ(parser.state(), State::Failed);
    EXPECT_EQ(parser.errorStatus(), 413);
    EXPECT_EQ(parser.errorMessage(), "Dados inválidos: corpo da requisição grande demais.");
    EXPECT_LE(parser.body().size(), std::size_t{1} << 20);
    // The two chunks of slack cover the framing, 8 bytes for each of 256 chunks, and the refused
    // chunk, which is counted in full: 257 * 4104 = 1054728 against a bound of 1056784.
    EXPECT_LE(sent, (std::size_t{1} << 20) + 2 * chunk.size());
}

}  // namespace
}  // namespace rpc
