/*
 * Shows a record set as an editable table and keeps the view's current cell and the record set's
 * row in step. currentChanged carries the user's moves to the record set, followRecordSet carries
 * the record set's moves to the view, and syncing_ stops one from setting off the other. Typed
 * text goes from the delegate's editor through editorTextEdited into the field, while the row
 * stays in edit. userModified_ separates an inserted row nobody typed into, which is dropped when
 * left, from one holding the user's input.
 */
#include "host/controls/dbgrid.h"

#include "data/number_format.h"
#include "data/record_set.h"
#include "host/controls/datasource.h"
#include "host/controls/edit_mask.h"
#include "host/error_path.h"
#include "host/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace host {

/// Cell editors of the grid: a line edit (with the field's mask and size, and the ellipsis
/// button where the column asks for it) or an editable combo box for a pick list.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Builds the editor from the column (pick list, ellipsis) and then from the field (mask,
    // length). Whatever the widget, the rest of the grid works with its QLineEdit, which for a
    // pick list is the one inside the combo box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DBGridColumn& column = grid_->gridModel().columns().at(static_cast<std::size_t>(index.column()));
        QLineEdit* line = nullptr;
        QWidget* editor = nullptr;
        if (!column.pickList.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(column.pickList);
            combo->setObjectName(QStringLiteral("pickList"));
            line = combo->lineEdit();
            const int col = index.column();
            // Picking an item does not emit the line edit's textEdited, so the choice is passed on
            // by hand. startEdit comes first because editorTextEdited ignores text while the
            // record set is not editing.
            QObject::connect(combo, &QComboBox::activated, grid_, [this, combo, col](int) {
                if (grid_->startEdit())
                    grid_->editorTextEdited(col, combo->currentText());
            });
            editor = combo;
        } else {
            line = new QLineEdit(parent);
            editor = line;
        }
        line->setFrame(false);
        if (const data::RecordSet* rs = grid_->gridModel().recordSet()) {
            const int f = grid_->gridModel().fieldIndex(index.column());
            if (f >= 0) {
                const data::Field& field = rs->field(static_cast<std::size_t>(f));
                const data::FieldDef& def = field.def();
                const EditMask mask = EditMask::parse(QString::fromStdString(def.editMask));
                // A field with its own set-text takes texts of any length (a pick list's captions).
                const bool translated = static_cast<bool>(field.onSetText) || !column.pickList.isEmpty();
                // A mask already fixes the length, so the field's size is applied only without
                // one. A pick list is exempt because its captions may be longer than the stored
                // value: over a field of size 1, a caption would be cut to one letter.
                if (!mask.empty())
                    line->setInputMask(mask.qtMask);
                else if (def.isText() && def.size > 0 && def.type != data::FieldType::Memo && !translated)
                    line->setMaxLength(def.size);
                // editorValue is static and knows only the widget, so the mask travels with the
                // editor as a property.
                line->setProperty("oldMask", QString::fromStdString(def.editMask));
            }
        }
        if (column.ellipsis) {
            QAction* button = line->addAction(grid_->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                              QLineEdit::TrailingPosition);
            button->setObjectName(QStringLiteral("ellipsis"));
            button->setToolTip(QStringLiteral("..."));
            QObject::connect(button, &QAction::triggered, grid_, [this] { runGuarded([this] { emit grid_->editButtonClick(); }); });
        }
        grid_->editorCreated(line, index.column());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Once shown, the editor holds what the user is typing: echoes of its own writes and
        // changes of other fields must not reset it.
        if (editor->property("loaded").toBool())
            return;
        // A new editor lacks this mark, so its first call still loads the cell.
        editor->setProperty("loaded", true);
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = DBGrid::editorValue(editor);
        try {
            model->setData(index, text, Qt::EditRole);
        } catch (const std::exception& error) {
            // Committing runs inside the view's own handling: the message waits until it is over.
            const QString message = errorText(error);
            // The message is copied into the lambda because the exception is gone when the timer
            // fires. With the grid as context, no box appears if the grid is destroyed first.
            QTimer::singleShot(0, grid_, [message] {
                if (!message.isEmpty())
                    MensErro(message, false);
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The grid sees the editor's keys before the delegate's own Tab / Enter / Escape handling.
        if (grid_->editorEvent(watched, event))
            return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    DBGrid* grid_;
};

// Gives the text in the form the field stores. Under a mask it reads displayText(), since text()
// drops the blanks and so loses the positions valueFromText works from. A widget that is neither a
// line edit nor a combo box gives an empty string.
QString DBGrid::editorValue(QWidget* editor)
{
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        line = combo->lineEdit();
    if (!line)
        return {};
    if (line->inputMask().isEmpty())
        return line->text();
    return EditMask::parse(line->property("oldMask").toString()).valueFromText(line->displayText());
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DBGridModel(this))
{
    setModel(model_);
    setItemDelegate(new DBGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(16);
    // A model reset loses the view's current cell, so the widths are laid out again and the view
    // returns to the record set's row.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        followRecordSet();
    });
    // This signal also fires for widths set by applyColumnLayout. Without the layingOut_ test each
    // fitted width would be stored as the user's choice and no longer adapt.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!layingOut_ && section >= 0 && section < model_->columnCount())
            userWidths_.insert(widthKey(model_->columns()[static_cast<std::size_t>(section)]), size);
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::followRecordSet);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::followRecordSet);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataSource* source)
{
    if (DataSource* old = model_->dataSource())
        disconnect(old, nullptr, this, nullptr);
    // While the model follows a notification, the view's own moves of the current cell must not
    // move the record set: the first connection raises the flag, the last lowers it and puts the
    // grid on the record set's row.
    if (source)
        connect(source, &DataSource::notified, this, [this] { syncing_ = true; });
    userWidths_.clear();
    fittedWidths_.clear();
    // Qt calls slots in the order they were connected, so this call must stay between the two
    // connects: whatever the model connects here then runs while syncing_ is raised.
    model_->setDataSource(source);
    if (source)
        connect(source, &DataSource::notified, this, [this](data::Notification what) {
            // Must be lowered before followRecordSet, which does nothing while the flag is up.
            syncing_ = false;
            if (what == data::Notification::Scrolled || what == data::Notification::StateChanged ||
                what == data::Notification::DataReplaced || what == data::Notification::Opened)
                followRecordSet();
            // A post or cancel may come from outside the grid, so the typed-into mark is cleared
            // here whenever the record set is no longer editing.
            if (what == data::Notification::StateChanged) {
                const data::RecordSet* rs = model_->recordSet();
                if (!rs || !rs->editing())
                    userModified_ = false;
            }
        });
    applyColumnLayout();
    followRecordSet();
}

