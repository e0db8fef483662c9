#pragma once
// Delete on each page of the order window: a payment term, an item (the last one takes the order
// with it), an internal or the external remark, or the order itself on the list and form pages.
//
// A deletion from an order that is browsing with nothing unsent reaches the server at once:
// items and orders through one SetEncomenda "DELETE", remarks through SetObservacoes. An order
// goes in a single call with its items, remarks and terms, so the server removes all of it or
// nothing. When the server refuses, every row comes back on screen as it was and nothing is
// merged. A deletion from an order being edited, or holding changes not sent yet, joins those
// changes instead (the order goes into edit): Confirm sends it with them, Cancel brings it back.
// Payment terms are always deleted that way.

#include <QObject>

#include <array>
#include <functional>
#include <string>

namespace ore00200 {

struct EncomendaContext;
class OrderEditing;
class ScreenState;

class OrderDeleting : public QObject {
    Q_OBJECT
public:
    /// `baseDelete` is the base screen's own Delete (its question, then the header row's delete).
    OrderDeleting(EncomendaContext& context, ScreenState& screenState, OrderEditing& editing,
                  std::function<void()> baseDelete);
    ~OrderDeleting() override;

    void sbtExcluirClick();

private:
    void deleteTerm();
    void deleteItem();
    void deleteRemark(bool external);
    void deleteOrder();
    void cdsOrcaEventoBeforeDelete();
    void cdsOrcaEventoAfterDelete();
    void itemDeleted();
    /// Whether a deletion may go to the server at once (see above).
    bool sendsAtOnce() const;
    /// SetEncomenda "DELETE" with every record set's changes; merges them all once it succeeded.
    void sendOrderChanges();
    /// Throws away every change of the order's record sets: the order as it was loaded.
    void restoreOrder();
    bool asked(const char* key, bool general) const;

    EncomendaContext& ctx_;
    ScreenState& screenState_;
    OrderEditing& editing_;
    std::function<void()> baseDelete_;
    /// From the header's before-delete to its after-delete: the order's items are going with it.
    bool deletingOrder_ = false;
    bool itemSentAtOnce_ = false;
    /// Branch, number and sequence of the order being deleted.
    std::array<std::string, 3> deletedOrder_;
};

}  // namespace ore00200
