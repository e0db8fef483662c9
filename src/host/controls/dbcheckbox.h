#pragma once
// The bound check box: checked when the field holds `valueChecked` ("S" by default), unchecked
// for `valueUnchecked` ("N"); clicking puts a browsing record set into edit and stores the value.

#include <QCheckBox>

namespace host {

class DataSource;
class FieldLink;

class DBCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString valueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString valueUnchecked READ valueUnchecked WRITE setValueUnchecked)
public:
    explicit DBCheckBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;
    const QString& valueChecked() const { return checked_; }
    void setValueChecked(QString value) { checked_ = std::move(value); }
    const QString& valueUnchecked() const { return unchecked_; }
    void setValueUnchecked(QString value) { unchecked_ = std::move(value); }

signals:
    void exit();

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reload();
    FieldLink* link_;
    QString checked_ = QStringLiteral("S");
    QString unchecked_ = QStringLiteral("N");
};

}  // namespace host
