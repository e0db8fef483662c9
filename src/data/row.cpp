/*
 * Packs table rows into shared, reference-counted chunks of memory and reads their cells back. A
 * RowLayout turns field definitions into a shape, the place and type of each cell in a record. A
 * RowBuilder takes cells in field order, converts those whose kind differs from the field's, and
 * gathers them in its own buffers; finish then writes the record and returns a Row, a pointer to
 * the record that holds one reference to the chunk. Typed reads need the layout the row was built
 * with, or one of equal shape, while sameAs and byteSize find the shape through the chunk header.
 * Finished records are not rewritten, so an edit builds a new row.
 */
#include "row.h"

#include "data_packet.h"
#include "messages.h"
#include "number_format.h"
#include "text_util.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <bit>
#include <new>

namespace data {

namespace {

// A chunk: its header, then row records and the texts and wide numbers they point to. A
// record points at them by their distance from the record itself, so a read needs no chunk;
// a distance of 0 (the record) means the empty text.
struct ChunkHeader {
    // One reference for each Row pointing into the chunk, plus one for the builder still filling
    // it. Dropping the last one frees the chunk.
    std::atomic<std::uint32_t> refs;
    // Shared ownership lets sameAs and byteSize interpret a record even after the layout that
    // built it is gone.
    std::shared_ptr<const detail::RowShape> shape;
};
// Rounded up to a multiple of 8. Records start here, so no text has chunk offset 0, which leaves 0
// free to mean an empty slot in the interning table.
constexpr std::size_t headerBytes = (sizeof(ChunkHeader) + 7) / 8 * 8;

// A record opens with its distance from the chunk's start; 0xFFFF says the distance is the
// four bytes before the record (past 64 KiB, only in chunks of unbounded layouts).
constexpr std::uint16_t farRecord = 0xFFFF;
// The size of that opening distance; the null bitmap follows it directly.
constexpr std::size_t backBytes = 2;

// Chunk sizes: the first holds exactly the first row (an edit builds one row), the next ones
// grow to a limit; distances in a chunk of a bounded layout stay within 16 signed bits.
constexpr std::size_t firstGrownChunk = 4096;
// Two places in such a chunk are at most 32767 bytes apart, which fits a signed 16-bit distance in
// either direction.
constexpr std::size_t boundedChunk = std::size_t{1} << 15;
// Limits growth only: a single row that needs more gets a chunk of its own size, up to
// largestChunk.
constexpr std::size_t unboundedChunk = std::size_t{1} << 20;
constexpr std::size_t largestChunk = std::size_t{1} << 30;  // wide numbers' offsets take 30 bits

// Texts up to this length are looked up for sharing; longer ones are rarely repeated.
constexpr std::size_t internedLength = 128;
// 2^10 = 1024 slots, each holding the chunk offset of one text.
constexpr int internedBits = 10;

// A quick hash of a short text's ends and length: a collision only costs a text stored twice.
std::size_t internedSlot(std::string_view t)
{
    // The text must not be empty, because the last branch reads t[0] and t[n - 1]; finish looks up
    // only texts with a length above 0.
    const std::size_t n = t.size();
    std::uint64_t a = 0, b = 0;
    // The two loads may overlap: for 10 bytes they read bytes 0-7 and 2-9. Past 16 bytes the
    // middle is left out, so texts of equal length that differ only there land in the same slot.
    if (n >= 8) {
        std::memcpy(&a, t.data(), 8);
        std::memcpy(&b, t.data() + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t x = 0, y = 0;
        std::memcpy(&x, t.data(), 4);
        std::memcpy(&y, t.data() + n - 4, 4);
        a = x;
        b = y;
    } else {
        // First, middle and last byte cover all of a text of 1 to 3 bytes; with n = 2 they are
        // t[0], t[1] and t[1].
        a = static_cast<unsigned char>(t[0]) | static_cast<unsigned>(static_cast<unsigned char>(t[n / 2])) << 8
            | static_cast<unsigned>(static_cast<unsigned char>(t[n - 1])) << 16;
    }
    const std::uint64_t h = ((a * 0x9E3779B97F4A7C15ull) ^ b ^ n) * 0xC2B2AE3D27D4EB4Full;
    // Multiplication carries the influence of low bits upward, so the top bits are the best mixed.
    // The result lies in 0 to 1023.
    return static_cast<std::size_t>(h >> (64 - internedBits));
}

// Records, codes and wide numbers lie at any address, without alignment. Copying through memcpy
// keeps such reads defined, where a dereferenced cast pointer would not be.
template <typename T>
T load(const std::byte* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <typename T>
void store(std::byte* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

ChunkHeader& header(std::byte* chunk) { return *std::launder(reinterpret_cast<ChunkHeader*>(chunk)); }

// Finds the chunk from the record alone, which is why a Row needs just one pointer. A record at
// offset 65604 opens with 0xFFFF and has 65604 in the four bytes before it.
const std::byte* chunkOf(const std::byte* record)
{
    const auto back = load<std::uint16_t>(record);
    return back != farRecord ? record - back : record - load<std::uint32_t>(record - 4);
}

std::byte* chunkOf(std::byte* record) { return const_cast<std::byte*>(chunkOf(static_cast<const std::byte*>(record))); }

const detail::RowShape& shapeOf(const std::byte* record)
{
    return *header(const_cast<std::byte*>(chunkOf(record))).shape;
}

bool isTextType(FieldType type) { return type == FieldType::Text || type == FieldType::FixedText || type == FieldType::Memo; }

// Text entries: the length as a base-128 varint, then the bytes.
std::size_t varintBytes(std::size_t n)
{
    // One byte for each started group of 7 bits: 127 takes one byte, 128 takes two, 16384 takes
    // three.
    std::size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// The base may be a record or, as in finish, the chunk itself, as long as the distance was
// measured from the same place. The view points into the chunk and is valid only while the chunk
// lives.
std::string_view textAt(const std::byte* record, std::int32_t distance)
{
    if (distance == 0)
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(record + distance);
    if (*p < 0x80)
        return {reinterpret_cast<const char*>(p + 1), *p};
    std::size_t length = *p & 0x7F;
    // The condition tests the current byte and steps past it, so p ends on the first byte of the
    // text. A length of 300 is stored as 0xAC 0x02: the first byte gives 44, the second adds 2 <<
    // 7 = 256.
    for (int shift = 7; *p++ & 0x80; shift += 7)
        length |= std::size_t{*p & 0x7Fu} << shift;
    return {reinterpret_cast<const char*>(p), length};
}

// Equality of short texts without a call: interning compares every text cell of a row.
bool sameText(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const auto* x = reinterpret_cast<const std::byte*>(a.data());
    const auto* y = reinterpret_cast<const std::byte*>(b.data());
    // The first and last 8 bytes are compared with overlapping loads, which is complete up to 16
    // bytes. For 20 bytes they cover 0-7 and 12-19, and memcmp checks the 4 bytes left between
    // them.
    if (n >= 8) {
        if (load<std::uint64_t>(x) != load<std::uint64_t>(y) || load<std::uint64_t>(x + n - 8) != load<std::uint64_t>(y + n - 8))
            return false;
        return n <= 16 || std::memcmp(x + 8, y + 8, n - 16) == 0;
    }
    if (n >= 4)
        return load<std::uint32_t>(x) == load<std::uint32_t>(y) && load<std::uint32_t>(x + n - 4) == load<std::uint32_t>(y + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

std::string_view textIn(const std::byte* record, const detail::RowShape& shape, const detail::RowSlot& slot)
{
    // Both widths are signed, since a shared text may lie before the record that refers to it.
    const std::int32_t distance = shape.offsetBytes == 2 ? load<std::int16_t>(record + slot.offset) : load<std::int32_t>(record + slot.offset);
    return textAt(record, distance);
}

// Number codes. Float: low bit 0, cents in 31 bits; low bits 01, thousandths in 30 bits; 11,
// the distance of the double from the record. Integer: low bit 0, the number in 31 bits; 1,
// the distance of the 64-bit number. Date-time: low bit 0, minutes since 1970 in 31 bits; 1,
// the distance of the seconds. Date: the day number as it is. A value has one code: a value
// that fits is never stored beside the row.
constexpr std::int64_t limit30 = std::int64_t{1} << 29;
// The bound of a signed 31-bit number: values from -2^30 to 2^30 - 1 fit.
constexpr std::int64_t limit31 = std::int64_t{1} << 30;

// Round half away from zero, inline (the library's rounding is a call on plain x86-64).
std::int64_t rounded(double x) { return static_cast<std::int64_t>(x + (x < 0 ? -0.5 : 0.5)); }

// Going through unsigned drops the sign copies at the top: -1 shifted by 1 is 0xFFFFFFFE. The
// signed right shift in unshifted brings back -1.
std::uint32_t shifted(std::int64_t n, int bits) { return static_cast<std::uint32_t>(n) << bits; }
std::int64_t unshifted(std::uint32_t code, int bits) { return static_cast<std::int32_t>(code) >> bits; }

// The codes of numbers stored beside the row, until their offset is known.
constexpr std::uint32_t farFloat = 3;
// Both constants are bare tag bits with no distance; finish replaces them with the result of
// farCode.
constexpr std::uint32_t farNumber = 1;

/// A float's code, reached without branching on the value (bitwise & and masks, no ?:):
/// whether a price is exact in cents is unpredictable, and a mispredicted branch costs more
/// than the divisions.
std::uint32_t floatCode(std::uint64_t bits)
{
    const double number = std::bit_cast<double>(bits);
    const bool inRange = std::fabs(number * 100) < double(limit31);  // false for NaN and infinities
    // Casting a NaN or a huge double to an integer is undefined, so such values are replaced by 0
    // before rounding. inRange is tested again below, which keeps that 0 from becoming their code.
    const double scaled = inRange ? number : 0;
    // Rounding only proposes a candidate; dividing back and comparing bits decides. 12.34 gives
    // 1234 cents and the code 2468. 1.234 fails as 123 cents but passes as 1234 thousandths, code
    // 4937. 1.0 / 3 fails both and gets farFloat. The candidates need their own limit checks
    // because rounding can reach the limit from just below it.
    const std::int64_t cents = rounded(scaled * 100);
    const std::int64_t thousandths = rounded(scaled * 1000);
    // Bit equality also keeps -0.0 beside the row.
    const bool asCents = inRange & (cents >= -limit31) & (cents < limit31)
                         & (std::bit_cast<std::uint64_t>(double(cents) / 100) == bits);
    const bool asThousandths = inRange & !asCents & (thousandths >= -limit30) & (thousandths < limit30)
                               & (std::bit_cast<std::uint64_t>(double(thousandths) / 1000) == bits);
    // True becomes a mask of all ones, false one of zeros. asThousandths excludes asCents, so at
    // most one mask is set and the OR yields exactly one of the three codes.
    const std::uint32_t centsMask = 0u - std::uint32_t{asCents};
    const std::uint32_t thousandthsMask = 0u - std::uint32_t{asThousandths};
    return (shifted(cents, 1) & centsMask) | ((shifted(thousandths, 2) | 1u) & thousandthsMask)
           | (farFloat & ~(centsMask | thousandthsMask));
}

std::uint32_t integerCode(std::int64_t n) { return n >= -limit31 && n < limit31 ? shifted(n, 1) : farNumber; }

// 120 seconds are 2 minutes, code 4. 90 seconds are no whole minute, so the full number goes
// beside the row.
std::uint32_t dateTimeCode(std::int64_t seconds)
{
    return seconds % 60 == 0 && seconds / 60 >= -limit31 && seconds / 60 < limit31 ? shifted(seconds / 60, 1) : farNumber;
}

// A date's code uses all 32 bits for the day number and has no tag, so its low bit must not be
// tested. Meant for number and date types only; a text slot holds a distance, not a code.
bool isFar(FieldType type, std::uint32_t code)
{
    return type == FieldType::Float ? (code & 3) == farFloat : type != FieldType::Date && (code & 1) != 0;
}

// A distance of 40 becomes 163 for a float and 81 for the other types. Wide numbers are written
// after their record, so the distance is positive, and largestChunk keeps it below 2^30, so the
// shift by 2 loses no bits.
std::uint32_t farCode(FieldType type, std::size_t offset)
{
    return type == FieldType::Float ? static_cast<std::uint32_t>(offset << 2) | 3u : static_cast<std::uint32_t>(offset << 1) | 1u;
}

/// A float stored as cents. A whole number needs no division (the common quantity and zero).
double centsValue(std::uint32_t code)
{
    // 1200 cents give 12 without dividing; 1234 are divided by 100, the same operation floatCode
    // checked, so the original bits come back exactly.
    const std::int64_t cents = unshifted(code, 1);
    const std::int64_t whole = cents / 100;
    return whole * 100 == cents ? double(whole) : double(cents) / 100;
}

/// The number's 64 bits back from its code (a double's bits for a float).
std::uint64_t numberBits(const std::byte* record, FieldType type, std::uint32_t code)
{
    // Undoes floatCode, integerCode and dateTimeCode, and follows the distance when the tag says
    // the number lies beside the row. The code must already hold its real distance, as it does in
    // a finished record.
    switch (type) {
    case FieldType::Float:
        if ((code & 1) == 0)
            return std::bit_cast<std::uint64_t>(centsValue(code));
        if ((code & 2) == 0)
            return std::bit_cast<std::uint64_t>(double(unshifted(code, 2)) / 1000);
        return load<std::uint64_t>(record + (code >> 2));
    case FieldType::Integer:
        if ((code & 1) == 0)
            return static_cast<std::uint64_t>(unshifted(code, 1));
        return load<std::uint64_t>(record + (code >> 1));
    case FieldType::DateTime:
        if ((code & 1) == 0)
            return static_cast<std::uint64_t>(unshifted(code, 1) * 60);
        return load<std::uint64_t>(record + (code >> 1));
    case FieldType::Date: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(code)));
    default: return 0;
    }
}

// A set bit means the field has a value: field 10 is bit 2 of bitmap byte 1. The index is not
// checked here; Row::isNull does that first.
bool isNullIn(const std::byte* record, std::size_t field)
{
    const auto bits = static_cast<unsigned>(record[backBytes + field / 8]);
    return (bits & (1u << (field % 8))) == 0;
}

}  // namespace

// Gives back a value whose kind matches the field's type, or null, and throws DataError when there
// is no conversion. RowBuilder::add relies on this match to hand the result to the right typed
// method. Text lengths are not applied here but in addText.
Value convertToField(const FieldDef& def, const Value& value)
{
    if (value.isNull())
        return value;
    const ValueKind kind = value.kind();
    switch (def.type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::Memo:
        return kind == ValueKind::Text ? value : Value(value.toString());
    case FieldType::Float:
        if (kind == ValueKind::Float)
            return value;
        if (kind == ValueKind::Integer)
            return Value(static_cast<double>(value.integer()));
        if (kind == ValueKind::Text) {
            const std::string_view t = text_util::trimmed(value.text());
            // Blank text means null for number and date fields, whereas a text field keeps it as
            // text.
            if (t.empty())
                return Value{};
            if (auto number = parseNumber(t))
                return Value(*number);
            throw DataError(messages::notANumber(value.text()));
        }
        throw DataError(messages::notANumber(value.toString()));
    case FieldType::Integer:
        if (kind == ValueKind::Integer)
            return value;
        if (kind == ValueKind::Float) {
            // The bound stays below the 64-bit limit of about 9.223e18, past which the rounding
            // has no valid result. Within it a fraction is rounded half away from zero: 2.5
            // becomes 3 and -2.5 becomes -3.
            if (!std::isfinite(value.real()) || std::fabs(value.real()) > 9.2e18)
                throw DataError(messages::notAnInteger(value.toString()));
            return Value(static_cast<std::int64_t>(std::llround(value.real())));
        }
        if (kind == ValueKind::Text) {
            const std::string_view t = text_util::trimmed(value.text());
            if (t.empty())
                return Value{};
            auto number = parseNumber(t);
            // Typed text is not rounded: "2.5" is refused, although the float 2.5 is accepted. A
            // NaN fails the first comparison because it equals nothing, and an infinity fails the
            // bound.
            if (!number || *number != std::floor(*number) || std::fabs(*number) > 9.2e18)
                throw DataError(messages::notAnInteger(value.text()));
            return Value(static_cast<std::int64_t>(*number));
        }
        throw DataError(messages::notAnInteger(value.toString()));
    case FieldType::Date:
        if (kind == ValueKind::Date)
            return value;
        // The time of day is dropped.
        if (kind == ValueKind::DateTime)
            return Value(value.dateTime().date());
        if (kind == ValueKind::Text) {
            const std::string_view t = text_util::trimmed(value.text());
            if (t.empty())
                return Value{};
            // parseDate goes first, so a text that both parsers accept gets its reading.
            if (auto local = parseDate(t))
                return Value(*local);
            if (auto iso = Date::parseIso(t))
                return Value(*iso);
            throw DataError(messages::notADate(value.text()));
        }
        throw DataError(messages::notADate(value.toString()));
    case FieldType::DateTime:
        if (kind == ValueKind::DateTime)
            return value;
        if (kind == ValueKind::Date)
            return Value(*value.toDateTime());
        if (kind == ValueKind::Text) {
            const std::string_view t = text_util::trimmed(value.text());
            if (t.empty())
                return Value{};
            if (auto local = parseDateTime(t))
                return Value(*local);
            if (auto iso = DateTime::parseIso(t))
                return Value(*iso);
            // A day without a time is accepted last and converted just as a Date value is.
            if (auto isoDay = Date::parseIso(t))
                return Value(*Value(*isoDay).toDateTime());
            throw DataError(messages::notADateTime(value.text()));
        }
        throw DataError(messages::notADateTime(value.toString()));
    }
    return value;
}

// ---- RowLayout

RowLayout::RowLayout(FieldDefs fields)
{
    // Calculated fields get no cell. Field indexes therefore count the stored fields only and can
    // differ from positions in the list passed in.
    for (auto& f : fields)
        if (!f.calculated)
            fields_.push_back(std::move(f));
    auto shape = std::make_shared<detail::RowShape>();
    shape->bitmapBytes = static_cast<std::uint32_t>((fields_.size() + 7) / 8);
    // Codes first, then text offsets, whose width depends on the largest row.
    std::uint64_t largestRow = headerBytes + 4 + backBytes + shape->bitmapBytes;
    bool unbounded = false;
    // Cells follow the bitmap without padding. For an Integer, a Text of size 20 and a Float, the
    // bitmap takes 1 byte, the codes sit at 3 and 7, the text's 16-bit distance at 11, and the
    // record is 13 bytes long.
    std::uint32_t at = static_cast<std::uint32_t>(backBytes) + shape->bitmapBytes;
    std::size_t texts = 0;
    shape->fieldSlots.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        shape->fieldSlots[i] = {0, f.type, f.size};
        if (isTextType(f.type)) {
            ++texts;
            if (f.size <= 0 || f.type == FieldType::Memo)
                unbounded = true;
            else
                largestRow += std::uint64_t(f.size) * 4 + 3 + 4;  // a code point takes at most 4 bytes
        } else {
            shape->fieldSlots[i].offset = at;
            at += 4;
            // The code, and the 8 bytes it may need beside the row.
            largestRow += 4 + 8;
        }
    }
    // If even the largest row fits a bounded chunk, header included, 16-bit distances reach every
    // text. A memo or a text without a size has no largest row and forces 32 bits.
    shape->offsetBytes = unbounded || largestRow > boundedChunk ? 4 : 2;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (isTextType(fields_[i].type)) {
            shape->fieldSlots[i].offset = at;
            at += shape->offsetBytes;
        }
    }
    shape->recordBytes = at;
    shape_ = std::move(shape);
}

// Scans in order, so the first of several equal names wins; -1 means there is no such stored
// field.
int RowLayout::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (text_util::equalsIgnoringCase(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

LayoutPtr makeLayout(FieldDefs fields) { return std::make_shared<const RowLayout>(std::move(fields)); }

// ---- Row

Row::Row(const Row& other) noexcept : block_(other.block_)
{
    // Relaxed order is enough: the source row already holds a reference, so the chunk can't go
    // away during the copy.
    if (block_)
        header(chunkOf(block_)).refs.fetch_add(1, std::memory_order_relaxed);
}

Row& Row::operator=(const Row& other) noexcept
{
    // The new reference is taken before the old one is dropped. Otherwise assigning a row to
    // itself could free the chunk it is about to point to.
    if (other.block_)
        header(chunkOf(other.block_)).refs.fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = other.block_;
    return *this;
}

Row& Row::operator=(Row&& other) noexcept
{
    // Without this test a self-move would release the row and lose its record.
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

Row::~Row() { release(); }

namespace {

void releaseChunk(std::byte* chunk) noexcept
{
    ChunkHeader& h = header(chunk);
    // Release order makes each owner's earlier accesses visible to the one that frees; acquire
    // order lets that one see them. Records are plain bytes, so only the header needs its
    // destructor, which gives up the reference to the shape. One remaining row keeps the whole
    // chunk in memory.
    if (h.refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        h.~ChunkHeader();
        std::free(chunk);
    }
}

}  // namespace

void Row::release() noexcept
{
    if (block_)
        releaseChunk(chunkOf(block_));
    block_ = nullptr;
}

Row Row::fromValues(const RowLayout& layout, std::span<const Value> values)
{
    RowBuilder builder(layout);
    // The layout decides the number of cells: missing values become null and surplus ones are
    // ignored.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (i < values.size())
            builder.add(values[i]);
        else
            builder.addNull();
    }
    return builder.finish();
}

bool Row::isNull(const RowLayout& layout, std::size_t field) const
{
    // A row without a record and an index past the layout both read as null. The typed reads don't
    // check the index, so it must be in range there.
    return !block_ || field >= layout.size() || isNullIn(block_, field);
}

Value Row::value(const RowLayout& layout, std::size_t field) const
{
    // Null has to be settled first, because the typed reads return an empty text or a zero for it.
    if (isNull(layout, field))
        return Value{};
    switch (layout.field(field).type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::Memo: return Value(text(layout, field));
    case FieldType::Float: return Value(real(layout, field));
    case FieldType::Integer: return Value(integer(layout, field));
    case FieldType::Date: return Value(date(layout, field));
    case FieldType::DateTime: return Value(dateTime(layout, field));
    }
    return Value{};
}

std::vector<Value> Row::values(const RowLayout& layout) const
{
    std::vector<Value> out;
    out.reserve(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i)
        out.push_back(value(layout, i));
    return out;
}

// The typed reads check the kind in the layout's compact slots, not in its field definitions.

std::string_view Row::text(const RowLayout& layout, std::size_t field) const
{
    // The returned view points into the chunk, so it must not outlive the last owner of that
    // chunk; copy the text to keep it longer.
    const detail::RowShape& shape = *layout.shape_;
    const detail::RowSlot& slot = shape.fieldSlots[field];
    if (!isTextType(slot.type))
        throw DataError(messages::wrongKind(layout.field(field).name, "um texto"));
    if (!block_ || isNullIn(block_, field))
        return {};
    return textIn(block_, shape, slot);
}

double Row::real(const RowLayout& layout, std::size_t field) const
{
    const detail::RowSlot& slot = layout.shape_->fieldSlots[field];
    if (slot.type == FieldType::Integer)
        return static_cast<double>(integer(layout, field));
    if (slot.type != FieldType::Float)
        throw DataError(messages::wrongKind(layout.field(field).name, "um número"));
    // A null reads as 0 here; only isNull tells it from a stored zero.
    if (!block_ || isNullIn(block_, field))
        return 0;
    const auto code = load<std::uint32_t>(block_ + slot.offset);
    if ((code & 1) == 0)
        return centsValue(code);
    return std::bit_cast<double>(numberBits(block_, FieldType::Float, code));
}

std::int64_t Row::integer(const RowLayout& layout, std::size_t field) const
{
    const detail::RowSlot& slot = layout.shape_->fieldSlots[field];
    if (slot.type != FieldType::Integer)
        throw DataError(messages::wrongKind(layout.field(field).name, "um número inteiro"));
    if (!block_ || isNullIn(block_, field))
        return 0;
    const auto code = load<std::uint32_t>(block_ + slot.offset);
    return static_cast<std::int64_t>(numberBits(block_, FieldType::Integer, code));
}

Date Row::date(const RowLayout& layout, std::size_t field) const
{
    const detail::RowSlot& slot = layout.shape_->fieldSlots[field];
    // A date-time field can be read as a date, and dateTime below does the reverse; each converts
    // only after the other has read the cell in its own type.
    if (slot.type == FieldType::DateTime)
        return dateTime(layout, field).date();
    if (slot.type != FieldType::Date)
        throw DataError(messages::wrongKind(layout.field(field).name, "uma data"));
    if (!block_ || isNullIn(block_, field))
        return Date{};
    return Date{load<std::int32_t>(block_ + slot.offset)};
}

DateTime Row::dateTime(const RowLayout& layout, std::size_t field) const
{
    const detail::RowSlot& slot = layout.shape_->fieldSlots[field];
    // Widened to 64 bits before multiplying, since seconds outgrow 32 bits within decades: day
    // 20000 is second 1728000000.
    if (slot.type == FieldType::Date)
        return DateTime{std::int64_t{date(layout, field).days} * 86400};
    if (slot.type != FieldType::DateTime)
        throw DataError(messages::wrongKind(layout.field(field).name, "uma data e hora"));
    if (!block_ || isNullIn(block_, field))
        return DateTime{};
    const auto code = load<std::uint32_t>(block_ + slot.offset);
    return DateTime{static_cast<std::int64_t>(numberBits(block_, FieldType::DateTime, code))};
}

// Leaves this row as it is and builds a full copy in a new chunk sized for that one row. Only the
// replaced cell is converted and fitted to its field; the others are copied as stored.
Row Row::with(const RowLayout& layout, std::size_t field, const Value& value) const
{
    RowBuilder builder(layout);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (i == field)
            builder.add(value);
        else
            builder.addCell(*this, i);
    }
    return builder.finish();
}

bool Row::sameAs(const Row& other) const
{
    // Also covers two rows without a record. A row without one differs from a row whose cells are
    // all null.
    if (block_ == other.block_)
        return true;
    if (!block_ || !other.block_)
        return false;
    const detail::RowShape& mine = shapeOf(block_);
    const detail::RowShape& theirs = shapeOf(other.block_);
    // Rows of separately made layouts can still be equal if their slots match in place, type and
    // size; field names play no part.
    if (&mine != &theirs && (mine.fieldSlots != theirs.fieldSlots || mine.offsetBytes != theirs.offsetBytes))
        return false;
    // The bytes before the bitmap are skipped, as they depend only on where the record lies. Equal
    // bitmaps also mean that testing one row for null below is enough.
    if (std::memcmp(block_ + backBytes, other.block_ + backBytes, mine.bitmapBytes) != 0)
        return false;
    // Raw cells can't be compared, because equal texts and wide numbers lie at different distances
    // in each record. Numbers are compared by their bits, so 0.0 and -0.0 differ and a NaN equals
    // one with the same bits.
    for (std::size_t i = 0; i < mine.fieldSlots.size(); ++i) {
        if (isNullIn(block_, i))
            continue;
        const detail::RowSlot& slot = mine.fieldSlots[i];
        if (isTextType(slot.type)) {
            if (textIn(block_, mine, slot) != textIn(other.block_, mine, slot))
                return false;
        } else if (numberBits(block_, slot.type, load<std::uint32_t>(block_ + slot.offset))
                   != numberBits(other.block_, slot.type, load<std::uint32_t>(other.block_ + slot.offset))) {
            return false;
        }
    }
    return true;
}

std::size_t Row::byteSize() const
{
    if (!block_)
        return 0;
    const detail::RowShape& shape = shapeOf(block_);
    // Counts what the row would take alone: a shared text counts in full for each row using it,
    // while the chunk header and the four bytes before a far record are left out.
    std::size_t bytes = shape.recordBytes;
    for (std::size_t i = 0; i < shape.fieldSlots.size(); ++i) {
        if (isNullIn(block_, i))
            continue;
        const detail::RowSlot& slot = shape.fieldSlots[i];
        if (isTextType(slot.type)) {
            const std::string_view t = textIn(block_, shape, slot);
            bytes += t.empty() ? 0 : varintBytes(t.size()) + t.size();
        } else if (isFar(slot.type, load<std::uint32_t>(block_ + slot.offset))) {
            bytes += 8;
        }
    }
    return bytes;
}

// ---- RowBuilder

RowBuilder::RowBuilder(const RowLayout& layout)
    : layout_(layout), shape_(*layout.shape_), bitmap_(shape_.bitmapBytes, '\0'), cells_(layout.size()),
      wide_(layout.size()), needed_(shape_.recordBytes)
{
}

// Drops only the builder's own reference; rows already handed out keep the chunk alive.
RowBuilder::~RowBuilder()
{
    if (chunk_)
        releaseChunk(chunk_);
}

// Claims the next field. A cell too many throws without moving next_, so the cells given so far
// stay as they were.
inline std::size_t RowBuilder::beginCell()
{
    if (next_ >= layout_.size())
        throw DataError(messages::cellCount(layout_.size(), next_ + 1));
    return next_++;
}

inline bool RowBuilder::isNullCell(std::size_t field) const
{
    return (static_cast<unsigned>(bitmap_[field / 8]) & (1u << (field % 8))) == 0;
}

inline void RowBuilder::setNotNull(std::size_t field)
{
    bitmap_[field / 8] |= static_cast<char>(1u << (field % 8));
}

inline void RowBuilder::storeFixed(std::size_t field, std::uint64_t bits, std::uint32_t code, bool far)
{
    cells_[field] = code;
    // Written even when not needed, which avoids a branch. The index stays in range because
    // wideCount_ grows by at most one per field and wide_ has a place for each field.
    wide_[wideCount_] = bits;  // kept only when the number does not fit its code
    wideCount_ += far ? 1 : 0;
    needed_ += far ? 8 : 0;
    setNotNull(field);
}

inline void RowBuilder::endText(std::size_t field, std::size_t begin)
{
    const std::size_t length = texts_.size() - begin;
    // Start in the upper 32 bits, length in the lower: a text of 3 bytes starting at 5 is 5 << 32
    // | 3. Positions are kept instead of pointers because texts_ may move as it grows.
    cells_[field] = std::uint64_t{begin} << 32 | length;
    // An empty text takes no room beside the record: its distance stays 0, and the set bit alone
    // tells it from null.
    if (length > 0)
        needed_ += varintBytes(length) + length;
    setNotNull(field);
}

// The field's bit is already clear from the constructor or reset, so claiming the field is enough.
void RowBuilder::addNull() { beginCell(); }

void RowBuilder::addText(std::string_view text)
{
    // For a field of another type the text goes through add, which parses it. The result has the
    // field's own kind, so the call back into a typed method stores it directly. The other typed
    // methods work the same way.
    if (next_ < layout_.size() && !isTextType(shape_.fieldSlots[next_].type)) {
        add(Value(text));
        return;
    }
    const std::size_t i = beginCell();
    const detail::RowSlot& slot = shape_.fieldSlots[i];
    const std::size_t begin = texts_.size();
    text_util::appendStored(texts_, text, slot.size, slot.type == FieldType::FixedText);
    endText(i, begin);
}

void RowBuilder::addReal(double number)
{
    if (next_ < layout_.size() && shape_.fieldSlots[next_].type == FieldType::Float) {
        const auto bits = std::bit_cast<std::uint64_t>(number);
        const std::uint32_t code = floatCode(bits);
        storeFixed(beginCell(), bits, code, (code & 3) == farFloat);
        return;
    }
    add(Value(number));
}

void RowBuilder::addInteger(std::int64_t number)
{
    if (next_ < layout_.size() && shape_.fieldSlots[next_].type == FieldType::Integer) {
        const std::uint32_t code = integerCode(number);
        storeFixed(beginCell(), static_cast<std::uint64_t>(number), code, code == farNumber);
        return;
    }
    add(Value(number));
}

void RowBuilder::addDate(Date date)
{
    if (next_ < layout_.size() && shape_.fieldSlots[next_].type == FieldType::Date) {
        storeFixed(beginCell(), 0, static_cast<std::uint32_t>(date.days), false);
        return;
    }
    add(Value(date));
}

void RowBuilder::addDateTime(DateTime moment)
{
    if (next_ < layout_.size() && shape_.fieldSlots[next_].type == FieldType::DateTime) {
        const std::uint32_t code = dateTimeCode(moment.seconds);
        storeFixed(beginCell(), static_cast<std::uint64_t>(moment.seconds), code, code == farNumber);
        return;
    }
    add(Value(moment));
}

void RowBuilder::add(const Value& value)
{
    if (next_ >= layout_.size())
        throw DataError(messages::cellCount(layout_.size(), next_ + 1));
    const FieldDef& def = layout_.field(next_);
    // Conversion comes before any field is claimed, so if it throws, the builder still waits for a
    // value for the same field.
    const Value stored = convertToField(def, value);
    switch (stored.kind()) {
    case ValueKind::Null: addNull(); break;
    case ValueKind::Text: addText(stored.text()); break;
    case ValueKind::Float: addReal(stored.real()); break;
    case ValueKind::Integer: addInteger(stored.integer()); break;
    case ValueKind::Date: addDate(stored.date()); break;
    case ValueKind::DateTime: addDateTime(stored.dateTime()); break;
    }
}

// The row must have been built with this layout, and field should be the one next in line: a text
// is copied without applying the size of the field it goes to.
void RowBuilder::addCell(const Row& row, std::size_t field)
{
    if (row.isNull(layout_, field)) {
        addNull();
        return;
    }
    switch (shape_.fieldSlots[field].type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::Memo: {
        // Already stored by the rules of this layout: no cutting or padding again.
        const std::size_t i = beginCell();
        const std::size_t begin = texts_.size();
        texts_.append(row.text(layout_, field));
        endText(i, begin);
        break;
    }
    case FieldType::Float: addReal(row.real(layout_, field)); break;
    case FieldType::Integer: addInteger(row.integer(layout_, field)); break;
    case FieldType::Date: addDate(row.date(layout_, field)); break;
    case FieldType::DateTime: addDateTime(row.dateTime(layout_, field)); break;
    }
}

// Copies from a row of another layout. Each cell goes through the typed methods, so it is
// converted and fitted to the receiving field.
void RowBuilder::addCell(const RowLayout& from, const Row& row, std::size_t field)
{
    if (row.isNull(from, field)) {
        addNull();
        return;
    }
    switch (from.shape_->fieldSlots[field].type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::Memo: addText(row.text(from, field)); break;
    case FieldType::Float: addReal(row.real(from, field)); break;
    case FieldType::Integer: addInteger(row.integer(from, field)); break;
    case FieldType::Date: addDate(row.date(from, field)); break;
    case FieldType::DateTime: addDateTime(row.dateTime(from, field)); break;
    }
}

void RowBuilder::newChunk(std::size_t needed)
{
    const std::size_t limit = shape_.offsetBytes == 2 ? boundedChunk : unboundedChunk;
    std::size_t capacity = headerBytes + needed;
    if (chunk_) {
        // After a first chunk of 200 bytes come 4096, 8192 and so on up to the limit. The outer
        // max still gives a larger row the room it needs.
        capacity = std::max(capacity, std::min(limit, std::max(firstGrownChunk, 2 * capacity_)));
        // The table is first made with the second chunk, since the first holds one row only. It
        // must be cleared for each later one: its offsets are valid only in the chunk they were
        // taken from.
        if (interned_.empty())
            interned_.resize(std::size_t{1} << internedBits);
        else
            std::fill(interned_.begin(), interned_.end(), 0);
    }
    // Past these sizes a distance would no longer fit its 16 bits, or the 30 bits of a float's
    // code.
    if (capacity > (shape_.offsetBytes == 2 ? boundedChunk : largestChunk))
        throw DataError(messages::rowTooLarge());
    auto* chunk = static_cast<std::byte*>(std::malloc(capacity));
    if (!chunk)
        throw std::bad_alloc();
    // The count starts at 1 for the builder itself.
    new (chunk) ChunkHeader{{1}, layout_.shape_};
    // The old chunk is given up only once the new one exists, so a failure above leaves the
    // builder with a usable chunk.
    if (chunk_)
        releaseChunk(chunk_);
    chunk_ = chunk;
    used_ = headerBytes;
    capacity_ = capacity;
}

Row RowBuilder::finish()
{
    if (next_ != layout_.size()) {
        const std::size_t given = next_;
        // The cells are discarded before throwing, so the builder can start a new row afterwards.
        reset();
        throw DataError(messages::cellCount(layout_.size(), given));
    }
    // Room for the row if none of its texts is in the chunk yet.
    const std::size_t needed = needed_;
    // Extra room for the 32-bit distance before the record. It is worked out anew at each call
    // because newChunk changes used_.
    const auto far = [&] { return used_ >= farRecord ? std::size_t{4} : 0; };
    if (!chunk_ || used_ + far() + needed > capacity_) {
        try {
            newChunk(needed);
        } catch (...) {
            reset();
            throw;
        }
    }

    std::byte* chunk = chunk_;
    // With used_ at 65600 the record starts at 65604 and its distance fills the four bytes
    // between. Below 0xFFFF no bytes are added, and a short distance can't be mistaken for the
    // marker.
    std::size_t at = used_ + far();
    std::byte* record = chunk + at;
    if (at >= farRecord) {
        store(record - 4, static_cast<std::uint32_t>(at));
        store(record, farRecord);
    } else {
        store(record, static_cast<std::uint16_t>(at));
    }
    // The bitmap has to be in place before the loop, which asks the record itself which fields are
    // null.
    std::memcpy(record + backBytes, bitmap_.data(), shape_.bitmapBytes);
    // Null fields are skipped below, so this is what gives their cells a defined value.
    std::memset(record + backBytes + shape_.bitmapBytes, 0, shape_.recordBytes - backBytes - shape_.bitmapBytes);
    std::size_t end = at + shape_.recordBytes;
    // The builder's buffers in locals: stores into the chunk could alias any member.
    const detail::RowSlot* const slots = shape_.fieldSlots.data();
    const std::size_t count = shape_.fieldSlots.size();
    const bool narrow = shape_.offsetBytes == 2;
    const std::uint64_t* const cells = cells_.data();
    const char* const texts = texts_.data();
    const std::uint64_t* wide = wide_.data();
    std::uint32_t* const interned = interned_.empty() ? nullptr : interned_.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (isNullIn(record, i))
            continue;
        const detail::RowSlot& slot = slots[i];
        if (isTextType(slot.type)) {
            std::uint32_t offset = 0;
            const std::size_t length = cells[i] & 0xFFFFFFFFu;
            if (length > 0) {
                const std::string_view text(texts + (cells[i] >> 32), length);
                std::uint32_t* seen = nullptr;
                if (interned && length <= internedLength) {
                    seen = &interned[internedSlot(text)];
                    // Offsets in the table count from the chunk's start, so the chunk serves as
                    // the base. The full comparison is needed because different texts can share a
                    // slot.
                    if (*seen != 0 && sameText(textAt(chunk, static_cast<std::int32_t>(*seen)), text))
                        offset = *seen;
                }
                if (offset == 0) {
                    offset = static_cast<std::uint32_t>(end);
                    auto* p = reinterpret_cast<unsigned char*>(chunk + end);
                    for (std::size_t n = length; ; n >>= 7) {
                        *p++ = static_cast<unsigned char>(n < 0x80 ? n : (n & 0x7F) | 0x80);
                        if (n < 0x80)
                            break;
                    }
                    std::memcpy(p, text.data(), length);
                    end = static_cast<std::size_t>(reinterpret_cast<std::byte*>(p) - chunk) + length;
                    // The newest text takes over the slot, so an older one that collides with it
                    // is no longer found.
                    if (seen)
                        *seen = offset;
                }
            }
            // From the chunk's start to the record's: a text at 400 seen from a record at 1000
            // gets -600. A stored text never begins where the record does, so 0 stays free for the
            // empty text.
            const std::int32_t distance = offset == 0 ? 0 : static_cast<std::int32_t>(offset) - static_cast<std::int32_t>(at);
            if (narrow)
                store(record + slot.offset, static_cast<std::int16_t>(distance));
            else
                store(record + slot.offset, distance);
        } else {
            auto code = static_cast<std::uint32_t>(cells[i]);
            if (isFar(slot.type, code)) {
                // Wide numbers were gathered in field order and this loop runs in the same order,
                // so the next one belongs to this field.
                store(chunk + end, *wide++);
                code = farCode(slot.type, end - at);
                end += 8;
            }
            store(record + slot.offset, code);
        }
    }
    // Sharing can leave this short of the space reserved; the next row starts right here.
    used_ = end;

    Row row;
    // This reference belongs to the returned row, whose destructor drops it.
    header(chunk).refs.fetch_add(1, std::memory_order_relaxed);
    row.block_ = record;
    reset();
    return row;
}

// Prepares for the next row but keeps the chunk and the interning table, so later rows fill the
// same chunk and share its texts. cells_ and wide_ may keep old contents: the bitmap and
// wideCount_ say which entries count.
void RowBuilder::reset()
{
    next_ = 0;
    texts_.clear();
    wideCount_ = 0;
    needed_ = shape_.recordBytes;
    std::fill(bitmap_.begin(), bitmap_.end(), '\0');
}

}  // namespace data
