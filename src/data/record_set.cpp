/*
 * Keeps a record set in memory: the rows, a filtered list of visible row ids, a cursor into that
 * list, and at most one row under edit. Data enters through setData or copyFrom, which both end in
 * replaceRows. An edit works on a separate row that post stores, records in the change log and
 * places among the visible rows, or that cancel drops. Cursor moves post a pending edit first. The
 * methods that change rows or cursor bring state, cursor and bof/eof up to date before they notify
 * observers, and run the after-events last.
 */
#include "record_set.h"

#include "messages.h"
#include "record_set_impl.h"
#include "text_util.h"

#include <algorithm>

namespace data {

namespace {

// Compares just what decides how a cell is stored and found. Labels, formats and the read-only
// flag may differ, and the name may differ in case.
bool sameStorage(const FieldDef& a, const FieldDef& b)
{
    return a.type == b.type && a.size == b.size && text_util::equalsIgnoringCase(a.name, b.name);
}

// Order counts: rows are shared or moved across without conversion when this holds, so field i
// must be the same field in both layouts.
bool sameStorage(const RowLayout& a, const RowLayout& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameStorage(a.field(i), b.field(i)))
            return false;
    return true;
}

}  // namespace

// Gives the packet's rows in the cell order of `mine`, matching fields by name. With mine (A, B,
// C) and a packet of (C, A), source becomes {1, -1, 0}: B is null in each row, and a packet field
// unknown to `mine` is dropped. A packet without a layout is taken to be in `mine` already.
std::vector<Row> rowsInLayout(DataPacket packet, const RowLayout& mine)
{
    if (!packet.layout || sameStorage(*packet.layout, mine))
        return std::move(packet.rows);
    const RowLayout& theirs = *packet.layout;
    // Looked up once per field rather than once per cell; a negative entry marks a field the
    // packet lacks.
    std::vector<int> source(mine.size());
    for (std::size_t i = 0; i < mine.size(); ++i)
        source[i] = theirs.indexOf(mine.field(i).name);
    std::vector<Row> rows;
    rows.reserve(packet.rows.size());
    RowBuilder builder(mine);
    for (const Row& row : packet.rows) {
        for (std::size_t i = 0; i < mine.size(); ++i) {
            if (source[i] < 0)
                builder.addNull();
            else
                builder.addCell(theirs, row, static_cast<std::size_t>(source[i]));
        }
        rows.push_back(builder.finish());
    }
    return rows;
}

// ---- RecordSet

RecordSet::RecordSet(std::string name) : name_(std::move(name)), d_(std::make_unique<Impl>(*this))
{
    d_->rebuildLayout();
}

RecordSet::RecordSet(std::string name, FieldDefs fields) : RecordSet(std::move(name)) { setFieldDefs(std::move(fields)); }

RecordSet::~RecordSet() = default;

// Allowed on a closed set only, because stored rows are laid out by the old fields.
void RecordSet::setFieldDefs(FieldDefs fields)
{
    if (active())
        throw DataError(messages::notAllowedInactive(name_));
    // A filter text set before there were fields binds now; a bad one changes nothing.
    std::optional<Filter> filter;
    if (!filterText_.empty() && !fields.empty())
        filter.emplace(Filter::compile(filterText_, RowLayout(fields)));
    // Destroys the old Field objects, so pointers and references obtained from findField or field
    // end here.
    fields_.clear();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields_.push_back(std::unique_ptr<Field>(new Field(this, std::move(fields[i]), i, -1)));
    d_->rebuildLayout();
    d_->filter = std::move(filter);
}

FieldDefs RecordSet::fieldDefs() const
{
    FieldDefs defs;
    for (const auto& f : fields_)
        defs.push_back(f->def_);
    return defs;
}

Field* RecordSet::findField(std::string_view name)
{
    for (auto& f : fields_)
        if (text_util::equalsIgnoringCase(f->def_.name, name))
            return f.get();
    return nullptr;
}

Field& RecordSet::field(std::string_view name)
{
    if (Field* f = findField(name))
        return *f;
    throw DataError(messages::unknownField(name));
}

const Field& RecordSet::field(std::string_view name) const { return const_cast<RecordSet*>(this)->field(name); }

// ---- opening and data

void RecordSet::createDataSet()
{
    if (fields_.empty())
        throw DataError(messages::noFields(name_));
    setData(DataPacket(d_->layout));
}

