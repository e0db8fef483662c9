#pragma once
// Closing the current order ("Gerar Pedidos"): the server closes a pending order and generates
// its sales orders per department, in one transaction of its own.
//
// The clerk confirms the closing first ("Não" is the default). Before the call the delivery
// address must be complete, and an order for a client not yet registered goes through the
// new-client screen ORE00105 first, so that the registration number the server registers the
// client under is saved; the registered client is then taken into the header (in edit). The
// server's closing links the client to the order itself: after a closing the reload shows the
// order as stored, and only a closing that failed with an error leaves the header in edit with
// the registered client, for the clerk to confirm or cancel.
//
// The clerk is always told the outcome: a problem list with rows (generation failures, products
// without department, production orders) says what kept the order open; otherwise the order was
// closed and the success message says so, and the closed order stays in front (the filter takes
// closed orders in). Server texts that name a missing set-up ("N_PARAM_..." with the branch after
// a "|") are shown through the window's catalogue.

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
    /// The client registered in ORE00105 becomes the header's registered client.
    void takeOverRegisteredClient();
    /// The closing call chosen by the branch's IDTPPRODPEDOREV; true when the order was closed.
    bool close();
    bool showAnswer(const rpc::Variant& answer);
    /// The filter lists closed orders too, so that the order just closed stays in front.
    void keepClosedListed();

    EncomendaContext& ctx_;
    OrderLoading& loading_;
    AddressCodes& addressCodes_;
};

}  // namespace ore00200
