/*
 * Swaps the stored rows of given keys for a packet's rows in an open record set, writing no
 * change-log entry for either. Key fields are resolved and checked first, then the old rows' slots
 * are emptied, and each new row's place is found by binary search among the rows that stay. Sort
 * keys are handed out before the rows enter slots, indexes and view. The search needs the staying
 * rows already sorted by the key. The cursor is carried through as a row id, since positions shift
 * on the way.
 */
#include "record_set.h"

#include "messages.h"
#include "record_set_impl.h"
#include "text_util.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace data {

namespace {

// Blank parts are skipped, so "A; B;" gives "A" and "B", and an empty list gives no names. The
// views point into `list`, which must outlive them.
std::vector<std::string_view> fieldNamesOf(std::string_view list)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string_view name = text_util::trimmed(list.substr(start, end - start));
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

}  // namespace

// Name checks, key sizes and the packet's conversion all come before the first row is dropped, so
// a throw from them leaves the rows in place, with at most the pending edit posted.
int RecordSet::replaceKeyRows(std::string_view keyFields, const std::vector<std::vector<std::string>>& dropKeys,
                              DataPacket packet)
{
    d_->requireActive();
    // Must precede reading the cursor's row and the rows to drop: posting can change both a row's
    // key and which rows are shown.
    post();
    Impl& d = *d_;
    using RowId = Impl::RowId;

    // The key's stored text fields, in the order given; the index over them wants field order.
    std::vector<std::size_t> fields;
    for (std::string_view name : fieldNamesOf(keyFields)) {
        const Field& f = field(name);
        // A calculated field has storage -1 and so no text in the stored row to compare.
        if (f.storage_ < 0 || !f.def_.isText())
            throw DataError(messages::unknownField(name));
        fields.push_back(static_cast<std::size_t>(f.storage_));
    }
    for (const auto& key : dropKeys)
        if (fields.empty() || key.size() != fields.size())
            throw DataError(messages::locateValues(keyFields, fields.size(), key.size()));
    // With fields {5, 2}, byField becomes {1, 0} and indexFields {2, 5}; byField then picks the
    // texts of each drop key in that same order.
    std::vector<std::size_t> byField(fields.size());
    std::iota(byField.begin(), byField.end(), std::size_t{0});
    std::sort(byField.begin(), byField.end(), [&](std::size_t a, std::size_t b) { return fields[a] < fields[b]; });
    std::vector<std::size_t> indexFields;
    for (std::size_t k : byField)
        indexFields.push_back(fields[k]);

    std::vector<Row> incoming = rowsInLayout(std::move(packet), *d.layout);
    const RowLayout& layout = *d.layout;
    const auto keyPart = [&](const Row& row, std::size_t k) {
        return text_util::withoutTrailingBlanks(row.text(layout, fields[k]));
    };
    const auto holds = [&](const Row& row, const std::vector<std::string>& key) {
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (keyPart(row, k) != text_util::withoutTrailingBlanks(key[k]))
                return false;
        return true;
    };
    /// <0, 0, >0 as the key of `a` sorts before, with or after that of `b`.
    const auto compareKeys = [&](const Row& a, const Row& b) {
        // The first differing field decides. With no key fields every comparison gives 0, so new
        // rows land after all staying rows.
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (const int c = keyPart(a, k).compare(keyPart(b, k)); c != 0)
                return c;
        return 0;
    };

    // Kept as an id because the drops and inserts below shift positions, while a row's id stays
    // the same.
    const int currentId = cursor_ >= 0 && cursor_ < static_cast<int>(d.visible.size())
                              ? static_cast<int>(d.visible[static_cast<std::size_t>(cursor_)])
                              : -1;

    // The rows that go: through the index over the key fields when there is one, else a scan.
    std::vector<RowId> dropped;
    if (RowIndex* index = d.indexFor(indexFields)) {
        for (const auto& key : dropKeys) {
            std::vector<std::string_view> texts;
            for (std::size_t k : byField)
                texts.emplace_back(key[k]);
            if (const auto* bucket = index->find(texts))
                dropped.insert(dropped.end(), bucket->begin(), bucket->end());
        }
        // A key listed twice in dropKeys yields its rows twice; each id must be dropped once.
        std::sort(dropped.begin(), dropped.end());
        dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    } else if (!dropKeys.empty()) {
        for (RowId id = 0; id < d.rows.size(); ++id) {
            const Row& row = d.rows[id];
            if (!row.empty() && std::any_of(dropKeys.begin(), dropKeys.end(), [&](const auto& key) { return holds(row, key); }))
                dropped.push_back(id);
        }
    }
    for (RowId id : dropped) {
        const int shownAt = d.visiblePositionFor(id);
        // A row hidden by the filter is not in `visible`, and the position returned for it may
        // belong to another row, hence the id check before erasing.
        if (shownAt < static_cast<int>(d.visible.size()) && d.visible[static_cast<std::size_t>(shownAt)] == id)
            d.visible.erase(d.visible.begin() + shownAt);
        // indexRemove gets just the id, so it runs while the slot still holds the row and its key
        // texts.
        d.indexRemove(id);
        d.rows.set(id, Row());
        // Without its log entry, an unsaved change to a dropped row no longer reaches the delta or
        // comes back through cancelUpdates().
        d.log.erase(id);
    }

    // Where each new row goes among the rows that stay, in their order: the shown rows when the
    // filter hides none, the ids themselves while they follow the row order (empty slots
    // skipped, no list built), else every id sorted.
    const bool allShown = !filtered_ || !d.filter || d.filter->empty();
    const bool byIds = !allShown && d.orderFollowsIds && d.order.empty();
    std::vector<RowId> sorted;
    if (!allShown && !byIds)
        sorted = d.idsInOrder();
    const std::vector<RowId>* list = allShown ? &d.visible : &sorted;
    const std::size_t places = byIds ? d.rows.size() : list->size();
    /// The staying row at a place, or (byIds) the first at or after it; none past the last.
    const auto rowAt = [&](std::size_t place) -> std::optional<RowId> {
        if (!byIds)
            return place < list->size() ? std::optional<RowId>((*list)[place]) : std::nullopt;
        for (; place < places; ++place)
            if (!d.rows[place].empty())
                return static_cast<RowId>(place);
        return std::nullopt;
    };
    /// The staying row just before a place, if any.
    const auto rowBefore = [&](std::size_t place) -> std::optional<RowId> {
        if (!byIds)
            return place > 0 ? std::optional<RowId>((*list)[place - 1]) : std::nullopt;
        // Tests the place, then steps down, so the scan covers place - 1 to 0 and a place of 0
        // finds nothing.
        while (place-- > 0)
            if (!d.rows[place].empty())
                return static_cast<RowId>(place);
        return std::nullopt;
    };
    std::vector<std::size_t> bound(incoming.size());
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        // The first place whose row sorts after the new row's key.
        std::size_t low = 0, high = places;
        // By ids, slots "A", empty, "C" and a new "B": middle 1 resolves to the "C" in slot 2 and
        // lowers high to 1, middle 0 holds "A" and raises low to 1, so the bound is 1. Jumping
        // past *row skips empty slots already looked through.
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const auto row = rowAt(middle);
            if (!row || compareKeys(incoming[i], d.rows[*row]) < 0)
                high = middle;
            else
                low = (byIds ? *row : middle) + 1;
        }
        bound[i] = low;
    }
    std::vector<std::size_t> placing(incoming.size());
    std::iota(placing.begin(), placing.end(), std::size_t{0});
    // Stable, so rows bound for the same place keep the packet's order.
    std::stable_sort(placing.begin(), placing.end(), [&](std::size_t a, std::size_t b) { return bound[a] < bound[b]; });

    // Their sort keys: after the last row when they come last, else between their neighbours.
    std::vector<std::int64_t> orders(incoming.size());
    // When every new row goes last and no explicit order exists, this block is skipped: new ids
    // are the highest, so their implicit keys already sort last.
    const bool between = std::any_of(bound.begin(), bound.end(), [&](std::size_t at) { return rowAt(at).has_value(); });
    if (between || !d.orderFollowsIds || !d.order.empty()) {
        d.materializeOrder();
        std::int64_t last = 0;
        for (std::int64_t o : d.order)
            last = std::max(last, o);
        // Each pass handles the new rows that share one gap, so they can divide it evenly.
        for (std::size_t first = 0; first < placing.size();) {
            const std::size_t at = bound[placing[first]];
            std::size_t end = first;
            while (end < placing.size() && bound[placing[end]] == at)
                ++end;
            const auto count = static_cast<std::int64_t>(end - first);
            if (const auto next = rowAt(at)) {
                const auto previous = rowBefore(at);
                std::int64_t low = previous ? d.order[*previous] : 0;
                // Two rows between keys 1048576 and 2097152 get a step of 349525 and the keys
                // 1398101 and 1747626. Dividing by count + 1 keeps the last one below the next
                // row.
                std::int64_t step = (d.order[*next] - low) / (count + 1);
                if (step < 1) {
                    d.renumberOrder();
                    last = 0;
                    for (std::int64_t o : d.order)
                        last = std::max(last, o);
                    low = previous ? d.order[*previous] : 0;
                    step = (d.order[*next] - low) / (count + 1);
                }
                for (std::size_t i = first; i < end; ++i)
                    orders[placing[i]] = low + step * static_cast<std::int64_t>(i - first + 1);
            } else {
                for (std::size_t i = first; i < end; ++i)
                    orders[placing[i]] = (last += Impl::orderGap);
            }
            first = end;
        }
        d.orderFollowsIds = false;
    }

    std::vector<RowId> added;
    for (std::size_t i : placing) {
        // Ids come from the end and emptied slots are not reused, which keeps implicit keys
        // ascending.
        const auto id = static_cast<RowId>(d.rows.size());
        // The sort key goes in before the row is placed, because `visible` is ordered by it. An
        // empty `order` stays empty, as a lone entry would be read as the key of id 0.
        if (!d.order.empty())
            d.order.push_back(orders[i]);
        d.rows.push_back(std::move(incoming[i]));
        d.indexAdd(id);
        if (d.passesFilter(d.rows[id])) {
            d.visible.insert(d.visible.begin() + d.visiblePositionFor(id), id);
            added.push_back(id);
        }
    }

    // Positions are taken after all inserts, since a later insert can shift an earlier row.
    int firstShown = -1;
    for (RowId id : added) {
        const int position = d.visiblePositionFor(id);
        firstShown = firstShown < 0 ? position : std::min(firstShown, position);
    }
    // Dropping emptied the slot, so a filled one means the row stayed. Otherwise the old position
    // is the last resort: position 4 with 3 rows left becomes 2, and with none left -1.
    const bool currentStays = currentId >= 0 && !d.rows[static_cast<std::size_t>(currentId)].empty();
    if (currentStays)
        d.setCursor(d.visiblePositionFor(static_cast<RowId>(currentId)));
    else if (firstShown >= 0)
        d.setCursor(firstShown);
    else
        d.setCursor(Impl::clampPosition(cursor_, static_cast<int>(d.visible.size())));
    bof_ = eof_ = d.visible.empty();
    // Sent once, when rows, view and cursor agree, so observers never read a half-replaced set.
    d.notify(Notification::DataReplaced);
    return firstShown;
}

}  // namespace data
