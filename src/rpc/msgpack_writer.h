#pragma once
// MessagePack output for the encoder (encoder.cpp). Floats are always written as float64, so that
// 2.0 and -0.0 stay floats (msgpack-cxx's own pack_double turns whole numbers into integers).

#include <msgpack.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace rpc::wire {

class MsgpackWriter {
public:
    explicit MsgpackWriter(std::string& out) : sink_{out}, packer_(sink_) {}

    void writeNull() { packer_.pack_nil(); }
    void writeBool(bool value);
    void writeInteger(std::int64_t value) { packer_.pack_int64(value); }
    void writeDouble(double value);
    void writeText(std::string_view text);
    void beginArray(std::size_t count);
    void endArray() {}
    void beginMap(std::size_t count);
    void key(std::string_view name) { writeText(name); }
    void endMap() {}
    void reserve(std::size_t bytes) { sink_.out.reserve(sink_.out.size() + bytes); }

    // A streamed packet's rows (wire.h, rowBatchesMarker): the marker, batches, the empty batch.
    void beginRowBatches();
    /// Opens a batch whose count is written by closeBatch; gives where it starts.
    std::size_t openBatch();
    void closeBatch(std::size_t start, std::size_t count);
    void endRowBatches() { beginArray(0); }

private:
    struct Sink {
        std::string& out;
        void write(const char* bytes, std::size_t count) { out.append(bytes, count); }
    };
    Sink sink_;
    msgpack::packer<Sink> packer_;
};

}  // namespace rpc::wire
