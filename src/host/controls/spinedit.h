#pragma once
// The spin edit: an integer with up and down steps, bound to a number field or not.

#include <QSpinBox>

namespace host {

class DataSource;
class FieldLink;

class SpinEdit : public QSpinBox {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

signals:
    void exit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reload();
    void onValueChanged(int value);
    FieldLink* link_;
    bool loading_ = false;
};

}  // namespace host
