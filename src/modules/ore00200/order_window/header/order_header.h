#pragma once
// The order's header record (cdsOrcaEvento) as an entry: the defaults of a new header, the form's
// preparation after the insert, the delivery date and hour, and the header's before-post chain.
//
// The before-post chain is the one gate every order passes on its way to the server: its checks
// run in a fixed order and the first that fails ends the post with its message and the focus on
// the field to correct. A new order is numbered only after every check has passed, so starting
// and abandoning an order never uses a number. The derived fields (key, delivery moment,
// delivery type, client situation, address, payment) are written last, from what the form shows.

#include <QObject>

namespace ore00200 {

struct EncomendaContext;
class BasePrice;
class ClientSelection;
class DeliveryAddress;
class HeaderCodes;
class ItemEntry;
class PaymentChecks;

class OrderHeader : public QObject {
    Q_OBJECT
public:
    OrderHeader(EncomendaContext& context, DeliveryAddress& deliveryAddress, PaymentChecks& paymentChecks,
                HeaderCodes& headerCodes, ClientSelection& clientSelection, ItemEntry& itemEntry, BasePrice& basePrice);
    ~OrderHeader() override;

    /// Normalises the delivery hour shown (medHrEntrega's exit): "930" becomes "0930"; an hour
    /// past 23:59 fails with Hora_Invalida and the focus on the hour.
    void medHrEntregaExit();

private:
    void cdsOrcaEventoNewRecord();
    void cdsOrcaEventoAfterInsert();
    void cdsOrcaEventoAfterCancel();
    void cdsOrcaEventoBeforePost();
    void cdsInteclieOrevBeforePost();
    void depEntregaChange();
    void checkDelivery(bool mainOrder);
    void numberNewOrder();
    void writeDerivedFields(bool mainOrder);

    EncomendaContext& ctx_;
    DeliveryAddress& deliveryAddress_;
    PaymentChecks& paymentChecks_;
    HeaderCodes& headerCodes_;
    ClientSelection& clientSelection_;
    ItemEntry& itemEntry_;
    BasePrice& basePrice_;
};

}  // namespace ore00200
