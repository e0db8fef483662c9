#pragma once
// Rows of the order screen's header and item layouts, with values of realistic length, for
// the benchmarks: `orders` headers with `itemsPerOrder` items each, order numbers from 1.

#include "data/data_packet.h"

#include <cstddef>
#include <string>

namespace data::bench {

FieldDefs headerFields();  ///< the header layout (cdsOrcaEvento), calculated fields included
FieldDefs itemFields();    ///< the item layout (cdsItemOrcaEven), calculated total included

DataPacket headerPacket(std::size_t orders);
DataPacket itemPacket(std::size_t orders, std::size_t itemsPerOrder);

/// The order number as stored: 10 digits, zero-padded.
std::string orderNumber(std::size_t n);

/// Bytes of the packet as CSV (fields joined by ',', one line per row, plain number form).
std::size_t csvBytes(const DataPacket& packet);

}  // namespace data::bench
