/*
 * Ties detail rows to the order on screen by a three-part key. OrderKey::of reads the key from the
 * header, findRowOf walks a detail record set with rowHasKey until a row matches, and stampKey
 * writes the key into a row. Both sides of a comparison lose their trailing blanks first, so
 * padded and unpadded texts match.
 */
#include "current_order.h"

#include "order_window/encomenda_context.h"

#include "data/text_util.h"
#include "layouts/field_names.h"

namespace ore00200 {

using namespace layouts::names;

namespace {

// Only trailing blanks go, so "01  " becomes "01" while leading blanks still count. The size is
// passed because a string_view need not end in a null.
QString trimmedText(std::string_view text) {
    const std::string_view bare = data::text_util::withoutTrailingBlanks(text);
    return QString::fromUtf8(bare.data(), qsizetype(bare.size()));
}

QString cellText(const data::RecordSet& rows, int position, const char* field) {
    return trimmedText(rows.valueAt(position, rows.field(field).index()).toString());
}

}  // namespace

// With a closed or empty header, number and sequence stay empty and only the branch is filled.
OrderKey OrderKey::of(const EncomendaContext& context) {
    const data::RecordSet& header = context.cdsOrcaEvento;
    OrderKey key;
    if (header.active() && !header.isEmpty()) {
        key.branch = trimmedText(header.field(CDFILIAL).asString());
        key.number = trimmedText(header.field(NRORCAEVENTO).asString());
        key.sequence = trimmedText(header.field(NRSEQORCAEVE).asString());
    }
    if (key.branch.isEmpty()) key.branch = context.cdFilial();
    return key;
}

bool rowHasKey(const data::RecordSet& rows, int position, const OrderKey& key) {
    return cellText(rows, position, "CDFILIAL") == key.branch && cellText(rows, position, "NRORCAEVENTO") == key.number &&
           cellText(rows, position, "NRSEQORCAEVE") == key.sequence;
}

int findRowOf(const data::RecordSet& rows, const OrderKey& key) {
    if (!rows.active()) return -1;
    for (int position = 0, count = rows.recordCount(); position < count; ++position)
        if (rowHasKey(rows, position, key)) return position;
    return -1;
}

// The row must already be in edit or insert; posting it is left to the caller.
void stampKey(data::RecordSet& rows, const OrderKey& key) {
    rows.field(CDFILIAL).setValue(key.branch.toStdString());
    rows.field(NRORCAEVENTO).setValue(key.number.toStdString());
    rows.field(NRSEQORCAEVE).setValue(key.sequence.toStdString());
}

}  // namespace ore00200
