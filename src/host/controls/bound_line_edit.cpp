#include "host/controls/bound_line_edit.h"

#include "data/record_set.h"
#include "host/controls/datasource.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

#include <QFocusEvent>

#include <algorithm>
#include <QKeyEvent>
#include <QKeySequence>

namespace host {

namespace {

bool modifiesText(const QKeyEvent* event)
{
    for (const QKeySequence::StandardKey editing :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine}) {
        if (event->matches(editing))
            return true;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    // Whatever text comes with Control or Meta held belongs to a shortcut (select all, copy).
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

BoundLineEdit::BoundLineEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this))
{
    connect(link_, &FieldLink::reload, this, &BoundLineEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &BoundLineEdit::onTextEdited);
}

BoundLineEdit::~BoundLineEdit() = default;

void BoundLineEdit::setDataSource(DataSource* source)
{
    link_->setDataSource(source);
}

DataSource* BoundLineEdit::dataSource() const
{
    return link_->dataSource();
}

void BoundLineEdit::setDataField(const QString& name)
{
    link_->setFieldName(name);
}

QString BoundLineEdit::dataField() const
{
    return link_->fieldName();
}

data::Field* BoundLineEdit::field() const
{
    return link_->field();
}

void BoundLineEdit::setEditMask(const QString& oldMask)
{
    applyMask(oldMask);
    // What the old mask let through may be short of the field's value (a company number under a
    // person's mask): a bound edit shows the field again, unless it holds typing not yet stored.
    if (field() && !modified_)
        reload();
}

void BoundLineEdit::applyMask(const QString& oldMask)
{
    const QString value = Text();  // read under the mask being replaced
    oldMask_ = oldMask;
    mask_ = EditMask::parse(oldMask);
    setInputMask(mask_.qtMask);
    setValueText(value);
}

QString BoundLineEdit::Text() const
{
    return mask_.empty() ? text() : mask_.valueFromText(displayText());
}

void BoundLineEdit::setValueText(const QString& value)
{
    setText(value);
}

void BoundLineEdit::updateRecord()
{
    data::Field* f = field();
    if (!modified_ || !f || !link_->editing() || f->def().readOnly || f->def().calculated)
        return;
    WritingGuard writing(*link_);
    textToField(*f, Text());
    modified_ = false;
}

QString BoundLineEdit::textFromField(const data::Field& field, bool editing) const
{
    return QString::fromStdString(editing ? field.editText() : field.displayText());
}

void BoundLineEdit::textToField(data::Field& field, const QString& text)
{
    field.setText(text.toStdString());
}

bool BoundLineEdit::acceptsKey(const QString&) const
{
    return true;
}

bool BoundLineEdit::isTextField() const
{
    const data::Field* f = field();
    return f && f->def().isText();
}

void BoundLineEdit::reload()
{
    if (!link_->bound())
        return;
    const data::Field* f = field();
    if (!f) {
        setValueText(QString());
        return;
    }
    const QString fieldMask = QString::fromStdString(f->def().editMask);
    if (followsFieldMask && !fieldMask.isEmpty() && fieldMask != oldMask_)
        applyMask(fieldMask);
    // Nothing unchanged is set again: a new maximum length, like a new text, puts QLineEdit's
    // cursor at the end, under the key that started an automatic edit (which reloads).
    const bool sized = f->def().isText() && f->def().size > 0 && f->def().type != data::FieldType::Memo;
    if (mask_.empty() && sized && maxLength() != f->def().size)
        setMaxLength(f->def().size);
    const QString shown = textFromField(*f, hasFocus() && link_->canModify());
    if (shown != Text() && shown != text())
        setValueText(shown);
    modified_ = false;
}

void BoundLineEdit::onTextEdited(const QString&)
{
    if (!link_->bound())
        return;
    data::Field* f = field();
    if (!f || !link_->canModify()) {
        reload();
        return;
    }
    if (!link_->editing() && !runGuarded([this] { link_->edit(); }))
        return;
    if (!link_->editing())
        return;
    modified_ = true;
    // Text fields take every change; numbers and dates as soon as the text reads as one, and
    // the leaving of the control reports a text that does not.
    try {
        updateRecord();
    } catch (const std::exception& error) {
        if (isTextField())
            showError(error);
    }
}

void BoundLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (modifiesText(event)) {
        if (link_->bound()) {
            if (!link_->canModify() || isReadOnly()) {
                event->accept();
                return;
            }
            if (!link_->editing() && !runGuarded([this] { link_->edit(); })) {
                event->accept();
                return;
            }
        }
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !acceptsKey(typed)) {
            event->accept();
            return;
        }
        if (upperCase_ && typed != typed.toUpper()) {
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                            static_cast<ushort>(event->count()));
            QLineEdit::keyPressEvent(&upper);
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && link_->bound() && link_->editing()) {
        reload();
    }
    QLineEdit::keyPressEvent(event);
}

void BoundLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (link_->bound() && !exitValidatorsSuspended())
        reload();
    startEmptyMaskAtFirstPosition();
    emit enter();
}

void BoundLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    startEmptyMaskAtFirstPosition();
}

void BoundLineEdit::startEmptyMaskAtFirstPosition()
{
    // An empty masked edit takes what is typed from its first position, however the focus or a
    // click came: after the blanks nothing can be typed.
    const bool typed = std::any_of(text().cbegin(), text().cend(), [](QChar c) { return c.isLetterOrNumber(); });
    if (!inputMask().isEmpty() && !typed && !hasSelectedText())
        setCursorPosition(0);
}

void BoundLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!isExit(event))
        return;
    const bool ok = fieldExit(this, [this] {
        updateRecord();
        checkOnExit();
        emit exit();
    });
    if (ok && link_->bound())
        reload();
}

}  // namespace host
