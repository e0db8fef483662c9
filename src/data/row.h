#pragma once
// Compact row storage shared by record sets, packets and deltas.
//
// A row is a fixed-size record in a chunk that the builder of a run of rows (a decoded packet,
// a load) carves its rows from: a loaded order list holds a million rows, so a row costs no
// allocation of its own and no per-row header. The record holds its distance from the chunk's
// start, a null bitmap, a 4-byte code per number or date cell and, per text cell, the distance
// to its text (2 bytes; 4 when a row of the layout can pass 32 KiB). Numbers pack: a float that is
// exact in cents or thousandths, an integer of 31 bits, a date-time on a whole minute stay in
// the code; any other value sits in the chunk beside it. Texts live in the chunk too, each
// once per chunk when it repeats (branch, product, unit, group codes), so reading a text cell
// is a string_view into the chunk.
//
// Rows are immutable: editing builds a new row (RowBuilder or Row::with). A chunk counts the
// rows that point into it (atomically) and frees itself with the last, so copies share it,
// copying a record set's rows allocates nothing per row and a row outlives its packet and
// record set. The price: one row kept alone keeps its whole chunk (32 KiB at most, 1 MiB for a
// layout with unbounded texts, unless that one row is larger).
//
// Text is stored as the field's rules demand: cut to the field's size in characters (UTF-8
// code points, so "Crú" is 3), fixed-length fields padded with blanks to their size.
// Calculated fields have no storage; a layout never includes them.

#include "field_def.h"
#include "value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace data {

/// The value converted to what a field of that definition stores: text into a float field is
/// read the Brazilian way ("1.234,5"), a float into an integer field is rounded, a date-time
/// into a date field keeps its day, blank text into a non-text field is null, a number into a
/// text field becomes its plain text. Throws DataError with a user message when it cannot.
Value convertToField(const FieldDef& def, const Value& value);

namespace detail {

/// What building and reading a cell needs of its field, packed away from the field's names.
struct RowSlot {
    std::uint32_t offset;  ///< byte offset of the cell's code or text distance in a row's record
    FieldType type;
    int size;              ///< the field's size
    bool operator==(const RowSlot&) const = default;
};

/// How a row of a layout is stored; its chunk keeps it, so a row reads its own cells (byteSize,
/// sameAs) without the layout.
struct RowShape {
    std::vector<RowSlot> fieldSlots;  // not "slots": Qt defines that word
    std::uint32_t bitmapBytes = 0;
    std::uint32_t recordBytes = 0;
    std::uint32_t offsetBytes = 2;  ///< width of a text cell (its distance from the record): 4 when a row can pass 32 KiB
};

}  // namespace detail

class RowLayout {
public:
    explicit RowLayout(FieldDefs fields);  ///< calculated fields are dropped

    const FieldDefs& fields() const { return fields_; }
    std::size_t size() const { return fields_.size(); }  ///< one slot per field
    const FieldDef& field(std::size_t i) const { return fields_[i]; }
    /// Index of the field of that name (case-insensitive), or -1.
    int indexOf(std::string_view name) const;

    bool operator==(const RowLayout& other) const { return fields_ == other.fields_; }

private:
    friend class Row;
    friend class RowBuilder;
    FieldDefs fields_;
    std::shared_ptr<const detail::RowShape> shape_;
};

using LayoutPtr = std::shared_ptr<const RowLayout>;
LayoutPtr makeLayout(FieldDefs fields);

class Row {
public:
    Row() = default;
    Row(const Row& other) noexcept;
    Row& operator=(const Row& other) noexcept;
    Row(Row&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    Row& operator=(Row&& other) noexcept;
    ~Row();

    /// A row of the layout from one value per field (null where values run short). A value of
    /// another kind is converted as the field's type demands; an unconvertible one throws DataError.
    static Row fromValues(const RowLayout& layout, std::span<const Value> values);

    bool empty() const { return !block_; }
    bool isNull(const RowLayout& layout, std::size_t field) const;
    Value value(const RowLayout& layout, std::size_t field) const;
    std::vector<Value> values(const RowLayout& layout) const;

    /// Typed reads without building a Value; the field must be of that storage kind.
    std::string_view text(const RowLayout& layout, std::size_t field) const;  ///< "" when null
    double real(const RowLayout& layout, std::size_t field) const;            ///< 0 when null
    std::int64_t integer(const RowLayout& layout, std::size_t field) const;
    Date date(const RowLayout& layout, std::size_t field) const;
    DateTime dateTime(const RowLayout& layout, std::size_t field) const;

    /// A copy with one field replaced.
    Row with(const RowLayout& layout, std::size_t field, const Value& value) const;

    /// Same stored content (for change detection and tests).
    bool sameAs(const Row& other) const;
    /// Bytes of the row's cells as stored alone: its record, its texts and its wide numbers
    /// (texts shared with other rows counted in full).
    std::size_t byteSize() const;

private:
    friend class RowBuilder;
    void release() noexcept;
    std::byte* block_ = nullptr;
};

/// Appends the cells of one row in field order, then finish(); reusable for the next row.
/// The decoders build rows straight from the wire through it, without a Value per cell.
/// A typed add to a field of another kind converts as add(Value) does. The rows one builder
/// finishes share its chunks and the texts they repeat: build a run of rows with one builder.
class RowBuilder {
public:
    explicit RowBuilder(const RowLayout& layout);
    ~RowBuilder();
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;

    void addNull();
    void addText(std::string_view text);       ///< any text field; cut or padded as stored
    void addReal(double number);                ///< float field (an integer field takes it rounded)
    void addInteger(std::int64_t number);       ///< integer or float field
    void addDate(Date date);                    ///< date or date-time field
    void addDateTime(DateTime moment);          ///< date-time or date field
    void add(const Value& value);               ///< converts as Row::fromValues does
    /// Copies one cell of another row of the same layout without a Value.
    void addCell(const Row& row, std::size_t field);
    /// Copies one cell of a row of another layout: cut or padded for this field, converted
    /// when the kinds differ.
    void addCell(const RowLayout& from, const Row& row, std::size_t field);

    std::size_t fieldsAdded() const { return next_; }
    /// Throws DataError when fewer or more cells than fields were added.
    Row finish();

private:
    const RowLayout& layout_;
    const detail::RowShape& shape_;
    std::size_t next_ = 0;
    /// The row being built: null bitmap, then per field its cell.
    std::string bitmap_;
    std::vector<std::uint64_t> cells_;  ///< a number's code; a text's begin and length in texts_
    std::string texts_;
    std::vector<std::uint64_t> wide_;   ///< numbers that do not fit their code, in field order
    std::size_t wideCount_ = 0;
    std::size_t needed_ = 0;            ///< the row's bytes if none of its texts is in the chunk
    /// The chunk rows are carved from (the builder holds one reference) and its bytes used.
    std::byte* chunk_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    /// Offsets of texts already in the chunk, by hash: a repeated text is stored once.
    std::vector<std::uint32_t> interned_;
    std::size_t beginCell();
    bool isNullCell(std::size_t field) const;
    void setNotNull(std::size_t field);
    void storeFixed(std::size_t field, std::uint64_t bits, std::uint32_t code, bool far);
    void endText(std::size_t field, std::size_t begin);
    void newChunk(std::size_t needed);
    void reset();
};

}  // namespace data
