/*
 * Shows a number in two forms, with thousands grouping for display and without it while editing. A
 * bound edit gets its text through textFromField; an unbound one switches form itself, in
 * focusInEvent and checkOnExit. Typed keys are filtered one by one, and the whole text is parsed
 * again on exit.
 */
#include "host/controls/numberedit.h"

#include "data/number_format.h"
#include "data/record_set.h"
#include "host/controls/field_link.h"
#include "host/error_path.h"

#include <QFocusEvent>

#include <algorithm>

namespace host {

NumberEdit::NumberEdit(QWidget* parent) : BoundLineEdit(parent)
{
    followsFieldMask = false;
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void NumberEdit::setDecimals(int decimals)
{
    decimals_ = std::clamp(decimals, 0, 9);
}

QString NumberEdit::format(double number, bool editing) const
{
    // With 2 decimals the pattern is "0.00" for editing and "#,##0.00" for display.
    std::string pattern = editing ? "0" : "#,##0";
    if (decimals_ > 0)
        pattern += "." + std::string(static_cast<std::size_t>(decimals_), '0');
    return QString::fromStdString(data::formatNumber(number, pattern));
}

bool NumberEdit::isEmpty() const
{
    return Text().trimmed().isEmpty();
}

double NumberEdit::value() const
{
    // Empty or unparsable text also gives 0, so isEmpty() is needed to tell a blank from a zero.
    return data::parseNumber(Text().toStdString()).value_or(0.0);
}

void NumberEdit::setValue(double number)
{
    setValueText(format(number, hasFocus()));
}

QString NumberEdit::textFromField(const data::Field& field, bool editing) const
{
    if (field.isNull())
        return {};
    return format(field.asFloat(), editing);
}

bool NumberEdit::acceptsKey(const QString& text) const
{
    // Needs non-empty text, as only its first character is judged.
    const QChar c = text.at(0);
    if (c.isDigit() && c.unicode() < 128)
        return true;
    // The key will replace the selection, so a separator inside it doesn't count: with ",5"
    // selected in "1,5" a new comma is accepted.
    const QString kept = hasSelectedText() ? QString(this->text()).remove(selectionStart(), selectedText().size())
                                           : this->text();
    if (c == QLatin1Char(','))
        return decimals_ > 0 && !kept.contains(QLatin1Char(','));
    if (c == QLatin1Char('-'))
        return allowNegative_ && !kept.contains(QLatin1Char('-')) && cursorPosition() == 0;
    return false;
}

void NumberEdit::checkOnExit()
{
    // Checked before the reformatting below, where value() would turn invalid text into 0.
    if (!isEmpty() && !data::parseNumber(Text().toStdString()))
        throw AbortError(hostMessages().Msg(QStringLiteral("NUM_INV")));
    if (!link().bound() && !isEmpty())
        setValueText(format(value(), false));
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    BoundLineEdit::focusInEvent(event);
    // The parse test leaves invalid text as typed instead of replacing it with a formatted 0.
    if (!link().bound() && !isEmpty() && data::parseNumber(Text().toStdString()))
        setValueText(format(value(), true));
}

}  // namespace host
