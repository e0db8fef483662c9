/*
 * Shows a field as the matching item of a list and stores the chosen item's value. Items and
 * `values` are paired by index through valueOf(), which both reload() and onActivated() use, so
 * reading and writing agree.
 */
#include "host/controls/dbcombobox.h"

#include "data/record_set.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

namespace host {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link_(new FieldLink(this))
{
    connect(link_, &FieldLink::reload, this, &DBComboBox::reload);
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
}

void DBComboBox::setDataSource(DataSource* source) { link_->setDataSource(source); }
DataSource* DBComboBox::dataSource() const { return link_->dataSource(); }
void DBComboBox::setDataField(const QString& name) { link_->setFieldName(name); }
QString DBComboBox::dataField() const { return link_->fieldName(); }

QString DBComboBox::valueOf(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // A short `values` list falls back to item texts: with 2 values and 3 items, index 2 gives its
    // text.
    return index < values_.size() ? values_.at(index) : itemText(index);
}

QString DBComboBox::value() const
{
    return valueOf(currentIndex());
}

void DBComboBox::reload()
{
    if (!link_->bound())
        return;
    const data::Field* f = link_->field();
    const QString stored = f ? QString::fromStdString(f->asString()).trimmed() : QString();
    // Stays -1, which shows no item, for an empty field or an unlisted value; with duplicate
    // values the first match wins.
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (!stored.isEmpty() && valueOf(i) == stored)
            found = i;
    loading_ = true;
    setCurrentIndex(found);
    loading_ = false;
}

void DBComboBox::onActivated(int index)
{
    if (loading_ || !link_->bound())
        return;
    data::Field* f = link_->field();
    // The combo box already shows the new item when `activated` arrives, so a refusal must reload
    // the stored value.
    if (!f || !link_->canModify() || !runGuarded([this] { link_->edit(); }) || !link_->editing()) {
        reload();
        return;
    }
    WritingGuard writing(*link_);
    if (!runGuarded([&] { f->setValue(data::Value(valueOf(index).toStdString())); }))
        reload();
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (isExit(event))
        fieldExit(this, [this] { emit exit(); });
}

}  // namespace host
