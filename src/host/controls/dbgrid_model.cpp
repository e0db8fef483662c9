/*
 * Presents the rows and shown fields of a record set as a Qt table, reading cell texts on demand
 * instead of copying them. Only the row count, the column-to-field map and the marked row are
 * cached, and the notifications of the data source keep them in step. onNotification turns each
 * notification into the narrowest Qt signal that fits, and into a full model reset when the cached
 * row count no longer agrees with the record set. Edits travel the other way through setData,
 * which writes to the record set's current row only.
 */
#include "host/controls/dbgrid_model.h"

#include "data/record_set.h"

namespace host {

DBGridModel::DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The old source is disconnected before the new one is connected, so it can no longer drive this
// model, and setting the same source twice does not deliver each notification twice. Columns and
// row count change between the begin and end of the reset, because views read both again once it
// ends.
void DBGridModel::setDataSource(DataSource* source)
{
    beginResetModel();
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &DataSource::notified, this,
                [this](data::Notification what, int row, int field) { onNotification(static_cast<int>(what), row, field); });
    rebuildColumns();
    const data::RecordSet* rs = recordSet();
    rows_ = rs ? rs->recordCount() : 0;
    endResetModel();
    markedRow_ = rs ? rs->recNo() : -1;
}

// Gives null while the source is not usable, so cell data, editing and the row count all fall away
// together. Columns and titles go through definedRecordSet() instead and survive that state.
data::RecordSet* DBGridModel::recordSet() const
{
    const DataSource* source = source_.data();
    return source && source->usable() ? source->dataSet() : nullptr;
}

data::RecordSet* DBGridModel::definedRecordSet() const
{
    const DataSource* source = source_.data();
    return source ? source->dataSet() : nullptr;
}

void DBGridModel::setColumns(std::vector<DBGridColumn> columns)
{
    beginResetModel();
    // An empty list switches to automatic columns, which rebuildColumns() derives from the fields
    // marked as shown.
    autoColumns_ = columns.empty();
    columns_ = std::move(columns);
    rebuildColumns();
    endResetModel();
}

// Must run inside a model reset, as its callers do, since the number of columns may change.
// Automatic columns are made anew each time, while given columns stay and only have their fields
// looked up again.
void DBGridModel::rebuildColumns()
{
    data::RecordSet* rs = definedRecordSet();
    if (autoColumns_) {
        columns_.clear();
        if (rs)
            for (std::size_t i = 0; i < rs->fieldCount(); ++i)
                if (rs->field(i).def().shown)
                {
                    DBGridColumn column;
                    column.fieldName = QString::fromStdString(rs->field(i).name());
                    columns_.push_back(column);
                }
    }
    // Kept parallel to columns_, one entry per column, with -1 for a name the record set does not
    // know. Such a column still shows its title, but its cells are empty and cannot be edited.
    fieldIndexes_.clear();
    for (const DBGridColumn& c : columns_) {
        const data::Field* f = rs ? rs->findField(c.fieldName.toStdString()) : nullptr;
        fieldIndexes_.push_back(f ? static_cast<int>(f->index()) : -1);
    }
}

int DBGridModel::fieldIndex(int column) const
{
    return column >= 0 && column < static_cast<int>(fieldIndexes_.size()) ? fieldIndexes_[static_cast<std::size_t>(column)] : -1;
}

bool DBGridModel::columnEditable(int column) const
{
    const data::RecordSet* rs = recordSet();
    const int f = fieldIndex(column);
    // A field index of 0 or more also proves that the column is in range, so columns_ can be
    // indexed after that test.
    if (readOnly || !rs || f < 0 || columns_[static_cast<std::size_t>(column)].readOnly)
        return false;
    const data::FieldDef& def = rs->field(static_cast<std::size_t>(f)).def();
    return !def.readOnly && !def.calculated;
}

int DBGridModel::rowCount(const QModelIndex& parent) const
{
    // Returns the cached count, not the live one: during an insertion or removal Qt must see the
    // old number until the model has announced the change.
    return parent.isValid() ? 0 : rows_;
}

int DBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    data::RecordSet* rs = recordSet();
    const int f = fieldIndex(index.column());
    const int row = index.isValid() ? storedRow(index.row()) : -1;
    if (!rs || f < 0 || row < 0 || row >= rs->recordCount())
        return {};
    const auto field = static_cast<std::size_t>(f);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(rs->displayTextAt(row, field));
    case Qt::EditRole:
        // Only the current row has an edit text to offer, since the field object speaks for that
        // row; other rows fall back to their display text.
        if (row == rs->recNo())
            return QString::fromStdString(rs->field(field).editText());
        return QString::fromStdString(rs->displayTextAt(row, field));
    case Qt::TextAlignmentRole:
        if (rs->field(field).def().isNumber())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// With a pending insertion at 1, view rows 0, 1, 2 read stored rows 0, 2, 3. With a pending
