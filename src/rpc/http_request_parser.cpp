/*
 * Turns a byte stream into one parsed request with a state machine that can pause after any byte
 * and resume at the next call. feed() gathers bytes into line_ through takeLine() and hands
 * finished lines to requestLine(), headerLine() or chunkSize(), which choose the next step_. An
 * empty header line leads to endOfHead(), which settles how the body is framed and leaves the
 * machine in state Body until admitBody() sets the limit. Body bytes are then counted down in
 * remaining_ until complete(). fail() changes state_, and that is what ends the loop in feed().
 */
#include "rpc/http_request_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace rpc {
namespace {

constexpr std::string_view malformed = "Requisição HTTP malformada.";
constexpr std::string_view bodyTooLarge = "Dados inválidos: corpo da requisição grande demais.";
constexpr std::string_view headTooLarge = "Cabeçalho da requisição grande demais.";
/// A body is first buffered up to this much; beyond, it grows as bytes really arrive.
constexpr std::size_t initialBodyReserve = std::size_t{64} << 10;

bool tokenChar(char c)
{
    // The cast is needed because std::isalnum is undefined for a negative char, which a byte from
    // 0x80 up can be.
    if (std::isalnum(static_cast<unsigned char>(c)))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool token(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), tokenChar);
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

/// Comma-separated tokens of a header value, compared without regard to case.
bool listHas(std::string_view value, std::string_view wanted)
{
    while (!value.empty()) {
        const auto comma = value.find(',');
        // wanted must already be in lower case, since only the list's side is folded. For
        // "Upgrade, Keep-Alive" the second pass compares "keep-alive".
        if (lower(trimmed(value.substr(0, comma))) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// Gives -1 for a character that is no hex digit, so the result must be tested before it is shifted
// into a number.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

const std::string* HttpRequestHead::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (key == name)
            return &value;
    return nullptr;
}

HttpRequestParser::HttpRequestParser(HttpParserLimits limits) : limits_(limits) {}

void HttpRequestParser::fail(int status, std::string message)
{
    state_ = State::Failed;
    errorStatus_ = status;
    errorMessage_ = std::move(message);
}

// False means that the line is still open or that it failed; state_ tells which. A line may be
// split anywhere, even between CR and LF, because the part seen so far stays in line_, which the
// caller clears after use.
bool HttpRequestParser::takeLine(std::string_view bytes, std::size_t& used, std::size_t limit, int tooLongStatus)
{
    const auto rest = bytes.substr(used);
    const auto end = rest.find('\n');
    const auto piece = rest.substr(0, end);
    // Checked before appending, so line_ cannot outgrow the limit. A trailing CR counts towards
    // it, the LF does not.
    if (line_.size() + piece.size() > limit) {
        fail(tooLongStatus, std::string(tooLongStatus == 413 ? bodyTooLarge
                                        : tooLongStatus == 431 ? headTooLarge : malformed));
        return false;
    }
    line_.append(piece);
    if (end == std::string_view::npos) {
        used = bytes.size();
        return false;
    }
    used += end + 1;
    // A bare LF ends a line too. One CR at most is dropped, so a second one stays in the text.
    if (!line_.empty() && line_.back() == '\r')
        line_.pop_back();
    return true;
}

std::size_t HttpRequestParser::feed(std::string_view bytes)
{
    std::size_t used = 0;
    while (used < bytes.size() && (state_ == State::Head || (state_ == State::Body && admitted_))) {
        started_ = true;
        const std::size_t before = used;
        switch (step_) {
        case Step::RequestLine:
        case Step::Header:
        case Step::Trailer: {
            const bool lineDone = takeLine(bytes, used, limits_.maxLineBytes, 431);
            // Blank lines before the request and trailer lines count as well, which bounds input
            // made of many short lines.
            headBytes_ += used - before;
            if (state_ == State::Failed)
                break;
            if (headBytes_ > limits_.maxHeadBytes) {
                fail(431, std::string(headTooLarge));
                break;
            }
            if (!lineDone)
                break;
            if (step_ == Step::RequestLine)
                requestLine();
            else if (step_ == Step::Header)
                headerLine();
            else if (line_.empty())
                complete();
            line_.clear();
            break;
        }
        case Step::Body: {
            // remaining_ keeps the piece from reaching into the next request: with 10 remaining
            // and 25 bytes unread, 10 are taken and 15 stay with the caller.
            const auto piece = bytes.substr(used, remaining_);
            body_.append(piece);
            used += piece.size();
            remaining_ -= piece.size();
            if (remaining_ == 0)
                complete();
            break;
        }
        case Step::ChunkSize:
            if (takeLine(bytes, used, limits_.maxLineBytes, 400)) {
                chunkSize();
                line_.clear();
            }
            break;
        case Step::ChunkData: {
            const auto piece = bytes.substr(used, remaining_);
            body_.append(piece);
            used += piece.size();
            remaining_ -= piece.size();
            if (remaining_ == 0)
                step_ = Step::ChunkDataEnd;
            break;
        }
        case Step::ChunkDataEnd:
            // The data of a chunk must be followed by an empty line. After a failure the new step_
            // has no effect, as the loop leaves on state_.
            if (takeLine(bytes, used, 2, 400)) {
                if (!line_.empty())
                    fail(400, std::string(malformed));
                step_ = Step::ChunkSize;
                line_.clear();
            }
            break;
        }
    }
    return used;
}

void HttpRequestParser::requestLine()
{
    // A client may send a blank line before its request (after a previous body's CR LF).
    if (line_.empty() && head_.method.empty())
        return;
    // Splitting at the first and the last space turns "GET /a b HTTP/1.1" into the target "/a b",
    // which the character check below then refuses.
    const auto firstSpace = line_.find(' ');
    const auto lastSpace = line_.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace) {
        fail(400, std::string(malformed));
        return;
    }
    const std::string_view line(line_);
    const auto method = line.substr(0, firstSpace);
    const auto target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const auto version = line.substr(lastSpace + 1);
    const bool targetOk = !target.empty() && target.front() == '/' &&
                          std::all_of(target.begin(), target.end(), [](char c) {
                              // Without the cast, bytes from 0x80 up would be negative where char
                              // is signed and would be refused as control characters.
                              return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
                          });
    if (!token(method) || !targetOk || version.substr(0, 5) != "HTTP/") {
        fail(400, std::string(malformed));
        return;
    }
    // Another version behind the right prefix, such as HTTP/2.0, gets 505; a line without the
    // prefix has already failed with 400.
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(505, "Versão do protocolo HTTP não suportada.");
        return;
    }
    head_.method = std::string(method);
    head_.target = std::string(target);
    // "/a?b=1" gives "/a"; without a question mark find() gives npos and the whole target is the
    // path.
    head_.path = std::string(target.substr(0, target.find('?')));
    head_.minorVersion = version.back() - '0';
    step_ = Step::Header;
}

void HttpRequestParser::headerLine()
{
    if (line_.empty()) {
        endOfHead();
        return;
    }
    if (line_.front() == ' ' || line_.front() == '\t') {
        fail(400, std::string(malformed));  // folded lines are obsolete and a smuggling trick
        return;
    }
    const auto colon = line_.find(':');
    const std::string_view line(line_);
    // The token check refuses an empty name and also a space between the name and the colon.
    if (colon == std::string::npos || !token(line.substr(0, colon))) {
        fail(400, std::string(malformed));
        return;
    }
    const auto value = trimmed(line.substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\0' || c == '\r'; })) {
        fail(400, std::string(malformed));
        return;
    }
    // With a limit of 100 the 101st header is refused. Repeated names are kept as separate entries
    // in order of arrival.
    if (head_.headers.size() >= limits_.maxHeaders) {
        fail(431, std::string(headTooLarge));
        return;
    }
    head_.headers.emplace_back(lower(line.substr(0, colon)), std::string(value));
}

// Walks through all headers instead of using header(), which shows just the first of a name and
// would hide a repeated framing header.
void HttpRequestParser::endOfHead()
{
    bool hasEncoding = false;
    for (const auto& [name, value] : head_.headers) {
        if (name == "content-length") {
            // Eighteen digits stay below 2^63, so std::stoull cannot overflow or throw. Signs and
            // lists such as "5, 5" fail the digit test.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                fail(400, std::string(malformed));
                return;
            }
            const std::size_t length = std::stoull(value);
            // A repeated length is accepted as long as it has the same value.
            if (head_.contentLength && *head_.contentLength != length) {
                fail(400, std::string(malformed));
                return;
            }
            head_.contentLength = length;
        } else if (name == "transfer-encoding") {
            if (hasEncoding || lower(value) != "chunked") {
                fail(501, "Codificação de transferência não suportada.");
                return;
            }
            hasEncoding = true;
        } else if (name == "expect") {
            head_.expectContinue = lower(value) == "100-continue";
        }
    }
    // HTTP/1.0 closes unless asked to stay open; HTTP/1.1 stays open unless told to close.
    const std::string* connection = head_.header("connection");
    head_.keepAlive = head_.minorVersion == 0 ? connection && listHas(*connection, "keep-alive")
                                              : !(connection && listHas(*connection, "close"));
    // Both framings at once is how requests are smuggled past a proxy: refuse it.
    if (hasEncoding && head_.contentLength) {
        fail(400, std::string(malformed));
        return;
    }
    head_.chunked = hasEncoding;
    state_ = State::Body;
    step_ = hasEncoding ? Step::ChunkSize : Step::Body;
}

