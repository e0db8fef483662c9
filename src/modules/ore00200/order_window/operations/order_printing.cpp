/*
 * Opens the report dialog for the order on screen: the print command and the menu action end in
 * one routine that reads the order's key and print location afresh from the context, so nothing is
 * kept between two calls.
 */
#include "order_printing.h"

#include "dialogs/cli_ore00203.h"
#include "order_window/cli_ore00200.h"
#include "order_window/current_order.h"
#include "order_window/encomenda_context.h"
#include "order_window/shell/window_frame.h"

#include "data/text_util.h"
#include "host/error_path.h"
#include "layouts/field_names.h"

#include <QAction>

namespace ore00200 {

using namespace layouts::names;

OrderPrinting::OrderPrinting(EncomendaContext& context, const EncomendaFrame& frame) : QObject(&context.window), ctx_(context) {
    host::connectGuarded(frame.EditarmodelodeAprovao1, &QAction::triggered, this, [this] { EditarmodelodeAprovao1Click(); });
}

void OrderPrinting::sbtImprimirClick() { abreRelatorio(); }

void OrderPrinting::EditarmodelodeAprovao1Click() { abreRelatorio(); }

void OrderPrinting::abreRelatorio() {
    const OrderKey key = OrderKey::of(ctx_);
    const data::RecordSet& locations = ctx_.cdsLocalImpre;
    // A record set that is closed or has no row gives an empty location; otherwise trailing blanks
    // are cut from the value, so that a padded text arrives bare.
    const QString location = locations.active() && !locations.isEmpty()
                                 ? QString::fromStdString(std::string(
                                       data::text_util::withoutTrailingBlanks(locations.field(DSLOCALIMPRE).asString())))
                                 : QString();
    CriaTeste(ctx_.services, QStringLiteral("EDIT"), key.branch, key.number, key.sequence, location, 1, &ctx_.window);
}

}  // namespace ore00200
