#pragma once
// How the payment page shows the header's payment-terms kind (IDTPFORMPGTOREV): the radio group
// position, the fixed-day spin edits, and which controls of the page are usable for that kind.

namespace ore00200 {

struct EncomendaContext;

/// When the terms of a "V" order are fetched again as the kind is shown.
enum class RecargaPrazos {
    Sempre,            ///< another order became current
    SemAlteracoes,     ///< the page came to the front: only when the terms hold no unsaved change
};

/// Shows the kind: "F" position 1 with day and instalments as whole numbers, "E" or empty
/// position 0, "V" position 2 with the order's terms fetched (GetPrazoPgto); any other code
/// leaves the selection as it is.
void MostraFormaPgto(EncomendaContext& context, RecargaPrazos recarga);

/// Enables and shows the page's controls for the header's current kind.
void AjustaFormPgto(EncomendaContext& context);

}  // namespace ore00200
