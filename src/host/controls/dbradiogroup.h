#pragma once
// The bound radio group: a group box with one radio button per item; the field holds the value
// of the checked item (`values`, or the item's caption when no values are given). A value that
// is no item's checks none.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace host {

class DataSource;
class FieldLink;

class DBRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(QStringList values READ values WRITE setValues)
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items);
    const QStringList& values() const { return values_; }
    void setValues(const QStringList& values) { values_ = values; reload(); }

    /// -1 when none is checked.
    int itemIndex() const;
    void setItemIndex(int index);
    /// The value of the checked item ("" for none).
    QString value() const;

signals:
    void changed();
    void exit();

private:
    void reload();
    void onClicked(int index);
    QString valueOf(int index) const;
    FieldLink* link_;
    QButtonGroup* buttons_;
    QVBoxLayout* layout_;
    QStringList items_, values_;
};

}  // namespace host
