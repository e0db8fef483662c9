/*
 * Keeps a record set's rows, order keys, visible list, indexes and calculated values in step. Rows
 * stay in slots found by id, and the visible list holds ids sorted by order key, which both the
 * filter rebuild and the position search rely on. A slot is overwritten between taking its row out
 * of the indexes and adding it again. Calculated values are cached for the current row only and
 * dropped when the cursor is set or the rows are refiltered.
 */
#include "record_set_impl.h"

#include "messages.h"
#include "text_util.h"

#include <algorithm>
#include <numeric>

namespace data {

void RecordSet::Impl::requireActive() const
{
    if (owner.state_ == DataSetState::Inactive)
        throw DataError(messages::closed(owner.name_));
}

void RecordSet::Impl::notify(Notification what, int row, int field) const
{
    if (disabled > 0 || quiet || observers.empty())
        return;
    // An observer removed during the round is still told this once; one added hears from the next
    // notification on.
    const auto copy = observers;  // an observer may unsubscribe itself
    for (const auto& [id, observer] : copy)
        if (observer)
            observer(what, row, field);
}

void RecordSet::Impl::runEvent(const Event& event)
{
    if (event)
        event(owner);
}

void RecordSet::Impl::setCursor(int position)
{
    owner.cursor_ = position;
    currentCalcValid = false;
}

// With three visible rows and an insert at position 1, positions 0 to 3 show the first row, the
// edit buffer, the second and the third. Gives null outside the view.
const Row* RecordSet::Impl::rowAt(int position) const
{
    if (pendingInsert) {
        if (position == insertPos)
            return &editRow;
        if (position > insertPos)
            --position;
    }
    if (position < 0 || position >= static_cast<int>(visible.size()))
        return nullptr;
    // The slot keeps the posted values while the edit buffer stands in for it.
    if (owner.state_ == DataSetState::Edit && visible[static_cast<std::size_t>(position)] == editId)
        return &editRow;
    return &rows[visible[static_cast<std::size_t>(position)]];
}

const Row& RecordSet::Impl::currentRow() const
{
    static const Row none;
    // The row being calculated wins over the cursor, since the event may run for a row elsewhere
    // in the view.
    if (calcRow)
        return *calcRow;
    const Row* row = rowAt(owner.cursor_);
    return row ? *row : none;
}

// Numbers stored and calculated fields separately. With three fields, the middle one calculated,
// storage becomes 0, -1, 1 and the calculated slots -1, 0, -1.
void RecordSet::Impl::rebuildLayout()
{
    FieldDefs stored;
    calcFields.clear();
    calcSlot.assign(owner.fields_.size(), -1);
    for (std::size_t i = 0; i < owner.fields_.size(); ++i) {
        Field& f = *owner.fields_[i];
        if (f.def_.calculated) {
            f.storage_ = -1;
            calcSlot[i] = static_cast<int>(calcFields.size());
            calcFields.push_back(i);
        } else {
            f.storage_ = static_cast<int>(stored.size());
            stored.push_back(f.def_);
        }
    }
    layout = makeLayout(std::move(stored));
}

std::vector<RecordSet::Impl::RowId> RecordSet::Impl::idsInOrder() const
{
    std::vector<RowId> ids;
    ids.reserve(rows.size());
    for (RowId id = 0; id < rows.size(); ++id)
        if (!rows[id].empty())
            ids.push_back(id);
    // Implicit keys grow with the id, so sorting is needed only after a row was placed between
    // others.
    if (!orderFollowsIds)
        std::sort(ids.begin(), ids.end(), [this](RowId a, RowId b) { return orderAt(a) < orderAt(b); });
    return ids;
}

// Spreads the keys evenly again to make room between neighbours: 1048576 and 1048577 become
// 1048576 and 2097152. Every id needs a stored key first, because the sort reads them directly.
void RecordSet::Impl::renumberOrder()
{
    materializeOrder();
    std::vector<RowId> all(rows.size());
    std::iota(all.begin(), all.end(), RowId{0});
    std::sort(all.begin(), all.end(), [this](RowId a, RowId b) { return order[a] < order[b]; });
    for (std::size_t i = 0; i < all.size(); ++i)
        order[all[i]] = implicitOrder(i);
    // Relative order is unchanged: visible rows and index buckets stay sorted.
}

// Ids restart as positions in the new vector. The visible list is not touched here and must be
// rebuilt before it is read.
void RecordSet::Impl::resetRows(std::vector<Row> newRows)
{
    rows.reset(std::move(newRows));
    order.clear();
    orderFollowsIds = true;
    forgetChanges();
}

// The order keys go along with the rows because both are addressed by the same ids.
void RecordSet::Impl::shareRows(const Impl& other)
{
    rows.share(other.rows);
    order = other.order;
    orderFollowsIds = other.orderFollowsIds;
    forgetChanges();
}

void RecordSet::Impl::forgetChanges()
{
    log.clear();
    indexes.clear();
    indexDemand.clear();
    editRow = Row();
    pendingInsert = false;
    currentCalcValid = false;
}

// Returns the result instead of storing it, so a throw leaves the filter in force untouched. Empty
// text gives no filter.
std::optional<Filter> RecordSet::Impl::compileFilter() const
{
    std::optional<Filter> compiled;
    if (!owner.filterText_.empty())
        compiled.emplace(Filter::compile(owner.filterText_, *layout));
    return compiled;
}

bool RecordSet::Impl::passesFilter(const Row& row) const
{
    return !owner.filtered_ || !filter || filter->matches(row, *layout);
}

// Null tells the caller to scan. Field lists are compared in sequence, so callers must pass them
// in a fixed order.
RowIndex* RecordSet::Impl::indexFor(const std::vector<std::size_t>& fields)
{
    for (auto& index : indexes)
        if (index->fields() == fields)
            return index.get();
    // A filter used once after a load (or a copy) is cheaper to scan than to index: the index
    // is built at the second look-up by the same fields.
    if (++indexDemand[fields] < 2)
        return nullptr;
    auto index = std::make_unique<RowIndex>(fields);
    index->build(*layout, rows.all(), idsInOrder());
    indexes.push_back(std::move(index));
    return indexes.back().get();
}

// The slot must already hold the new row, and its order key must be set.
void RecordSet::Impl::indexAdd(RowId id)
{
    for (auto& index : indexes)
        index->add(*layout, id, rows[id], orderFunction());
}

// Must run while the slot still holds the values the row was indexed under.
void RecordSet::Impl::indexRemove(RowId id)
{
    for (auto& index : indexes)
        index->remove(*layout, id, rows[id], orderFunction());
}

void RecordSet::Impl::refilter()
{
    visible.clear();
    currentCalcValid = false;
    if (!owner.filtered_ || !filter || filter->empty()) {
        visible = idsInOrder();
        return;
    }
    // One constant per field, in field order, for the index key.
    std::vector<std::size_t> fields;
    std::vector<std::string_view> texts;
    std::vector<std::pair<std::size_t, std::string_view>> terms;
    // Only the first equality on a field enters the key; a second one on the same field is left to
    // the full filter.
    for (const auto& eq : filter->requiredEqualities())
        if (std::none_of(terms.begin(), terms.end(), [&](const auto& t) { return t.first == eq.field; }))
            terms.emplace_back(eq.field, eq.constant.text());
    // Sorting by field lets the same equalities written in another order use the same index.
    std::sort(terms.begin(), terms.end());
    for (const auto& [field, text] : terms) {
        fields.push_back(field);
        texts.push_back(text);
    }
    if (RowIndex* index = fields.empty() ? nullptr : indexFor(fields)) {
        // A bucket satisfies only the key's equalities, so the whole filter still runs on its
        // rows. No bucket leaves the view empty.
        if (const auto* bucket = index->find(texts))
            for (RowId id : *bucket)
                if (filter->matches(rows[id], *layout))
                    visible.push_back(id);
        return;
    }
    // A scan: the equalities, compared straight on the stored text, rule out most rows before
    // the whole filter runs.
    auto passesEqualities = [&](const Row& row) {
        // Padding is ignored: stored "AB  " passes for the constant "AB".
        for (const auto& [field, text] : terms)
            if (text_util::withoutTrailingBlanks(row.text(*layout, field)) != text)
                return false;
        return true;
    };
    for (RowId id : idsInOrder()) {
        const Row& row = rows[id];
        if (passesEqualities(row) && filter->matches(row, *layout))
            visible.push_back(id);
    }
}

// Binary search by order key: among visible keys 10, 20, 30, key 25 gives 2. An id that is not
// visible gets the place it would take, so callers check the filter first.
int RecordSet::Impl::visiblePositionFor(RowId id) const
{
    const std::int64_t key = orderAt(id);
    auto at = std::lower_bound(visible.begin(), visible.end(), key,
                               [this](RowId other, std::int64_t k) { return orderAt(other) < k; });
    return static_cast<int>(at - visible.begin());
}

// Call before the slot is overwritten, as it copies the slot as the loaded row. An existing entry
// wins, so an inserted row stays an insert and a second edit keeps the first original.
void RecordSet::Impl::logModify(RowId id)
{
    if (!owner.logChanges || log.count(id))
        return;
    log.emplace(id, LogEntry{ChangeOp::Modify, rows[id], ++logSequence});
}

void RecordSet::Impl::discardEdit()
{
    editRow = Row();
    pendingInsert = false;
    currentCalcValid = false;
}

void RecordSet::Impl::computeCalc(const Row& row, std::vector<Value>& out) const
{
    // Values start as null, which is what remains without a handler or for fields it does not set.
    out.assign(calcFields.size(), Value{});
    if (!owner.onCalcFields || calcFields.empty())
        return;
    // These point at the caller's row and vector only while the handler runs; they are put back
    // even if it throws.
    Restore<const Row*> target(calcRow, &row);
    Restore<std::vector<Value>*> values(calcValues, &out);
    Restore<DataSetState> state(owner.state_, DataSetState::CalcFields);
    owner.onCalcFields(owner);
}

Value RecordSet::Impl::calcValue(const Row& row, std::size_t field, bool current) const
{
    const int slot = calcSlot[field];
    // Reading a calculated field inside the handler must not start the event again.
    if (calcValues)  // inside the event: the value being calculated
        return (*calcValues)[static_cast<std::size_t>(slot)];
    if (current) {
        if (!currentCalcValid) {
            // The flag is set afterwards, so a handler that throws leaves the cache invalid and
            // the next read tries again.
            computeCalc(row, currentCalc);
            currentCalcValid = true;
        }
        return currentCalc[static_cast<std::size_t>(slot)];
    }
    // Other rows are not cached: each such read runs the event for the whole row.
    std::vector<Value> values;
    computeCalc(row, values);
    return values[static_cast<std::size_t>(slot)];
}


}  // namespace data
