/*
 * Narrows a data source's notifications to those that concern one field and decides whether that
 * field may be changed. The field is looked up by name on each call and never kept, so callers
 * should fetch it anew as well. Controls listen to reload, then ask bound() and field() for the
 * current situation.
 */
#include "host/controls/field_link.h"

#include "host/controls/datasource.h"

namespace host {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source)
{
    if (source == source_)
        return;
    // Drops all connections from the old source, so its changes no longer reach this control.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataSource::dataChanged, this, &FieldLink::onDataChanged);
        connect(source_, &DataSource::stateChanged, this, &FieldLink::stateChanged);
        connect(source_, &QObject::destroyed, this, [this] { emit reload(); });
    }
    emit stateChanged();
    emit reload();
}

void FieldLink::setFieldName(const QString& name)
{
    fieldName_ = name;
    emit reload();
}

bool FieldLink::bound() const
{
    return source_ && !fieldName_.isEmpty();
}

data::Field* FieldLink::field() const
{
    const DataSource* source = source_.data();
    if (!source || fieldName_.isEmpty() || !source->usable())
        return nullptr;
    return source->dataSet()->findField(fieldName_.toStdString());
}

bool FieldLink::editing() const
{
    const DataSource* source = source_.data();
    return source && source->usable() && source->dataSet()->editing();
}

bool FieldLink::canModify() const
{
    const data::Field* f = field();
    const DataSource* source = source_.data();
    if (!f || !source || f->def().readOnly || f->def().calculated)
        return false;
    // During edit or insert autoEdit doesn't matter; from Browse a change is allowed only with
    // autoEdit on.
    return editing() || (source->autoEdit && source->state() == data::DataSetState::Browse);
}

bool FieldLink::edit()
{
    DataSource* source = source_.data();
    if (!source || !canModify())
        return false;
    return source->edit();
}

void FieldLink::onDataChanged(int fieldIndex)
{
    if (writing)
        return;
    const data::Field* f = field();
    // A negative index stands for no single field and reloads, as does a field that can't be
    // found. A link to field 2 ignores a change of field 5.
    if (fieldIndex >= 0 && f && static_cast<int>(f->index()) != fieldIndex)
        return;
    emit reload();
}

}  // namespace host
