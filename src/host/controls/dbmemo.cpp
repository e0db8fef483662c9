/*
 * Moves text both ways between a field and a plain-text editor. The link's reload signal fills the
 * widget, and textChanged writes the whole text back on each change. The key handler puts the
 * record set into edit before the base class changes the text, because onChanged stores nothing
 * unless the set is editing. An unbound memo skips all of this and acts as an ordinary editor with
 * an optional length limit.
 */
#include "host/controls/dbmemo.h"

#include "data/record_set.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

#include <QKeyEvent>
#include <QMimeData>

namespace host {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), link_(new FieldLink(this))
{
    setTabChangesFocus(true);
    connect(link_, &FieldLink::reload, this, &DBMemo::reload);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onChanged);
}

void DBMemo::setDataSource(DataSource* source) { link_->setDataSource(source); }
DataSource* DBMemo::dataSource() const { return link_->dataSource(); }
void DBMemo::setDataField(const QString& name) { link_->setFieldName(name); }
QString DBMemo::dataField() const { return link_->fieldName(); }

int DBMemo::limit() const
{
    // An explicit maxLength wins. With maxLength 0, a text field of size 40 gives 40, while a memo
    // field or no field gives 0, which callers take as no limit.
    if (maxLength_ > 0)
        return maxLength_;
    const data::Field* f = link_->field();
    return f && f->def().type != data::FieldType::Memo ? f->def().size : 0;
}

void DBMemo::reload()
{
    if (!link_->bound())
        return;
    const data::Field* f = link_->field();
    // setPlainText emits textChanged before it returns; without the flag, onChanged would write
    // the text just loaded back into the field.
    loading_ = true;
    setPlainText(f ? QString::fromStdString(f->asString()) : QString());
    loading_ = false;
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    const bool modifies = !event->text().isEmpty() || event->key() == Qt::Key_Backspace ||
                          event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste) ||
                          event->matches(QKeySequence::Cut);
    if (modifies && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab && event->key() != Qt::Key_Escape) {
        // The key is swallowed when editing can't start, or the screen would show a change that
        // the field never receives.
        if (link_->bound() && (!link_->canModify() || !runGuarded([this] { link_->edit(); }))) {
            event->accept();
            return;
        }
        const int max = limit();
        const bool grows = !event->text().isEmpty() && event->text().at(0).isPrint();
        // A key typed over a selection replaces it, so the limit is tested only without one. At 10
        // of 10 characters a letter is dropped, while Backspace still passes.
        if (max > 0 && grows && !textCursor().hasSelection() && toPlainText().size() >= max) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    const int max = limit();
    if (max <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // The selection is about to be replaced, so its length counts as room: limit 10, 8 characters,
    // 3 selected leaves room for 5. With no room the paste does nothing.
    const qsizetype room = max - (toPlainText().size() - textCursor().selectedText().size());
    if (room > 0)
        insertPlainText(source->text().left(room));
}

void DBMemo::onChanged()
{
    if (loading_ || !link_->bound())
        return;
    data::Field* f = link_->field();
    if (!f || !link_->editing())
        return;
    // Storing raises a change notification; a reload in answer to it would reset the text and the
    // cursor while the user types.
    WritingGuard writing(*link_);
    runGuarded([&] { f->setValue(data::Value(toPlainText().toStdString())); });
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (isExit(event))
        fieldExit(this, [this] { emit exit(); });
}

}  // namespace host
