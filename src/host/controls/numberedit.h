#pragma once
// The number edit: digits, one decimal comma and (when allowed) a leading minus; shows the value
// with thousands dots and its decimals when not focused ("1.234,50"). Bound to a number field
// or not; an empty edit is the value 0 unbound and null bound.

#include "host/controls/bound_line_edit.h"

namespace host {

class NumberEdit : public BoundLineEdit {
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(bool allowNegative READ allowNegative WRITE setAllowNegative)
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    bool allowNegative() const { return allowNegative_; }
    void setAllowNegative(bool on) { allowNegative_ = on; }

    double value() const;
    void setValue(double value);
    bool isEmpty() const;

protected:
    QString textFromField(const data::Field& field, bool editing) const override;
    bool acceptsKey(const QString& text) const override;
    void checkOnExit() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString format(double value, bool editing) const;
    int decimals_ = 2;
    bool allowNegative_ = false;
};

}  // namespace host
