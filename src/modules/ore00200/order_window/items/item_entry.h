#pragma once
// Item entry in the grid dbgItemOrca over cdsItemOrcaEven: a new row's number and defaults, the
// product typed or searched (checked against the order's base price table, its lead time and
// cost fetched, the freight product's value), the floor under the unit value, the quantity rules
// of parent and child orders, the checks when a column is left, the keys the numeric columns take
// and the grid's look by state.
//
// Editing an item is editing the order: the first edit of an item puts a browsing header into
// edit, so that the order and its items are confirmed together, and the window's enabling follows
// at once (only Confirm and Cancel lead out of an item being edited).
//
// The checks act on the current item of the current order; an item record set that shows no row
// of that order has nothing to check.

#include "order_window/items/item_numbering.h"

// moc needs none of the record-set headers (and cannot read the C++20 library they use).
#ifndef Q_MOC_RUN
#include "host/lookup_query.h"
#endif

#include <QObject>
#include <QString>

#include <optional>

namespace data {
class RecordSet;
}

namespace host {
class DBGrid;
}

namespace ore00200 {

struct EncomendaContext;
class LeadTime;
class ScreenState;

/// A new item row the clerk typed nothing into (no product, quantity, value, discount or
/// surcharge, the default presentation): no item, nothing of it is saved.
bool isUntouchedNewItem(const data::RecordSet& items);

class ItemEntry : public QObject {
    Q_OBJECT
public:
    ItemEntry(EncomendaContext& context, ScreenState& screenState, LeadTime& leadTime);
    ~ItemEntry() override;

    /// Checks and completes the product of the item being edited: code given (PROD_N_INF) under
    /// the product picture, known in the order's base price table (PROD_N_CAD), released when it
    /// is inside its lead time, its name, unit, cost (and the freight product's value) filled; then
    /// the unit value's floor (Vd_VrUnit). Does nothing while no item is being edited.
    void Vd_CdProduto();
    /// The product search list (ORE00200.qryProduto).
    host::LookupQuery& qryProduto() { return qryProduto_; }
    /// Checks the current item's quantity: given when `required` (QT_NULO); above zero in a parent
    /// order (QTITEM); in a child order, not below what the order holds of the product (QTITEM_NEGA).
    void Vd_Quantidade(bool required);
    /// The unit value, rounded to 2 decimals, is not below the product's cost (parameter
    /// IDORIGPRUNITORE "C": PROD_CUST_MENOR) or its base price (PROD_PBASE_MENOR), rounded alike.
    void Vd_VrUnit(double cost);
    /// The product's cost at the branch (getProdutoCompra): cost x conversion factor for a purchased
    /// product, else the cost.
    double Produto_Compra(const QString& branch, const QString& product);
    /// The decimal comma and magnitude filter of a numeric column: a "," only after a digit and
    /// only once, no digit that makes the cell exceed 999999999. Drops the key by nulling it.
    void Vd_Virgula(const host::DBGrid& grid, const QString& fieldName, QChar& key) const;

    /// The freight of the route of the neighbourhood the delivery address shows now
    /// (GetVrFreteBairro into cdsVrFreteBairro); nullopt when it has none.
    std::optional<double> neighbourhoodFreight();

    /// Brings the items page to the front and the focus to `field`'s cell of the current item.
    void focusColumn(const char* field);

    /// Whether the item record set's current row is one of the current order's.
    bool isOrderItem() const;

    ItemNumbering& numbering() { return numbering_; }

private:
    void cdsItemOrcaEvenBeforeInsert();
    void cdsItemOrcaEvenAfterInsert();
    void cdsItemOrcaEvenBeforeEdit();
    void dbgItemOrcaColExit();
    void dbgItemOrcaKeyPress(QChar& key);
    void dbgItemOrcaEditButtonClick();
    void dtsItemOrcaEvenStateChange();
    /// What the order holds of `product` besides the item being edited: the saved quantity of
    /// every sequence of its number with the unsent changes of the rows in memory.
    double quantityInOrder(const QString& product);
    bool isChildOrder() const;

    EncomendaContext& ctx_;
    ScreenState& screenState_;
    LeadTime& leadTime_;
    ItemNumbering numbering_;
    /// The product search: the products of the order's base price table at today's values.
    host::LookupQuery qryProduto_;
    /// The item as it was when its edit began (not set for an inserted row).
    struct Before {
        QString cdArvProd, cdProduto;
        double quantity = 0;
    };
    std::optional<Before> beforeEdit_;
};

}  // namespace ore00200
