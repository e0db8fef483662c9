#pragma once
// The suite's everyday helpers (unit Consiste of the old host), with the rules a Brazilian user
// expects where the screens leave them to the host:
//
// - Registration numbers (NRINSJURCLIE) are of two kinds (IDTPIJURCLIE): "F", a person's CPF of
//   11 digits shown as 999.999.999-99, and "J", a company's CNPJ of 14 digits shown as
//   99.999.999/9999-99. Numbers are stored as digits only, zero-padded to their kind's width.
// - Money is rounded half away from zero at the decimal place, on the number as it is written
//   in decimal (10,005 rounds to 10,01 although the double just below it is stored).
// - Durations are written "hhnn": the last two digits are minutes, everything before them hours
//   ("4800" is 48 hours); SomaHtoD adds them by the calendar, with no time zone.

#include "data/value.h"
#include "rpc/answer.h"

#include <QString>

#include <string>

namespace data {
class Field;
}

class QWidget;

namespace host {

class DBGrid;

/// True for an empty text or one of blanks only.
bool EmptyString(const QString& s);

/// `s` without surrounding blanks, right-aligned in `n` characters with zeros on the left
/// ("5", 4 gives "0005"). An empty or blank `s` gives "". A text longer than `n` is returned
/// unchanged: cutting it would turn a wrong code into another, existing one.
QString Ajusta(const QString& s, int n);

/// `x` rounded half away from zero to `decimals` places (0 to 9).
double RoundDec(double x, int decimals);

/// The edit mask (old toolkit syntax, literals not stored) of registration kind `kind`: "F" and
/// "J" as above; "" for any other kind, so that its number shows as stored.
QString PictPess(const QString& kind);
/// Get-text of a registration-number field (NRINSJURCLIE) whose row carries its kind
/// (IDTPIJURCLIE): the number under the mask of that kind.
std::string MaskedRegistration(const data::Field& field, bool forDisplay);

/// Splits a registration number. On entry `number` holds the party letter ("C" for a client)
/// followed by the digits typed; on return it holds the number to store and `kind` its kind:
/// up to 11 digits a CPF ("F", padded to 11), 12 to 14 a CNPJ ("J", padded to 14). No digits
/// gives an empty number and kind; more than 14 digits keeps them with an empty kind, a number
/// no client has. Characters other than digits after the letter are dropped.
void Ajusta_Inscricao(QString& number, QString& kind);

/// `date` at `time` ("hhnn") plus `duration` ("hhnn", any number of hour digits). Blank texts
/// count as 0. Throws AbortError for text that is not digits or a time past 23:59.
data::DateTime SomaHtoD(const QString& duration, const QString& time, data::Date date);

/// Enables or disables every widget inside `container` (not the container itself).
void SetChildEnabled(QWidget* container, bool enabled);

/// The index of the grid's column showing `fieldName` (case-insensitive), or -1.
int IndiceCol(const DBGrid& grid, const QString& fieldName);

/// The text of `fieldName`'s cell in the grid while it is being edited (the field's edit text
/// when no editor is open on it). Mode 0: the whole text. Mode 1: the text a typed key would
/// join: the selected part of the editor's text removed, since a key replaces the selection.
/// A field that is not the grid's selected one gives its edit text in both modes.
QString GridText(const DBGrid& grid, const QString& fieldName, int mode);

/// The suite's server-result check. A failed answer raises AbortError with the server's text
/// when `raise` is set, else returns false; a good one puts its payload in `data` and returns
/// true. `index` must be 0 (the whole payload); other values throw std::invalid_argument.
bool CheckResultServ(const rpc::Answer& answer, bool raise, int index, rpc::Variant& data);

}  // namespace host
