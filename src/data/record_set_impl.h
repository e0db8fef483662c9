#pragma once
// The private state of a RecordSet, shared by the files that implement it: record_set.cpp
// (fields, data, cursor, editing, observers), record_set_search.cpp (filter, locate),
// record_set_changes.cpp (change log), field.cpp (cells) and record_set_impl.cpp (helpers).
//
// Rows live in slots addressed by a stable id; a slot whose Row is empty holds no row (deleted
// or cancelled). `order` gives each id its place among all rows; `visible` lists the ids that
// pass the filter, in that order. While a row is being inserted it is not in `visible`: it is
// shown at position `insertPos` and `recordCount()` counts it.

#include "record_set.h"
#include "row_index.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace data {

/// A packet's rows in `mine`: given over as they are when the stored fields are the same, else
/// taken cell by cell by name (converted; a field the packet lacks is null).
std::vector<Row> rowsInLayout(DataPacket packet, const RowLayout& mine);

// Restores a value on scope exit, also when an event throws.
template <typename T>
class Restore {
public:
    Restore(T& target, T value) : target_(target), saved_(target) { target_ = value; }
    ~Restore() { target_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& target_;
    T saved_;
};

// The rows of a record set, shareable between record sets: a copy of another record set's
// rows takes the same vector, and whichever side changes its rows first gets its own vector.
// Record sets that share rows live on one thread, as record sets do.
class SharedRows {
public:
    const Row& operator[](std::size_t id) const { return (*rows_)[id]; }
    std::size_t size() const { return rows_->size(); }
    bool empty() const { return rows_->empty(); }
    const std::vector<Row>& all() const { return *rows_; }
    auto begin() const { return rows_->cbegin(); }
    auto end() const { return rows_->cend(); }

    void set(std::size_t id, Row row) { own()[id] = std::move(row); }
    void push_back(Row row) { own().push_back(std::move(row)); }
    void reset(std::vector<Row> rows) { rows_ = std::make_shared<std::vector<Row>>(std::move(rows)); }
    void share(const SharedRows& other) { rows_ = other.rows_; }

private:
    std::vector<Row>& own()
    {
        if (rows_.use_count() > 1)
            rows_ = std::make_shared<std::vector<Row>>(*rows_);
        return *rows_;
    }
    std::shared_ptr<std::vector<Row>> rows_ = std::make_shared<std::vector<Row>>();
};

struct RecordSet::Impl {
    using RowId = RowIndex::RowId;

    explicit Impl(RecordSet& o) : owner(o) {}
    RecordSet& owner;
    static constexpr std::int64_t orderGap = std::int64_t{1} << 20;

    LayoutPtr layout;  ///< the stored fields

    SharedRows rows;
    /// Sort keys, kept only once a row was placed between others: until then a row's key
    /// follows from its id (orderAt), which saves 8 bytes per loaded row.
    std::vector<std::int64_t> order;
    bool orderFollowsIds = true;  ///< no row was placed between others since the last load
    std::vector<RowId> visible;
    std::optional<Filter> filter;  ///< compiled filter text, when there are fields to bind it to

    struct LogEntry {
        ChangeOp op;
        Row original;  ///< as loaded: modify and delete
        std::uint64_t sequence;
    };
    std::unordered_map<RowId, LogEntry> log;
    std::uint64_t logSequence = 0;

    std::vector<std::unique_ptr<RowIndex>> indexes;
    std::map<std::vector<std::size_t>, int> indexDemand;  ///< filter look-ups per field set since the load

    // Editing.
    Row editRow;
    RowId editId = 0;
    bool pendingInsert = false;
    int insertPos = 0;
    std::int64_t insertOrder = 0;
    int cursorBeforeInsert = -1;
    bool quiet = false;  ///< observers hear nothing (inside onNewRecord)

    // Calculated fields: values of the current row, and the row being calculated.
    std::vector<std::size_t> calcFields;  ///< field indexes of the calculated fields
    std::vector<int> calcSlot;            ///< per field: its place in calcFields or -1
    mutable std::vector<Value> currentCalc;
    mutable bool currentCalcValid = false;
    mutable const Row* calcRow = nullptr;
    mutable std::vector<Value>* calcValues = nullptr;

    // Observers.
    std::vector<std::pair<int, Observer>> observers;
    std::shared_ptr<const int> lifetime = std::make_shared<const int>(0);
    int nextObserver = 1;
    int disabled = 0;

    /// The position a cursor keeps when its row went: the same, or the new last.
    static int clampPosition(int position, int count) { return count == 0 ? -1 : std::clamp(position, 0, count - 1); }
    static std::int64_t implicitOrder(std::size_t id) { return static_cast<std::int64_t>(id + 1) * orderGap; }
    std::int64_t orderAt(RowId id) const { return id < order.size() ? order[id] : implicitOrder(id); }
    void materializeOrder()
    {
        for (std::size_t id = order.size(); id < rows.size(); ++id)
            order.push_back(implicitOrder(id));
    }
    RowIndex::OrderOf orderFunction() const
    {
        return [this](RowId id) { return orderAt(id); };
    }

    // ---- helpers (record_set_impl.cpp)
    void requireActive() const;
    void notify(Notification what, int row = -1, int field = -1) const;
    void runEvent(const Event& event);
    void setCursor(int position);
    const Row* rowAt(int position) const;  ///< the row shown at a visible position (pending insert too)
    const Row& currentRow() const;         ///< empty Row when there is none
    void rebuildLayout();
    void resetRows(std::vector<Row> newRows);
    void shareRows(const Impl& other);  ///< the other's rows, ids and order, with no change log
    void forgetChanges();               ///< log, indexes and edit buffer go with the old rows
    std::optional<Filter> compileFilter() const;  ///< the filter text bound to the fields; throws
    void refilter();
    std::vector<RowId> idsInOrder() const;
    void renumberOrder();
    RowIndex* indexFor(const std::vector<std::size_t>& fields);
    void indexAdd(RowId id);
    void indexRemove(RowId id);
    bool passesFilter(const Row& row) const;
    int visiblePositionFor(RowId id) const;
    void logModify(RowId id);
    void discardEdit();
    void computeCalc(const Row& row, std::vector<Value>& out) const;
    Value calcValue(const Row& row, std::size_t field, bool current) const;
};

}  // namespace data
