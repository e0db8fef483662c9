/*
 * Translates between a field's text and a checked button. Each button's group id is its item
 * index; valueOf turns that index into the stored text, and reload searches the items for the way
 * back. User clicks arrive through idClicked, which setChecked doesn't emit, so reload can check a
 * button without writing to the field.
 */
#include "host/controls/dbradiogroup.h"

#include "data/record_set.h"
#include "host/controls/bound_widget_util.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace host {

DBRadioGroup::DBRadioGroup(QWidget* parent)
    : QGroupBox(parent), link_(new FieldLink(this)), buttons_(new QButtonGroup(this)), layout_(new QVBoxLayout(this))
{
    connect(link_, &FieldLink::reload, this, &DBRadioGroup::reload);
    connect(buttons_, &QButtonGroup::idClicked, this, &DBRadioGroup::onClicked);
}

void DBRadioGroup::setDataSource(DataSource* source) { link_->setDataSource(source); }
DataSource* DBRadioGroup::dataSource() const { return link_->dataSource(); }
void DBRadioGroup::setDataField(const QString& name) { link_->setFieldName(name); }
QString DBRadioGroup::dataField() const { return link_->fieldName(); }

void DBRadioGroup::setItems(const QStringList& items)
{
    // buttons() returns a list by value, so the group may shrink during the loop.
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_.at(i), this);
        button->setObjectName(QStringLiteral("item%1").arg(i));
        buttons_->addButton(button, static_cast<int>(i));
        layout_->addWidget(button);
    }
    // The new buttons start unchecked, so the field is read again to restore the selection.
    reload();
}

QString DBRadioGroup::valueOf(int index) const
{
    if (index < 0 || index >= items_.size())
        return {};
    // A values list shorter than the items falls back to captions: items A, B, C with values 1, 2
    // give 1, 2, C.
    return index < values_.size() ? values_.at(index) : items_.at(index);
}

int DBRadioGroup::itemIndex() const
{
    return buttons_->checkedId();
}

void DBRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group doesn't let its checked button be unchecked, so exclusivity is lifted
        // for that one call. This branch runs for -1 and any other index without a button.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
    emit changed();
}

QString DBRadioGroup::value() const
{
    return valueOf(itemIndex());
}

void DBRadioGroup::reload()
{
    if (!link_->bound())
        return;
    const data::Field* f = link_->field();
    const QString stored = f ? QString::fromStdString(f->asString()).trimmed() : QString();
    int found = -1;
    // The first match wins when values repeat. An empty field matches nothing, not even an item
    // whose value is empty.
    for (int i = 0; i < items_.size() && found < 0; ++i)
        if (!stored.isEmpty() && valueOf(i) == stored)
            found = i;
    // Skipping an unchanged selection keeps changed() from firing on each reload.
    if (found != itemIndex())
        setItemIndex(found);
}

void DBRadioGroup::onClicked(int index)
{
    if (!link_->bound()) {
        emit changed();
        return;
    }
    data::Field* f = link_->field();
    // The click has already checked the button, so a refused edit must reload to bring back the
    // selection the field holds.
    if (!f || !link_->canModify() || !runGuarded([this] { link_->edit(); }) || !link_->editing()) {
        reload();
        return;
    }
    WritingGuard writing(*link_);
    // This reload is a direct call, so the link's writing flag, which only holds back its signal,
    // doesn't stop it.
    if (!runGuarded([&] { f->setValue(data::Value(valueOf(index).toStdString())); }))
        reload();
    emit changed();
}

}  // namespace host
