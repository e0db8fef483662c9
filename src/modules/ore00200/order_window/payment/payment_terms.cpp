/*
 * Tells which term rows belong to the header's current row, and deletes or loads that order's
 * rows. One row test compares the keys; the position list is built on it, the deletion walks that
 * list, and the load check asks it whether a load can be skipped. The header must therefore
 * already stand on the intended order before any of them runs.
 */
#include "payment_terms.h"

#include "order_window/encomenda_context.h"

#include "data/text_util.h"

namespace ore00200 {

namespace {

std::string_view trimmed(const std::string& text) { return data::text_util::withoutTrailingBlanks(text); }

}  // namespace

// An empty header still counts as an order while it is editing, so the first order of an empty
// list can have terms.
bool isTermOfCurrentOrder(const EncomendaContext& context, const data::RecordSet& rows, int position) {
    const data::RecordSet& header = context.cdsOrcaEvento;
    if (!header.active() || (header.isEmpty() && !header.editing())) return false;
    // A term being inserted takes the order's key when it is posted.
    if (rows.state() == data::DataSetState::Insert && position == rows.recNo()) return true;
    for (const char* key : {"NRORCAEVENTO", "NRSEQORCAEVE"}) {
        const std::string value = rows.valueAt(position, rows.field(key).index()).toString();
        // Trailing blanks are dropped on both sides, so a padded "12  " matches "12", and two
        // empty numbers match too.
        if (trimmed(value) != trimmed(header.field(key).asString())) return false;
    }
    return true;
}

std::vector<int> termsOfCurrentOrder(const EncomendaContext& context) {
    std::vector<int> positions;
    const data::RecordSet& terms = context.cdsPrazoPgto;
    if (!terms.active()) return positions;
    for (int position = 0, rows = terms.recordCount(); position < rows; ++position)
        if (isTermOfCurrentOrder(context, terms, position)) positions.push_back(position);
    return positions;
}

void deleteTermsOfCurrentOrder(EncomendaContext& context) {
    data::RecordSet& terms = context.cdsPrazoPgto;
    if (!terms.active()) return;
    // Must come before the positions are collected: dropping an inserted row changes the row
    // count.
    if (terms.editing()) terms.cancel();
    const std::vector<int> positions = termsOfCurrentOrder(context);
    // From the last, so that the positions still to delete do not move.
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        terms.moveTo(*position);
        terms.remove();
    }
}

void loadTermsOfCurrentOrder(EncomendaContext& context) {
    const data::RecordSet& header = context.cdsOrcaEvento;
    const auto text = [&header](const char* field) { return QString::fromStdString(header.field(field).asString()); };
    context.cdsPrazoPgto.setData(
        context.rdmEncomenda.GetPrazoPgto(text("NRORCAEVENTO"), text("CDFILIAL"), text("NRSEQORCAEVE")).asPacket());
}

void ensureTermsOfCurrentOrder(EncomendaContext& context) {
    const data::RecordSet& terms = context.cdsPrazoPgto;
    // Pending changes of any order's terms prevent the load, which would replace them.
    if (terms.active() && (terms.changeCount() > 0 || !termsOfCurrentOrder(context).empty())) return;
    loadTermsOfCurrentOrder(context);
}

}  // namespace ore00200
