/*
 * Turns the notifications of one record set into Qt signals for the controls bound to it.
 * setDataSet and setEnabled send a full refresh themselves, because the record set reports nothing
 * at those moments; later changes come in through onNotification. The token in alive_ makes a
 * destroyed record set count as none.
 */
#include "host/controls/datasource.h"

namespace host {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(data::RecordSet* recordSet, QObject* parent) : QObject(parent)
{
    setDataSet(recordSet);
}

DataSource::~DataSource()
{
    if (data::RecordSet* rows = dataSet())
        rows->unsubscribe(subscription_);
}

void DataSource::setDataSet(data::RecordSet* recordSet)
{
    if (recordSet == dataSet())
        return;
    if (data::RecordSet* rows = dataSet())
        rows->unsubscribe(subscription_);
    recordSet_ = recordSet;
    // The token expires with the record set, so dataSet() turns null and the destructor does not
    // unsubscribe from a dead object.
    alive_ = recordSet ? recordSet->lifetime() : std::weak_ptr<const void>();
    subscription_ = -1;
    if (recordSet_)
        subscription_ = recordSet_->subscribe(
            [this](data::Notification what, int row, int field) { onNotification(what, row, field); });
    emit notified(data::Notification::DataReplaced, -1, -1);
    emit stateChanged();
    emit dataChanged(-1);
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit notified(data::Notification::DataReplaced, -1, -1);
    emit stateChanged();
    emit dataChanged(-1);
}

bool DataSource::usable() const
{
    return enabled_ && dataSet() && recordSet_->active();
}

data::DataSetState DataSource::state() const
{
    return usable() ? recordSet_->state() : data::DataSetState::Inactive;
}

bool DataSource::edit()
{
    if (!usable())
        return false;
    // A record set already editing counts as success even with autoEdit off; the flag only governs
    // starting an edit from Browse.
    if (recordSet_->editing())
        return true;
    if (!autoEdit || recordSet_->state() != data::DataSetState::Browse)
        return false;
    recordSet_->edit();
    return recordSet_->editing();
}

void DataSource::onNotification(data::Notification what, int row, int field)
{
    // Nothing is kept for later while disabled; setEnabled makes up for it with a full refresh.
    if (!enabled_)
        return;
    // Listeners of the raw notification run before those of the derived signals.
    emit notified(what, row, field);
    switch (what) {
    case data::Notification::StateChanged:
        emit stateChanged();
        emit dataChanged(-1);
        break;
    case data::Notification::Opened:
    case data::Notification::Closed:
        emit stateChanged();
        emit dataChanged(-1);
        break;
    case data::Notification::Scrolled:
        emit scrolled();
        emit dataChanged(-1);
        break;
    case data::Notification::FieldChanged:
        emit dataChanged(field);
        break;
    case data::Notification::DataReplaced:
    case data::Notification::RowChanged:
    case data::Notification::RowInserted:
    case data::Notification::RowRemoved:
        emit dataChanged(-1);
        break;
    }
}

}  // namespace host
