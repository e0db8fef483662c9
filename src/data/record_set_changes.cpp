/*
 * Reports, accepts or undoes the changes logged since the load, and finds the next free number in
 * a field. The log is keyed by row id and stores only the row as loaded; current values are read
 * from the rows when a delta is built. Undoing writes the loaded rows back into their slots, then
 * rebuilds the visible list and places the cursor from it.
 */
#include "record_set.h"

#include "messages.h"
#include "record_set_impl.h"
#include "text_util.h"

#include <algorithm>
#include <charconv>

namespace data {

// ---- change log

int RecordSet::changeCount() const { return static_cast<int>(d_->log.size()); }

Delta RecordSet::delta() const
{
    std::vector<std::pair<std::uint64_t, Impl::RowId>> entries;
    entries.reserve(d_->log.size());
    for (const auto& [id, entry] : d_->log)
        entries.emplace_back(entry.sequence, id);
    // Pairs compare by sequence first, so entries the hash map yields as 3, 1, 2 leave as 1, 2, 3.
    std::sort(entries.begin(), entries.end());
    Delta delta(d_->layout);
    delta.changes.reserve(entries.size());
    for (const auto& [sequence, id] : entries) {
        const auto& entry = d_->log.at(id);
        Change change;
        change.op = entry.op;
        // An insert carries only the new row, a delete only the old one, a modify both.
        if (entry.op != ChangeOp::Insert)
            change.old = entry.original;
        if (entry.op != ChangeOp::Delete)
            change.row = d_->rows[id];
        delta.changes.push_back(std::move(change));
    }
    return delta;
}

void RecordSet::mergeChangeLog()
{
    // Posting comes first so that the entry it may log is cleared too; if it throws, the log is
    // kept.
    if (active())
        post();
    d_->log.clear();
}

void RecordSet::cancelUpdates()
{
    if (!active()) {
        d_->log.clear();
        return;
    }
    // The visible list leaves out a row being inserted, so it can be indexed by the cursor only
    // once the edit is gone.
    cancel();
    Impl& d = *d_;
    if (d.log.empty())
        return;
    const int currentId = cursor_ >= 0 ? static_cast<int>(d.visible[static_cast<std::size_t>(cursor_)]) : -1;
    for (auto& [id, entry] : d.log) {
        // Indexes are given the row's present values to remove it, so this precedes the overwrite
        // and the add follows it. A deleted row's slot is empty and has nothing to remove.
        if (!d.rows[id].empty())
            d.indexRemove(id);
        d.rows.set(id, entry.op == ChangeOp::Insert ? Row() : std::move(entry.original));
        if (!d.rows[id].empty())
            d.indexAdd(id);
    }
    d.log.clear();
    d.refilter();
    // The cursor stays on its row when that row is still shown, else on the same position.
    int position = -1;
    if (currentId >= 0 && !d.rows[static_cast<std::size_t>(currentId)].empty() &&
        d.passesFilter(d.rows[static_cast<std::size_t>(currentId)])) {
        position = d.visiblePositionFor(static_cast<Impl::RowId>(currentId));
    } else {
        // With the cursor at 4 and three rows left this gives 2; with none left, -1.
        position = Impl::clampPosition(cursor_, static_cast<int>(d.visible.size()));
    }
    const bool moved = position < 0 || d.visible[static_cast<std::size_t>(position)] != static_cast<Impl::RowId>(currentId);
    d.setCursor(position);
    bof_ = eof_ = d.visible.empty();
    d.notify(Notification::DataReplaced);
    if (moved)
        d.runEvent(afterScroll);
}

std::int64_t RecordSet::nextNumber(std::string_view fieldName) const
{
    const Field& f = field(fieldName);
    if (f.storage_ < 0)
        throw DataError(messages::unknownField(fieldName));
    const auto s = static_cast<std::size_t>(f.storage_);
    const RowLayout& layout = *d_->layout;
    std::int64_t highest = 0;
    for (const Row& row : d_->rows) {
        if (row.empty() || row.isNull(layout, s))
            continue;
        std::int64_t number = 0;
        if (f.def_.isText()) {
            // Rows whose text is not a whole number (blank, letters) do not take part.
            const std::string_view text = text_util::trimmed(row.text(layout, s));
            // Parsing stops at the first non-digit, so "12A" is rejected by the end check and a
            // number too large by the error code. "0007", "12" and "A3" together give 13.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (ec != std::errc() || end != text.data() + text.size())
                continue;
        } else {
            number = row.value(layout, s).toInteger();
        }
        highest = std::max(highest, number);
    }
    return highest + 1;
}

}  // namespace data
