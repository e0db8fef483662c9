// Writing variants, packets, deltas and answers: one description of the shapes for both writers.
#include "rpc/codec.h"

#include "rpc/json_writer.h"
#include "rpc/msgpack_writer.h"
#include "rpc/shape_encoder.h"

namespace rpc {

namespace {

// Runs write once, on an encoder over the chosen format's writer. Both branches are compiled, so
// write must accept either encoder; hence the auto& lambdas below.
template <class Write>
std::string encodeAs(Encoding encoding, Write&& write)
{
    std::string out;
    if (encoding == Encoding::Json) {
        wire::JsonWriter writer(out);
        wire::Encoder encoder(writer);
        write(encoder);
    } else {
        wire::MsgpackWriter writer(out);
        wire::Encoder encoder(writer);
        write(encoder);
    }
    return out;
}
}  // namespace

std::string_view contentType(Encoding encoding)
{
    // Anything but Json counts as MessagePack, as in encodeAs; a third encoding must be added in
    // both places, or label and bytes disagree.
    return encoding == Encoding::Json ? "application/json" : "application/msgpack";
}
std::string encode(const Variant& value, Encoding encoding)
{
    // Capturing by reference is enough, since encodeAs calls the lambda before it returns.
    return encodeAs(encoding, [&](auto& encoder) { encoder.variant(value); });
}

std::string encode(const Array& args, Encoding encoding)
{
    return encodeAs(encoding, [&](auto& encoder) { encoder.array(args); });
}
// If encoding throws, the partly filled string is dropped, so the caller gets a whole answer or
// none.
std::string encodeAnswer(const Answer& answer, Encoding encoding)
{
    return encodeAs(encoding, [&](auto& encoder) { encoder.answer(answer); });
}
}  // namespace rpc
