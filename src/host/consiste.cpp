/*
 * Gives the screens shared helpers for registration numbers, decimal rounding, hour-and-minute
 * sums, grid look-ups and server answers. Ajusta_Inscricao cleans and classifies a typed number,
 * padding it through Ajusta, and the kind it sets is the one PictPess turns into a mask for
 * MaskedRegistration. Invalid times and failed answers surface as AbortError, while arguments a
 * caller should never pass throw std::invalid_argument. The functions keep no state of their own.
 */
#include "host/consiste.h"

#include "data/record_set.h"
#include "host/controls/dbgrid.h"
#include "host/controls/edit_mask.h"
#include "host/error_path.h"

#include <QLineEdit>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace host {

bool EmptyString(const QString& s)
{
    return s.trimmed().isEmpty();
}

QString Ajusta(const QString& s, int n)
{
    const QString text = s.trimmed();
    if (text.isEmpty())
        return {};
    // Returning here also keeps the fill count below positive, even for a zero or negative n.
    if (text.size() >= n)
        return text;
    return QString(n - text.size(), QLatin1Char('0')) + text;
}

double RoundDec(double x, int decimals)
{
    if (decimals < 0 || decimals > 9)
        throw std::invalid_argument("RoundDec: casas decimais fora de 0 a 9");
    // Infinities and NaN have no decimal digits to split, so they go back as they came.
    if (!std::isfinite(x))
        return x;
    // 15 significant digits: the number as it was written, without the binary tail.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    const std::string text(buf);
    const auto ePos = text.find('e');
    // The separator is dropped by position, so a locale that prints a comma works as well. 10.005
    // prints as 1.00050000000000e+01 and leaves the digits 10005 followed by ten zeros.
    std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);  // d.dddd -> dddd
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    // digits[i] has the weight 10^(exponent - i); keep those down to 10^-decimals.
    const int keep = exponent + decimals + 1;
    // With keep at 0 the first digit sits just past the last place and alone decides: 0.005 to 2
    // places gives 0.01. Below 0 the number is too small to round up, and a zero with the sign of
    // x results.
    if (keep <= 0)
        return keep == 0 && digits[0] >= '5' ? std::copysign(std::pow(10.0, -decimals), x) : std::copysign(0.0, x);
    // All 15 digits lie at or above the last place, so there is nothing to round.
    if (keep >= static_cast<int>(digits.size()))
        return x;
    // For 10.005 to 2 places keep is 1 + 2 + 1 = 4; the digit at index 4 is 5, so 1000 becomes
    // 1001.
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        // Every kept digit was a 9, so the carry needs a new leading digit: 9.995 to 2 places goes
        // from 999 to 000 to 1000, read back as 10.00.
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    // Reading a whole number with an exponent, such as 1001e-2, gives the double nearest to the
    // decimal result and needs no locale separator.
    return std::copysign(std::strtod((kept + "e-" + std::to_string(decimals)).c_str(), nullptr), x);
}

QString PictPess(const QString& kind)
{
    if (kind == QLatin1String("F"))
        return QStringLiteral("999.999.999-99;0;_");
    if (kind == QLatin1String("J"))
        return QStringLiteral("99.999.999/9999-99;0;_");
    return {};
}

std::string MaskedRegistration(const data::Field& field, bool)
{
    // The kind is trimmed because PictPess compares it exactly; a padded "F " would get no mask.
    const QString kind = QString::fromStdString(field.recordSet().field("IDTPIJURCLIE").asString()).trimmed();
    return FormatMaskText(PictPess(kind), QString::fromStdString(field.asString())).toStdString();
}

