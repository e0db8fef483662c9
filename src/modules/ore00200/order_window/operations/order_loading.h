#pragma once
// Loading and browsing orders: the Refresh command brings every order of the branch that matches
// the filter, with their items, observations, totals and the screen's parameters, in one call;
// moving to another order needs no call but the payment terms of kind "V". The after-scroll
// handling fills the form's unbound controls and narrows the detail rows of the page in front;
// the header's calculated fields and display texts are set here too.

#include <QString>

namespace ore00200 {

struct EncomendaContext;
struct OrderKey;
class DeliveryAddress;
class ScreenState;

class OrderLoading {
public:
    OrderLoading(EncomendaContext& context, ScreenState& screenState, DeliveryAddress& deliveryAddress);
    /// Takes its handlers off the record sets.
    ~OrderLoading();
    OrderLoading(const OrderLoading&) = delete;
    OrderLoading& operator=(const OrderLoading&) = delete;

    /// The Refresh command: GetEncomenda with the branch and the filter, the six packets into
    /// their record sets, the previous order current again when it is still listed. The current
    /// order is shown once every packet is in place, so the page in front narrows and totals the
    /// new details, not the previous load's.
    void sbtVerificarClick();
    /// The same load, then the order of that key current when it is listed (compared without
    /// regard to case), else the first.
    void reload(const QString& branch, const QString& number, const QString& sequence);
    /// After a save: the saved order read back alone and its rows (header, items, observations,
    /// item totals) replaced by what the server stored, where the server's sort puts them; the
    /// other orders stay as loaded until the next Refresh. `shown` is the key the order had on
    /// screen (a new order's details carry no number yet, a new child order's sequence is "*").
    /// The saved order stays listed, and current, also when it no longer matches the filter.
    /// The busy indicator is the caller's: Confirm keeps its own up over the save and this read.
    void reloadOrder(const OrderKey& shown, const OrderKey& saved);
    /// The header's after-scroll handling; the page change runs it too.
    void cdsOrcaEventoAfterScroll();

private:
    void cdsOrcaEventoCalcFields();
    void showCurrentOrder();
    EncomendaContext& ctx_;
    ScreenState& screenState_;
    DeliveryAddress& deliveryAddress_;
};

}  // namespace ore00200
