#pragma once
// The order list's export (the base screen's "Exportar..."): the orders go out as the list shows
// them; their items follow in a second file, each item led by its order's number and sequence
// so that a spreadsheet ties it to its order.

#include "host/export/list_export.h"

#include <optional>

namespace ore00200 {

struct EncomendaContext;

/// Every loaded item, whatever order the items page shows, in the items grid's columns.
std::optional<host::ListExportDetail> itemsExport(const EncomendaContext& context);

/// No item or internal remark in edit: the export reads posted rows only.
bool detailsAtRest(const EncomendaContext& context);

}  // namespace ore00200
