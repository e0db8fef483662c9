#pragma once
// The new-client data saved with an order, as both the order screen (GetGeral) and the
// new-client screen (GetNovoCliente) read them.

#include "data/data_packet.h"
#include "server/methods/order_common.h"

namespace server::methods {

/// The order's new-client row with the names of its address codes (cdsEndeNovoClie).
data::DataPacket newClientPacket(Store& store, const OrderKey& key);
/// The order's intervening persons (cdsInteclieOrev), by person code.
data::DataPacket interveningPersonsPacket(Store& store, const OrderKey& key);
/// The new client's registration data and, once registered, its client code and names
/// (cdsBuscaNovoCli).
data::DataPacket registeredNewClientPacket(Store& store, const OrderKey& key);

}  // namespace server::methods