void HttpRequestParser::admitBody(std::size_t maxBytes)
{
    // The first call in state Body sets the limit and later ones are ignored. A chunked body has
    // no known length yet, so chunkSize() applies the limit to it chunk by chunk.
    if (state_ != State::Body || admitted_)
        return;
    admitted_ = true;
    maxBody_ = maxBytes;
    if (head_.chunked)
        return;
    const std::size_t length = head_.contentLength.value_or(0);
    if (length > maxBytes) {
        fail(413, std::string(bodyTooLarge));
        return;
    }
    remaining_ = length;
    body_.reserve(std::min(length, initialBodyReserve));
    // feed() does nothing without bytes, so an empty body has to be completed here.
    if (length == 0)
        complete();
}

void HttpRequestParser::chunkSize()
{
    const std::string_view line(line_);
    // What follows the digits is ignored: "1a;x=1" is read as "1a", that is 1, then 1 << 4 | 10 =
    // 26.
    const auto digits = line.substr(0, line.find_first_of("; \t"));
    if (digits.empty()) {
        fail(400, std::string(malformed));
        return;
    }
    std::uint64_t size = 0;
    for (const char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            fail(400, std::string(malformed));
            return;
        }
        // The first test keeps the shift from losing high bits; the second stops at the first
        // digit that takes the value past the limit.
        if (size > (std::numeric_limits<std::uint64_t>::max() >> 4) ||
            (size << 4 | static_cast<std::uint64_t>(digit)) > maxBody_) {
            fail(413, std::string(bodyTooLarge));
            return;
        }
        size = size << 4 | static_cast<std::uint64_t>(digit);
    }
    // The subtraction cannot wrap, since the chunks accepted so far fit into maxBody_. With a
    // limit of 100 and 90 bytes held, a chunk of 16 exceeds the 10 left.
    if (size > maxBody_ - body_.size()) {
        fail(413, std::string(bodyTooLarge));
        return;
    }
    // A zero size ends the data. The trailer lines after it are read and dropped up to the empty
    // one.
    if (size == 0) {
        step_ = Step::Trailer;
        return;
    }
    remaining_ = static_cast<std::size_t>(size);
    if (body_.capacity() == 0)
        body_.reserve(std::min(remaining_, initialBodyReserve));
    step_ = Step::ChunkData;
}

}  // namespace rpc
