#pragma once
// The key of the order on screen, as the detail rows that the client parts edit carry it: the
// header's branch (the working branch while a new order has none yet), its number (empty until a
// new order is numbered) and its sequence. The detail record sets may still hold rows of another
// order (an earlier load or save); the client parts find, stamp and edit only rows of this key.

#include <QString>

namespace data {
class RecordSet;
}

namespace ore00200 {

struct EncomendaContext;

struct OrderKey {
    QString branch;
    QString number;
    QString sequence;

    /// The header's key; the working branch stands for a branch not set yet.
    static OrderKey of(const EncomendaContext& context);
};

/// Whether the visible row at `position` of `rows` carries `key` (texts without trailing blanks).
bool rowHasKey(const data::RecordSet& rows, int position, const OrderKey& key);
/// The first visible row of `rows` that carries `key`, or -1.
int findRowOf(const data::RecordSet& rows, const OrderKey& key);
/// Writes `key` into the row being edited.
void stampKey(data::RecordSet& rows, const OrderKey& key);

}  // namespace ore00200
