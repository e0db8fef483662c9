#pragma once
// A record set's content (packet) or change log (delta) as one value, as the server sends
// and receives them.

#include "row.h"

#include <string>
#include <vector>

namespace data {

struct DataPacket {
    LayoutPtr layout;
    std::vector<Row> rows;

    DataPacket() = default;
    explicit DataPacket(FieldDefs fields) : layout(makeLayout(std::move(fields))) {}
    explicit DataPacket(LayoutPtr l) : layout(std::move(l)) {}

    const FieldDefs& fields() const;
    std::size_t rowCount() const { return rows.size(); }
    void addRow(std::span<const Value> values) { rows.push_back(Row::fromValues(*layout, values)); }
    void addRow(std::initializer_list<Value> values) { addRow(std::span<const Value>(values.begin(), values.size())); }
    Value value(std::size_t row, std::string_view field) const;  ///< throws DataError for an unknown field
    bool operator==(const DataPacket& other) const;
};

enum class ChangeOp { Insert, Modify, Delete };

struct Change {
    ChangeOp op = ChangeOp::Insert;
    Row old;  ///< as loaded: modify and delete
    Row row;  ///< as it is now: insert and modify
};

struct Delta {
    LayoutPtr layout;
    std::vector<Change> changes;

    Delta() = default;
    explicit Delta(LayoutPtr l) : layout(std::move(l)) {}
    const FieldDefs& fields() const;
    bool empty() const { return changes.empty(); }
    bool operator==(const Delta& other) const;
};

}  // namespace data
