#pragma once
// How the item parts read the texts they compare: a field's text without the blanks around it,
// and a screen parameter (cdsParamOrcaEve) as such a text.

#include <QString>

namespace data {
class Field;
class RecordSet;
}

namespace ore00200 {

struct EncomendaContext;

/// The field's text without surrounding blanks (fixed-length fields come padded).
QString trimmedText(const data::Field& field);
/// The text of `field` in the visible row `position` of `rows`, read without moving the cursor.
QString trimmedAt(const data::RecordSet& rows, int position, const char* field);
/// A screen parameter of the branch's last load; empty before the first load.
QString parametro(const EncomendaContext& context, const char* field);

}  // namespace ore00200
