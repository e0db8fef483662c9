/*
 * Reads and writes one field of a record set's current row through the record set's shared state.
 * A negative storage_ marks a field whose values live in calculated slots instead of the row, and
 * value() and setValue() branch on it. The text methods sit on top of those two, and the onGetText
 * and onSetText handlers replace the default conversion when set.
 */
#include "messages.h"
#include "number_format.h"
#include "record_set.h"
#include "record_set_impl.h"
#include "text_util.h"

namespace data {

Value Field::value() const
{
    const RecordSet::Impl& d = *owner_->d_;
    d.requireActive();
    const Row& row = d.currentRow();
    // An empty row reads as null, for calculated fields too.
    if (row.empty())
        return Value{};
    if (storage_ < 0)
        return d.calcValue(row, index_, d.calcRow == nullptr);
    return row.value(*d.layout, static_cast<std::size_t>(storage_));
}

bool Field::isNull() const { return value().isNull(); }
std::string Field::asString() const { return value().toString(); }
double Field::asFloat() const { return value().toDouble(); }
std::int64_t Field::asInteger() const { return value().toInteger(); }
std::optional<Date> Field::asDate() const { return value().toDate(); }
std::optional<DateTime> Field::asDateTime() const { return value().toDateTime(); }

void Field::setValue(const Value& value)
{
    RecordSet& rs = *owner_;
    RecordSet::Impl& d = *rs.d_;
    d.requireActive();
    if (storage_ < 0) {
        Value stored = convertToField(def_, value);
        // Text is cut or padded by the same helper with the field's size and fixed flag, because
        // this value bypasses Row::with().
        if (def_.isText() && !stored.isNull()) {
            std::string text;
            text_util::appendStored(text, stored.text(), def_.size, def_.fixed());
            stored = Value(std::move(text));
        }
        const auto slot = static_cast<std::size_t>(d.calcSlot[index_]);
        // While a calculation is collecting values, the result goes straight to its slot: no edit
        // state is required and no notification is sent.
        if (d.calcValues) {
            (*d.calcValues)[slot] = std::move(stored);
            return;
        }
        if (!rs.editing())
            throw DataError(messages::notEditing(rs.name_));
        (void)this->value();  // fill the current row's calculated values first
        d.currentCalc[slot] = std::move(stored);
        d.notify(Notification::FieldChanged, rs.cursor_, static_cast<int>(index_));
        return;
    }
    // While calculated fields are being worked out, stored fields must not change.
    if (rs.state_ == DataSetState::CalcFields)
        throw DataError(messages::onlyCalculated(def_.name));
    if (!rs.editing())
        throw DataError(messages::notEditing(rs.name_));
    d.editRow = d.editRow.with(*d.layout, static_cast<std::size_t>(storage_), value);
    // Calculated values may depend on the field just changed, so the cached ones are marked stale
    // before listeners are told.
    d.currentCalcValid = false;
    d.notify(Notification::FieldChanged, rs.cursor_, static_cast<int>(index_));
    if (onChange)
        onChange(*this);
}

std::string Field::textOf(const Value& value, bool forDisplay) const
{
    // Editing falls back to the display format: with "#0.00" for display and no edit format, both
    // texts use "#0.00".
    const std::string& format = forDisplay || def_.editFormat.empty() ? def_.displayFormat : def_.editFormat;
    switch (value.kind()) {
    case ValueKind::Null: return {};
    case ValueKind::Text: return value.text();
    case ValueKind::Float: return formatNumber(value.real(), format);
    case ValueKind::Integer:
        // Without a format the integer is printed directly, avoiding the detour through double,
        // which is exact only up to 2^53.
        return format.empty() ? std::to_string(value.integer()) : formatNumber(static_cast<double>(value.integer()), format);
    case ValueKind::Date: return formatDate(value.date());
    case ValueKind::DateTime: return formatDateTime(value.dateTime());
    }
    return {};
}

std::string Field::displayText() const
{
    if (onGetText)
        return onGetText(*this, true);
    return textOf(value(), true);
}

std::string Field::editText() const
{
    if (onGetText)
        return onGetText(*this, false);
    return textOf(value(), false);
}

void Field::setText(std::string_view text)
{
    // Only this text path checks readOnly; setValue() does not, so code can still fill the field.
    if (def_.readOnly)
        throw DataError(messages::readOnlyField(def_.name));
    if (onSetText) {
        // The handler takes over completely: nothing is stored unless it does so itself.
        onSetText(*this, text);
        return;
    }
    setValue(text.empty() ? Value{} : Value(text));
}

}  // namespace data
