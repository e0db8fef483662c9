/*
 * Computes the total of an item row and the sum of the current order, and narrows the item set and
 * its companions to that order by a filter. Two roundings live side by side: the row shown in the
 * grid rounds after discount and surcharge are applied, whereas the order's sum rounds those two
 * first. They can therefore differ by a cent. The sum is taken over visible rows by position, so
 * it leaves the cursor and any edit in progress alone.
 */
#include "item_totals.h"

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/consiste.h"
#include "layouts/field_names.h"

namespace ore00200 {

using namespace layouts::names;

namespace {

double round2(double value) { return host::RoundDec(value, 2); }

double number(const data::RecordSet& rows, const char* field) { return rows.field(field).asFloat(); }

std::string keyText(const data::RecordSet& rows, const char* field) {
    return std::string(data::text_util::withoutTrailingBlanks(rows.field(field).asString()));
}

}  // namespace

// The unit value is rounded before it is multiplied: 2.346 x 3 becomes 2.35 x 3 = 7.05, not 7.04.
double shownItemTotal(double unit, double quantity, double discount, double surcharge) {
    return round2(round2(unit) * quantity - discount + surcharge);
}

void cdsItemOrcaEvenCalcFields(data::RecordSet& items) {
    items.field(VRTOTALITEM)
        .setValue(shownItemTotal(number(items, "VRITEMORCEVE"), number(items, "QTITEMORCEVE"),
                                number(items, "VRDESCITOREV"), number(items, "VRACREITOREV")));
}

// With unit 1.11, quantity 1.6 and discount 0.004 this gives 1.776, which rounds to 1.78 when
// summed, while shownItemTotal gives 1.77 for the same row.
void cdsItemOrcaAuxCalcFields(data::RecordSet& items) {
    const double total = round2(number(items, "VRITEMORCEVE")) * number(items, "QTITEMORCEVE") -
                         round2(number(items, "VRDESCITOREV")) + round2(number(items, "VRACREITOREV"));
    items.field(VRTOTALITEM).setValue(total);
}

void Vd_TotalItens(EncomendaContext& context) {
    // Set first so that a closed item or header set leaves 0 on show instead of the previous
    // order's total.
    context.ui.nedTotLiq->setValue(0);
    data::RecordSet& items = context.cdsItemOrcaEven;
    if (!items.active() || !context.cdsOrcaEvento.active()) return;
    // The scratch copy's rule without copying every loaded row: the visible rows (the items page
    // keeps them narrowed to the order) that carry the order's whole key, each total rounded.
    const std::string branch = context.cdFilial().toStdString();
    // This local hides the helper function of the same name for the rest of the method.
    const std::string number = keyText(context.cdsOrcaEvento, "NRORCAEVENTO");
    const std::string sequence = keyText(context.cdsOrcaEvento, "NRSEQORCAEVE");
    // Column positions are looked up once here, so that the loop reads cells by index without a
    // name search per row.
    const auto col = [&items](const char* name) { return items.field(name).index(); };
    const std::size_t fBranch = col("CDFILIAL"), fNumber = col("NRORCAEVENTO"), fSequence = col("NRSEQORCAEVE");
    const std::size_t fUnit = col("VRITEMORCEVE"), fQuantity = col("QTITEMORCEVE"), fDiscount = col("VRDESCITOREV"),
                      fSurcharge = col("VRACREITOREV");
    double sum = 0;
    const auto same = [&items](int row, std::size_t field, const std::string& value) {
        return data::text_util::withoutTrailingBlanks(items.valueAt(row, field).toString()) == value;
    };
    for (int row = 0, rows = items.recordCount(); row < rows; ++row) {
        if (!same(row, fBranch, branch) || !same(row, fNumber, number) || !same(row, fSequence, sequence)) continue;
        // The same formula as in cdsItemOrcaAuxCalcFields, read by position; a change to one has
        // to be made in the other.
        const double total = round2(items.valueAt(row, fUnit).toDouble()) * items.valueAt(row, fQuantity).toDouble() -
                             round2(items.valueAt(row, fDiscount).toDouble()) +
                             round2(items.valueAt(row, fSurcharge).toDouble());
        // Each row is rounded before it is added: two rows of 1.776 sum to 3.56, not 3.55.
        sum += round2(total);
    }
    context.ui.nedTotLiq->setValue(sum);
}

// The filter text is built from the header's key at the time of the call, so it has to be called
// again once the header shows another order.
void FiltraItens(EncomendaContext& context) {
    const std::string filter = codes::filtroEncomenda(keyText(context.cdsOrcaEvento, "NRORCAEVENTO"),
                                                      keyText(context.cdsOrcaEvento, "NRSEQORCAEVE"));
    for (data::RecordSet* rows :
         {&context.cdsItemOrcaEven, &context.cdsObsInt, &context.cdsObsExtOrcaEv, &context.cdsTotalItem})
        narrowTo(*rows, filter);
}

void narrowTo(data::RecordSet& rows, const std::string& filter) {
    // The text goes in before the switch, so a filter that was off does not come on with an
    // outdated text.
    rows.setFilter(filter);
    rows.setFiltered(true);
}

}  // namespace ore00200
