#pragma once
// The date edit (dd/mm/yyyy), bound to a date field or not.
//
// An empty edit is the date 0 (no date): GetDate() gives nullopt and a null field value. The
// tool button opens a calendar with Portuguese day names; the tool tip names the week day of the
// date shown. Leaving the edit checks its date: a text that is no date is refused with "Data
// inválida." and the focus stays.

#include "host/controls/bound_line_edit.h"

#include <QDate>

#include <optional>

namespace data {
struct Date;
}

namespace host {

class DateEdit : public BoundLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    /// Nothing typed: the date 0.
    bool isEmpty() const;
    /// True for an empty edit or a real date.
    bool IsDateValid() const;
    /// The date shown; nullopt for the date 0 and for an invalid text.
    std::optional<data::Date> GetDate() const;
    QDate date() const;
    /// nullopt (or a null QDate) clears the edit.
    void SetDate(std::optional<data::Date> date);
    void setDate(const QDate& date);
    /// Raises AbortError("Data inválida.") when the text is not empty and no date.
    void CheckValidDate() const;

    /// "domingo", "segunda-feira", ... for 0 = Sunday.
    static QString weekDayName(int weekDay);

signals:
    void dateChanged();

protected:
    QString textFromField(const data::Field& field, bool editing) const override;
    void textToField(data::Field& field, const QString& text) override;
    void checkOnExit() override;

private:
    void openCalendar();
    void updateToolTip();
};

}  // namespace host