DataSource* DBGrid::dataSource() const
{
    return model_->dataSource();
}

void DBGrid::setColumns(std::vector<DBGridColumn> columns)
{
    userWidths_.clear();
    fittedWidths_.clear();
    model_->setColumns(std::move(columns));
    applyColumnLayout();
}

int DBGrid::columnCount() const
{
    return model_->columnCount();
}

DBGridColumn& DBGrid::column(int index)
{
    return model_->column(index);
}

// Makes changes to the columns visible. A column with a width of its own drops the width the user
// dragged, which would otherwise win in applyColumnLayout; columns without one keep the user's.
void DBGrid::refreshColumns()
{
    for (const DBGridColumn& column : model_->columns())
        if (column.width > 0)
            userWidths_.remove(widthKey(column));
    applyColumnLayout();
    if (model_->columnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

// Widths are remembered by field name in upper case, so they survive a reordering of the columns.
// Two columns on the same field share one entry.
QString DBGrid::widthKey(const DBGridColumn& column)
{
    return column.fieldName.toUpper();
}

// Picks each width in a fixed order: the one the user dragged, then the column's own, then one
// fitted to title and content.
void DBGrid::applyColumnLayout()
{
    const auto& columns = model_->columns();
    layingOut_ = true;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        const QString key = widthKey(columns[i]);
        if (const auto user = userWidths_.constFind(key); user != userWidths_.cend())
            setColumnWidth(column, *user);
        else if (columns[i].width > 0)
            setColumnWidth(column, columns[i].width);
        else {
            // A fitted width only grows until the cache is cleared: a column first measured at 80
            // pixels stays at 80 when later rows would need 60, so columns do not jump as the rows
            // change.
            const int width = std::max(fittedWidths_.value(key), fittedWidth(column));
            fittedWidths_.insert(key, width);
            setColumnWidth(column, width);
        }
    }
    layingOut_ = false;
}

// Estimates a width in pixels from the field's type and size, widens it by the texts of the first
// rows, and takes the title's width if that is larger. The cap limits the content only, so a long
// title is still shown whole.
int DBGrid::fittedWidth(int column) const
{
    const QFontMetrics body = fontMetrics();
    const int average = body.averageCharWidth();
    int content = 12 * average;
    const DataSource* source = model_->dataSource();
    // dataSet() gives the record set even while it is closed or the source is disabled, so the
    // field definitions can already size the columns.
    const data::RecordSet* defined = source ? source->dataSet() : nullptr;
    const int f = model_->fieldIndex(column);
    if (defined && f >= 0) {
        const auto field = static_cast<std::size_t>(f);
        const data::FieldDef& def = defined->field(field).def();
        // Day and month both have two digits here, so the sample is as long as a formatted date
        // gets.
        const auto sampleDay = *data::Date::fromYmd(2000, 12, 28);
        if (def.type == data::FieldType::DateTime)
            content = body.horizontalAdvance(
                QString::fromStdString(data::formatDateTime(*data::DateTime::fromParts(sampleDay, 23, 58, 58))));
        else if (def.type == data::FieldType::Date)
            content = body.horizontalAdvance(QString::fromStdString(data::formatDate(sampleDay)));
        else if (def.isText() && def.size > 0)
            content = std::max(def.size, 4) * average;
        // What the rows show can be longer than the type says (a get-text handler's captions).
        const int cap = fittedChars * average;
        if (const data::RecordSet* rs = model_->recordSet()) {
            // Reads no more than measuredRows rows and stops once the cap is reached, so a large
            // record set does not slow down the layout.
            const int rows = std::min({model_->rowCount(), rs->recordCount(), measuredRows});
            for (int row = 0; row < rows && content < cap; ++row)
                content = std::max(content, body.horizontalAdvance(QString::fromStdString(rs->displayTextAt(row, field))));
        }
        content = std::min(content, cap);
    }
    // The cell's text sits inside the style's focus margins, the grid line takes a pixel, and a
    // little air keeps the next column's text apart.
    const int cell = content + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1 + 6;
    const QHeaderView* header = horizontalHeader();
    const int title = header->fontMetrics().horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()) +
                      2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
    return std::max(cell, title);
}

void DBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The fitted widths were measured in the old font.
    if (event->type() == QEvent::FontChange) {
        fittedWidths_.clear();
        applyColumnLayout();
    }
}

int DBGrid::selectedIndex() const
{
    return model_->columnCount() > 0 ? selectedColumn_ : -1;
}

QString DBGrid::selectedField() const
{
    // selectedColumn_ is not reset when the columns are replaced, so it may lie past the end of a
    // shorter list; the name is then empty.
    const int c = selectedIndex();
    return c >= 0 && c < model_->columnCount() ? model_->columns()[static_cast<std::size_t>(c)].fieldName : QString();
}

// Selects the first column on that field, ignoring case, and leaves the row alone; an unknown name
// changes nothing. No colExit or colEnter fires, because syncing_ makes currentChanged return
// early.
void DBGrid::setSelectedField(const QString& fieldName)
{
    const auto& columns = model_->columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            // A colExit handler may name the column to correct before it aborts; currentChanged
            // then goes back to this one instead of the column being left.
            if (inColumnExit_)
                columnChosenInExit_ = static_cast<int>(i);
            const int row = currentIndex().isValid() ? currentIndex().row() : 0;
            syncing_ = true;
            setCurrentIndex(model_->index(row, static_cast<int>(i)));
            syncing_ = false;
            selectedColumn_ = static_cast<int>(i);
            return;
        }
}

void DBGrid::focusField(const QString& fieldName)
{
    setFocus(Qt::OtherFocusReason);
    setSelectedField(fieldName);
}

bool DBGrid::readOnly() const
{
    return model_->readOnly;
}

void DBGrid::setReadOnly(bool on)
{
    model_->readOnly = on;
}

QLineEdit* DBGrid::cellEditor() const
{
    return editor_;
}

// While the selected cell has an open editor, the editor is asked and not the field, since a text
// that does not read as a value yet exists only there.
QString DBGrid::editorText() const
{
    if (editor_ && editorColumn_ == selectedColumn_)
        return editorValue(editor_);
    const data::RecordSet* rs = model_->recordSet();
    const int f = model_->fieldIndex(selectedColumn_);
    if (!rs || f < 0 || rs->isEmpty())
        return {};
    return QString::fromStdString(rs->field(static_cast<std::size_t>(f)).editText());
}