// A set without fields takes them from the packet; otherwise its own fields stay and the rows are
// converted to them.
void RecordSet::setData(DataPacket packet)
{
    if (fields_.empty()) {
        FieldDefs defs = packet.fields();
        // setFieldDefs refuses an active set, so one that is open without fields has to be closed
        // first.
        if (active())
            close();
        setFieldDefs(std::move(defs));
    }
    // The filter must bind to the fields before anything changes.
    std::optional<Filter> filter = d_->compileFilter();
    std::vector<Row> rows = rowsInLayout(std::move(packet), *d_->layout);
    replaceRows(std::move(filter), [&](Impl& d) { d.resetRows(std::move(rows)); });
}

// Shared end of setData and copyFrom. The filter goes in before the rows, and refilter has to
// follow both, since the cursor is placed by the visible list it builds. The state on entry
// decides what is announced: a closed set reports Opened and runs afterOpen, an open one reports
// DataReplaced. A pending edit is not posted.
void RecordSet::replaceRows(std::optional<Filter> filter, const std::function<void(Impl&)>& install)
{
    const DataSetState before = state_;
    d_->filter = std::move(filter);
    install(*d_);
    state_ = DataSetState::Browse;
    d_->refilter();
    d_->setCursor(d_->visible.empty() ? -1 : 0);
    bof_ = true;
    eof_ = d_->visible.empty();
    d_->notify(before == DataSetState::Inactive ? Notification::Opened : Notification::DataReplaced);
    if (before != state_)
        d_->notify(Notification::StateChanged);
    if (before == DataSetState::Inactive)
        d_->runEvent(afterOpen);
    d_->runEvent(afterScroll);
}

// An edit in progress is not included: its values stay in editRow until post moves them into rows.
DataPacket RecordSet::data() const
{
    DataPacket packet(d_->layout);
    const auto ids = d_->idsInOrder();
    packet.rows.reserve(ids.size());
    for (auto id : ids)
        packet.rows.push_back(d_->rows[id]);
    return packet;
}

void RecordSet::copyFrom(const RecordSet& other)
{
    if (&other == this)
        return;
    if (fields_.empty()) {
        if (active())
            close();
        setFieldDefs(other.fieldDefs());
    }
    // With equal storage the rows can be taken over as they are, without building a packet;
    // otherwise setData converts them by name.
    if (other.d_->layout && sameStorage(*other.d_->layout, *d_->layout)) {
        std::optional<Filter> filter = d_->compileFilter();
        replaceRows(std::move(filter), [&](Impl& d) { d.shareRows(*other.d_); });
        return;
    }
    setData(other.data());
}

// Does not call post, so a pending edit is lost. Closing a closed set does nothing and notifies
// nobody.
void RecordSet::close()
{
    if (state_ == DataSetState::Inactive)
        return;
    d_->resetRows({});
    d_->visible.clear();
    state_ = DataSetState::Inactive;
    d_->setCursor(-1);
    bof_ = eof_ = true;
    d_->notify(Notification::Closed);
    d_->notify(Notification::StateChanged);
}

// Unlike close, leaves the set open in Browse with its fields, ready for new rows.
void RecordSet::emptyDataSet()
{
    d_->requireActive();
    const DataSetState before = state_;
    d_->resetRows({});
    state_ = DataSetState::Browse;
    d_->visible.clear();
    d_->setCursor(-1);
    bof_ = eof_ = true;
    d_->notify(Notification::DataReplaced);
    if (before != state_)
        d_->notify(Notification::StateChanged);
}

// ---- cursor

int RecordSet::recordCount() const
{
    if (state_ == DataSetState::Inactive)
        return 0;
    // A row being inserted is not in visible until it is posted, so it is added here: 3 visible
    // rows plus a pending one give 4.
    return static_cast<int>(d_->visible.size()) + (d_->pendingInsert ? 1 : 0);
}

void RecordSet::first()
{
    d_->requireActive();
    post();
    d_->setCursor(d_->visible.empty() ? -1 : 0);
    bof_ = true;
    eof_ = d_->visible.empty();
    d_->notify(Notification::Scrolled, cursor_);
    d_->runEvent(afterScroll);
}

void RecordSet::last()
{
    d_->requireActive();
    post();
    // With no visible rows this gives -1, the same "no row" cursor that first sets.
    d_->setCursor(static_cast<int>(d_->visible.size()) - 1);
    bof_ = d_->visible.empty();
    eof_ = true;
    d_->notify(Notification::Scrolled, cursor_);
    d_->runEvent(afterScroll);
}

