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
//
// Values on the way in: every row inserted, and the new values of every row changed, are checked
// against the table's wire layout before anything is written: text within its field's size,
// numbers finite and within maxAmount, the field's type (text, number, date) as the delta
// declares it, and the codes of the table's references found in their tables. A failed check
// is an rpc::ArgumentError (HTTP 400) that names the table and the field.

#include "data/data_packet.h"
#include "server/store.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server::methods {

/// The largest quantity or value an order holds: twelve digits before the decimal comma, so that
/// a total of such values keeps its cents exact in a double.
inline constexpr double maxAmount = 1e12;

/// A column whose code must name a row of another table.
struct Reference {
    std::string_view column;
    std::string_view table;
    std::string_view key;
};

struct TableSpec {
    std::string_view table;
    std::vector<std::string_view> keys;     ///< primary key columns
    std::vector<std::string_view> columns;  ///< every column a record set may write, keys included
    data::LayoutPtr layout;                 ///< the record set's wire layout: each column's type and size
    std::vector<Reference> references = {};
    std::vector<std::string_view> insertOnly = {};  ///< set when a row is inserted, kept when it changes
    bool tolerant = false;
};

/// One row of a delta as values in the delta's field order.
using DeltaValues = std::vector<data::Value>;

/// Codes found in the tables they refer to, as (table, code): what one call has checked already,
/// by its writers or ahead of them, so that no code is looked up twice in a call.
using KnownCodes = std::set<std::pair<std::string_view, std::string>>;

class DeltaWriter {
public:
    DeltaWriter(Store& store, const TableSpec& table, const data::RowLayout& layout, KnownCodes& known);

    void insert(const DeltaValues& row);
    /// Inserts the rows in their order, several to a statement (a round trip each on PostgreSQL);
    /// into a tolerant table, a row whose key a later row of the list repeats gives way to it.
    void insert(const std::vector<const DeltaValues*>& rows);
    void modify(const DeltaValues& old, const DeltaValues& row);
    void remove(const DeltaValues& old);

private:
    struct Column {
        std::string name;
        int field;  ///< index in the delta's layout
        data::FieldType type;
        bool text;
        bool key;
        bool insertOnly;
        int size;  ///< the table's own size for text (0: none)
        const Reference* reference;
    };
    Store& store_;
    const TableSpec& spec_;
    KnownCodes& known_;
    std::shared_ptr<const std::vector<Column>> resolved_;
    const std::vector<Column>& columns_;  ///< the table's columns that the delta carries

    /// The table's columns in a delta of `layout`; throws rpc::ArgumentError for a delta without
    /// a key field or with a field of the wrong type.
    static std::vector<Column> resolve(const TableSpec& table, const data::RowLayout& layout);
    /// resolve(), once per layout a client sends.
    static std::shared_ptr<const std::vector<Column>> columnsOf(const TableSpec& table, const data::RowLayout& layout);

    data::Value storedValue(const DeltaValues& row, const Column& column) const;
    /// A key column's stored value; an empty key is a malformed delta (rpc::ArgumentError).
    data::Value keyValue(const DeltaValues& row, const Column& column) const;
    std::string keyCondition(const DeltaValues& old, SqlParams& params) const;
    std::string oldValuesCondition(const DeltaValues& old, SqlParams& params) const;
    /// The checks of a row about to be written (see above); `old`, for a change, spares the codes
    /// it leaves as they were.
    void checkValues(const DeltaValues& row, const DeltaValues* old = nullptr);
    [[noreturn]] void refuse(const Column& column, const std::string& what) const;
    /// "(:V0, :V1, ...), (...)" for rows first..first+count, their values bound in `params`.
    std::string valueTuples(const std::vector<const DeltaValues*>& rows, std::size_t first, std::size_t count,
                            SqlParams& params) const;
    /// Inserts the rows, each replacing a stored row of its key (their keys distinct).
    void upsert(const std::vector<const DeltaValues*>& rows);
    [[noreturn]] static void conflict();
};

}  // namespace server::methods
