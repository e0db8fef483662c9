/*
 * Keeps an integer spin box and its number field in step. reload() brings the field's value into
 * the box whenever the link signals it, and onValueChanged() carries a new number back after
 * putting the record set into edit. loading_ tells the two directions apart, so a load is not
 * taken for input.
 */
#include "host/controls/spinedit.h"

#include "data/record_set.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

namespace host {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent), link_(new FieldLink(this))
{
    connect(link_, &FieldLink::reload, this, &SpinEdit::reload);
    connect(this, &QSpinBox::valueChanged, this, &SpinEdit::onValueChanged);
}

void SpinEdit::setDataSource(DataSource* source) { link_->setDataSource(source); }
DataSource* SpinEdit::dataSource() const { return link_->dataSource(); }
void SpinEdit::setDataField(const QString& name) { link_->setFieldName(name); }
QString SpinEdit::dataField() const { return link_->fieldName(); }

void SpinEdit::reload()
{
    const data::Field* f = link_->field();
    loading_ = true;
    // Null shows as the minimum; without loading_, the change signal from this call could write
    // that minimum over the null.
    setValue(f && !f->isNull() ? static_cast<int>(f->asInteger()) : minimum());
    loading_ = false;
}

void SpinEdit::onValueChanged(int number)
{
    if (loading_ || !link_->bound())
        return;
    data::Field* f = link_->field();
    // When the field cannot be edited, the reload drops the new number and shows the field's value
    // again.
    if (!f || !link_->canModify() || !runGuarded([this] { link_->edit(); }) || !link_->editing()) {
        reload();
        return;
    }
    WritingGuard writing(*link_);
    runGuarded([&] { f->setValue(data::Value(number)); });
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    QSpinBox::focusOutEvent(event);
    if (isExit(event))
        fieldExit(this, [this] { emit exit(); });
}

}  // namespace host
