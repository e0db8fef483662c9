#pragma once
// The data sets a report's model is rendered over (suite.ReportData): fixed statements per
// report code, never SQL from the model or the caller. The caller only picks rows through the
// report's named parameters, each bound.
//
// "ORE002", the order report, answers these packets, each selected by P_CDFILIAL,
// P_NRORCAEVENTO and P_NRSEQORCAEVE (each only when given; the remote method suite.ReportData
// requires all three and the session's access to the branch):
//   ORCAEVENTO    the order header with the names behind its codes, the texts of its status
//                 (DSSITUORCEVE), delivery type (DSTPENTREGA) and payment kind (DSTPFORMPGTO),
//                 the client's name whether registered or new (NMCLIENTE), and the order
//                 total (VRTOTALORCA);
//   ITEMORCAEVEN  the items with product, presentation text (DSAPRPROENTR) and item total
//                 (VRTOTALITEM), totals computed as the order screen computes them;
//   PRAZOPGTO     the payment terms;   OBSEXT / OBSINT  the external and internal observations;
//   FILIAL        the order's branch with its address;   EMPRESA  the company billed.

#include "rpc/variant.h"
#include "server/store.h"

#include <string_view>

namespace server::reports {

/// Throws rpc::ArgumentError for a code without data sets, an unknown parameter or a value that
/// is not text.
rpc::Object reportData(Store& store, std::string_view code, const rpc::Object& params);

}  // namespace server::reports
