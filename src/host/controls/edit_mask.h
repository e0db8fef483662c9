#pragma once
// Edit masks in the old toolkit's syntax, translated in this one place.
//
// An old mask has up to three parts separated by ";": the mask, "0" when literal characters are
// not stored with the value ("1" or absent: they are), and the blank character ("_" if absent):
// "99:99;0; " edits a time as 99:99 and stores "1230". Mask characters: 0 digit, 9 optional digit,
// # digit or sign, L letter, l optional letter, A letter or digit, a optional one, C any
// character, c optional one, > upper case, < lower case, <> no case change, \ the next character
// is a literal; every other character is a literal.

#include <QString>

namespace host {

struct EditMask {
    QString qtMask;          ///< for QLineEdit::setInputMask, with the blank after ";"
    bool storesLiterals = true;
    QChar blank = QLatin1Char('_');
    bool empty() const { return qtMask.isEmpty(); }

    static EditMask parse(const QString& oldMask);
    /// `shown` as QLineEdit::displayText() gives it under qtMask, as the value to store: the
    /// blanks of untyped positions dropped, literals dropped unless storesLiterals, trailing
    /// spaces trimmed; "" when nothing was typed.
    QString valueFromText(const QString& shown) const;
};

/// The old toolkit's FormatMaskText: `value` laid out under `oldMask` ("12345678901" under
/// PictPess("F") gives "123.456.789-01"). With a mask that stores literals the value is taken
/// as already laid out. An empty mask gives the value unchanged.
QString FormatMaskText(const QString& oldMask, const QString& value);

}  // namespace host
