/*
 * Shows a field as a check mark and writes one of two strings back on a click. The field leads:
 * reload() sets the mark from it, and nextCheckState() changes the mark only once the field has
 * taken the new value.
 */
#include "host/controls/dbcheckbox.h"

#include "data/record_set.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

namespace host {

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), link_(new FieldLink(this))
{
    connect(link_, &FieldLink::reload, this, &DBCheckBox::reload);
}

void DBCheckBox::setDataSource(DataSource* source) { link_->setDataSource(source); }
DataSource* DBCheckBox::dataSource() const { return link_->dataSource(); }
void DBCheckBox::setDataField(const QString& name) { link_->setFieldName(name); }
QString DBCheckBox::dataField() const { return link_->fieldName(); }

void DBCheckBox::reload()
{
    if (!link_->bound())
        return;
    const data::Field* f = link_->field();
    // The stored text is trimmed first, so "S " counts as "S"; any other value, or no field, shows
    // unchecked.
    const bool on = f && QString::fromStdString(f->asString()).trimmed() == checked_;
    setChecked(on);
}

void DBCheckBox::nextCheckState()
{
    if (!link_->bound()) {
        QCheckBox::nextCheckState();
        return;
    }
    data::Field* f = link_->field();
    // Each test must pass before the toggle; a refusal at any of them leaves both mark and field
    // as they were.
    if (!f || !link_->canModify() || !runGuarded([this] { link_->edit(); }) || !link_->editing())
        return;
    const bool on = !isChecked();
    WritingGuard writing(*link_);
    if (runGuarded([&] { f->setValue(data::Value((on ? checked_ : unchecked_).toStdString())); }))
        setChecked(on);
}

void DBCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    if (isExit(event))
        fieldExit(this, [this] { emit exit(); });
}

}  // namespace host
