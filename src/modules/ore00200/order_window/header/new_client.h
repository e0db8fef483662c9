#pragma once
// An order for a client not registered yet: the header carries only the name (dbeNovoClie,
// NMCLIEORCEVE); the client's registration, address and contacts are the order's row of
// cdsEndeNovoClie and the persons acting for it the rows of cdsInteclieOrev, both edited in the
// suite's screen ORE00105, which is opened when a new name is entered.
//
// Leaving the name opens ORE00105 for a new name; for an order changed to a registered client
// whose new-client data are still being changed, it opens ORE00105 on the row of the order the
// form shows, so that those data are finished where they are kept.
//
// The row edited, stamped and handed to ORE00105 is always the current order's: a saved order's
// row is read from the server (GetGeral) before it is started or checked, and rows of another
// order without unsaved changes are dropped first. The row takes the header's key when posted.

#include <QObject>
#include <QString>

namespace ore00200 {

struct EncomendaContext;
struct OrderKey;
class DeliveryAddress;

class NewClient : public QObject {
public:
    NewClient(EncomendaContext& context, DeliveryAddress& deliveryAddress);
    /// Takes its handlers off the record sets.
    ~NewClient() override;
    NewClient(const NewClient&) = delete;
    NewClient& operator=(const NewClient&) = delete;

    /// The address-at-entry check. Only with the branch's stage "L" (IDETAPENDCLIINF), "Novo
    /// Cliente" checked and a name given: when the current order has no new-client row (a saved
    /// one is read first), or its row, being entered or posted, holds no address (ORE00105 closed
    /// as it came), shows ENDCLI_N_INF without aborting, starts or resumes the row, opens
    /// ORE00105 on it and sets boValidaEndNovoCli, so that the operation that asked stops without
    /// sending. Confirm clears boValidaEndNovoCli and calls it before anything is posted; the
    /// row's own post does not, since ORE00105 posts it too and must not reopen itself.
    void Vd_EnderecoCliente();

private:
    void rbtNovoClieClick();
    void dbeNovoClieChange();
    void dbeNovoClieExit();
    void cdsEndeNovoClieBeforePost();
    void cdsEndeNovoClieAfterCancel();
    void headerStateChanged();
    /// Puts the current order's row into edit, or inserts it when it has none.
    void iniciaLinha();
    /// Makes cdsEndeNovoClie hold the current order's rows: unless it has unsaved changes, a saved
    /// order's row comes from the server and another order's rows go.
    void carregaLinhas(const OrderKey& key);
    /// The persons of another order, left from an earlier save, go before ORE00105 shows them.
    void limpaOutrosIntervenientes(const OrderKey& key);
    /// Opens ORE00105 on the row being edited and the persons.
    void abreDadosNovoCliente();

    EncomendaContext& ctx_;
    DeliveryAddress& deliveryAddress_;
    bool headerEditing_ = false;
    /// The name the new client's data were last opened for; when editing starts, the stored one
    /// (none for a new order).
    QString nomeAberto_;
};

}  // namespace ore00200
