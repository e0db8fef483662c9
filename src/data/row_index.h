#pragma once
// An equality index of a record set: the ids of the rows with the same text in a set of
// fields, for filters such as NRORCAEVENTO = '...' AND NRSEQORCAEVE = '...'. Keys compare as
// the filter does: trailing blanks do not count and a null cell is ''. Each bucket keeps its
// ids in the record set's row order, so a look-up gives the visible rows already in order.
//
// The index knows nothing of the record set: the owner calls add/remove around every change
// of a row's content or order and drops the index when the rows are replaced.

#include "row.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace data {

class RowIndex {
public:
    using RowId = std::uint32_t;
    /// Gives the sort key of a row id (its place among all rows).
    using OrderOf = std::function<std::int64_t(RowId)>;

    explicit RowIndex(std::vector<std::size_t> fields) : fields_(std::move(fields)) {}

    const std::vector<std::size_t>& fields() const { return fields_; }

    /// Fills the index from rows given in row order (`ids[i]` is the id of `rows[i]`).
    void build(const RowLayout& layout, const std::vector<Row>& rows, const std::vector<RowId>& idsInOrder);
    void add(const RowLayout& layout, RowId id, const Row& row, const OrderOf& orderOf);
    void remove(const RowLayout& layout, RowId id, const Row& row, const OrderOf& orderOf);

    /// The ids whose fields hold these texts (in the index's field order), in row order.
    const std::vector<RowId>* find(const std::vector<std::string_view>& texts) const;

    std::size_t bucketCount() const { return buckets_.size(); }

private:
    void keyOf(const RowLayout& layout, const Row& row, std::string& key) const;
    static void appendPart(std::string& key, std::string_view text);

    std::vector<std::size_t> fields_;
    std::unordered_map<std::string, std::vector<RowId>> buckets_;
};

}  // namespace data
