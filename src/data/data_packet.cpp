/*
 * Looks up values in packets and compares packets and deltas by content. Both comparisons settle
 * the layouts first, then go through the rows or changes in order, so the same rows in another
 * order are unequal.
 */
#include "data_packet.h"

#include "messages.h"

namespace data {

namespace {

const FieldDefs& fieldsOf(const LayoutPtr& layout)
{
    // Static because a reference to it is returned.
    static const FieldDefs none;
    return layout ? layout->fields() : none;
}

bool sameLayout(const LayoutPtr& a, const LayoutPtr& b)
{
    if (a == b)
        return true;
    // A missing layout equals one without fields, so a default-built packet can equal one built
    // from an empty field list.
    if (!a || !b)
        return fieldsOf(a).empty() && fieldsOf(b).empty();
    return *a == *b;
}

}  // namespace

const FieldDefs& DataPacket::fields() const { return fieldsOf(layout); }

Value DataPacket::value(std::size_t row, std::string_view field) const
{
    // A packet without a layout reports the field as unknown; the field is checked before the row,
    // whose at() throws std::out_of_range.
    const int index = layout ? layout->indexOf(field) : -1;
    if (index < 0)
        throw DataError(messages::unknownField(field));
    return rows.at(row).value(*layout, static_cast<std::size_t>(index));
}

bool DataPacket::operator==(const DataPacket& other) const
{
    if (!sameLayout(layout, other.layout) || rows.size() != other.rows.size())
        return false;
    // The sizes are known to be equal here, so the index is valid in both.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].sameAs(other.rows[i]))
            return false;
    return true;
}

const FieldDefs& Delta::fields() const { return fieldsOf(layout); }

bool Delta::operator==(const Delta& other) const
{
    if (!sameLayout(layout, other.layout) || changes.size() != other.changes.size())
        return false;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& a = changes[i];
        const Change& b = other.changes[i];
        if (a.op != b.op || !a.old.sameAs(b.old) || !a.row.sameAs(b.row))
            return false;
    }
    return true;
}

}  // namespace data
