/*
 * Encodes one answer step by step into a buffer and passes it on in pieces. AnswerStream forwards
 * each call to a Writing, whose template version drives the JSON or MessagePack writer and checks
 * the structure with a stack of counts. Both sides share buffer_: the writer appends to it through
 * a reference, and flushIfFull empties it between two calls. finish() comes last and returns the
 * tail, which does not pass through the sink.
 */
#include "rpc/answer_stream.h"

#include "rpc/json_writer.h"
#include "rpc/msgpack_writer.h"
#include "rpc/shape_encoder.h"

#include <stdexcept>
#include <vector>

namespace rpc {

/// The encoder's state for either writer: open arrays with the values they still expect, and
/// the packet under way with its open batch of rows.
struct AnswerStream::Writing {
    virtual ~Writing() = default;
    virtual void beginArray(std::size_t count) = 0;
    virtual void endArray() = 0;
    virtual void value(const Variant& value) = 0;
    virtual void beginPacket(data::LayoutPtr layout) = 0;
    virtual void row(const data::Row& row) = 0;
    virtual void endPacket() = 0;
    /// Closes the open batch of rows, so that the buffer ends on a whole batch.
    virtual void closeBatch() = 0;
    virtual void end() = 0;
};

namespace {

[[noreturn]] void misuse(const char* what)
{
    throw std::logic_error(std::string("AnswerStream: ") + what);
}

template <class Writer>
class WritingWith final : public AnswerStream::Writing {
public:
    explicit WritingWith(std::string& out) : writer_(out), encoder_(writer_)
    {
        // The answer is a map with the single key "result", so the bottom of the stack expects
        // exactly one value.
        writer_.beginMap(1);
        writer_.key(wire::resultKey);
        expected_.push_back(1);
    }

    void beginArray(std::size_t count) override
    {
        // The array itself counts as one value of whatever encloses it. With beginArray(2) as the
        // result, the stack goes from {1} to {0, 2}, two values make it {0, 0}, and endArray
        // leaves the {0} that end() demands.
        place();
        writer_.beginArray(count);
        expected_.push_back(count);
    }
    void endArray() override
    {
        // A size below 2 means only the answer's own entry is left, which is not an array and must
        // not be popped.
        if (packet_ || expected_.size() < 2 || expected_.back() != 0)
            misuse("lista fechada com valores a menos");
        expected_.pop_back();
        writer_.endArray();
    }
    void value(const Variant& value) override
    {
        place();
        encoder_.variant(value);
    }
    void beginPacket(data::LayoutPtr layout) override
    {
        place();
        if (!layout)
            misuse("pacote sem campos");
        // While packet_ is set, place() refuses any other value, so nothing can slip in between
        // the rows.
        packet_ = std::move(layout);
        writer_.beginMap(2);
        encoder_.fields(*packet_);
        writer_.key(wire::rowsKey);
        writer_.beginRowBatches();
    }
    void row(const data::Row& row) override
    {
        if (!packet_)
            misuse("linha fora de pacote");
        // The batch opens with its first row, so a packet without rows, or one flushed just before
        // its end, gets no empty batch.
        if (batchRows_ == 0)
            batchStart_ = writer_.openBatch();
        encoder_.row(*packet_, row);
        ++batchRows_;
    }
    void endPacket() override
    {
        if (!packet_)
            misuse("fim de pacote sem pacote");
        closeBatch();
        writer_.endRowBatches();
        writer_.endMap();
        packet_.reset();
    }
    void closeBatch() override
    {
        if (batchRows_ == 0)
            return;
        // The number of rows is known only now, so the writer receives it here, with the start
        // that openBatch returned.
        writer_.closeBatch(batchStart_, batchRows_);
        batchRows_ = 0;
    }
    void end() override
    {
        if (packet_ || expected_.size() != 1 || expected_.back() != 0)
            misuse("resposta incompleta");
        writer_.endMap();
        // With the stack empty, any further call that writes or closes something throws.
        expected_.clear();
    }

private:
    Writer writer_;
    wire::Encoder<Writer> encoder_;
    std::vector<std::size_t> expected_;  ///< values still due in each open array (the answer first)
    data::LayoutPtr packet_;
    std::size_t batchStart_ = 0;
    std::size_t batchRows_ = 0;

    /// One value takes its place in the open array.
    void place()
    {
        if (packet_ || expected_.empty() || expected_.back() == 0)
            misuse("valor a mais");
        --expected_.back();
    }
};

std::unique_ptr<AnswerStream::Writing> startWriting(Encoding encoding, std::string& out)
{
    if (encoding == Encoding::Json)
        return std::make_unique<WritingWith<wire::JsonWriter>>(out);
    return std::make_unique<WritingWith<wire::MsgpackWriter>>(out);
}

}  // namespace

// Members are initialised in the order the class declares them: buffer_ must stay declared before
// writing_, because startWriting already writes the opening of the answer into it.
AnswerStream::AnswerStream(Encoding encoding, Sink sink, std::size_t pieceBytes)
    : encoding_(encoding), sink_(std::move(sink)), pieceBytes_(pieceBytes),
      writing_(startWriting(encoding, buffer_))
{
}

// Defined here because unique_ptr needs the complete Writing type to delete it.
AnswerStream::~AnswerStream() = default;

void AnswerStream::beginArray(std::size_t count)
{
    writing_->beginArray(count);
}

void AnswerStream::endArray()
{
    writing_->endArray();
    flushIfFull();
}

void AnswerStream::value(const Variant& value)
{
    writing_->value(value);
    flushIfFull();
}

void AnswerStream::beginPacket(data::LayoutPtr layout)
{
    writing_->beginPacket(std::move(layout));
}

void AnswerStream::row(const data::Row& row)
{
    writing_->row(row);
    flushIfFull();
}

void AnswerStream::endPacket()
{
    writing_->endPacket();
    flushIfFull();
}

bool AnswerStream::restart()
{
    if (committed_)
        return false;
    // The old writer goes before its buffer is cleared, and the new one comes after, since its
    // constructor writes the opening map again and starts a fresh stack.
    writing_.reset();
    buffer_.clear();
    writing_ = startWriting(encoding_, buffer_);
    return true;
}

std::string AnswerStream::finish()
{
    writing_->end();
    return std::move(buffer_);
}

void AnswerStream::flushIfFull()
{
    if (!sink_ || buffer_.size() < pieceBytes_)
        return;
    // Rows that follow go into a new batch of the same packet; with no batch open this does
    // nothing.
    writing_->closeBatch();
    std::string piece;
    // The swap turns this reservation into the next buffer's capacity. The extra quarter leaves
    // room for the value that crosses the limit: 65536 bytes reserve 81920.
    piece.reserve(pieceBytes_ + pieceBytes_ / 4);
    piece.swap(buffer_);
    // Set before the sink runs, so that restart() stays refused even if the sink throws.
    committed_ = true;
    sink_(std::move(piece));
}

}  // namespace rpc
