#pragma once
// New, Change, Confirm and Cancel of the order window, each acting on the record set of the page
// in front, and the guard that keeps a clerk's unsent changes from being discarded by a reload.
//
// Nothing reaches the server while the clerk edits: the changes wait in the change logs of the
// order's seven record sets until Confirm sends them in one SetEncomenda call. Only a successful
// answer merges the logs; a refused save leaves every change in place, so the clerk can correct
// and confirm again, or cancel the whole order. While changes are unsent the order cannot be left
// (the screen's enabling keeps the list and the navigator closed) and every reload asks first.

#include "order_window/current_order.h"

#include <QObject>

#include <functional>

class QWidget;

namespace ore00200 {

struct EncomendaContext;
class DeliveryAddress;
class NewClient;
class OrderLoading;
class ScreenState;

class OrderEditing : public QObject {
    Q_OBJECT
public:
    /// `baseNew` and `baseChange` are the base screen's own New and Change.
    OrderEditing(EncomendaContext& context, ScreenState& screenState, OrderLoading& loading,
                 DeliveryAddress& deliveryAddress, NewClient& newClient, std::function<void()> baseNew,
                 std::function<void()> baseChange);

    void sbtIncluirClick();
    void sbtAlterarClick();
    void sbtConfirmarClick();
    void sbtCancelarClick();

    /// Before a reload that would replace the order's record sets: true when nothing is unsent,
    /// or when the clerk agrees to drop the unsent changes (they are cancelled then).
    bool mayDiscardChanges();

    /// Remembers the current order and page, to come back to when the order about to be
    /// inserted (a new one, or a child) is cancelled.
    void rememberReturnPoint();

private:
    void startNewOrder();
    void postPending();
    void stampNewOrderNumber();
    void cancelWholeOrder(const OrderKey& key);
    void discardUnsentChanges();
    bool asked(const char* key, bool general) const;

    EncomendaContext& ctx_;
    ScreenState& screenState_;
    OrderLoading& loading_;
    DeliveryAddress& deliveryAddress_;
    NewClient& newClient_;
    std::function<void()> baseNew_, baseChange_;
    /// The order that was current when New or a child order started one, to come back to when
    /// it is cancelled.
    OrderKey beforeNew_;
    QWidget* pageBeforeNew_ = nullptr;
};

}  // namespace ore00200