void RecordSet::next()
{
    d_->requireActive();
    post();
    // On the last row the cursor stays and only eof_ rises, which is what ends a loop over next.
    // An empty set lands here too, as its cursor is -1. Nothing is notified because nothing moved.
    if (cursor_ + 1 >= static_cast<int>(d_->visible.size())) {
        eof_ = true;
        return;
    }
    d_->setCursor(cursor_ + 1);
    bof_ = eof_ = false;
    d_->notify(Notification::Scrolled, cursor_);
    d_->runEvent(afterScroll);
}

void RecordSet::prior()
{
    d_->requireActive();
    post();
    if (cursor_ <= 0) {
        bof_ = true;
        return;
    }
    d_->setCursor(cursor_ - 1);
    bof_ = eof_ = false;
    d_->notify(Notification::Scrolled, cursor_);
    d_->runEvent(afterScroll);
}

void RecordSet::moveTo(int position)
{
    d_->requireActive();
    post();
    if (d_->visible.empty())
        return;
    // Out-of-range positions go to the nearest end: with 5 rows, 9 becomes 4 and -2 becomes 0. The
    // empty case must have returned already, since clamp needs its upper bound not below the lower
    // one.
    position = std::clamp(position, 0, static_cast<int>(d_->visible.size()) - 1);
    if (position == cursor_)
        return;
    d_->setCursor(position);
    bof_ = eof_ = false;
    d_->notify(Notification::Scrolled, cursor_);
    d_->runEvent(afterScroll);
}

Value RecordSet::valueAt(int position, std::size_t fieldIndex) const
{
    d_->requireActive();
    const Row* row = d_->rowAt(position);
    if (!row)
        throw DataError(messages::noRow(name_, position));
    const Field& f = *fields_.at(fieldIndex);
    // A negative storage_ marks a field with no cell in the row; its value is computed instead.
    if (f.storage_ < 0)
        return d_->calcValue(*row, fieldIndex, position == cursor_ && !d_->calcRow);
    return row->value(*d_->layout, static_cast<std::size_t>(f.storage_));
}

std::string RecordSet::displayTextAt(int position, std::size_t fieldIndex) const
{
    const Field& f = *fields_.at(fieldIndex);
    // Also checks the position: valueAt throws when there is no row there, so the rowAt result
    // below can be dereferenced.
    const Value value = valueAt(position, fieldIndex);
    if (f.onGetText && position == cursor_)
        return f.onGetText(f, true);
    if (f.onGetText) {
        // The handler reads the field: let it see that row as the current one.
        const Row* row = d_->rowAt(position);
        // Declared before the two Restore objects so that it outlives them; calcValues points at
        // it while the handler runs.
        std::vector<Value> calc;
        if (!d_->calcFields.empty())
            d_->computeCalc(*row, calc);
        Restore<const Row*> target(d_->calcRow, row);
        Restore<std::vector<Value>*> values(d_->calcValues, &calc);
        return f.onGetText(f, true);
    }
    return f.textOf(value, true);
}

// ---- editing

void RecordSet::append()
{
    d_->requireActive();
    post();
    beginInsert(static_cast<int>(d_->visible.size()), true);
}

// The new row takes the current row's place and pushes that one down; in an empty set it goes to
// position 0.
void RecordSet::insert()
{
    d_->requireActive();
    post();
    beginInsert(d_->visible.empty() ? 0 : std::max(cursor_, 0), false);
}

