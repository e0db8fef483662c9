#pragma once
// The order's own tables as the order record sets write them: the columns a change may set and
// the key that finds a row. Names shown beside codes (client, seller, product, ...) travel in the
// packets but are read through joins, never written.

#include "server/methods/delta_writer.h"

namespace server::methods::tables {

const TableSpec& orcaEvento();     ///< header
const TableSpec& itemOrcaEven();   ///< items
const TableSpec& obsExtOrcaEv();   ///< external observation
const TableSpec& obsIntOrcaEv();   ///< internal observations
const TableSpec& endeNovoClie();   ///< new-client data
const TableSpec& inteclieOrev();   ///< intervening persons
const TableSpec& prazoPgtoRev();   ///< payment terms (tolerant, see delta_writer.h)

}  // namespace server::methods::tables
