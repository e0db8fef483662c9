#pragma once
// The payment terms of the order on screen. cdsPrazoPgto is refilled per order but carries no
// filter, so it may still hold the terms of the order shown before; every check, count and
// deletion of terms therefore takes only the rows of the current order: the header's number and
// sequence (a new order's rows have no number yet, as its header).

#include <vector>

namespace data {
class RecordSet;
}

namespace ore00200 {

struct EncomendaContext;

/// Whether the visible row at `position` of `rows` (the terms or their snapshot) is a term of
/// the current order; a row being inserted is. False while no order is shown.
bool isTermOfCurrentOrder(const EncomendaContext& context, const data::RecordSet& rows, int position);

/// The positions of the current order's terms in cdsPrazoPgto, first to last (a row being
/// inserted included).
std::vector<int> termsOfCurrentOrder(const EncomendaContext& context);

/// Deletes the current order's terms (logged, so that the server deletes them too); a term
/// being edited or inserted is dropped first. Terms of other orders stay.
void deleteTermsOfCurrentOrder(EncomendaContext& context);

/// Replaces cdsPrazoPgto with the current order's stored terms (GetPrazoPgto).
void loadTermsOfCurrentOrder(EncomendaContext& context);

/// Loads the current order's stored terms unless cdsPrazoPgto already holds them or unsent
/// changes of terms: the terms are loaded when the payment page is shown, and an order changed
/// on another page is checked against the terms it has.
void ensureTermsOfCurrentOrder(EncomendaContext& context);

}  // namespace ore00200
