#pragma once
// The in-memory record set: rows of a layout, a cursor over the rows that pass the filter, the
// editing states with their events, and a change log that becomes a delta for the server.
//
// Invariants:
// - An event handler that throws from a before-event (before insert/edit/post/delete) cancels
//   the operation: state, cursor, rows and change log stay as they were, and the exception
//   goes on to the caller.
// - The change log holds at most one entry per row: an inserted row stays "insert" through
//   later edits and vanishes when deleted; a modified row keeps its values as loaded.
// - Handlers are plain std::function members: detaching is assigning an empty function,
//   re-attaching is assigning it back.
// - Observers (bound controls) hear of every change after it happened; they never change the
//   record set from inside a notification.
// - Cursor rules: every move posts a pending edit first. A row being inserted is shown at its
//   place (before the current row for insert(), at the end for append()) and counts in
//   recordCount(). A posted row that no longer passes the filter leaves the view and the cursor
//   stays at the same position (the next row), or on the new last row. A deleted row's place is
//   taken the same way. cancelUpdates() keeps the cursor on its row when that row is still
//   shown, else at the same position; mergeChangeLog() changes no row and does not move it.
// - Filters look rows up through an equality index on the filter's text equalities
//   (Filter::requiredEqualities), built at the second look-up by the same fields after a load
//   and kept through inserts, edits, deletes and cancel updates; new data drop it.
// - Calculated fields: onCalcFields runs in state CalcFields for the row being read, once per
//   current row (again after a move or a field change) and for every other row valueAt reads.
// - Field values set inside onNewRecord are the new row's defaults: observers hear of the new
//   row once, after it, with those values in it.

#include "data_packet.h"
#include "filter.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace data {

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

class RecordSet;

/// One field of a record set. It reads and writes the current row (or, inside the
/// calculated-fields event, the row being calculated).
class Field {
public:
    const FieldDef& def() const { return def_; }
    const std::string& name() const { return def_.name; }
    std::size_t index() const { return index_; }
    RecordSet& recordSet() const { return *owner_; }

    Value value() const;
    bool isNull() const;
    std::string asString() const;  ///< text as stored (fixed fields padded); numbers in "C" form
    double asFloat() const;
    std::int64_t asInteger() const;
    std::optional<Date> asDate() const;
    std::optional<DateTime> asDateTime() const;

    /// Writing requires edit or insert (or, for calculated fields, the calculated-fields event,
    /// where only calculated fields may be written); otherwise throws DataError. Text is
    /// cut/padded to the field's size; other kinds convert as convertToField (row.h) says.
    void setValue(const Value& value);
    void clear() { setValue(Value{}); }

    /// The text a control shows: the get-text handler when set, else the display format,
    /// else the plain text (numbers with a decimal comma, dates dd/mm/yyyy, date-times
    /// dd/mm/yyyy hh:nn:ss).
    std::string displayText() const;
    /// The text an editor starts from: get-text handler with forDisplay false, else the edit format.
    std::string editText() const;
    /// Entry conversion: the set-text handler when set, else parse the text the Brazilian way
    /// (empty text gives null). Throws DataError with a user message for a bad number or date,
    /// and for a read-only field (code may still write it through setValue).
    void setText(std::string_view text);

    /// Get-text: (field, forDisplay) -> text. Set-text: (field, text) -> stores a value.
    std::function<std::string(const Field&, bool forDisplay)> onGetText;
    std::function<void(Field&, std::string_view)> onSetText;
    /// Runs after a value of this field changed in an edited row.
    std::function<void(Field&)> onChange;

    /// Mutable presentation attributes the screen sets at run time (labels, masks, formats).
    FieldDef& mutableDef() { return def_; }

private:
    friend class RecordSet;
    std::string textOf(const Value& value, bool forDisplay) const;  ///< formats, without the get-text handler
    Field(RecordSet* owner, FieldDef def, std::size_t index, int storageIndex)
        : owner_(owner), def_(std::move(def)), index_(index), storage_(storageIndex) {}
    RecordSet* owner_;
    FieldDef def_;
    std::size_t index_;
    int storage_;  ///< index in the stored layout, -1 for a calculated field
};

