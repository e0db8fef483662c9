#pragma once
// One control's binding to one field of a data source (the suite's field data link): follows
// the source, finds the field by name, and tells its control when to reload its value.

#include "host/controls/datasource.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace data {
class Field;
}

namespace host {

class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }

    /// True when a data source and a field name are set (the control is a bound one).
    bool bound() const;
    /// The field, when the source is usable and holds it; else nullptr.
    data::Field* field() const;
    /// The record set is editing (edit or insert).
    bool editing() const;
    /// Whether the user may change the value now or after an automatic edit.
    bool canModify() const;
    /// Puts the record set into edit if needed; false when that is not possible. Errors of the
    /// before-edit event go on to the caller.
    bool edit();

    /// While a control writes its value into the field, the reload it would cause is skipped.
    bool writing = false;

signals:
    /// The control should show the field's value again.
    void reload();
    void stateChanged();

private:
    void onDataChanged(int field);
    QPointer<DataSource> source_;
    QString fieldName_;
};

}  // namespace host
