#pragma once
// The order's base price table (CDPRECOBASE, the panel panItemPreco on the items page) and the
// freight row.
//
// The table is checked when its code is left and when the header is posted. Changing it reprices
// every row of the order on screen, saved or not, at the new table's values valid today: a
// product the table has no value for gets 0 and is listed once in the screen ORE00610; each row
// is then posted through the whole item chain (its floor, discounts and stock).
//
// Leaving the panel of an order being edited for delivery at the client, with a neighbourhood
// and no item yet, adds the freight row: the freight product at the freight of the route of the
// neighbourhood the address shows now (no row when the neighbourhood has no freight; a freight
// of 0 is a value). The row is written as it is, with the item chain's handlers detached.

#include <QObject>

// moc needs none of the record-set headers (and cannot read the C++20 library they use).
#ifndef Q_MOC_RUN
#include "host/lookup_query.h"
#endif

namespace ore00200 {

struct EncomendaContext;
class ItemEntry;
class ScreenState;

class BasePrice : public QObject {
    Q_OBJECT
public:
    BasePrice(EncomendaContext& context, ItemEntry& entry, ScreenState& screenState);
    ~BasePrice() override;

    /// While the header is being edited: stores the typed code padded to 2 digits, demands one
    /// when `required` (Pre_Inf) and checks it (Prc_Nao_Cad), showing its description. On failure
    /// the items page comes to the front with the focus on the code.
    void Vd_PrecoBase(bool required);

private:
    void dbePrcBaseExit();
    void btnPrcBaseAfterPesq();
    void panItemPrecoExit();
    /// Reprices the order when the header is being edited and its table is no longer `before`.
    void repricesFrom(const QString& before);
    void reprecifica();
    void insereFrete(double freight);

    EncomendaContext& ctx_;
    ItemEntry& entry_;
    ScreenState& screenState_;
    host::LookupQuery qryPrecoBase_;
    host::LookupQuery qryVd_PrcBase_;
    host::LookupQuery qryProdFrete_;
};

}  // namespace ore00200
