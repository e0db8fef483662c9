#pragma once
// A child order ("Incluir Encomenda Filha"): additions to or reductions of a closed order whose
// delivery is still ahead, under the parent's number with a sequence of its own.
//
// The child starts as a new header row with the sequence placeholder "*", the parent's order
// data (client, delivery, seller, payment settings) and, for display only, the parent's payment
// terms; the clerk enters its items and confirms. The header post gives it the parent's number
// (stNrOrcaFilho) instead of a new one, the save sends neither terms nor new-client data for it,
// and the server's answer names the sequence it was stored under. A child keeps the parent's
// client situation: a new client's order stays a new client's order. Its form shows what the
// parent's shows: the order number, the registration number under its kind's mask and the
// company's name. A Cancel returns to the order and page the child was started from.

#include <QObject>

namespace ore00200 {

struct EncomendaContext;
struct EncomendaFrame;
class OrderEditing;
class ScreenState;

class ChildOrder : public QObject {
    Q_OBJECT
public:
    /// `editing` learns where the child started, for a Cancel to come back there.
    ChildOrder(EncomendaContext& context, const EncomendaFrame& frame, ScreenState& screenState, OrderEditing& editing);

    /// sbtEncoFilha and mnuEncoFilha, with the parent as the current header row.
    void sbtEncoFilhaClick();

private:
    void copyParentTerms();

    EncomendaContext& ctx_;
    ScreenState& screenState_;
    OrderEditing& editing_;
};

}  // namespace ore00200