// removal at 1, view rows 0, 1, 2, 3 read 0, -1, 1, 2, where -1 makes data() return nothing for
// the row already gone.
int DBGridModel::storedRow(int viewRow) const
{
    // Between the begin and the end of a row insertion or removal the view still counts the old
    // rows, while the record set already holds the new ones.
    if (pendingInsert_ >= 0 && viewRow >= pendingInsert_)
        return viewRow + 1;
    if (pendingRemove_ >= 0 && viewRow >= pendingRemove_)
        return viewRow == pendingRemove_ ? -1 : viewRow - 1;
    return viewRow;
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        const data::RecordSet* rs = recordSet();
        // Rows other than the current one get an empty text, which keeps row numbers out of the
        // vertical header.
        if (role != Qt::DisplayRole || !rs || section != rs->recNo())
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        switch (rs->state()) {
        case data::DataSetState::Insert: return QStringLiteral("*");
        case data::DataSetState::Edit: return QStringLiteral("I");
        default: return QStringLiteral("\u25B6");
        }
    }
    if (section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    const DBGridColumn& c = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.titleAlignment);
    if (role != Qt::DisplayRole)
        return {};
    // The title falls back from the column's own title to the field's label, then to the field
    // name.
    if (!c.title.isEmpty())
        return c.title;
    const data::RecordSet* rs = definedRecordSet();
    const int f = fieldIndex(section);
    if (rs && f >= 0 && !rs->field(static_cast<std::size_t>(f)).def().label.empty())
        return QString::fromStdString(rs->field(static_cast<std::size_t>(f)).def().label);
    return c.fieldName;
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags out = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columnEditable(index.column()))
        out |= Qt::ItemIsEditable;
    return out;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    data::RecordSet* rs = recordSet();
    const int f = fieldIndex(index.column());
    // Refuses rows other than the current one, because the field object used below writes to the
    // current record.
    if (role != Qt::EditRole || !rs || f < 0 || index.row() != rs->recNo() || !columnEditable(index.column()))
        return false;
    data::Field& field = rs->field(static_cast<std::size_t>(f));
    const std::string text = value.toString().toStdString();
    if (!rs->editing()) {
        // Committing an unchanged text must not put a browsing record set into edit, so that case
        // stops here.
        if (text == field.editText())
            return false;
        rs->edit();
    }
    field.setText(text);
    return true;
}

void DBGridModel::onNotification(int what, int row, int field)
{
    const data::RecordSet* rs = recordSet();
    const int count = rs ? rs->recordCount() : 0;
    const int lastColumn = static_cast<int>(columns_.size()) - 1;
    switch (static_cast<data::Notification>(what)) {
    case data::Notification::RowInserted:
        // The row is inserted singly only if the counts differ by exactly one: with 5 known rows
        // the record set must hold 6, and row may be 0 to 5, where 5 appends. Anything else goes
        // on to the reset below.
        if (row >= 0 && row <= rows_ && count == rows_ + 1) {
            pendingInsert_ = row;
            beginInsertRows({}, row, row);
            pendingInsert_ = -1;
            rows_ = count;
            endInsertRows();
            // The mark stays with its record: marked row 2 becomes 3 when a row is inserted at 1
            // or at 2.
            if (row <= markedRow_)
                ++markedRow_;
            return;
        }
        break;
    case data::Notification::RowRemoved:
        if (row >= 0 && row < rows_ && count == rows_ - 1) {
            pendingRemove_ = row;
            beginRemoveRows({}, row, row);
            pendingRemove_ = -1;
            rows_ = count;
            endRemoveRows();
            if (row < markedRow_)
                --markedRow_;
            else if (row == markedRow_)
                markedRow_ = -1;
            return;
        }
        break;
    case data::Notification::RowChanged:
        if (count == rows_) {
            // A negative row stands for the current row.
            const int at = row >= 0 ? row : (rs ? rs->recNo() : -1);
            if (at >= 0 && at < rows_ && lastColumn >= 0)
                emit dataChanged(index(at, 0), index(at, lastColumn));
            return;
        }
        break;
    case data::Notification::FieldChanged:
        if (count == rows_) {
            const int at = rs ? rs->recNo() : -1;
            if (at < 0 || at >= rows_ || lastColumn < 0)
                return;
            // An ordinary field change refreshes the whole row, so that calculated cells follow.
            if (field != echoSuppressedField) {
                emit dataChanged(index(at, 0), index(at, lastColumn));
                return;
            }
            // The cell being typed into keeps its editor; the others (calculated ones) follow.
            for (int c = 0; c <= lastColumn; ++c)
                if (fieldIndex(c) != field)
                    emit dataChanged(index(at, c), index(at, c));
            return;
        }
        break;
    case data::Notification::StateChanged:
    case data::Notification::Scrolled:
        if (count == rows_) {
            moveMarker();
            return;
        }
        break;
    case data::Notification::Opened:
    case data::Notification::Closed:
    case data::Notification::DataReplaced:
        break;
    }
    // Reached on opening, closing and replaced data, and whenever the counts disagree. It rebuilds
    // everything, so a missed or combined change cannot leave views with wrong rows.
    beginResetModel();
    rebuildColumns();
    rows_ = count;
    endResetModel();
    markedRow_ = rs ? rs->recNo() : -1;
}

// Repaints the header of the old and the new current row. Both are announced even when they are
// the same, because the symbol also changes with the state, as from the arrow to "I" when editing
// starts.
void DBGridModel::moveMarker()
{
    const data::RecordSet* rs = recordSet();
    const int now = rs ? rs->recNo() : -1;
    for (const int row : {markedRow_, now})
        if (row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
    markedRow_ = now;
}

}  // namespace host
