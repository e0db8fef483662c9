#pragma once
// Compact row storage shared by record sets, packets and deltas.
//
// A row is one heap block: a null bitmap, a fixed slot per number or date field and the bytes
// of its text fields, indexed by end offsets. A loaded order list holds a million of them, so a
// row costs one allocation whatever its field count, and reading a text cell is a string_view
// into the block. Rows are immutable: editing builds a new row (RowBuilder or Row::with), so
// copies share the block (an atomic reference count in its header) and copying a record set's
// rows allocates nothing per row.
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

class RowLayout {
public:
    explicit RowLayout(FieldDefs fields);  ///< calculated fields are dropped

    const FieldDefs& fields() const { return fields_; }
    std::size_t size() const { return slots_.size(); }  ///< one slot per field
    const FieldDef& field(std::size_t i) const { return fields_[i]; }
    /// Index of the field of that name (case-insensitive), or -1.
    int indexOf(std::string_view name) const;

    bool operator==(const RowLayout& other) const { return fields_ == other.fields_; }

private:
    friend class Row;
    friend class RowBuilder;
    /// What building and reading a cell needs of its field, packed away from the field's names.
    struct Slot {
        std::uint32_t offset;  ///< fixed fields: byte offset in the fixed area; text: index of its end offset
        std::uint8_t width;    ///< 0 for text, else 4 (date) or 8
        FieldType type;
        int size;              ///< the field's size
    };
    FieldDefs fields_;
    std::vector<Slot> slots_;
    std::uint32_t fixedBytes_ = 0;
    std::uint32_t textCount_ = 0;
    std::uint32_t bitmapBytes_ = 0;
    std::uint32_t endBytes_ = 4;  ///< width of one text end offset: 2 when the text cannot pass 64 KiB
    std::uint32_t textBegin_ = 0; ///< offset of the first text byte in a row's block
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
    /// Bytes of the row's block (shared by its copies).
    std::size_t byteSize() const;

private:
    friend class RowBuilder;
    void release() noexcept;
    std::byte* block_ = nullptr;
};

/// Appends the cells of one row in field order, then finish(); reusable for the next row.
/// The decoders build rows straight from the wire through it, without a Value per cell.
/// A typed add to a field of another kind converts as add(Value) does.
class RowBuilder {
public:
    explicit RowBuilder(const RowLayout& layout);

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
    std::size_t next_ = 0;
    /// The block being built, laid out as finish() stores it; text cells are appended.
    std::string block_;
    std::size_t beginCell();
    void setNotNull(std::size_t field);
    void endText(const RowLayout::Slot& slot);
    template <typename T>
    void storeFixed(std::size_t field, T value);
    void reset();
};

}  // namespace data
