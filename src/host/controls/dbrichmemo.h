#pragma once
// The bound rich-text memo: shows a memo field as formatted text when it holds HTML, as plain
// text otherwise; edits store plain text unless `richText` is set. With `richText` an edit
// stores HTML only when the text carries formatting (or would be read back as HTML), else the
// plain text, which other programs reading the column expect. Usually read-only (the client's
// observations).

#include <QTextEdit>

namespace host {

class DataSource;
class FieldLink;

class DBRichMemo : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool richText READ richText WRITE setRichText)
public:
    explicit DBRichMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;
    bool richText() const { return richText_; }
    /// What an edit stores: see above.
    QString storedText() const;
    void setRichText(bool on) { richText_ = on; }

signals:
    void exit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reload();
    void onChanged();
    FieldLink* link_;
    bool richText_ = false;
    bool loading_ = false;
};

}  // namespace host
