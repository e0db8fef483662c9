#pragma once
// The lead-time rule of products: a product with a lead time (PRODUTO.HRLIMPRODORE, whole hours)
// may be entered in an order only when the order's delivery, as the header's date and hour edits
// show it, is at least that long from now. Entered later, an operator of the branch's group
// (CDGROPEPROPRAZO) confirms it with the operator's password in the dialog ORE00205; the server
// records that release, and the save accepts the row only with the released operator in
// CDOPLIBPRORE.

#include "data/value.h"

#include <QString>

#include <functional>

namespace ore00200 {

struct EncomendaContext;

class LeadTime {
public:
    explicit LeadTime(EncomendaContext& context);

    /// The operator who releases the product (tree code `cdArvProd`, code `cdProduto`) for this
    /// order's delivery: empty when no release is needed. When nobody confirms, the operation
    /// ends silently (an empty abort).
    QString confirmaPrazo(const QString& cdArvProd, const QString& cdProduto);

    /// The delivery moment the header's edits show. Fails with DTENT_N_INF or HRENT_N_INF (focus
    /// on the edit) when the date or the hour is missing, Hora_Invalida for an impossible hour.
    data::DateTime entregaInformada() const;

    /// The current moment; the system's clock unless replaced.
    std::function<data::DateTime()> now;

private:
    EncomendaContext& ctx_;
};

}  // namespace ore00200
