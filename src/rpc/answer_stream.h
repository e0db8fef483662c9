#pragma once
// A remote method's answer written while the method still produces it (RpcServer's streamed
// handlers): the result's values in order, a packet's rows one by one as they are read, so that
// reading, encoding, sending and the client's decoding overlap and no whole body is ever built.
//
// What is written is encoded at once into a buffer; every time the buffer holds about
// pieceBytes it goes to the sink as one piece (on the server: one HTTP chunk, through a bounded
// queue, so the sink waits while the connection is behind). Until the first piece has gone the
// answer can still become an error (restart(), or the server's usual error answer); after it, a
// failure can only cut the body short, which the client reads as a broken transfer.
//
// The structure is checked as it is written: an array gets exactly its count of values, a
// packet's rows come between beginPacket and endPacket; a misuse throws std::logic_error.

#include "rpc/codec.h"
#include "rpc/variant.h"

#include "data/data_packet.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace rpc {

class AnswerStream {
public:
    using Sink = std::function<void(std::string piece)>;
    /// Without a sink, the whole answer stays in the buffer until finish().
    explicit AnswerStream(Encoding encoding, Sink sink = {}, std::size_t pieceBytes = std::size_t{64} << 10);
    ~AnswerStream();
    AnswerStream(const AnswerStream&) = delete;
    AnswerStream& operator=(const AnswerStream&) = delete;

    void beginArray(std::size_t count);
    void endArray();
    /// A whole value (a small packet, a number, an object).
    void value(const Variant& value);
    /// A packet whose rows follow, however many.
    void beginPacket(data::LayoutPtr layout);
    void row(const data::Row& row);
    void endPacket();

    Encoding encoding() const { return encoding_; }
    /// True once a piece has gone to the sink: the answer can no longer become another one.
    bool committed() const { return committed_; }
    /// Drops everything written, to write the answer again; false (and nothing dropped) once committed.
    bool restart();
    /// The end of the answer: what remains of it after the pieces already sunk.
    std::string finish();

    /// The encoder's state behind the stream, for either encoding (answer_stream.cpp).
    struct Writing;

private:
    Encoding encoding_;
    Sink sink_;
    std::size_t pieceBytes_;
    bool committed_ = false;
    std::string buffer_;
    std::unique_ptr<Writing> writing_;

    void flushIfFull();
};

}  // namespace rpc
