/*
 * Groups row ids by the text of the indexed fields, so that rows with equal texts are found with
 * one lookup. Stored and searched keys are built alike, from length-prefixed texts without
 * trailing blanks. Ids within a bucket follow the record order, which build() takes from its input
 * and add() keeps by binary search.
 */
#include "row_index.h"

#include "text_util.h"

#include <algorithm>
#include <cstring>

namespace data {

void RowIndex::appendPart(std::string& key, std::string_view text)
{
    // Length-prefixed, so no text can run into the next field's.
    const auto size = static_cast<std::uint32_t>(text.size());
    char prefix[4];
    std::memcpy(prefix, &size, 4);
    key.append(prefix, 4);
    key.append(text);
}

// A null cell reads as empty text, so it shares a key with a blank one.
void RowIndex::keyOf(const RowLayout& layout, const Row& row, std::string& key) const
{
    key.clear();
    for (std::size_t field : fields_)
        appendPart(key, text_util::withoutTrailingBlanks(row.text(layout, field)));
}

void RowIndex::build(const RowLayout& layout, const std::vector<Row>& rows, const std::vector<RowId>& idsInOrder)
{
    buckets_.clear();
    buckets_.reserve(idsInOrder.size() / 4 + 1);
    std::string key;
    for (RowId id : idsInOrder) {
        keyOf(layout, rows[id], key);
        auto it = buckets_.find(key);
        if (it == buckets_.end())
            it = buckets_.emplace(key, std::vector<RowId>{}).first;
        it->second.push_back(id);
    }
}

void RowIndex::add(const RowLayout& layout, RowId id, const Row& row, const OrderOf& orderOf)
{
    std::string key;
    keyOf(layout, row, key);
    auto& bucket = buckets_[key];
    const std::int64_t order = orderOf(id);
    // The search needs the bucket already ascending by orderOf, including the ids added earlier.
    auto at = std::lower_bound(bucket.begin(), bucket.end(), order,
                               [&](RowId other, std::int64_t o) { return orderOf(other) < o; });
    bucket.insert(at, id);
}

// The row must hold the texts it was indexed under; after an edit, the new content would lead to
// another bucket.
void RowIndex::remove(const RowLayout& layout, RowId id, const Row& row, const OrderOf& orderOf)
{
    std::string key;
    keyOf(layout, row, key);
    auto it = buckets_.find(key);
    if (it == buckets_.end())
        return;
    auto& bucket = it->second;
    const std::int64_t order = orderOf(id);
    auto at = std::lower_bound(bucket.begin(), bucket.end(), order,
                               [&](RowId other, std::int64_t o) { return orderOf(other) < o; });
    // If the binary search does not land on the id, a linear scan still finds it.
    if (at != bucket.end() && *at == id)
        bucket.erase(at);
    else if (auto found = std::find(bucket.begin(), bucket.end(), id); found != bucket.end())
        bucket.erase(found);
    // Dropping empty buckets lets find() answer nullptr when no row is left.
    if (bucket.empty())
        buckets_.erase(it);
}

// Texts must come in the order of fields_. The returned list belongs to the index and changes with
// it.
const std::vector<RowIndex::RowId>* RowIndex::find(const std::vector<std::string_view>& texts) const
{
    std::string key;
    for (std::string_view text : texts)
        appendPart(key, text_util::withoutTrailingBlanks(text));
    auto it = buckets_.find(key);
    return it == buckets_.end() ? nullptr : &it->second;
}

}  // namespace data
