#pragma once
// The base screen's navigator: first, prior, next and last row of a data source, and a caption
// that shows one field of the current row (a screen's label of the current record).
//
// The caption has room for about 40 average characters; its tooltip holds the whole text.
// The buttons follow the cursor and the state: none is usable while the record set is closed,
// empty or editing; first and prior are off on the first row, next and last on the last.

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace host {

class DataSource;

class DBNavigator : public QWidget {
    Q_OBJECT

public:
    enum class Button { First, Prior, Next, Last };
    Q_ENUM(Button)

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    /// The field whose display text is the caption; empty for no caption.
    void setCaptionField(const QString& fieldName);
    QString caption() const;

    QToolButton* button(Button which) const;
    /// Moves as the button does (also what a click runs), then emits clicked.
    void press(Button which);

    /// The caption's room, in average characters of its font.
    static constexpr int captionChars = 40;

signals:
    void clicked(host::DBNavigator::Button which);

protected:
    void changeEvent(QEvent* event) override;

private:
    void sizeCaption();
    DataSource* source_ = nullptr;
    QString captionField_;
    QToolButton* buttons_[4] = {};
    QLabel* caption_ = nullptr;
    void refresh();
};

}  // namespace host
