#pragma once
// Applies one record set's changes to one order table inside the caller's transaction.
//
// Optimistic check: a modified or deleted row is found by its key AND by every stored column the
// delta carries holding the value it had when it was loaded ("old"). When no row matches, another
// user changed or deleted it meanwhile: the writer throws rpc::BusinessError with the conflict
// text and the caller's transaction rolls the whole call back. An inserted row whose key exists
// already is the same conflict (another user saved that row first).
//
// Stored form: fixed-length text loses its padding blanks and an empty text is stored as NULL, so
// a value compares equal whether the record set sent it padded, empty or null.
//
// A tolerant table (the payment terms, whose change log the screen keeps across saves) takes an
// insert over an existing row as a replacement and a modification or deletion of a missing row as
// no conflict: last writer wins.

#include "data/data_packet.h"
#include "server/store.h"

#include <string>
#include <string_view>
#include <vector>

namespace server::methods {

struct TableSpec {
    std::string_view table;
    std::vector<std::string_view> keys;     ///< primary key columns
    std::vector<std::string_view> columns;  ///< every column a record set may write, keys included
    bool tolerant = false;
};

/// One row of a delta as values in the delta's field order.
using DeltaValues = std::vector<data::Value>;

class DeltaWriter {
public:
    DeltaWriter(Store& store, const TableSpec& table, const data::RowLayout& layout);

    void insert(const DeltaValues& row);
    void modify(const DeltaValues& old, const DeltaValues& row);
    void remove(const DeltaValues& old);

private:
    struct Column {
        std::string name;
        int field;  ///< index in the delta's layout
        data::FieldType type;
        bool text;
        bool key;
    };
    Store& store_;
    const TableSpec& spec_;
    std::vector<Column> columns_;  ///< the table's columns that the delta carries

    data::Value storedValue(const DeltaValues& row, const Column& column) const;
    /// A key column's stored value; an empty key is a malformed delta (rpc::ArgumentError).
    data::Value keyValue(const DeltaValues& row, const Column& column) const;
    std::string keyCondition(const DeltaValues& old, SqlParams& params) const;
    std::string oldValuesCondition(const DeltaValues& old, SqlParams& params) const;
    void upsert(const DeltaValues& row);
    [[noreturn]] static void conflict();
};

}  // namespace server::methods