// Puts the set in Insert with a blank row shown at `position`. The row gets an order key now, but
// joins rows, order and visible only in post. beforeInsert runs before anything changes, so an
// exception from it leaves the set as it was.
void RecordSet::beginInsert(int position, bool atEnd)
{
    Impl& d = *d_;
    d.runEvent(beforeInsert);

    std::int64_t key = 0;
    if (atEnd || d.visible.empty()) {
        std::int64_t last = 0;
        // While keys rise with ids the newest row holds the highest key, so the scan over all keys
        // can be skipped.
        if (d.orderFollowsIds)
            last = d.rows.empty() ? 0 : d.orderAt(static_cast<Impl::RowId>(d.rows.size() - 1));
        else
            for (std::int64_t o : d.order)
                last = std::max(last, o);
        key = last + Impl::orderGap;
    } else {
        // Just before the current row, after whatever row (shown or not) precedes it.
        d.materializeOrder();
        const auto before = [&]() {
            const std::int64_t mine = d.order[d.visible[static_cast<std::size_t>(position)]];
            std::int64_t previous = 0;
            for (std::int64_t o : d.order)
                if (o < mine && o > previous)
                    previous = o;
            return std::pair{previous, mine};
        };
        auto [previous, next] = before();
        // An integer strictly between the neighbours needs a gap of at least 2. Between 4 and 6
        // the key is 5, but between 4 and 5 the midpoint would be 4 again, so the keys are
        // respaced and both neighbours read anew.
        if (next - previous < 2) {
            d.renumberOrder();
            std::tie(previous, next) = before();
        }
        key = previous + (next - previous) / 2;
        // The new row will get the highest id but a key in the middle, so the newest row can no
        // longer be taken for the last in order.
        d.orderFollowsIds = false;
    }

    // Kept for the catch block, which must put the cursor and both flags back if onNewRecord
    // throws.
    const int cursorBefore = cursor_;
    const bool eofBefore = eof_, bofBefore = bof_;
    RowBuilder builder(*d.layout);
    for (std::size_t i = 0; i < d.layout->size(); ++i)
        builder.addNull();
    d.editRow = builder.finish();
    d.pendingInsert = true;
    d.insertPos = position;
    d.insertOrder = key;
    d.cursorBeforeInsert = cursorBefore;
    state_ = DataSetState::Insert;
    d.setCursor(position);
    eof_ = atEnd;
    bof_ = false;
    // RowInserted is sent only after the handler has filled in its defaults, so a failed insert
    // needs no matching RowRemoved.
    try {
        Restore<bool> quiet(d.quiet, true);
        d.runEvent(onNewRecord);
    } catch (...) {
        d.discardEdit();
        state_ = DataSetState::Browse;
        d.setCursor(cursorBefore);
        eof_ = eofBefore;
        bof_ = bofBefore;
        throw;
    }
    d.notify(Notification::RowInserted, position);
    d.notify(Notification::StateChanged);
    d.runEvent(afterInsert);
    d.notify(Notification::Scrolled, cursor_);
    d.runEvent(afterScroll);
}

// Does nothing when already editing or inserting, and turns into an append when there is no row to
// edit.
void RecordSet::edit()
{
    d_->requireActive();
    if (editing())
        return;
    if (d_->visible.empty()) {
        append();
        return;
    }
    d_->runEvent(beforeEdit);
    d_->editId = d_->visible[static_cast<std::size_t>(cursor_)];
    // A copy, so that cancel can simply drop it and post can compare it with the stored row.
    d_->editRow = d_->rows[d_->editId];
    state_ = DataSetState::Edit;
    d_->notify(Notification::StateChanged);
}

// Returns at once outside an edit, which is why the cursor methods can call it unconditionally. If
// beforePost throws, the edit stays pending and the move that called post does not happen.
void RecordSet::post()
{
    if (!editing())
        return;
    Impl& d = *d_;
    d.runEvent(beforePost);

    if (state_ == DataSetState::Insert) {
        const auto id = static_cast<Impl::RowId>(d.rows.size());
        // An empty order means keys are implied by ids. That holds as long as new rows get exactly
        // the implied key; the first other key makes the list explicit. It is filled before rows
        // grows, so the pushed key lands at index id.
        if (!d.order.empty() || d.insertOrder != Impl::implicitOrder(id)) {
            d.materializeOrder();
            d.order.push_back(d.insertOrder);
        }
        d.rows.push_back(std::move(d.editRow));
        if (logChanges)
            d.log.emplace(id, Impl::LogEntry{ChangeOp::Insert, Row(), ++d.logSequence});
        d.indexAdd(id);
        // Copied because discardEdit ends the pending insert that insertPos belongs to.
        const int shownAt = d.insertPos;
        d.discardEdit();
        state_ = DataSetState::Browse;
        if (d.passesFilter(d.rows[id])) {
            // The final place can differ from where the row was shown while being typed; observers
            // then see it removed there and inserted here.
            const int position = d.visiblePositionFor(id);
            d.visible.insert(d.visible.begin() + position, id);
            d.setCursor(position);
            if (position == shownAt) {
                d.notify(Notification::RowChanged, position);
            } else {
                d.notify(Notification::RowRemoved, shownAt);
                d.notify(Notification::RowInserted, position);
                d.notify(Notification::Scrolled, position);
            }
        } else {
            // The filter rejects the new row: it is stored and logged but leaves the view, and the
            // cursor goes to a row near its place.
            d.setCursor(Impl::clampPosition(shownAt, static_cast<int>(d.visible.size())));
            d.notify(Notification::RowRemoved, shownAt);
            d.notify(Notification::Scrolled, cursor_);
        }
    } else {
        const Impl::RowId id = d.editId;
        // An edit that changed nothing writes and logs nothing, though it still ends with the
        // usual notifications.
        if (!d.editRow.sameAs(d.rows[id])) {
            d.logModify(id);
            // Takes only the id, so it has to run while rows still holds the old values; indexAdd
            // follows once the new ones are in.
            d.indexRemove(id);
            d.rows.set(id, std::move(d.editRow));
            d.indexAdd(id);
        }
        d.discardEdit();
        state_ = DataSetState::Browse;
        if (d.passesFilter(d.rows[id])) {
            d.notify(Notification::RowChanged, cursor_);
        } else {
            // The edited row no longer passes the filter, so it leaves the view while staying in
            // rows.
            const int removedAt = cursor_;
            d.visible.erase(d.visible.begin() + removedAt);
            d.setCursor(Impl::clampPosition(removedAt, static_cast<int>(d.visible.size())));
            d.notify(Notification::RowRemoved, removedAt);
            d.notify(Notification::Scrolled, cursor_);
        }
    }
    eof_ = bof_ = d.visible.empty();
    d.notify(Notification::StateChanged);
    d.runEvent(afterPost);
}