/// What an observer is told. `row` is a position among the visible rows where it applies,
/// `field` a field index where it applies, else -1.
enum class Notification {
    Opened,        ///< became active (also after data replaced)
    Closed,
    DataReplaced,  ///< rows changed wholesale: data, filter, cancel updates, controls enabled again
    StateChanged,
    Scrolled,      ///< the current row moved
    FieldChanged,  ///< a field of the current (edited) row changed
    RowChanged,    ///< a row's stored values changed (post, merge of that row)
    RowInserted,
    RowRemoved,
};
using Observer = std::function<void(Notification what, int row, int field)>;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class RecordSet {
public:
    explicit RecordSet(std::string name = {});
    RecordSet(std::string name, FieldDefs fields);
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    const std::string& name() const { return name_; }

    // ---- fields
    /// Defines the fields (persistent fields). Only while inactive.
    void setFieldDefs(FieldDefs fields);
    FieldDefs fieldDefs() const;
    std::size_t fieldCount() const { return fields_.size(); }
    Field& field(std::size_t index) { return *fields_[index]; }
    const Field& field(std::size_t index) const { return *fields_[index]; }
    Field& field(std::string_view name);  ///< throws DataError for an unknown name
    const Field& field(std::string_view name) const;
    Field* findField(std::string_view name);
    Field& operator[](std::string_view name) { return field(name); }

    // ---- opening and data
    /// Creates the record set empty from its field definitions and opens it.
    void createDataSet();
    /// Replaces the data with a packet's rows: the change log is discarded, the filter text and
    /// flag stay in force, the record set opens on its first visible row and after-scroll runs.
    /// Packet fields are matched to defined fields by name (missing ones are null); with no
    /// fields defined the record set takes the packet's fields. A packet of the same stored
    /// fields gives its rows over without copying them. An edit in progress is dropped.
    void setData(DataPacket packet);
    /// All current rows (filter ignored) as a packet of the stored fields.
    DataPacket data() const;
    /// Takes a copy of another record set's rows (filter ignored, posted rows only) as setData
    /// does. A record set with no fields first takes the other's field definitions, calculated
    /// ones included; one with fields keeps them and matches by name. With the same stored
    /// fields the two share the rows until either changes them, so a copy costs no time per
    /// row. The other's filter, handlers and change log are not copied.
    void copyFrom(const RecordSet& other);
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    /// Removes every row without logging (empty data set).
    void emptyDataSet();

    // ---- cursor over the visible (filtered) rows
    DataSetState state() const { return state_; }
    bool editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return cursor_; }  ///< 0-based position among visible rows, -1 when empty
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int position);  ///< posts a pending edit first, as every move does

    /// Reads a cell of any visible row without moving the cursor (grids and reports).
    Value valueAt(int position, std::size_t field) const;
    std::string displayTextAt(int position, std::size_t field) const;

    // ---- editing
    void append();  ///< new row at the end
    void insert();  ///< new row before the current one
    void edit();    ///< on an empty record set, appends (as the platform does)
    void post();
    void cancel();
    void remove();  ///< deletes the current row (the platform's Delete); while inserting, cancels

    // ---- filter
    /// The filter language of filter.h. A malformed text throws DataError and changes nothing.
    void setFilter(std::string text);
    const std::string& filterText() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // ---- locate
    /// Fields separated by ";", one value each (converted as setValue does). Moves to the first
    /// visible row that matches, posting a pending edit first, and runs after-scroll; when none
    /// matches the cursor stays. Text compares without trailing blanks; partialKey matches a
    /// prefix of text fields.
    bool locate(std::string_view fieldNames, std::span<const Value> values, LocateOptions options = {});
    bool locate(std::string_view fieldNames, std::initializer_list<Value> values, LocateOptions options = {}) {
        return locate(fieldNames, std::span<const Value>(values.begin(), values.size()), options);
    }

    // ---- the rows of one key
    /// Replaces, without logging, the rows whose text fields `keyFields` (";"-separated) hold
    /// one of `dropKeys` (one text per field, compared without trailing blanks) by `rows`: what
    /// the server stored for one order after its save, the rest staying as loaded. The rows are
    /// taken to be sorted by the key fields (texts compared byte by byte), as a load sorted by
    /// them gives them; each new row goes where that order puts its key, after the rows of an
    /// equal key, so the packet's own order holds among its rows. Observers hear DataReplaced;
    /// the cursor stays on its row when that row stays, else it goes to the first new row shown,
    /// else keeps its position; after-scroll does not run. Returns the position of the first new
    /// row shown, or -1. Posts a pending edit first.
    int replaceKeyRows(std::string_view keyFields, const std::vector<std::vector<std::string>>& dropKeys,
                       DataPacket rows);

    // ---- change log
    bool logChanges = true;
    int changeCount() const;
    Delta delta() const;
    /// Posts a pending edit; the current rows become the loaded state; the log is emptied.
    void mergeChangeLog();
    /// Cancels a pending edit and throws the logged changes away: inserted rows go, modified
    /// and deleted rows come back as loaded, at their places. After-scroll runs only when the
    /// current row changed.
    void cancelUpdates();

    /// The next free number of a zero-padded numeric text field over all rows (filter ignored),
    /// without copying rows: max + 1, or 1 when there is none. Texts that are not whole
    /// numbers (blank, letters) take no part.
    std::int64_t nextNumber(std::string_view fieldName) const;

    // ---- events
    using Event = std::function<void(RecordSet&)>;
    Event onNewRecord, beforeInsert, afterInsert, beforeEdit, beforePost, afterPost, afterCancel,
        beforeDelete, afterDelete, afterScroll, afterOpen, onCalcFields;

    // ---- observers
    int subscribe(Observer observer);
    void unsubscribe(int id);
    /// Expires when the record set is destroyed: for an observer that may outlive it (a data
    /// source among the widgets of a window whose record sets are members, destroyed first).
    std::weak_ptr<const void> lifetime() const;
    /// Counted: while disabled, observers hear nothing; enabling sends DataReplaced. Events
    /// (after-scroll included) still run, as they are the screen's logic, not its display.
    void disableControls();
    void enableControls();

private:
    struct Impl;
    void beginInsert(int position, bool atEnd);
    void applyFilter();
    /// Opens on new rows that `install` puts in place, with the filter bound to them.
    void replaceRows(std::optional<Filter> filter, const std::function<void(Impl&)>& install);
    std::string name_;
    std::vector<std::unique_ptr<Field>> fields_;
    mutable DataSetState state_ = DataSetState::Inactive;  ///< CalcFields also inside const reads
    int cursor_ = -1;
    bool bof_ = true, eof_ = true;
    std::string filterText_;
    bool filtered_ = false;
    std::unique_ptr<Impl> d_;
    friend class Field;
};

}  // namespace data
