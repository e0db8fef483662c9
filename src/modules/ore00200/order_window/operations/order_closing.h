#pragma once
// Closing the current order ("Gerar Pedidos"): the server closes a pending order and generates
// its sales orders per department, in one transaction of its own.
//
// Before the call the delivery address must be complete, and an order for a client not yet
// registered goes through the new-client screen ORE00105 first, so that the registration number
// the server registers the client under is saved. The screen never links the client itself: the
// server's closing does, so nothing is left on screen to be confirmed afterwards.
//
// Success is said only when the server closed the order (its answer carries the print locations
// and no problem list); every other answer lists what kept the order open. Server texts that
// name a missing set-up ("N_PARAM_..." with the branch after a "|") are shown through the
// window's catalogue.

#include "rpc/variant.h"

#include <QObject>
#include <QString>

namespace ore00200 {

struct EncomendaContext;
struct EncomendaFrame;
class AddressCodes;
class OrderLoading;

/// The text to show for a server error: an "N_PARAM_" key (with its argument after the first
/// "|") becomes the catalogue's text with the argument in place of "%s"; any other text, and a key
/// the catalogue does not know, stay the server's own.
QString traduzErroServidor(const EncomendaContext& context, const QString& message);

class OrderClosing : public QObject {
    Q_OBJECT
public:
    OrderClosing(EncomendaContext& context, const EncomendaFrame& frame, OrderLoading& loading, AddressCodes& addressCodes);

    /// sbtGeraPed and mnuGeraPed.
    void sbtGeraPedClick();

private:
    void checkDeliveryAddress();
    void registerNewClient();
    /// The closing call chosen by the branch's IDTPPRODPEDOREV.
    void close();
    void showAnswer(const rpc::Variant& answer);

    EncomendaContext& ctx_;
    OrderLoading& loading_;
    AddressCodes& addressCodes_;
};

}  // namespace ore00200
