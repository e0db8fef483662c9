/*
 * Reads record-set texts for the item code with the blanks around them removed, from a field, from
 * a row by position or from the screen parameters.
 */
#include "item_fields.h"

#include "order_window/encomenda_context.h"

#include "data/record_set.h"
#include "data/text_util.h"

namespace ore00200 {

QString trimmedText(const data::Field& field) {
    return QString::fromStdString(std::string(data::text_util::trimmed(field.asString())));
}

QString trimmedAt(const data::RecordSet& rows, int position, const char* field) {
    return QString::fromStdString(
        std::string(data::text_util::trimmed(rows.valueAt(position, rows.field(field).index()).toString())));
}

// An inactive or empty parameter set gives an empty string, so callers can compare without
// checking first.
QString parametro(const EncomendaContext& context, const char* field) {
    const data::RecordSet& parameters = context.cdsParamOrcaEve;
    return parameters.active() && !parameters.isEmpty() ? trimmedText(parameters.field(field)) : QString();
}

}  // namespace ore00200
