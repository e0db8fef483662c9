#pragma once
// The delivery address of the order: filled from the source its delivery type names (the
// working branch, the registered client's first address, the new client's saved data or the
// destination branch) while the header is being edited, and marked as required when the branch's
// parameters demand a complete address at entry. While an order is only browsed, its own stored
// address is what the bound edits show: nothing is fetched or written.
//
// The fill writes the whole address at once with the change reactions of the address codes
// detached, so no code change clears a name the fill has just written.

namespace ore00200 {

struct EncomendaContext;
class ScreenState;

class DeliveryAddress {
public:
    DeliveryAddress(EncomendaContext& context, ScreenState& screenState);

    /// Fills the delivery address from the source of the current delivery type; only a main order
    /// being edited, with no child order being started, is filled.
    void EnderecodeEntrega();

    /// Clears the client's delivery address while the header is being edited with delivery at the
    /// client: the address depends on the client, which has just changed.
    void LimpaEnderecoEntrega();

    /// With the branch's stage "L": marks the street address and its codes as required and, while
    /// the header is being edited, demands the street address (ENDENT_N_INF).
    void Vd_EnderecoEntrega();

private:
    EncomendaContext& ctx_;
    ScreenState& screenState_;
};

}  // namespace ore00200
