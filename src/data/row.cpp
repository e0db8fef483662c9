/*
 * Packs the cells of a row into one reference-counted block and reads them back by field index.
 * RowLayout works out the offsets once; RowBuilder fills a string shaped like the block, one cell
 * per field in layout order, and finish() copies it to the heap for a Row to own. A Row does not
 * record its layout, so reads must be given one equal to the layout that built it. A typed add
 * that does not suit the next field goes through convertToField and returns to the add for the
 * converted kind.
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
#include <new>

namespace data {

namespace {

// Block header: reference count, then the block's total size.
constexpr std::size_t headerBytes = 8;

// The block is raw malloc memory in which finish() constructs the counter, so launder is needed to
// reach that object through a byte pointer.
std::atomic<std::uint32_t>& refs(std::byte* block) { return *std::launder(reinterpret_cast<std::atomic<std::uint32_t>*>(block)); }

std::uint32_t blockSize(const std::byte* block)
{
    std::uint32_t size = 0;
    std::memcpy(&size, block + 4, 4);
    return size;
}

// Copies instead of dereferencing because slots can be misaligned: with three fields the bitmap
// takes one byte and the fixed area starts at offset 9.
template <typename T>
T load(const std::byte* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

bool isTextType(FieldType type) { return type == FieldType::Text || type == FieldType::FixedText || type == FieldType::Memo; }

}  // namespace

// Null passes through for every field type, and a value already of the field's kind comes back
// unchanged. Text is not cut or padded here; RowBuilder::addText does that when the cell is
// stored.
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
            // The limit lies just under 2^63 (about 9.223e18), so llround cannot overflow; NaN and
            // infinities are refused first. Halves round away from zero: 2.5 gives 3 and -2.5
            // gives -3.
            if (!std::isfinite(value.real()) || std::fabs(value.real()) > 9.2e18)
                throw DataError(messages::notAnInteger(value.toString()));
            return Value(static_cast<std::int64_t>(std::llround(value.real())));
        }
        if (kind == ValueKind::Text) {
            const std::string_view t = text_util::trimmed(value.text());
            if (t.empty())
                return Value{};
            auto number = parseNumber(t);
            // Text is held to a stricter rule than a float value: a text that parses to 2.5 is
            // refused, not rounded.
            if (!number || *number != std::floor(*number) || std::fabs(*number) > 9.2e18)
                throw DataError(messages::notAnInteger(value.text()));
            return Value(static_cast<std::int64_t>(*number));
        }
        throw DataError(messages::notAnInteger(value.toString()));
    case FieldType::Date:
        if (kind == ValueKind::Date)
            return value;
        if (kind == ValueKind::DateTime)
            return Value(value.dateTime().date());
        if (kind == ValueKind::Text) {
            const std::string_view t = text_util::trimmed(value.text());
            if (t.empty())
                return Value{};
            // The local form is tried before ISO, so a text both parsers accept takes its local
            // meaning.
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
            // An ISO day without a time is the last form tried; it becomes a moment the same way a
            // Date value does.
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
    std::uint64_t maxTextBytes = 0;
    bool unbounded = false;
    // Skipping calculated fields before both push_backs keeps slots_ and fields_ in step. Indices
    // into a layout therefore differ from those of the given definitions once a calculated field
    // has been skipped.
    for (auto& f : fields) {
        if (f.calculated)
            continue;
        Slot slot{};
        switch (f.type) {
        case FieldType::Text:
        case FieldType::FixedText:
        case FieldType::Memo:
            // For text the offset counts text fields, not bytes, and width 0 is what addNull()
            // tests to recognise a text cell.
            slot = {textCount_++, 0, f.type, f.size};
            // A memo or a size of zero or less has no upper bound, which forces four-byte ends
            // whatever the other fields need.
            if (f.size <= 0 || f.type == FieldType::Memo)
                unbounded = true;
            else
                maxTextBytes += std::uint64_t(f.size) * 4;  // a code point takes at most 4 bytes
            break;
        case FieldType::Date:
            slot = {fixedBytes_, 4, f.type, f.size};
            fixedBytes_ += 4;
            break;
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::DateTime:
            slot = {fixedBytes_, 8, f.type, f.size};
            fixedBytes_ += 8;
            break;
        }
        slots_.push_back(slot);
        fields_.push_back(std::move(f));
    }
    bitmapBytes_ = static_cast<std::uint32_t>((fields_.size() + 7) / 8);
    // Text sizes 30 and 10 need at most 160 bytes, so two-byte ends do; a single size of 16384
    // could reach 65536, one past the limit, and takes four.
    endBytes_ = unbounded || maxTextBytes > 0xFFFF ? 4 : 2;
    // For an Integer, a Text of size 30 and a Date: 8 header + 1 bitmap + 12 fixed + one 2-byte
    // end puts the first text byte at 23.
    textBegin_ = static_cast<std::uint32_t>(headerBytes) + bitmapBytes_ + fixedBytes_ + endBytes_ * textCount_;
}

int RowLayout::indexOf(std::string_view name) const
{
    // When names repeat, the first field wins.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (text_util::equalsIgnoringCase(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

LayoutPtr makeLayout(FieldDefs fields) { return std::make_shared<const RowLayout>(std::move(fields)); }

// ---- Row

Row::Row(const Row& other) noexcept : block_(other.block_)
{
    // Relaxed order is enough: the source row already holds a reference, so the block cannot be
    // freed during the copy.
    if (block_)
        refs(block_).fetch_add(1, std::memory_order_relaxed);
}

Row& Row::operator=(const Row& other) noexcept
{
    // The new reference is taken before the old one is dropped. In self-assignment, releasing
    // first could free the very block about to be kept.
    if (other.block_)
        refs(other.block_).fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = other.block_;
    return *this;
}

Row& Row::operator=(Row&& other) noexcept
{
    // Without this test a self-move would release the block and leave the row empty.
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

Row::~Row() { release(); }

void Row::release() noexcept
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last owner.
    // Acquire-release order makes other threads' use of the block happen before it is freed.
    if (block_ && refs(block_).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        refs(block_).~atomic();
        std::free(block_);
    }
    block_ = nullptr;
}

// Values beyond the layout's size are ignored, whereas surplus cells added to a RowBuilder
// directly throw.
Row Row::fromValues(const RowLayout& layout, std::span<const Value> values)
{
    RowBuilder builder(layout);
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
    // An empty row reads as null in every field, and so does an index past the layout.
    if (!block_ || field >= layout.size())
        return true;
    // A set bit means the cell has a value, so a zeroed bitmap is a row of nulls. Field 10 is bit
    // 2 of the second bitmap byte.
    const auto bits = static_cast<unsigned>(block_[headerBytes + field / 8]);
    return (bits & (1u << (field % 8))) == 0;
}

Value Row::value(const RowLayout& layout, std::size_t field) const
{
    // Null has to be settled here, because the typed reads below return an empty text or a zero
    // that looks like real content.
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

// The view points into the block, so it is valid only while some Row still shares that block.
std::string_view Row::text(const RowLayout& layout, std::size_t field) const
{
    // The kind is checked before null, so a wrong kind throws even on a null cell. The index must
    // be in range, since the layout is consulted first; this holds for the other typed reads too.
    if (!isTextType(layout.field(field).type))
        throw DataError(messages::wrongKind(layout.field(field).name, "um texto"));
    if (isNull(layout, field))
        return {};
    const std::uint32_t index = layout.slots_[field].offset;
    const std::byte* ends = block_ + headerBytes + layout.bitmapBytes_ + layout.fixedBytes_;
    auto endAt = [&](std::uint32_t i) -> std::uint32_t {
        return layout.endBytes_ == 2 ? load<std::uint16_t>(ends + 2 * i) : load<std::uint32_t>(ends + 4 * i);
    };
    // A text starts where the previous one ends. "ab", null and "xyz" store ends 2, 2 and 5, so
    // the third begins at 2 with length 3.
    const std::uint32_t begin = index == 0 ? 0 : endAt(index - 1);
    const std::uint32_t end = endAt(index);
    const char* chars = reinterpret_cast<const char*>(block_ + layout.textBegin_);
    return {chars + begin, end - begin};
}

// Integer fields are accepted too and widened to double; integer() has no such leniency towards
// float fields.
double Row::real(const RowLayout& layout, std::size_t field) const
{
    const FieldType type = layout.field(field).type;
    if (type == FieldType::Integer)
        return static_cast<double>(integer(layout, field));
    if (type != FieldType::Float)
        throw DataError(messages::wrongKind(layout.field(field).name, "um número"));
    if (isNull(layout, field))
        return 0;
    return load<double>(block_ + headerBytes + layout.bitmapBytes_ + layout.slots_[field].offset);
}

std::int64_t Row::integer(const RowLayout& layout, std::size_t field) const
{
    if (layout.field(field).type != FieldType::Integer)
        throw DataError(messages::wrongKind(layout.field(field).name, "um número inteiro"));
    if (isNull(layout, field))
        return 0;
    return load<std::int64_t>(block_ + headerBytes + layout.bitmapBytes_ + layout.slots_[field].offset);
}

Date Row::date(const RowLayout& layout, std::size_t field) const
{
    const FieldType type = layout.field(field).type;
    if (type == FieldType::DateTime)
        return dateTime(layout, field).date();
    if (type != FieldType::Date)
        throw DataError(messages::wrongKind(layout.field(field).name, "uma data"));
    if (isNull(layout, field))
        return Date{};
    return Date{load<std::int32_t>(block_ + headerBytes + layout.bitmapBytes_ + layout.slots_[field].offset)};
}

DateTime Row::dateTime(const RowLayout& layout, std::size_t field) const
{
    const FieldType type = layout.field(field).type;
    // A day becomes its midnight in seconds: day 2 gives 172800.
    if (type == FieldType::Date)
        return DateTime{std::int64_t{date(layout, field).days} * 86400};
    if (type != FieldType::DateTime)
        throw DataError(messages::wrongKind(layout.field(field).name, "uma data e hora"));
    if (isNull(layout, field))
        return DateTime{};
    return DateTime{load<std::int64_t>(block_ + headerBytes + layout.bitmapBytes_ + layout.slots_[field].offset)};
}

// Rebuilds the whole row, since a text of another length shifts the texts after it. Only the
// replaced cell is converted. An index past the layout replaces nothing and gives a copy with the
// same cells.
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
    if (block_ == other.block_)
        return true;
    if (!block_ || !other.block_)
        return false;
    // The header is left out because reference counts differ between equal rows. Comparing raw
    // bytes works because null fixed slots are kept zero, and it is meaningful only for rows of
    // equal layouts.
    const std::uint32_t size = blockSize(block_);
    return size == blockSize(other.block_) &&
           std::memcmp(block_ + headerBytes, other.block_ + headerBytes, size - headerBytes) == 0;
}

std::size_t Row::byteSize() const { return block_ ? blockSize(block_) : 0; }

// ---- RowBuilder

RowBuilder::RowBuilder(const RowLayout& layout) : layout_(layout)
{
    // Zeros here mean every cell is null until setNotNull() marks it; the header bytes are filled
    // in by finish().
    block_.assign(layout.textBegin_, '\0');
}

inline std::size_t RowBuilder::beginCell()
{
    if (next_ >= layout_.size())
        throw DataError(messages::cellCount(layout_.size(), next_ + 1));
    return next_++;
}

inline void RowBuilder::setNotNull(std::size_t field)
{
    block_[headerBytes + field / 8] |= static_cast<char>(1u << (field % 8));
}

inline void RowBuilder::endText(const RowLayout::Slot& slot)
{
    // An end past 64 KiB in a two-byte slot is caught by finish().
    const auto end = static_cast<std::uint32_t>(block_.size() - layout_.textBegin_);
    // The address is worked out after the text was appended, as growing the string may move its
    // buffer. The stored end is relative to textBegin_, not to the block.
    char* at = block_.data() + headerBytes + layout_.bitmapBytes_ + layout_.fixedBytes_
               + std::size_t{layout_.endBytes_} * slot.offset;
    if (layout_.endBytes_ == 2) {
        const auto e16 = static_cast<std::uint16_t>(end);
        std::memcpy(at, &e16, 2);
    } else {
        std::memcpy(at, &end, 4);
    }
}

// T must be exactly as wide as the slot, 4 bytes for a date and 8 otherwise, or the copy runs into
// the next slot. Callers with dates and moments therefore name the integer type explicitly.
template <typename T>
void RowBuilder::storeFixed(std::size_t field, T value)
{
    std::memcpy(block_.data() + headerBytes + layout_.bitmapBytes_ + layout_.slots_[field].offset, &value, sizeof value);
    setNotNull(field);
}

void RowBuilder::addNull()
{
    const std::size_t i = beginCell();
    // A null text still records its end, equal to the previous one; the next text takes its start
    // from there. A null fixed cell needs nothing, as its slot is already zero.
    if (layout_.slots_[i].width == 0)
        endText(layout_.slots_[i]);
}

void RowBuilder::addText(std::string_view text)
{
    // Past the last field this test is skipped and beginCell() throws the cell count error.
    if (next_ < layout_.size() && !isTextType(layout_.slots_[next_].type)) {
        add(Value(text));
        return;
    }
    const std::size_t i = beginCell();
    const RowLayout::Slot& slot = layout_.slots_[i];
    text_util::appendStored(block_, text, slot.size, slot.type == FieldType::FixedText);
    endText(slot);
    setNotNull(i);
}

// Stores directly when the field is a float, otherwise goes round through add(). For 2.5 into an
// integer field, add() converts it to 3 and calls addInteger(), which now matches the field and
// stores it, so the detour happens once.
void RowBuilder::addReal(double number)
{
    if (next_ < layout_.size() && layout_.slots_[next_].type == FieldType::Float) {
        storeFixed(beginCell(), number);
        return;
    }
    add(Value(number));
}

void RowBuilder::addInteger(std::int64_t number)
{
    if (next_ < layout_.size() && layout_.slots_[next_].type == FieldType::Integer) {
        storeFixed(beginCell(), number);
        return;
    }
    add(Value(number));
}

void RowBuilder::addDate(Date date)
{
    if (next_ < layout_.size() && layout_.slots_[next_].type == FieldType::Date) {
        storeFixed(beginCell(), std::int32_t{date.days});
        return;
    }
    add(Value(date));
}

void RowBuilder::addDateTime(DateTime moment)
{
    if (next_ < layout_.size() && layout_.slots_[next_].type == FieldType::DateTime) {
        storeFixed(beginCell(), std::int64_t{moment.seconds});
        return;
    }
    add(Value(moment));
}

void RowBuilder::add(const Value& value)
{
    if (next_ >= layout_.size())
        throw DataError(messages::cellCount(layout_.size(), next_ + 1));
    const FieldDef& def = layout_.field(next_);
    // The converted kind picks the call, not the given one: blank text for a date field arrives as
    // null and goes to addNull(). The local also keeps the text alive while addText() copies it.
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

// The source field should be of the same type as the next field to fill: the text branch appends
// the bytes without checking the target.
void RowBuilder::addCell(const Row& row, std::size_t field)
{
    if (row.isNull(layout_, field)) {
        addNull();
        return;
    }
    switch (layout_.slots_[field].type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::Memo: {
        // Already stored by the rules of this layout: no cutting or padding again.
        const std::size_t i = beginCell();
        block_.append(row.text(layout_, field));
        endText(layout_.slots_[i]);
        setNotNull(i);
        break;
    }
    case FieldType::Float: addReal(row.real(layout_, field)); break;
    case FieldType::Integer: addInteger(row.integer(layout_, field)); break;
    case FieldType::Date: addDate(row.date(layout_, field)); break;
    case FieldType::DateTime: addDateTime(row.dateTime(layout_, field)); break;
    }
}

// The index refers to the source layout, while the target is whichever field comes next in this
// builder, so fields can be reordered or skipped between layouts.
void RowBuilder::addCell(const RowLayout& from, const Row& row, std::size_t field)
{
    if (row.isNull(from, field)) {
        addNull();
        return;
    }
    switch (from.slots_[field].type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::Memo: addText(row.text(from, field)); break;
    case FieldType::Float: addReal(row.real(from, field)); break;
    case FieldType::Integer: addInteger(row.integer(from, field)); break;
    case FieldType::Date: addDate(row.date(from, field)); break;
    case FieldType::DateTime: addDateTime(row.dateTime(from, field)); break;
    }
}

Row RowBuilder::finish()
{
    const std::size_t total = block_.size();
    if (next_ != layout_.size()) {
        // Saved before reset(), which sets next_ to zero; the message needs the number of cells
        // really added. Resetting before the throw leaves the builder ready for another row.
        const std::size_t given = next_;
        reset();
        throw DataError(messages::cellCount(layout_.size(), given));
    }
    // Only malformed UTF-8 (a lead byte with a run of continuation bytes) can overflow the ends.
    if ((layout_.endBytes_ == 2 && total - layout_.textBegin_ > 0xFFFF) || total > 0xFFFFFFFFu) {
        reset();
        throw DataError(messages::rowTooLarge());
    }
    auto* block = static_cast<std::byte*>(std::malloc(total));
    if (!block)
        throw std::bad_alloc();
    // The order matters: this copy also covers the header, so the counter and the size must be
    // written after it or they would be overwritten.
    std::memcpy(block, block_.data(), total);
    new (block) std::atomic<std::uint32_t>(1);
    const auto size32 = static_cast<std::uint32_t>(total);
    std::memcpy(block + 4, &size32, 4);

    Row row;
    row.block_ = block;
    reset();
    return row;
}

// Shrinking the string normally keeps its capacity, so later rows of similar size need no new
// buffer.
void RowBuilder::reset()
{
    next_ = 0;
    // The text ends are all written again before the next finish() succeeds.
    block_.resize(layout_.textBegin_);
    // The bitmap must be cleared because setNotNull() only sets bits. The fixed area is cleared so
    // that a null cell does not keep the last row's number, which would make sameAs() tell equal
    // rows apart.
    std::memset(block_.data() + headerBytes, 0, std::size_t{layout_.bitmapBytes_} + layout_.fixedBytes_);
}

}  // namespace data
