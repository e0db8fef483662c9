#pragma once
// Reads HTTP/1.1 requests from the bytes of one connection, fed as they arrive in pieces of
// any size. Nothing is taken on trust: the request line, each header line and the head as a
// whole have byte limits, and a body (Content-Length or chunked) is counted against the limit
// its caller admitted as it arrives, so an oversized or endless body is refused after at most
// that many bytes. A chunked body's sizes are read in hex with no overflow.
//
// Use: feed() until the head is in (state Body), decide the body limit from the head
// (admitBody), feed() until Complete or Failed. feed() never consumes bytes past the end of
// its request, so pipelined requests stay with the caller for the next parser.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rpc {

struct HttpRequestHead {
    std::string method;
    std::string target;  ///< as sent: path and query
    std::string path;    ///< the target without its query
    int minorVersion = 1;  ///< HTTP/1.x
    std::vector<std::pair<std::string, std::string>> headers;  ///< names in lower case, values trimmed
    std::optional<std::size_t> contentLength;
    bool chunked = false;
    bool keepAlive = true;
    bool expectContinue = false;

    /// The value of the first header of that lower-case name, or nullptr.
    const std::string* header(std::string_view name) const;
};

struct HttpParserLimits {
    std::size_t maxLineBytes = 8192;    ///< request line, one header, one chunk-size line
    std::size_t maxHeadBytes = 65536;   ///< request line and headers together (trailers too)
    std::size_t maxHeaders = 100;
};

class HttpRequestParser {
public:
    enum class State { Head, Body, Complete, Failed };

    explicit HttpRequestParser(HttpParserLimits limits = {});

    /// Consumes bytes of this request; gives how many. In state Body nothing is consumed until
    /// admitBody() was called; in Complete and Failed nothing at all.
    std::size_t feed(std::string_view bytes);
    State state() const { return state_; }
    /// True once any byte of this request arrived.
    bool started() const { return started_; }

    /// Valid from state Body on.
    const HttpRequestHead& head() const { return head_; }
    /// The body may hold at most that many bytes (decoded, for a chunked one). A declared
    /// Content-Length beyond it fails at once with 413.
    void admitBody(std::size_t maxBytes);
    bool bodyAdmitted() const { return admitted_; }
    std::string& body() { return body_; }

    /// Failed: the HTTP status to answer (400, 413, 431, 501, 505) and the text for the user.
    int errorStatus() const { return errorStatus_; }
    const std::string& errorMessage() const { return errorMessage_; }

private:
    enum class Step { RequestLine, Header, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailer };

    HttpParserLimits limits_;
    State state_ = State::Head;
    Step step_ = Step::RequestLine;
    bool started_ = false;
    bool admitted_ = false;
    std::size_t maxBody_ = 0;
    std::size_t headBytes_ = 0;
    std::size_t remaining_ = 0;  ///< of the Content-Length body or of the current chunk
    std::string line_;
    HttpRequestHead head_;
    std::string body_;
    int errorStatus_ = 0;
    std::string errorMessage_;

    /// Appends to the current line; true with the line (without CR LF) complete in line_.
    bool takeLine(std::string_view bytes, std::size_t& used, std::size_t limit, int tooLongStatus);
    void requestLine();
    void headerLine();
    void endOfHead();
    void chunkSize();
    void fail(int status, std::string message);
    void complete() { state_ = State::Complete; }
};

}  // namespace rpc
