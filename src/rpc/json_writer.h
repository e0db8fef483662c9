#pragma once
// JSON output for the encoder (encoder.cpp), with MsgpackWriter's interface. Floats keep a fraction
// or an exponent ("2.0", "-0.0") so that they read back as floats; text is written as UTF-8 with
// only the escapes JSON requires.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rpc::wire {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void writeNull();
    void writeBool(bool value);
    void writeInteger(std::int64_t value);
    void writeDouble(double value);  ///< a NaN or an infinity fails: JSON has none
    void writeText(std::string_view text);
    void beginArray(std::size_t count);
    void endArray();
    void beginMap(std::size_t count);
    void key(std::string_view name);
    void endMap();
    void reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }
    /// A streamed packet's rows are a plain array in JSON: no counts to give.
    void beginRowBatches() { beginArray(0); }
    std::size_t openBatch() { return 0; }
    void closeBatch(std::size_t, std::size_t) {}
    void endRowBatches() { endArray(); }

private:
    std::string& out_;
    std::vector<std::size_t> counts_;  ///< items written in each open container
    bool afterKey_ = false;

    void separate();
    void quote(std::string_view text);
};

}  // namespace rpc::wire
