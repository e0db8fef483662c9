#pragma once
// The delivery hour as the form holds it: four digits HHMM without the colon.

#include <QString>

class QWidget;

namespace ore00200 {

struct EncomendaContext;

/// Normalises a typed hour: hours (characters 1-2) and minutes (3-4) each padded with zeros to two
/// digits, a missing half "00"; an empty text stays empty. Hours above 23 or minutes above 59
/// focus `edit` and raise Hora_Invalida.
QString Ajusta_Hora(const EncomendaContext& context, const QString& text, QWidget* edit);

}  // namespace ore00200
