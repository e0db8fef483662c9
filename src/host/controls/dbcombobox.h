#pragma once
// The bound combo box: the field holds the chosen item's value (`values`, or its text when no
// values are given). Choosing puts a browsing record set into edit.

#include <QComboBox>
#include <QStringList>

namespace host {

class DataSource;
class FieldLink;

class DBComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QStringList values READ values WRITE setValues)
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;
    const QStringList& values() const { return values_; }
    void setValues(const QStringList& values) { values_ = values; reload(); }
    /// The value of the current item ("" for none).
    QString value() const;

signals:
    void exit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reload();
    void onActivated(int index);
    QString valueOf(int index) const;
    FieldLink* link_;
    QStringList values_;
    bool loading_ = false;
};

}  // namespace host