// The text the next typed key will be added to: with "23" selected in "1234" the result is "14",
// and with everything selected it is empty. Without a selection it equals editorText().
QString DBGrid::editorTextBeforeKey() const
{
    if (!editor_ || editorColumn_ != selectedColumn_ || !editor_->hasSelectedText())
        return editorText();
    QString text = editor_->text();
    text.remove(editor_->selectionStart(), editor_->selectedText().size());
    return text;
}

void DBGrid::editorCreated(QLineEdit* editor, int column)
{
    editor_ = editor;
    editorColumn_ = column;
    const data::RecordSet* rs = model_->recordSet();
    const int f = model_->fieldIndex(column);
    // Typing writes to the field at once, so the value from before is kept here for Escape to
    // restore.
    editorStartText_ = rs && f >= 0 && !rs->isEmpty() ? QString::fromStdString(rs->field(static_cast<std::size_t>(f)).editText())
                                                       : QString();
    connect(editor, &QLineEdit::textEdited, this, [this, column](const QString& text) { editorTextEdited(column, text); });
}

void DBGrid::editorTextEdited(int column, const QString&)
{
    data::RecordSet* rs = model_->recordSet();
    const int f = model_->fieldIndex(column);
    if (!rs || f < 0 || !rs->editing() || !editor_)
        return;
    userModified_ = true;
    // The typed text goes to the field as it is typed when it reads as a value, so a post made by
    // code sees it; a text that does not read yet is stored when the cell is left.
    model_->echoSuppressedField = f;
    // Failing is normal halfway through a value, such as a date with only its day typed. Catching
    // it here avoids a message at each key and lets the line after the block reset
    // echoSuppressedField.
    try {
        rs->field(static_cast<std::size_t>(f)).setText(editorValue(editor_).toStdString());
    } catch (const std::exception&) {
        // not a value yet: stored, or reported, when the cell is left
    }
    model_->echoSuppressedField = -1;
}

// Says whether the record set is editing, putting it into edit if needed. One already editing
// gives true even with autoEdit off. An empty one gives false, as there is no row to edit;
// keyPressEvent appends the first row itself.
bool DBGrid::startEdit()
{
    data::RecordSet* rs = model_->recordSet();
    if (!rs)
        return false;
    if (rs->editing())
        return true;
    if (rs->isEmpty() || !dataSource()->autoEdit)
        return false;
    return runGuarded([rs] { rs->edit(); }) && rs->editing();
}

void DBGrid::followRecordSet()
{
    const data::RecordSet* rs = model_->recordSet();
    if (!rs || rs->recNo() < 0 || model_->columnCount() == 0 || syncing_)
        return;
    const int row = rs->recNo();
    // The record set may already stand on a row the model does not show yet.
    if (row >= model_->rowCount())
        return;
    // With selectedColumn_ at 5 and three columns the view goes to column 2; selectedColumn_
    // itself keeps its value.
    const int column = std::clamp(selectedColumn_, 0, model_->columnCount() - 1);
    if (currentIndex().row() == row && currentIndex().column() == column)
        return;
    syncing_ = true;
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

// Moves the record set to the row the user chose and returns false when that failed, upon which
// currentChanged puts the view back. userModified_ is cleared only on success, so a row that could
// not be left still counts as typed into.
bool DBGrid::moveRecordSetTo(int row)
{
    data::RecordSet* rs = model_->recordSet();
    if (!rs || row == rs->recNo())
        return true;
    if (rs->state() == data::DataSetState::Insert && !userModified_) {
        // Read before the cancel, which removes this row and changes recNo().
        const int inserted = rs->recNo();
        if (!runGuarded([rs] { rs->cancel(); }))
            return false;
        // Rows below the dropped one move up by one: with the insert at row 3, a click on row 5
        // goes to row 4, while a click on row 2 stays at 2.
        const int target = row > inserted ? row - 1 : row;
        userModified_ = false;
        return runGuarded([rs, target] {
            if (target >= 0 && target < rs->recordCount())
                rs->moveTo(target);
        });
    }
    const bool ok = runGuarded([rs, row] { rs->moveTo(row); });
    if (ok)
        userModified_ = false;
    return ok;
}

// Handles a cell change in a fixed order: colExit for the old column, then the record set's move,
// then colEnter for the new column. A failure in either of the first two returns the view to a
// cell that agrees with the record set and skips the rest.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid())
        return;
    // Going back must not count as a move of the user's, or colExit would run again for the cell
    // just refused.
    auto revert = [this](const QModelIndex& to) {
        syncing_ = true;
        selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect);
        syncing_ = false;
    };
    if (previous.isValid() && previous.column() != current.column()) {
        // The view already stands on the new cell, but a colExit handler asking selectedField()
        // must get the column being left.
        selectedColumn_ = previous.column();
        columnChosenInExit_ = -1;
        inColumnExit_ = true;
        // The exception is held and not reported at once, because the view has to be back on the
        // old cell before the message opens.
        std::exception_ptr failure;
        try {
            emit colExit();
        } catch (...) {
            failure = std::current_exception();
        }
        inColumnExit_ = false;
        if (failure) {
            // The grid is where the clerk corrects the value before the message is shown: its
            // box moves the focus, and the clerk must come back to that cell.
            const int column = columnChosenInExit_ >= 0 ? columnChosenInExit_ : previous.column();
            revert(model_->index(previous.row(), column));
            selectedColumn_ = column;
            runGuarded([failure] { std::rethrow_exception(failure); });
            return;
        }
    }
    const bool columnChanged = selectedColumn_ != current.column();
    selectedColumn_ = current.column();
    if (!moveRecordSetTo(current.row())) {
        const data::RecordSet* rs = model_->recordSet();
        // The row was refused but the column change was accepted, so only the row goes back.
        revert(model_->index(rs && rs->recNo() >= 0 ? rs->recNo() : previous.row(), current.column()));
        return;
    }
    // The record set's row can differ from the one clicked, as when a dropped insert turned row 5
    // into row 4; the view is aligned before colEnter runs.
    followRecordSet();
    if (columnChanged)
        runGuarded([this] { emit colEnter(); });
}

