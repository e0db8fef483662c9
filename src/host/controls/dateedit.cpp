/*
 * Adds date handling to the bound line edit: text is read with parseDate and written with
 * formatDate, whether it comes from typing, the field or the calendar. An empty text is a valid
 * "no date", while an unreadable one raises AbortError when it is stored or the edit is left.
 */
#include "host/controls/dateedit.h"

#include "data/number_format.h"
#include "data/record_set.h"
#include "host/controls/field_link.h"
#include "host/conversions.h"
#include "host/error_path.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QDialog>

namespace host {

namespace {
const char* const dayNames[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                "quinta-feira", "sexta-feira", "sábado"};
}

DateEdit::DateEdit(QWidget* parent) : BoundLineEdit(parent)
{
    followsFieldMask = false;
    setEditMask(QStringLiteral("99/99/9999;1;_"));
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendarAction"));
    // What the icon's button is called by a screen reader and in its tooltip.
    calendar->setText(QStringLiteral("Calendário"));
    connect(calendar, &QAction::triggered, this, &DateEdit::openCalendar);
    // textChanged also fires for text set by code, so the tool tip and dateChanged follow SetDate
    // as well as typing.
    connect(this, &QLineEdit::textChanged, this, [this] {
        updateToolTip();
        emit dateChanged();
    });
}

QString DateEdit::weekDayName(int weekDay)
{
    return weekDay >= 0 && weekDay < 7 ? QString::fromUtf8(dayNames[weekDay]) : QString();
}

bool DateEdit::isEmpty() const
{
    return Text().isEmpty();
}

// Gives nullopt both for an empty edit and for an unreadable text; IsDateValid tells them apart by
// asking isEmpty() first.
std::optional<data::Date> DateEdit::GetDate() const
{
    const QString text = Text();
    if (text.isEmpty())
        return std::nullopt;
    return data::parseDate(text.toStdString());
}

bool DateEdit::IsDateValid() const
{
    return isEmpty() || GetDate().has_value();
}

QDate DateEdit::date() const
{
    return toQDate(GetDate());
}

void DateEdit::SetDate(std::optional<data::Date> value)
{
    setValueText(value ? QString::fromStdString(data::formatDate(*value)) : QString());
}

void DateEdit::setDate(const QDate& value)
{
    SetDate(fromQDate(value));
}

void DateEdit::CheckValidDate() const
{
    if (!IsDateValid())
        throw AbortError(hostMessages().Msg(QStringLiteral("DATA_INV")));
}

QString DateEdit::textFromField(const data::Field& field, bool) const
{
    const auto d = field.asDate();
    return d ? QString::fromStdString(data::formatDate(*d)) : QString();
}

void DateEdit::textToField(data::Field& field, const QString& text)
{
    if (text.isEmpty()) {
        field.clear();
        return;
    }
    const auto d = data::parseDate(text.toStdString());
    if (!d)
        throw AbortError(hostMessages().Msg(QStringLiteral("DATA_INV")));
    // The edit shows no time, so the old one is kept: a field at 14:30:00 has 52200 seconds of
    // day, which are added to the new day's seconds. The cast comes before the multiplication
    // because 32 bits overflow beyond 24855 days.
    if (field.def().type == data::FieldType::DateTime) {
        const auto old = field.asDateTime();
        field.setValue(data::DateTime{static_cast<std::int64_t>(d->days) * 86400 + (old ? old->secondsOfDay() : 0)});
    } else {
        field.setValue(*d);
    }
}

void DateEdit::checkOnExit()
{
    CheckValidDate();
}

void DateEdit::updateToolTip()
{
    const auto d = GetDate();
    setToolTip(d ? weekDayName(d->weekDay()) : QString());
}

void DateEdit::openCalendar()
{
    if (isReadOnly() || (link().bound() && !link().canModify()))
        return;
    QDialog popup(this, Qt::Popup);
    auto* layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(&popup);
    calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    if (date().isValid())
        calendar->setSelectedDate(date());
    layout->addWidget(calendar);
    // The record set goes into edit before the text changes; when that fails, the popup stays open
    // and the date is untouched.
    connect(calendar, &QCalendarWidget::activated, &popup, [&](QDate chosen) {
        if (link().bound() && !runGuarded([this] { link().edit(); }))
            return;
        setDate(chosen);
        // Text set by code does not emit textEdited, so it is emitted here to make the choice
        // count as typing.
        emit textEdited(text());
        popup.accept();
    });
    popup.move(mapToGlobal(QPoint(0, height())));
    DialogHook::exec(popup);
}

}  // namespace host
