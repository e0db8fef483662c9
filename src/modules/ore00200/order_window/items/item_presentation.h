#pragma once
// How an item's presentation (IDAPRPROENTR: "C" raw, "P" prepared, "D" dismantled) is shown and
// typed in the item grid: the catalogue's text of the code.

namespace ore00200 {

struct EncomendaContext;

/// Installs the display and entry conversion of the presentation field.
void attachPresentationTexts(EncomendaContext& context);
void detachPresentationTexts(EncomendaContext& context);

}  // namespace ore00200
