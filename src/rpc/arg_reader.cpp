/*
 * Reads a remote method's arguments by position and type, turning a missing or badly typed one
 * into an ArgumentError that names the position and the method. Typed getters go through read(),
 * which checks the index and adds that context; number() and the length-limited text() then test
 * the value itself.
 */
#include "rpc/arg_reader.h"

#include "rpc/errors.h"

#include "data/text_util.h"

#include <cmath>

namespace rpc {

ArgReader::ArgReader(std::string_view method, const Array& args) : method_(method), args_(args) {}

void ArgReader::expectCount(std::size_t count) const
{
    expectCount(count, count);
}

// Both bounds are inclusive. With exactly 2 wanted and 1 given, method M yields "M: esperados 2
// argumentos, recebido 1".
void ArgReader::expectCount(std::size_t min, std::size_t max) const
{
    if (args_.size() >= min && args_.size() <= max)
        return;
    const auto wanted = min == max ? std::to_string(min) : std::to_string(min) + " a " + std::to_string(max);
    throw ArgumentError(method_ + ": esperado" + (max == 1 ? " " : "s ") + wanted
                        + (max == 1 ? " argumento" : " argumentos") + ", recebido"
                        + (args_.size() == 1 ? " " : "s ") + std::to_string(args_.size()));
}

// Indexes count from 0 in code but from 1 in the message: index 0 is reported as "argumento 1".
void ArgReader::fail(std::size_t index, const std::string& what) const
{
    throw ArgumentError("argumento " + std::to_string(index + 1) + " de " + method_ + ": " + what);
}

// decltype(auto) keeps a reference returned by the reader as a reference, so texts, arrays and
// objects are not copied. Only ArgumentError is reworded; other exceptions pass through unchanged.
template <class Read>
decltype(auto) ArgReader::read(std::size_t index, Read&& reading) const
{
    if (index >= args_.size())
        fail(index, "ausente");
    try {
        return reading(args_[index]);
    } catch (const ArgumentError& error) {
        fail(index, error.what());
    }
}

const Variant& ArgReader::at(std::size_t index) const
{
    if (index >= args_.size())
        fail(index, "ausente");
    return args_[index];
}

const std::string& ArgReader::text(std::size_t index) const
{
    return read(index, [](const Variant& v) -> const std::string& { return v.asText(); });
}

const std::string& ArgReader::text(std::size_t index, std::size_t maxLength) const
{
    const std::string& value = text(index);
    // The limit counts code points, not bytes. The byte size is a cheap first test, as it is never
    // below the code point count: "ação" has 6 bytes but 4 characters, so it passes a limit of 5.
    if (value.size() > maxLength && data::text_util::codePoints(value) > maxLength)
        fail(index, "texto com mais de " + std::to_string(maxLength) + " caracteres");
    return value;
}

std::optional<data::Date> ArgReader::date(std::size_t index) const
{
    return read(index, [](const Variant& v) { return v.asDate(); });
}

std::optional<data::DateTime> ArgReader::dateTime(std::size_t index) const
{
    return read(index, [](const Variant& v) { return v.asDateTime(); });
}

double ArgReader::number(std::size_t index) const
{
    const double value = read(index, [](const Variant& v) { return v.asDouble(); });
    // NaN and the infinities are refused here, so callers can calculate with the value without
    // testing it.
    if (!std::isfinite(value))
        fail(index, "número não finito");
    return value;
}

std::int64_t ArgReader::integer(std::size_t index) const
{
    return read(index, [](const Variant& v) { return v.asInteger(); });
}

bool ArgReader::boolean(std::size_t index) const
{
    return read(index, [](const Variant& v) { return v.asBool(); });
}

const Array& ArgReader::array(std::size_t index) const
{
    return read(index, [](const Variant& v) -> const Array& { return v.asArray(); });
}

const Object& ArgReader::object(std::size_t index) const
{
    return read(index, [](const Variant& v) -> const Object& { return v.asObject(); });
}

PacketPtr ArgReader::packet(std::size_t index) const
{
    return read(index, [](const Variant& v) { return v.packet(); });
}

DeltaPtr ArgReader::delta(std::size_t index) const
{
    return read(index, [](const Variant& v) { return v.delta(); });
}

}  // namespace rpc
