#pragma once
// A pull reader over one JSON body (RFC 8259) for the decoder (decoder.cpp), with the same
// interface as MsgpackReader. Numbers with a fraction or an exponent are floats, others integers.

#include "rpc/wire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rpc::wire {

class JsonReader {
public:
    JsonReader(std::string_view bytes, int maxDepth);

    Kind peek();
    void readNull();
    bool readBool();
    std::int64_t readInteger();
    double readDouble();  ///< any number
    /// Unescaped, valid UTF-8; the view lasts until the next read.
    std::string_view readText();
    Container openArray();
    bool nextItem(Container& array);
    Container openMap();
    bool nextKey(Container& map, std::string_view& key);
    void skipValue();
    /// A packet's rows: JSON has one form for whole and streamed answers.
    Container openRows() { return openArray(); }
    void skipRows() { skipValue(); }

    /// JSON gives no counts: a small guess, for reserving.
    std::size_t sizeHint(const Container&) const { return 0; }
    std::size_t position() const { return pos_; }
    void seek(std::size_t position) { pos_ = position; }
    /// The whole body is at hand: nothing to keep.
    void hold(std::size_t) {}
    void release() {}
    void enter();
    void leave() { --depth_; }
    bool atEnd();

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int maxDepth_;
    std::string scratch_;

    void skipBlanks();
    char next();  ///< the next significant character, not consumed
    void expectLiteral(std::string_view literal);
    std::string_view numberText(bool& isFloat);
    bool nextMember(Container& container, char close);
    unsigned readHex4();
};

}  // namespace rpc::wire