void Ajusta_Inscricao(QString& number, QString& kind)
{
    QString digits;
    // Starts at 1 to skip the party letter. isDigit also accepts digits of other scripts, hence
    // the limit to ASCII.
    for (qsizetype i = 1; i < number.size(); ++i)
        if (number.at(i).isDigit() && number.at(i).unicode() < 128)
            digits += number.at(i);
    if (digits.isEmpty()) {
        number.clear();
        kind.clear();
    } else if (digits.size() <= 11) {
        number = Ajusta(digits, 11);
        kind = QStringLiteral("F");
    } else if (digits.size() <= 14) {
        number = Ajusta(digits, 14);
        kind = QStringLiteral("J");
    } else {
        number = digits;
        kind.clear();
    }
}

namespace {

/// "hhnn" (any number of hour digits) as minutes; blank is 0.
long long minutesOf(const QString& text, bool isTimeOfDay)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool digitsOnly = true;
    for (QChar c : t)
        digitsOnly = digitsOnly && c.isDigit() && c.unicode() < 128;
    const TMessages& m = hostMessages();
    const QString key = isTimeOfDay ? QStringLiteral("HORA_INV") : QStringLiteral("DURACAO_INV");
    // Nine characters leave at most seven hour digits, so the later sums in seconds stay far
    // inside 64 bits.
    if (!digitsOnly || t.size() > 9 || (isTimeOfDay && t.size() > 4))
        throw AbortError(m.Format(key, {text}));
    // Padding to three leaves at least one digit for the hours: "5" becomes "005", 5 minutes, and
    // "130" is 1 hour 30, or 90 minutes.
    const QString padded = t.size() < 3 ? QString(3 - t.size(), QLatin1Char('0')) + t : t;
    const long long hours = padded.left(padded.size() - 2).toLongLong();
    const long long minutes = padded.right(2).toLongLong();
    if (minutes > 59 || (isTimeOfDay && hours > 23))
        throw AbortError(m.Format(key, {text}));
    return hours * 60 + minutes;
}

}  // namespace

data::DateTime SomaHtoD(const QString& duration, const QString& time, data::Date date)
{
    const long long start = minutesOf(time, true);
    const long long span = minutesOf(duration, false);
    const long long dayStart = static_cast<long long>(date.days) * 86400;
    // A sum past midnight runs into the following days: "2330" plus "100" is 1470 minutes, 00:30
    // of the next day.
    return data::DateTime{dayStart + (start + span) * 60};
}

void SetChildEnabled(QWidget* container, bool enabled)
{
    if (!container)
        return;
    // The search is recursive, so enabling also overrides nested widgets that were disabled one by
    // one.
    for (QWidget* child : container->findChildren<QWidget*>())
        child->setEnabled(enabled);
}

int IndiceCol(const DBGrid& grid, const QString& fieldName)
{
    const auto& columns = grid.gridModel().columns();
    // When several columns show the same field, the first one is returned.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString GridText(const DBGrid& grid, const QString& fieldName, int mode)
{
    // Only the selected field can have unsaved typing, so its text comes from the grid's editor;
    // other fields are read from the record set.
    if (grid.selectedField().compare(fieldName, Qt::CaseInsensitive) == 0)
        return mode == 1 ? grid.editorTextBeforeKey() : grid.editorText();
    const data::RecordSet* rows = grid.gridModel().recordSet();
    if (!rows || !rows->active() || rows->isEmpty())
        return {};
    const data::Field* field = const_cast<data::RecordSet*>(rows)->findField(fieldName.toStdString());
    return field ? QString::fromStdString(field->editText()) : QString();
}

bool CheckResultServ(const rpc::Answer& answer, bool raise, int index, rpc::Variant& data)
{
    // Checked before the answer, so a wrong index throws even when the server call failed.
    if (index != 0)
        throw std::invalid_argument("CheckResultServ: só o índice 0 (a resposta inteira) é definido");
    if (!answer.ok()) {
        if (raise)
            throw AbortError(QString::fromStdString(*answer.error));
        // data is left untouched on failure, so callers must test the result before using it.
        return false;
    }
    data = answer.result;
    return true;
}

}  // namespace host
