/*
 * Gives checked access to the value a Variant holds, converts it from and to data::Value, and
 * compares two variants. Each accessor looks for the alternative it needs and otherwise ends in
 * expected(), which throws an ArgumentError naming the wanted kind. Conversions are few: whole
 * floats pass as integers, integers pass as floats, and null passes as an empty date, packet or
 * delta where the return type can express it.
 */
#include "rpc/variant.h"

#include "rpc/errors.h"

#include <cmath>

namespace rpc {

namespace {

std::string_view kindName(VariantKind kind)
{
    switch (kind) {
    case VariantKind::Null: return "nulo";
    case VariantKind::Boolean: return "booleano";
    case VariantKind::Integer: return "inteiro";
    case VariantKind::Float: return "número";
    case VariantKind::Text: return "texto";
    case VariantKind::Date: return "data";
    case VariantKind::DateTime: return "data e hora";
    case VariantKind::Array: return "lista";
    case VariantKind::Object: return "objeto";
    case VariantKind::Packet: return "pacote";
    case VariantKind::Delta: return "delta";
    }
    return {};
}

// Being [[noreturn]] lets the accessors end with this call and no return value.
[[noreturn]] void expected(std::string_view what)
{
    throw ArgumentError("esperado " + std::string(what));
}

}  // namespace

Variant Variant::fromValue(const data::Value& value)
{
    switch (value.kind()) {
    case data::ValueKind::Null: return {};
    case data::ValueKind::Text: return value.text();
    case data::ValueKind::Integer: return value.integer();
    case data::ValueKind::Float: return value.real();
    case data::ValueKind::Date: return value.date();
    case data::ValueKind::DateTime: return value.dateTime();
    }
    return {};
}

bool Variant::asBool() const
{
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    expected(kindName(VariantKind::Boolean));
}

std::int64_t Variant::asInteger() const
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* d = std::get_if<double>(&v)) {
        // Whole floats pass: 2.0 gives 2, while 2.5, NaN and infinity are refused. The bound lies
        // just below 2^63, about 9.223e18, from where the cast would be undefined.
        if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) <= 9.2e18)
            return static_cast<std::int64_t>(*d);
    }
    expected(kindName(VariantKind::Integer));
}

double Variant::asDouble() const
{
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    expected(kindName(VariantKind::Float));
}

const std::string& Variant::asText() const
{
    // The reference points into this Variant, so it must not outlive it or a change of its value.
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    expected(kindName(VariantKind::Text));
}

std::optional<data::Date> Variant::asDate() const
{
    // Null means no date and is not an error. A DateTime is not cut down to its date; it throws
    // like any other kind.
    if (isNull())
        return std::nullopt;
    if (const auto* d = std::get_if<data::Date>(&v))
        return *d;
    expected(kindName(VariantKind::Date));
}

std::optional<data::DateTime> Variant::asDateTime() const
{
    if (isNull())
        return std::nullopt;
    if (const auto* t = std::get_if<data::DateTime>(&v))
        return *t;
    expected(kindName(VariantKind::DateTime));
}

const Array& Variant::asArray() const
{
    if (const auto* a = std::get_if<Array>(&v))
        return *a;
    expected(kindName(VariantKind::Array));
}

const Object& Variant::asObject() const
{
    if (const auto* o = std::get_if<Object>(&v))
        return *o;
    expected(kindName(VariantKind::Object));
}

const data::DataPacket& Variant::asPacket() const
{
    // A null pointer throws here because there is nothing to refer to, whereas packet() hands it
    // back as it is.
    if (const auto* p = std::get_if<PacketPtr>(&v); p && *p)
        return **p;
    expected(kindName(VariantKind::Packet));
}

const data::Delta& Variant::asDelta() const
{
    if (const auto* d = std::get_if<DeltaPtr>(&v); d && *d)
        return **d;
    expected(kindName(VariantKind::Delta));
}

PacketPtr Variant::packet() const
{
    if (isNull())
        return nullptr;
    if (const auto* p = std::get_if<PacketPtr>(&v))
        return *p;
    expected(kindName(VariantKind::Packet));
}

DeltaPtr Variant::delta() const
{
    if (isNull())
        return nullptr;
    if (const auto* d = std::get_if<DeltaPtr>(&v))
        return *d;
    expected(kindName(VariantKind::Delta));
}

const Variant* Variant::member(std::string_view key) const
{
    // A linear search in which the first of several equal names wins. An absent name gives
    // nullptr, but a Variant that is not an object throws.
    for (const auto& [name, value] : asObject())
        if (name == key)
            return &value;
    return nullptr;
}

data::Value Variant::toValue() const
{
    switch (kind()) {
    case VariantKind::Null: return {};
    // A boolean becomes 1 or 0, so after a round trip through fromValue() it is an Integer.
    case VariantKind::Boolean: return std::int64_t{std::get<bool>(v) ? 1 : 0};
    case VariantKind::Integer: return std::get<std::int64_t>(v);
    case VariantKind::Float: return std::get<double>(v);
    case VariantKind::Text: return std::get<std::string>(v);
    case VariantKind::Date: return std::get<data::Date>(v);
    case VariantKind::DateTime: return std::get<data::DateTime>(v);
    default: break;
    }
    expected("valor simples");
}

bool Variant::operator==(const Variant& other) const
{
    // Kinds are compared first, so Integer 2 and Float 2.0 differ although asDouble() gives 2.0
    // for both.
    if (kind() != other.kind())
        return false;
    // Packets and deltas compare by content, not by which copy holds them.
    if (const auto* p = std::get_if<PacketPtr>(&v)) {
        const auto& q = std::get<PacketPtr>(other.v);
        // The same pointer, or null on both sides, is equal at once; otherwise both must be
        // non-null before their contents are compared.
        return *p == q || (*p && q && **p == *q);
    }
    if (const auto* d = std::get_if<DeltaPtr>(&v)) {
        const auto& e = std::get<DeltaPtr>(other.v);
        return *d == e || (*d && e && **d == *e);
    }
    return v == other.v;
}

}  // namespace rpc
