#pragma once
// Screen ORE00105: the data of an order's client who is not registered yet (registration number
// and kind, address, telephones, e-mails, contact, reference point) and the persons who act for
// the client, edited in place in the two record sets the caller hands over.
//
// The caller owns the record sets and their change logs: what is typed here stays in them, and
// the caller saves it with the order (or cancels it). Closing the window posts a person being
// typed and leaves the client row as it is. A new person gets the next free person code
// (CDINTECLIEOREV) when it is posted, before the caller's own before-post runs.
//
// Registering (when the caller asks for it, at the closing of an order): "Registrar Cliente"
// posts what is being edited, requires the registration number, sends the changes of the two
// record sets with the order, registers the order's new client on the server, writes the client
// code into the row and closes the window.

#include "host/forms/tfrmpadrao.h"

namespace data {
class RecordSet;
}

namespace host {
class DBGrid;
class NetConnection;
}

namespace Ui {
class FormNovoCliente;
}

namespace ore00105 {

class TfrmNovoCliente : public host::TfrmPadrao {
    Q_OBJECT

public:
    struct Order {
        QString caller;
        QString branch;
        QString number;
        QString sequence;
        bool registerClient = false;
    };

    TfrmNovoCliente(host::HostServices& services, Order order, data::RecordSet& client, data::RecordSet& persons,
                    QWidget* parent = nullptr);
    ~TfrmNovoCliente() override;

    static const host::TMessages& catalogue();

    QWidget* tshIntervenientes() const { return tshIntervenientes_; }
    host::DBGrid* dbgIntervenientes() const { return dbgIntervenientes_; }
    QToolButton* sbtRegistrar() const { return sbtRegistrar_; }

    /// Registers the order's new client (see above); the command of sbtRegistrar.
    void sbtRegistrarClick();

    void sbtIncluirClick() override;
    void sbtAlterarClick() override;
    void sbtExcluirClick() override;
    void sbtConfirmarClick() override;
    void sbtCancelarClick() override;

protected:
    void habilitaComandos() override;
    bool FormCloseQuery() override;

private:
    std::unique_ptr<Ui::FormNovoCliente> form_;
    Order order_;
    data::RecordSet& client_;
    data::RecordSet& persons_;
    host::DataSource* dtsIntervenientes_;
    QWidget* tshIntervenientes_;
    host::DBGrid* dbgIntervenientes_;
    QToolButton* sbtRegistrar_ = nullptr;

    /// The caller's before-post of the persons, run after ours (which numbers a new person).
    std::function<void(data::RecordSet&)> callerPersonBeforePost_;

    bool onPersonsPage() const;
    void numberNewPerson();
    void applyRegistrationMask();
    void postPending();
    void saveChanges();
};

}  // namespace ore00105