// Opens an editor only in the current cell on the record set's own row, since typed text goes to
// the current record. After a refused move, a click on another row therefore opens nothing.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const data::RecordSet* rs = model_->recordSet();
    if (!rs || rs->isEmpty() || !model_->columnEditable(index.column()) || index.row() != rs->recNo() ||
        index != currentIndex())
        return false;
    return QTableView::edit(index, trigger, event);
}

QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    if ((action != MoveNext && action != MovePrevious) || model_->readOnly || !from.isValid())
        return QTableView::moveCursor(action, modifiers);
    // Tab and Shift+Tab skip columns that are hidden or cannot be edited. When the row has no
    // further editable column in that direction, the base class decides where to go.
    const int step = action == MoveNext ? 1 : -1;
    for (int column = from.column() + step; column >= 0 && column < model_->columnCount(); column += step)
        if (model_->columnEditable(column) && !isColumnHidden(column))
            return model_->index(from.row(), column);
    return QTableView::moveCursor(action, modifiers);
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Cleared before the base call, which may open the next cell's editor at once when Tab closes
    // this one; clearing afterwards would wipe what editorCreated has just stored.
    editor_ = nullptr;
    editorColumn_ = -1;
    QTableView::closeEditor(editor, hint);
}

bool DBGrid::keyAllowed(QKeyEvent* event)
{
    const QString text = event->text();
    // A key with Control or Alt is a command (paste, a shortcut), not a character typed.
    if (text.isEmpty() || !text.at(0).isPrint() || !onKeyPress || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    // The handler gets the character by reference and refuses it by setting it to null; a handler
    // that throws refuses it too.
    QChar key = text.at(0);
    if (!runGuarded([&] { onKeyPress(key); }))
        return false;
    return !key.isNull();
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    data::RecordSet* rs = model_->recordSet();
    const bool editable = rs && !model_->readOnly && dataSource() && dataSource()->autoEdit;
    // Keys of the numeric keypad carry an extra modifier; without it they count as plain keys
    // here.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (rs && mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Insert:
            if (editable && runGuarded([rs] { rs->insert(); }))
                userModified_ = false;
            return;
        case Qt::Key_Down:
            if (editable && (rs->isEmpty() || rs->recNo() == rs->recordCount() - 1)) {
                // The last row is a new one still untouched, so Down does not add another blank
                // row below it.
                if (rs->state() == data::DataSetState::Insert && !userModified_)
                    return;
                // Posting and appending share one guarded call: if the post fails, no row is
                // appended and the clerk stays on the one to correct.
                if (runGuarded([rs] {
                        if (rs->editing())
                            rs->post();
                        rs->append();
                    }))
                    userModified_ = false;
                return;
            }
            break;
        case Qt::Key_Escape:
            // With no cell editor open, Escape undoes the whole row. When nothing is being edited
            // the key goes on to the base class.
            if (rs->editing()) {
                runGuarded([rs] { rs->cancel(); });
                userModified_ = false;
                return;
            }
            break;
        default:
            break;
        }
    }
    if (rs && mods == Qt::ControlModifier && event->key() == Qt::Key_Delete) {
        if (!editable || rs->isEmpty())
            return;
        // With confirmDelete off the question is skipped and the row is removed at once.
        if (confirmDelete &&
            hostMessages().ShowMsg(QStringLiteral("EXCL_REG"), MsgType::Confirmation, mbYes | mbNo) != mrYes)
            return;
        runGuarded([rs] { rs->remove(); });
        return;
    }
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint();
    // Typing into an empty grid starts its first row, as the record set's edit would.
    if (printable && editable && rs->isEmpty() && mods == Qt::NoModifier) {
        if (!runGuarded([rs] { rs->append(); }))
            return;
        userModified_ = false;
    }
    // A printable key on an editable cell opens the editor and reaches it there, where the key
    // handler runs; elsewhere the key handler runs here.
    if (printable && !(currentIndex().isValid() && model_->columnEditable(currentIndex().column()))) {
        if (!keyAllowed(event))
            return;
    }
    QTableView::keyPressEvent(event);
}

