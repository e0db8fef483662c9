#pragma once
// The delivery address of the order: filled from the source its delivery type names (the
// working branch, the registered client's first address, the new client's saved data or the
// destination branch) while the header is being edited, and marked as required when the branch's
// parameters demand a complete address at entry. While an order is only browsed, its own stored
// address is what the bound edits show: nothing is fetched or written.
//
// The fill writes the whole address at once with the change reactions of the address codes
// detached, so no code change clears a name the fill has just written. It fills only when its
// source changed (the delivery type, or the client, branch or destination branch of that type)
// since the address was last filled or, for an order being changed, since it was stored: an
// address the clerk edited by hand is kept and saved, whatever else the clerk changes.
//
// The client-address search (sbtEndeClie) lists the registered client's addresses; the chosen one
// replaces the delivery address, a browsing header going into edit. The button is enabled
// exactly for a pending main order of a registered client delivered at the client, whatever
// enables or disables the group it sits in: it takes its rule again whenever its state, the
// client mode, the delivery type or the current order changes. The delivery-type combo only
// picks one of its three items; no key types into it.

#include <QObject>
#include <QString>

namespace host {
class DataSource;
}

namespace ore00200 {

struct EncomendaContext;
class AddressCodes;
class ScreenState;

class DeliveryAddress : public QObject {
    Q_OBJECT
public:
    /// `addressCodes` checks the codes of a complete address.
    DeliveryAddress(EncomendaContext& context, ScreenState& screenState, AddressCodes& addressCodes);
    DeliveryAddress(const DeliveryAddress&) = delete;
    DeliveryAddress& operator=(const DeliveryAddress&) = delete;

    /// Fills the delivery address from the source of the current delivery type; only a main order
    /// being edited, with no child order being started, is filled.
    void EnderecodeEntrega();

    /// Clears the client's delivery address while the header is being edited with delivery at the
    /// client: the address depends on the client, which has just changed.
    void LimpaEnderecoEntrega();

    /// With the branch's stage "L": marks the street address and its codes as required and, while
    /// the header is being edited, demands the street address (ENDENT_N_INF) and checks country,
    /// state, city and neighbourhood, in this order. It reads the header's fields, so it may run
    /// wherever the focus is.
    void Vd_EnderecoEntrega();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The user picked a delivery type (cbbTpEntregaClick).
    void cbbTpEntregaClick();
    void sbtEndeClieBeforePesq();
    void sbtEndeClieAfterPesq();
    /// Gives sbtEndeClie the state of its rule.
    void habilitaEndeClie();
    /// What the address comes from: the delivery type's position and its source's code.
    struct FillSource {
        int type = -1;
        QString code;
        bool operator==(const FillSource&) const = default;
    };
    /// The source the form names now.
    FillSource currentSource() const;
    /// When the header starts being edited: the source of the stored address (none for a new
    /// order).
    void headerStateChanged();
    EncomendaContext& ctx_;
    ScreenState& screenState_;
    AddressCodes& addressCodes_;
    host::DataSource* dtsCliente;
    bool headerEditing_ = false;
    /// The source the address was last filled from (or stored with).
    FillSource filledFrom_;
};

}  // namespace ore00200
