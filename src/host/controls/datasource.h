#pragma once
// The link between a record set and the controls bound to it (the suite's data source).
//
// A DataSource watches one record set and turns its notifications into Qt signals; controls
// never subscribe to a record set themselves. It does not own the record set. While disabled
// the controls show nothing and edit nothing, as when the record set is closed.

#include "data/record_set.h"

#include <QObject>

#include <memory>

namespace host {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(data::RecordSet* recordSet, QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(data::RecordSet* recordSet);
    /// The record set, or null when none is set or it was destroyed.
    data::RecordSet* dataSet() const { return alive_.expired() ? nullptr : recordSet_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Puts a browsing record set into edit when a control starts changing a value; true when the
    /// record set is editing afterwards. Errors of the before-edit event go on to the caller.
    bool autoEdit = true;
    bool edit();

    /// The record set's state; Inactive when there is none, it is closed or the source is disabled.
    data::DataSetState state() const;
    /// Active, enabled and with a record set.
    bool usable() const;

signals:
    void stateChanged();
    /// A value of the current row changed: `field` is its index, -1 for the whole row (scroll,
    /// post, cancel, data replaced).
    void dataChanged(int field);
    void scrolled();
    /// Every notification as the record set gave it (grids follow rows with it).
    void notified(data::Notification what, int row, int field);

private:
    void onNotification(data::Notification what, int row, int field);
    data::RecordSet* recordSet_ = nullptr;
    std::weak_ptr<const void> alive_;
    int subscription_ = -1;
    bool enabled_ = true;
};

}  // namespace host
