#pragma once
// The registered client of an order: the registration number typed in dbeCliente (punctuation
// allowed), checked against the suite's active clients, the client's remarks shown in the
// "Atenção" dialog each time the client is validated, the delivery address refilled when the
// order is delivered at the client, and, when the field is left, the client's payment settings
// and terms imported into the order. Also the client search and the switch back to the
// registered-client mode.
//
// The import replaces only the current order's payment terms, and through the record set's
// deletes and inserts, so that the change log sent with the order turns the saved terms into
// exactly the client's. A client with no settings for the branch leaves the order's payment as
// it is.

#include "host/lookup_query.h"

#include <QObject>

namespace ore00200 {

struct EncomendaContext;
class DeliveryAddress;

class ClientSelection : public QObject {
public:
    ClientSelection(EncomendaContext& context, DeliveryAddress& deliveryAddress);
    ClientSelection(const ClientSelection&) = delete;
    ClientSelection& operator=(const ClientSelection&) = delete;

    /// The client validator; does nothing unless the header is being edited. Registered mode:
    /// the number is stored without ".", "-" and "/", split into number and kind, the code set to
    /// kind + number and looked up among the active clients (CLIE_N_CAD); an empty number fails
    /// only when `obrigatorio` (CLIE_INF). Then the remarks dialog, the client's delivery address
    /// (delivery at the client) and, with `importa`, the payment settings. New-client mode: the
    /// name must be given (CLIENOV_INF). On any failure the form page comes to the front with
    /// the focus on the client edit of the mode in force, and the error goes on.
    ///
    /// The header's pre-post checks call it with (true, false); leaving dbeCliente with
    /// (false, true).
    void Vd_Cliente(bool obrigatorio, bool importa);

    /// The client search list (ORE00200.qryCliente).
    host::LookupQuery& qryCliente() { return qryCliente_; }

private:
    void rbtJaCadClick();
    void dbeClienteChange();
    void dbeClienteExit();
    void btnClienteAfterPesq();
    void validaClienteCadastrado(bool obrigatorio, bool importa);
    /// GetImpCli: the client's settings into the header's payment fields, its terms in place of
    /// the order's.
    void importaPagamento();
    void substituiPrazos();

    EncomendaContext& ctx_;
    DeliveryAddress& deliveryAddress_;
    host::LookupQuery qryCliente_;
    host::LookupQuery qryVd_Cliente_;
};

}  // namespace ore00200
