/*
 * Converts masks of the old syntax to Qt input masks and moves values in and out of masked text.
 * Both parse and FormatMaskText begin with split, which separates the mask from its two options.
 * valueFromText then works on the translated mask, walking it in step with the shown text, while
 * FormatMaskText lays a value out from the old mask directly and needs no Qt mask.
 */
#include "host/controls/edit_mask.h"

#include <QStringList>

namespace host {

namespace {

/// Qt mask character for an old one, or a null QChar for a literal.
QChar qtMaskChar(QChar c)
{
    // The digits swap roles: the old 0 is a required digit, which Qt writes as 9, and the old
    // optional 9 is Qt's 0. Likewise the old L becomes A, and the old A becomes N.
    switch (c.unicode()) {
    case '0': return QLatin1Char('9');
    case '9': return QLatin1Char('0');
    case '#': return QLatin1Char('#');
    case 'L': return QLatin1Char('A');
    case 'l': return QLatin1Char('a');
    case 'A': return QLatin1Char('N');
    case 'a': return QLatin1Char('n');
    case 'C': return QLatin1Char('X');
    case 'c': return QLatin1Char('x');
    default: return QChar();
    }
}

bool isOldMaskChar(QChar c)
{
    return !qtMaskChar(c).isNull();
}

/// Characters Qt reads as mask or meta characters, which a literal must escape.
bool needsEscape(QChar c)
{
    // Some of these are plain literals in an old mask but not in Qt: an old "D" has to become
    // "\D", or Qt would expect a digit there.
    return QStringLiteral("AaNnXx9D0dHhBb#><!\\[]{}").contains(c);
}

struct Parts {
    QString mask;
    bool storesLiterals = true;
    QChar blank = QLatin1Char('_');
};

Parts split(const QString& oldMask)
{
    Parts p;
    // The blank is the last part and may itself be ";" or a space: split from the right.
    const qsizetype last = oldMask.lastIndexOf(QLatin1Char(';'));
    // With fewer than two separators, or nothing after the last, the blank stays "_". "00/00;0"
    // gives mask "00/00" with literals not stored.
    if (last < 0 || last == oldMask.size() - 1 || oldMask.count(QLatin1Char(';')) < 2) {
        const qsizetype first = oldMask.indexOf(QLatin1Char(';'));
        p.mask = first < 0 ? oldMask : oldMask.left(first);
        if (first >= 0)
            p.storesLiterals = oldMask.mid(first + 1, 1) != QLatin1String("0");
        return p;
    }
    // "99:99;0; " splits into head "99:99;0" and a space as blank, then the head into "99:99" and
    // "0".
    const QString head = oldMask.left(last);
    p.blank = oldMask.at(last + 1);
    const qsizetype middle = head.lastIndexOf(QLatin1Char(';'));
    p.mask = head.left(middle);
    p.storesLiterals = head.mid(middle + 1) != QLatin1String("0");
    return p;
}

}  // namespace

EditMask EditMask::parse(const QString& oldMask)
{
    EditMask out;
    if (oldMask.isEmpty())
        return out;
    const Parts p = split(oldMask);
    out.storesLiterals = p.storesLiterals;
    out.blank = p.blank;
    QString qt;
    for (qsizetype i = 0; i < p.mask.size(); ++i) {
        const QChar c = p.mask.at(i);
        // The pair is copied whole, so "\9" stays a literal 9 and isn't translated to 0. A lone
        // backslash at the end falls to the last branch and becomes an escaped literal.
        if (c == QLatin1Char('\\') && i + 1 < p.mask.size()) {
            qt += QLatin1Char('\\');
            qt += p.mask.at(++i);
        } else if (c == QLatin1Char('<') && i + 1 < p.mask.size() && p.mask.at(i + 1) == QLatin1Char('>')) {
            qt += QLatin1Char('!');
            ++i;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            qt += c;
        } else if (c == QLatin1Char('!') || c == QLatin1Char('_')) {
            // "!" (blanks trimmed) has no Qt counterpart; "_" is a blank placeholder in old masks.
            if (c == QLatin1Char('_'))
                qt += QLatin1Char(' ');
        } else if (isOldMaskChar(c)) {
            qt += qtMaskChar(c);
        } else {
            if (needsEscape(c))
                qt += QLatin1Char('\\');
            qt += c;
        }
    }
    // "00/00;1;_" ends up as "99/99;_".
    out.qtMask = qt + QLatin1Char(';') + out.blank;
    return out;
}

QString EditMask::valueFromText(const QString& shown) const
{
    if (qtMask.isEmpty())
        return shown;
    // displayText() holds one character per mask position: literals, typed characters and the
    // blank at untyped positions.
    const QString body = qtMask.left(qtMask.lastIndexOf(QLatin1Char(';')));
    QString value;
    bool typedAny = false;
    qsizetype t = 0;
    // i walks the mask and t the shown text. Case marks take up no shown character, so they
    // advance only i.
    for (qsizetype i = 0; i < body.size() && t < shown.size(); ++i) {
        QChar m = body.at(i);
        if (m == QLatin1Char('>') || m == QLatin1Char('<') || m == QLatin1Char('!'))
            continue;
        bool literal = true;
        if (m == QLatin1Char('\\') && i + 1 < body.size())
            m = body.at(++i);
        else
            literal = !QStringLiteral("AaNnXx90#").contains(m);
        const QChar c = shown.at(t++);
        if (literal) {
            if (storesLiterals)
                value += c;
            continue;
        }
        // For "99:99;0; " the shown "12:3 " gives "123"; with literals stored it gives "12:3".
        if (c == blank)
            continue;
        typedAny = true;
        value += c;
    }
    // Literals alone don't count as input: an untouched "  :  " gives "" and not ":".
    if (!typedAny)
        return {};
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    return value;
}

QString FormatMaskText(const QString& oldMask, const QString& value)
{
    if (oldMask.isEmpty())
        return value;
    const Parts p = split(oldMask);
    if (p.storesLiterals)
        return value;
    QString out;
    qsizetype v = 0;
    for (qsizetype i = 0; i < p.mask.size(); ++i) {
        const QChar c = p.mask.at(i);
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < p.mask.size()) {
            out += p.mask.at(++i);
        } else if (isOldMaskChar(c)) {
            // Positions beyond the value's end show the blank: "123" under "00/00;0;_" gives
            // "12/3_".
            out += v < value.size() ? value.at(v++) : p.blank;
        } else {
            out += c;
        }
    }
    // Characters beyond the last position are appended, not lost: "12345" under the same mask
    // gives "12/345".
    if (v < value.size())
        out += value.mid(v);
    return out;
}

}  // namespace host
