/*
 * Builds the second file of the list export from the loaded items, working on a copy of their
 * record set so that the page's own filter stays untouched. The order's number and sequence come
 * first, then the columns of the items grid, titled as on screen. The copy reads posted rows, so
 * detailsAtRest has to hold before the export is built.
 */
#include "order_export.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/items/item_totals.h"

#include "ui_cli_ore00200.h"

#include "host/controls/dbgrid.h"
#include "host/messages.h"

namespace ore00200 {

namespace {

/// The titles of the list grid's key columns, so both files name the order alike.
std::string listTitle(const EncomendaContext& context, const QString& field) {
    // Falls back on the field's own name when the list grid has no column for it.
    const host::DBGridModel& grid = context.window.dbgPadrao()->gridModel();
    for (int column = 0; column < grid.columnCount(); ++column)
        if (grid.columns()[static_cast<std::size_t>(column)].fieldName == field)
            return grid.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
    return field.toStdString();
}

}  // namespace

std::optional<host::ListExportDetail> itemsExport(const EncomendaContext& context) {
    const data::RecordSet& items = context.cdsItemOrcaEven;
    if (!items.active()) return std::nullopt;
    host::ListExportDetail detail;
    // A copy shares the loaded rows and has no filter: every order's items, not the page's.
    detail.rows = std::make_unique<data::RecordSet>(items.name());
    detail.rows->copyFrom(items);
    detail.rows->onCalcFields = cdsItemOrcaEvenCalcFields;
    // Text handlers are paired by position, and the grid's field indexes below are used on the
    // copy too, so both sets must keep their fields in the same order.
    for (std::size_t field = 0; field < items.fieldCount(); ++field)
        detail.rows->field(field).onGetText = items.field(field).onGetText;
    // The branch takes part in tying an item to its order but gets no key column of its own.
    detail.keyFields = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"};
    for (const char* key : {"NRORCAEVENTO", "NRSEQORCAEVE"})
        detail.columns.push_back({detail.rows->field(key).index(), listTitle(context, QString::fromLatin1(key))});
    const host::DBGridModel& grid = context.ui.dbgItemOrca->gridModel();
    for (int column = 0; column < grid.columnCount(); ++column) {
        // A column with no field behind it gives a negative index and is left out.
        const int field = grid.fieldIndex(column);
        if (field >= 0)
            detail.columns.push_back({static_cast<std::size_t>(field),
                                      grid.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString()});
    }
    detail.name = context.msgPadrao().Msg(QStringLiteral("EXP_ITENS"));
    return detail;
}

bool detailsAtRest(const EncomendaContext& context) {
    return !context.cdsItemOrcaEven.editing() && !context.cdsObsInt.editing();
}

}  // namespace ore00200
