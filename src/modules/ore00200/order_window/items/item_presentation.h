#pragma once
// How an item's presentation (IDAPRPROENTR: "C" raw, "P" prepared, "D" dismantled) is shown and
// typed in the item grid (the catalogue's text of the code), and the change of the presentation
// of every item of the current order at once ("Cadastramento Automático"), each row posted
// through the item chain, whose discounts depend on the presentation.

#include <QObject>

namespace ore00200 {

struct EncomendaContext;
struct EncomendaFrame;

/// Installs the display and entry conversion of the presentation field.
void attachPresentationTexts(EncomendaContext& context);
void detachPresentationTexts(EncomendaContext& context);

class ItemPresentation : public QObject {
    Q_OBJECT
public:
    ItemPresentation(EncomendaContext& context, const EncomendaFrame& frame);

    /// Asks for the presentation (CADAS_APRES: "Preparado", "Crú", "Desmontado", "Cancelar") and
    /// gives it to every item of the order, in order; the first row that fails its post stops
    /// there, being edited, and its message is shown. Cancelling changes nothing.
    void sbtCadEntregaCruClick();

private:
    EncomendaContext& ctx_;
};

}  // namespace ore00200
