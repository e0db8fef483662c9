#pragma once
// Values of every shape the wire carries, shared by the codec and transport tests.

#include "rpc/codec.h"
#include "rpc/variant.h"

#include <ostream>

namespace rpc::test {

data::Date day(int year, int month, int dayOfMonth);
data::DateTime moment(int year, int month, int dayOfMonth, int hour, int minute, int second);

/// Every field type, with nulls, padding, non-ASCII text and whole-number or negative-zero floats.
data::DataPacket itemPacket();
/// A delta over itemPacket's fields with one change of each kind.
data::Delta itemDelta();
/// The shape of an order-list load: an array of packets, values and null.
Variant loadAnswer();

}  // namespace rpc::test

namespace rpc {
/// Test names instead of bytes in GoogleTest's messages.
inline void PrintTo(Encoding encoding, std::ostream* out) { *out << (encoding == Encoding::Json ? "Json" : "MessagePack"); }
}  // namespace rpc