void RecordSet::cancel()
{
    if (!editing())
        return;
    Impl& d = *d_;
    if (state_ == DataSetState::Insert) {
        const int shownAt = d.insertPos;
        d.discardEdit();
        state_ = DataSetState::Browse;
        // Returns to the row that was current before the insert, not to the one now at the insert
        // position.
        d.setCursor(Impl::clampPosition(d.cursorBeforeInsert, static_cast<int>(d.visible.size())));
        eof_ = bof_ = d.visible.empty();
        d.notify(Notification::RowRemoved, shownAt);
        d.notify(Notification::StateChanged);
        d.notify(Notification::Scrolled, cursor_);
    } else {
        d.discardEdit();
        state_ = DataSetState::Browse;
        d.notify(Notification::RowChanged, cursor_);
        d.notify(Notification::StateChanged);
    }
    d.runEvent(afterCancel);
}

// In Insert the row was never stored, so removing it is a cancel, without the delete events. An
// unposted edit of the current row is discarded, not posted.
void RecordSet::remove()
{
    d_->requireActive();
    Impl& d = *d_;
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d.visible.empty())
        throw DataError(messages::empty(name_));
    d.runEvent(beforeDelete);

    const DataSetState before = state_;
    d.discardEdit();
    state_ = DataSetState::Browse;
    const int position = cursor_;
    const Impl::RowId id = d.visible[static_cast<std::size_t>(position)];
    if (logChanges) {
        auto logged = d.log.find(id);
        // A row not yet logged is recorded with its present content as the old row. One already
        // logged as modified keeps its entry, and only the operation changes to Delete.
        if (logged == d.log.end())
            d.log.emplace(id, Impl::LogEntry{ChangeOp::Delete, d.rows[id], ++d.logSequence});
        else if (logged->second.op == ChangeOp::Insert)
            d.log.erase(logged);  // inserted and deleted: nothing to tell the server
        else
            logged->second.op = ChangeOp::Delete;
    }
    d.indexRemove(id);
    // Blanked, not erased: ids are indexes into rows, and erasing would shift the later rows away
    // from the ids held in visible, order and the log.
    d.rows.set(id, Row());
    d.visible.erase(d.visible.begin() + position);
    d.setCursor(Impl::clampPosition(position, static_cast<int>(d.visible.size())));
    eof_ = bof_ = d.visible.empty();
    d.notify(Notification::RowRemoved, position);
    if (before != state_)
        d.notify(Notification::StateChanged);
    d.notify(Notification::Scrolled, cursor_);
    d.runEvent(afterDelete);
    d.runEvent(afterScroll);
}

// ---- observers

int RecordSet::subscribe(Observer observer)
{
    // Numbers are not reused after unsubscribe, so a stale id cannot remove a later observer.
    const int id = d_->nextObserver++;
    d_->observers.emplace_back(id, std::move(observer));
    return id;
}

void RecordSet::unsubscribe(int id)
{
    auto& list = d_->observers;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& o) { return o.first == id; }), list.end());
}

// Lets a holder find out that the set is gone without keeping it alive.
std::weak_ptr<const void> RecordSet::lifetime() const { return d_->lifetime; }

void RecordSet::disableControls() { ++d_->disabled; }

void RecordSet::enableControls()
{
    // Calls nest: after two disables, only the second enable sends the one DataReplaced that makes
    // observers reread. A surplus enable is ignored and cannot take the counter below zero.
    if (d_->disabled > 0 && --d_->disabled == 0)
        d_->notify(Notification::DataReplaced);
}


}  // namespace data
