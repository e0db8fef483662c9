// The HTTP request parser fed arbitrary bytes in pieces of arbitrary size: whole, partial and
// chunked requests. Whatever the split, the outcome is the one of feeding everything at once,
// no body passes its limit and nothing past the request is consumed.

#include "rpc/http_request_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Outcome {
    rpc::HttpRequestParser::State state;
    int status = 0;
    std::string body;
    std::size_t used = 0;
};

Outcome parse(std::string_view bytes, std::size_t piece, std::size_t maxBody)
{
    rpc::HttpParserLimits limits;
    limits.maxLineBytes = 256;
    limits.maxHeadBytes = 1024;
    limits.maxHeaders = 16;
    rpc::HttpRequestParser parser(limits);
    std::size_t used = 0;
    for (;;) {
        if (parser.state() == rpc::HttpRequestParser::State::Body && !parser.bodyAdmitted())
            parser.admitBody(maxBody);
        const auto state = parser.state();
        if (state == rpc::HttpRequestParser::State::Complete || state == rpc::HttpRequestParser::State::Failed ||
            used == bytes.size())
            break;
        const auto offered = bytes.substr(used, piece);
        const auto taken = parser.feed(offered);
        if (taken > offered.size())
            std::abort();
        used += taken;
        if (taken == 0 && parser.state() == state)
            break;
    }
    if (parser.body().size() > maxBody)
        std::abort();
    return {parser.state(), parser.errorStatus(), parser.body(), used};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::size_t maxBody = static_cast<std::size_t>(data[1]) * 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const Outcome whole = parse(bytes, bytes.size() + 1, maxBody);
    const Outcome split = parse(bytes, piece, maxBody);
    if (whole.state != split.state || whole.status != split.status || whole.body != split.body ||
        (whole.state == rpc::HttpRequestParser::State::Complete && whole.used != split.used)) {
        std::fprintf(stderr, "feeding in pieces of %zu changed the outcome\n", piece);
        std::abort();
    }
    return 0;
}
