#pragma once
// The item model of a DBGrid: one row per visible row of the data source's record set, one
// column per grid column. It follows the record set's notifications row by row, so an open
// editor and the current cell survive edits of other rows.

#include "host/controls/datasource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class RecordSet;
}

namespace host {

struct DBGridColumn {
    QString fieldName;
    QString title;            ///< empty: the field's label, else its name
    int width = -1;           ///< pixels; -1 keeps the default
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool readOnly = false;    ///< also read-only: calculated and read-only fields
    QStringList pickList;     ///< a drop-down of these texts when not empty
    bool ellipsis = false;    ///< the cell editor shows the "..." button (editButtonClick)
};

class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DBGridModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    data::RecordSet* recordSet() const;

    /// No columns given: one per shown field of the record set.
    void setColumns(std::vector<DBGridColumn> columns);
    const std::vector<DBGridColumn>& columns() const { return columns_; }
    DBGridColumn& column(int index) { return columns_.at(static_cast<std::size_t>(index)); }
    /// The record-set field index of a grid column, or -1.
    int fieldIndex(int column) const;
    bool columnEditable(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// DisplayRole: the field's display text; EditRole: its edit text (current row) or display text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Stores an edited text into the current row's field (the row must be current and the
    /// record set editing). A text that is no valid value throws data::DataError.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool readOnly = false;
    /// While the grid writes a cell, the change notification of that cell is not echoed back.
    int echoSuppressedField = -1;

private:
    void onNotification(int what, int row, int field);
    void rebuildColumns();
    /// The record set even while closed (its field definitions name the columns).
    data::RecordSet* definedRecordSet() const;
    QPointer<DataSource> source_;
    std::vector<DBGridColumn> columns_;
    std::vector<int> fieldIndexes_;
    bool autoColumns_ = true;
    int rows_ = 0;
    int markedRow_ = -1;  ///< the row whose header shows the cursor marker
    int pendingInsert_ = -1;
    int pendingRemove_ = -1;
    int storedRow(int viewRow) const;
    /// Redraws the marker's old and new rows only: a list may hold 100,000 rows.
    void moveMarker();
};

}  // namespace host
