/*
 * Pads, looks up and copies codes of the order header for the validators and search buttons that
 * call it. checkHeaderCode needs the header already in edit, because it writes to its fields,
 * while copyChosenRow starts the edit itself.
 */
#include "header_code.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"

#include "data/record_set.h"
#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/bound_line_edit.h"

namespace ore00200 {

QString headerText(const EncomendaContext& context, const char* field) {
    const std::string text = context.cdsOrcaEvento.field(field).asString();
    const std::string_view kept = data::text_util::withoutTrailingBlanks(text);
    return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

void checkHeaderCode(EncomendaContext& context, const HeaderCode& code, bool required,
                     const std::function<bool(const QString&)>& lookUp) {
    data::RecordSet& header = context.cdsOrcaEvento;
    try {
        const QString typed = headerText(context, code.field);
        const QString padded = code.width > 0 ? host::Ajusta(typed, code.width) : typed.trimmed();
        // The field is written only when padding or trimming altered it: with width 4, "12" is
        // stored as "0012", while "0012" is left alone.
        if (padded != typed) header.field(code.field).setValue(padded.toStdString());
        if (padded.isEmpty()) {
            if (required) context.fail(code.edit, code.emptyKey);
            return;
        }
        if (!lookUp(padded)) {
            if (code.nameField) header.field(code.nameField).clear();
            context.fail(code.edit, code.unknownKey);
        }
    } catch (...) {
        // This also covers an error thrown inside lookUp, such as a failed query, which may not
        // have moved the focus.
        context.window.focusControl(code.edit);
        throw;
    }
}

void copyChosenRow(EncomendaContext& context, const data::RecordSet& chosen, std::initializer_list<FieldCopy> fields) {
    data::RecordSet& header = context.cdsOrcaEvento;
    if (!header.editing()) header.edit();
    for (const FieldCopy& copy : fields) header.field(copy.header).setValue(chosen.field(copy.chosen).value());
}

}  // namespace ore00200
