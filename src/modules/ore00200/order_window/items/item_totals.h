#pragma once
// Item totals: each row's total in the grid and the order's total in nedTotLiq, and the narrowing
// of the item record set and its companions to the current order.

#include <string>

namespace data {
class RecordSet;
}

namespace ore00200 {

struct EncomendaContext;

/// The total an item row shows: round(round(unit) x quantity - discount + surcharge).
double shownItemTotal(double unit, double quantity, double discount, double surcharge);
/// The calculated VRTOTALITEM of the item grid (shownItemTotal of the row).
void cdsItemOrcaEvenCalcFields(data::RecordSet& items);
/// The total a row adds to the order: round(unit) x quantity - round(discount) + round(surcharge),
/// rounded only when summed.
void cdsItemOrcaAuxCalcFields(data::RecordSet& items);

/// Recomputes nedTotLiq from the rows of the current order (branch, number and sequence).
void Vd_TotalItens(EncomendaContext& context);

/// Narrows the items, internal and external observations and item totals to the current order.
void FiltraItens(EncomendaContext& context);

/// Gives `rows` the filter text and switches the filter on. A filter already on takes the new
/// text at once: switching it off first would lay out every loaded row for nothing.
void narrowTo(data::RecordSet& rows, const std::string& filter);

}  // namespace ore00200
