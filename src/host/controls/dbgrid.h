#pragma once
// The bound grid, with the data-aware grid's behaviour the screens rely on:
// - the current row is the record set's current row, both ways;
// - typing in a cell puts a browsing record set into edit; the cell's text is stored as it is
//   typed (when it reads as a value), and at the latest when the cell is left;
// - leaving the row posts it; an inserted row nobody typed in is cancelled instead;
// - Insert adds a row before the current one; arrow down on the last row (or on an empty grid)
//   appends one, and so does typing into an empty grid; Escape closes the open editor, or cancels the record set's edit;
//   Ctrl+Delete deletes the current row after a confirmation (when `confirmDelete`);
// - leaving a column emits colExit with the left column still selected; an abort there keeps
//   the cell, or takes the clerk to the column the check selected, and shows one message once
//   the grid is there;
// - columns can be read-only (Tab passes over them), offer a pick list, or show an ellipsis
//   button (editButtonClick);
// - key presses in the grid and in its cell editor go through `onKeyPress`, which may drop a
//   key by setting it to a null QChar;
// - a column's width is the one the user dragged, else the one its definition gives, else room
//   for its title and for what its field shows (the type's longest text, and the display texts
//   of the first rows whenever the data are opened or replaced), up to a cap.
// Any abort raised while the grid moves, posts or cancels leaves the grid where the record set
// is and shows one message.

#include "host/controls/dbgrid_model.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>

class QLineEdit;

namespace host {

class DataSource;

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    DBGridModel& gridModel() const { return *model_; }

    void setColumns(std::vector<DBGridColumn> columns);
    int columnCount() const;
    DBGridColumn& column(int index);
    /// Re-applies titles, widths and editors after columns were changed through column(). A width
    /// given there replaces the one the user dragged.
    void refreshColumns();

    /// The selected column and its field name ("" when none).
    int selectedIndex() const;
    QString selectedField() const;
    void setSelectedField(const QString& fieldName);
    /// Focuses the grid on the current row at that field's column.
    void focusField(const QString& fieldName);

    bool readOnly() const;
    void setReadOnly(bool on);
    bool confirmDelete = true;
    /// Cancel an inserted row nobody typed in when the focus leaves an editable grid.
    bool cancelOnExit = true;

    /// The open cell editor, or nullptr.
    QLineEdit* cellEditor() const;
    /// The text of the open editor of the selected column (its field's edit text without one).
    QString editorText() const;
    /// editorText() without the editor's selected part.
    QString editorTextBeforeKey() const;

    /// The key handler of the grid and its cell editor (the suite's KeyPress): set the key to a
    /// null QChar to drop it. Runs through the error path: an abort drops the key.
    std::function<void(QChar& key)> onKeyPress;

    /// Rows measured for a column's fitted width: enough for what a screen shows at once, cheap
    /// for a list of many thousands.
    static constexpr int measuredRows = 200;
    /// The most a fitted width gives a column, in average characters of the grid's font.
    static constexpr int fittedChars = 40;

signals:
    void colEnter();
    void colExit();
    void editButtonClick();

protected:
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    /// Tab and Shift+Tab pass over the read-only columns of an editable grid.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class DBGridDelegate;
    /// The value an editor holds, its mask's literals removed where the field does not store them.
    static QString editorValue(QWidget* editor);
    void editorCreated(QLineEdit* editor, int column);
    /// The grid's part in the cell editor's events; true when it consumed the event.
    bool editorEvent(QObject* watched, QEvent* event);
    void checkFocusLeft();
    void editorTextEdited(int column, const QString& text);
    void followRecordSet();
    bool moveRecordSetTo(int row);
    bool startEdit();
    void applyColumnLayout();
    /// Room for the column's title and for what its field shows, from its type and its first rows.
    int fittedWidth(int column) const;
    static QString widthKey(const DBGridColumn& column);
    bool keyAllowed(QKeyEvent* event);
    DBGridModel* model_;
    QPointer<QLineEdit> editor_;
    int editorColumn_ = -1;
    QString editorStartText_;  ///< the cell's edit text when its editor opened (Escape restores it)
    int selectedColumn_ = 0;
    bool userModified_ = false;  ///< the user typed into the current row since it became current
    bool syncing_ = false;       ///< the grid follows the record set: view moves do not drive it
    bool inColumnExit_ = false;  ///< colExit is running
    int columnChosenInExit_ = -1;  ///< the column a failing colExit selected for the clerk
    bool layingOut_ = false;     ///< the grid sizes its columns: section resizes are not the user's
    /// By field: the widths the user gave, and the widest fitted width since the columns were set
    /// (a filter that shows shorter rows does not make the columns jump narrower).
    QHash<QString, int> userWidths_;
    QHash<QString, int> fittedWidths_;
};

}  // namespace host