// Sees the events of the open cell editor before the delegate does; returning true swallows the
// event. Keys that would change the text pass only after the key handler accepted them and the
// record set is in edit.
bool DBGrid::editorEvent(QObject* watched, QEvent* event)
{
    // For a pick list editor_ is the line edit inside the combo box, while the events may come
    // from the combo itself, so both are accepted.
    QWidget* editorWidget = editor_;
    if (editorWidget && editorWidget->parentWidget() && qobject_cast<QComboBox*>(editorWidget->parentWidget()))
        editorWidget = editorWidget->parentWidget();
    if (!editor_ || (watched != editor_ && watched != editorWidget))
        return false;
    if (event->type() == QEvent::FocusOut) {
        // The new focus widget is not settled yet during this event, so the check waits for the
        // event loop.
        QTimer::singleShot(0, this, &DBGrid::checkFocusLeft);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Enter works as the ellipsis button. It is swallowed in columns without one too, so the
    // delegate does not take it as the Enter that closes the editor.
    if ((key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (editorColumn_ >= 0 && model_->columns()[static_cast<std::size_t>(editorColumn_)].ellipsis)
            runGuarded([this] { emit editButtonClick(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // The cell goes back to what it held when its editor opened.
        data::RecordSet* rs = model_->recordSet();
        // Closing the editor alone would not undo the typing, which is already in the field, so
        // the start text is written back. The false below lets the delegate close the editor
        // afterwards.
        const int f = model_->fieldIndex(editorColumn_);
        if (rs && f >= 0 && rs->editing() &&
            QString::fromStdString(rs->field(static_cast<std::size_t>(f)).editText()) != editorStartText_)
            runGuarded([&] { rs->field(static_cast<std::size_t>(f)).setText(editorStartText_.toStdString()); });
        return false;
    }
    const bool modifies = (!key->text().isEmpty() && key->text().at(0).isPrint()) || key->key() == Qt::Key_Backspace ||
                          key->key() == Qt::Key_Delete || key->matches(QKeySequence::Paste) ||
                          key->matches(QKeySequence::Cut);
    // The key handler is asked before startEdit, so a refused character does not put a browsing
    // record set into edit.
    if (!keyAllowed(key))
        return true;
    // Arrows and other keys that change nothing pass even when no edit can start; a letter,
    // Backspace or a paste is then swallowed.
    return modifies && !startEdit();
}

void DBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Switching windows or opening a popup is not leaving the grid, so an untouched new row
    // survives both.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, &DBGrid::checkFocusLeft);
}

void DBGrid::checkFocusLeft()
{
    QWidget* focus = QApplication::focusWidget();
    // A dialog or a box the grid's row opened (a search, a question) is no leaving of the grid.
    if (!focus || focus == this || isAncestorOf(focus) || focus->window() != window())
        return;
    // Only an inserted row without typed text is dropped on leaving; a row with input stays
    // unposted in the record set.
    data::RecordSet* rs = model_->recordSet();
    // A read-only grid only lists the rows: the row being inserted is typed elsewhere (a form).
    if (cancelOnExit && !readOnly() && rs && rs->state() == data::DataSetState::Insert && !userModified_)
        runGuarded([rs] { rs->cancel(); });
}

}  // namespace host
