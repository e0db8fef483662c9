#pragma once
// The bound memo: plain text of a memo or text field, several lines. Typing puts a browsing
// record set into edit; each change is stored at once; leaving emits `exit`.

#include <QPlainTextEdit>

namespace data {
class Field;
}

namespace host {

class DataSource;
class FieldLink;

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;
    /// 0: the field's size, or no limit for a memo field.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }

signals:
    void exit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void reload();
    void onChanged();
    int limit() const;
    FieldLink* link_;
    int maxLength_ = 0;
    bool loading_ = false;
};

}  // namespace host
