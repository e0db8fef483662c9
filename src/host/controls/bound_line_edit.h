#pragma once
// The one-line edit that every bound edit builds on (DBEdit, MaskEdit, DateEdit, NumberEdit).
//
// Bound (data source and field set) it shows the field's display text, and its edit text while
// focused; typing puts a browsing record set into edit; text fields take each change at once, and
// numbers and dates as soon as the text reads as one (so a post made by code never misses what
// was typed); leaving the control stores the text, then emits `exit` for the screen's validator.
// An abort there, or a text that is no valid value, brings the focus back and shows one message.
// Unbound it is a plain edit with the same mask, case and exit behaviour.

#include "host/controls/edit_mask.h"

#include <QLineEdit>
#include <QString>

namespace data {
class Field;
}

namespace host {

class DataSource;
class FieldLink;

class BoundLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString editMask READ editMask WRITE setEditMask)
    Q_PROPERTY(bool upperCase READ upperCase WRITE setUpperCase)
public:
    explicit BoundLineEdit(QWidget* parent = nullptr);
    ~BoundLineEdit() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;
    /// The bound field when the source is usable; else nullptr.
    data::Field* field() const;

    /// The mask in the old toolkit's syntax (edit_mask.h); "" for none.
    void setEditMask(const QString& oldMask);
    const QString& editMask() const { return oldMask_; }
    bool upperCase() const { return upperCase_; }
    void setUpperCase(bool on) { upperCase_ = on; }

    /// The value as stored: under a mask without literals the bare characters; "" when nothing
    /// was typed. Use this, not text(), to test for an empty edit.
    QString Text() const;
    /// Shows `value` (as stored) in the edit, laid out by the mask.
    void setValueText(const QString& value);

    /// Stores the edit's text into the bound field now, when it was typed into (what leaving the
    /// control does). Throws for a text that is no valid value of the field.
    void updateRecord();

signals:
    /// The focus moved to another control of the window; connect the field's validator here.
    void exit();
    /// The control received the focus.
    void enter();

protected:
    /// The text the control shows for the field, focused (`editing`) or not.
    virtual QString textFromField(const data::Field& field, bool editing) const;
    /// Stores `text` in the field; throws data::DataError for an invalid one.
    virtual void textToField(data::Field& field, const QString& text);
    /// Whether a key may be typed at all (number and date edits filter here).
    virtual bool acceptsKey(const QString& text) const;
    /// Called with the focus leaving, before `exit`: the date and number edits check their text.
    virtual void checkOnExit() {}

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    FieldLink& link() const { return *link_; }
    void reload();
    /// DBEdit takes the field's edit mask; MaskEdit keeps its own.
    bool followsFieldMask = true;

private:
    /// Sets the mask and lays the current value out under it.
    void applyMask(const QString& oldMask);
    void onTextEdited(const QString& text);
    void startEmptyMaskAtFirstPosition();
    bool isTextField() const;
    FieldLink* link_;
    QString oldMask_;
    EditMask mask_;
    bool upperCase_ = false;
    bool modified_ = false;  ///< typed into since the field was last shown
};

}  // namespace host
