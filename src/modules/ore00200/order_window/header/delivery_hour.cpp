/*
 * Turns a typed hour into four digits by padding its two halves apart, so "7" gives "0700".
 */
#include "delivery_hour.h"

#include "order_window/encomenda_context.h"

#include "host/consiste.h"

namespace ore00200 {

QString Ajusta_Hora(const EncomendaContext& context, const QString& text, QWidget* edit) {
    if (text.isEmpty()) return {};
    QString hours = QStringLiteral("00");
    QString minutes = QStringLiteral("00");
    const QString typedHours = host::Ajusta(text.mid(0, 2), 2);
    if (!typedHours.isEmpty()) hours = typedHours;
    const QString typedMinutes = host::Ajusta(text.mid(2, 2), 2);
    if (!typedMinutes.isEmpty()) minutes = typedMinutes;
    // Both halves are padded to two characters, so comparing text orders them as numbers; "930"
    // splits into "93" and "0" and fails.
    if (hours > QLatin1String("23") || minutes > QLatin1String("59")) context.fail(edit, "Hora_Invalida");
    return hours + minutes;
}

}  // namespace ore00200
