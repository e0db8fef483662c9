/*
 * Shows a bound text field in a rich text editor and writes edits back as they happen. A reload
 * signal from the link fills the editor from the field. In the other direction a modifying key
 * first puts the link into edit, then the base class changes the text, and the resulting
 * textChanged stores it. That order matters, since changes made while the link is not editing are
 * not stored.
 */
#include "host/controls/dbrichmemo.h"

#include "data/record_set.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace host {

DBRichMemo::DBRichMemo(QWidget* parent) : QTextEdit(parent), link_(new FieldLink(this))
{
    setTabChangesFocus(true);
    connect(link_, &FieldLink::reload, this, &DBRichMemo::reload);
    connect(this, &QTextEdit::textChanged, this, &DBRichMemo::onChanged);
}

void DBRichMemo::setDataSource(DataSource* source) { link_->setDataSource(source); }
DataSource* DBRichMemo::dataSource() const { return link_->dataSource(); }
void DBRichMemo::setDataField(const QString& name) { link_->setFieldName(name); }
QString DBRichMemo::dataField() const { return link_->fieldName(); }

void DBRichMemo::reload()
{
    // An unbound memo keeps its text; a bound one without a field is emptied.
    if (!link_->bound())
        return;
    const data::Field* f = link_->field();
    const QString text = f ? QString::fromStdString(f->asString()) : QString();
    const QString shownBefore = toPlainText();
    const int cursorBefore = textCursor().position();
    // Filling the editor emits textChanged; the flag keeps onChanged from writing the loaded text
    // back to the field.
    loading_ = true;
    if (Qt::mightBeRichText(text))
        setHtml(text);
    else
        setPlainText(text);
    loading_ = false;
    // The same text again (the record went into edit as the user started typing): the cursor
    // stays where the user is typing.
    if (toPlainText() == shownBefore) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(cursorBefore);
        setTextCursor(cursor);
    }
}

void DBRichMemo::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys carry no text, so moving the cursor starts no edit.
    const bool modifies = (!event->text().isEmpty() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab &&
                           event->key() != Qt::Key_Escape) ||
                          event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // A refused edit swallows the key, so the shown text stays equal to the field.
    if (modifies && !isReadOnly() && link_->bound() &&
        (!link_->canModify() || !runGuarded([this] { link_->edit(); }))) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

namespace {

/// True when `document` shows more than its plain text would: the same text laid out by a
/// document of the same default font gives other HTML (bold, colours, lists, alignment...).
bool hasFormatting(const QTextDocument& document)
{
    QTextDocument plain;
    // toHtml() writes the default font into its output, so a differing font alone would look like
    // formatting.
    plain.setDefaultFont(document.defaultFont());
    plain.setDefaultStyleSheet(document.defaultStyleSheet());
    plain.setPlainText(document.toPlainText());
    return plain.toHtml() != document.toHtml();
}

}  // namespace

QString DBRichMemo::storedText() const
{
    const QString plain = toPlainText();
    // With richText_ set, a typed "<b>x</b>" is stored as escaped HTML; stored plain, reload()
    // would show a bold x.
    if (!richText_ || (!hasFormatting(*document()) && !Qt::mightBeRichText(plain)))
        return plain;
    return toHtml();
}

void DBRichMemo::onChanged()
{
    if (loading_ || !link_->bound())
        return;
    data::Field* f = link_->field();
    if (!f || !link_->editing())
        return;
    WritingGuard writing(*link_);
    const QString text = storedText();
    runGuarded([&] { f->setValue(data::Value(text.toStdString())); });
}

void DBRichMemo::focusOutEvent(QFocusEvent* event)
{
    // Nothing is stored on leaving, because onChanged has already written each change.
    QTextEdit::focusOutEvent(event);
    if (isExit(event))
        fieldExit(this, [this] { emit exit(); });
}

}  // namespace host
