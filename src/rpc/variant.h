#pragma once
// The values remote calls carry: the arguments of a method and its answer.
// On the wire (MessagePack or JSON) the shapes are fixed by the server contract:
// packets {"fields","rows"}, deltas {"fields","changes"}, dates {"$date"}, date-times {"$datetime"}.

#include "data/data_packet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rpc {

// Declared before the aliases of the same names, which it would otherwise shadow.
enum class VariantKind { Null, Boolean, Integer, Float, Text, Date, DateTime, Array, Object, Packet, Delta };

struct Variant;
using Array = std::vector<Variant>;
/// A map with its keys in order (login answers, lookup parameters, report data).
using Object = std::vector<std::pair<std::string, Variant>>;
using PacketPtr = std::shared_ptr<const data::DataPacket>;
using DeltaPtr = std::shared_ptr<const data::Delta>;

struct Variant {
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, data::Date,
                                 data::DateTime, Array, Object, PacketPtr, DeltaPtr>;
    Storage v;

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool b) : v(b) {}
    Variant(int i) : v(std::int64_t{i}) {}
    Variant(std::int64_t i) : v(i) {}
    Variant(double d) : v(d) {}
    Variant(std::string s) : v(std::move(s)) {}
    Variant(std::string_view s) : v(std::string(s)) {}
    Variant(const char* s) : v(std::string(s)) {}
    Variant(data::Date d) : v(d) {}
    Variant(data::DateTime t) : v(t) {}
    Variant(Array a) : v(std::move(a)) {}
    Variant(Object o) : v(std::move(o)) {}
    Variant(data::DataPacket p) : v(PacketPtr(std::make_shared<data::DataPacket>(std::move(p)))) {}
    Variant(PacketPtr p) : v(std::move(p)) {}
    Variant(data::Delta d) : v(DeltaPtr(std::make_shared<data::Delta>(std::move(d)))) {}
    Variant(DeltaPtr d) : v(std::move(d)) {}
    /// A scalar record-set value (null, text, number, date).
    static Variant fromValue(const data::Value& value);

    VariantKind kind() const { return static_cast<VariantKind>(v.index()); }
    bool isNull() const { return kind() == VariantKind::Null; }

    /// Checked accessors: throw rpc::ArgumentError naming what was expected.
    bool asBool() const;
    std::int64_t asInteger() const;    ///< integer, or a float with no fraction
    double asDouble() const;           ///< float or integer
    const std::string& asText() const;
    std::optional<data::Date> asDate() const;        ///< null gives nullopt (the date 0)
    std::optional<data::DateTime> asDateTime() const;
    const Array& asArray() const;
    const Object& asObject() const;
    const data::DataPacket& asPacket() const;
    const data::Delta& asDelta() const;
    PacketPtr packet() const;  ///< null pointer for a null variant
    DeltaPtr delta() const;
    /// Member of an object; nullptr when absent.
    const Variant* member(std::string_view key) const;
    /// Scalar variant to a record-set value (throws ArgumentError for arrays and packets).
    data::Value toValue() const;

    bool operator==(const Variant& other) const;
};

}  // namespace rpc
