/*
 * Delete is routed by the page in front to a term, an item, a remark or the whole order. Items and
 * orders are not sent by the click handlers but by hooks on the record sets: before-delete settles
 * how the deletion will travel, after-delete sends it or leaves it for Confirm. An order's header
 * hook empties its detail sets first, with deletingOrder_ keeping the item hooks quiet meanwhile.
 * When a send fails, the change logs are cancelled, so the rows return, and the exception goes on
 * to the caller.
 */
#include "order_deleting.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/items/item_totals.h"
#include "order_window/operations/order_editing.h"
#include "order_window/payment/payment_terms.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/busyindicator.h"
#include "host/controls/dbgrid.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <QApplication>

namespace ore00200 {

using namespace layouts::names;

namespace {

std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

/// The filter of the current order's detail rows.
std::string currentOrderFilter(const data::RecordSet& header) {
    return codes::filtroEncomenda(trimmed(header.field(NRORCAEVENTO)), trimmed(header.field(NRSEQORCAEVE)));
}

}  // namespace

OrderDeleting::OrderDeleting(EncomendaContext& context, ScreenState& screenState, OrderEditing& editing,
                             std::function<void()> baseDelete)
    : QObject(&context.window),
      ctx_(context),
      screenState_(screenState),
      editing_(editing),
      baseDelete_(std::move(baseDelete)) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    header.beforeDelete = [this](data::RecordSet&) { cdsOrcaEventoBeforeDelete(); };
    header.afterDelete = [this](data::RecordSet&) { cdsOrcaEventoAfterDelete(); };
    // An item deleted anywhere (the toolbar, the grid's Ctrl+Delete) is decided before it goes.
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    // The decision is taken before the row goes, because the removal would itself count as an
    // unsent change. Items removed along with their order skip both hooks: the header's
    // after-delete sends them.
    items.beforeDelete = [this](data::RecordSet&) {
        if (!deletingOrder_) itemSentAtOnce_ = sendsAtOnce();
    };
    items.afterDelete = [this](data::RecordSet&) {
        if (!deletingOrder_) itemDeleted();
    };
}

// The hooks capture this object, while the record sets belong to the context; left in place, a
// later deletion would call into a destroyed object.
OrderDeleting::~OrderDeleting() {
    ctx_.cdsOrcaEvento.beforeDelete = nullptr;
    ctx_.cdsOrcaEvento.afterDelete = nullptr;
    ctx_.cdsItemOrcaEven.beforeDelete = nullptr;
    ctx_.cdsItemOrcaEven.afterDelete = nullptr;
}

// `general` picks the window's general catalogue instead of the order window's own. An answer
// other than Yes counts as a refusal.
bool OrderDeleting::asked(const char* key, bool general) const {
    const host::TMessages& catalogue = general ? ctx_.window.msgGeral() : ctx_.msgPadrao();
    return catalogue.ShowMsg(QString::fromLatin1(key), host::MsgType::Confirmation, host::mbYes | host::mbNo, 0) ==
           host::mrYes;
}

// Must be asked before the row is removed, since it looks at the changes already waiting.
bool OrderDeleting::sendsAtOnce() const {
    return ctx_.cdsOrcaEvento.state() == data::DataSetState::Browse && !ctx_.hasUnsentChanges();
}

void OrderDeleting::sbtExcluirClick() {
    auto& ui = ctx_.ui;
    QWidget* page = ctx_.window.pgcPadrao()->activePage();
    if (page == ui.tshFormPag)
        deleteTerm();
    else if (page == ui.tshItens)
        deleteItem();
    else if (page == ui.tshObservacao)
        deleteRemark(ui.pgcObservacoes->activePage() == ui.tshObsExt);
    else
        deleteOrder();
    // Not reached when a deletion throws; a declined question does come here.
    screenState_.Habilita();
}

void OrderDeleting::deleteTerm() {
    // Only the term the clerk has in hand: the focus is in the term grid.
    host::DBGrid* grid = ctx_.ui.dbgPrazoPgClie;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != grid && !grid->isAncestorOf(focus))) return;
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    // The set can hold rows of other orders, so the row under the cursor must belong to the order
    // in the header.
    if (!terms.active() || terms.isEmpty() || !isTermOfCurrentOrder(ctx_, terms, terms.recNo())) return;
    if (!asked("Excl", true)) return;
    // The order goes into edit before the term is removed, so the removal waits with the other
    // changes for Confirm or Cancel.
    ctx_.detailEditJoinsHeader();
    terms.remove();
}

void OrderDeleting::deleteItem() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const std::string filter = currentOrderFilter(header);
    // The count below decides between item and order, so the view must hold this order's items
    // alone. With three items one is removed; with a single one the question is about the order.
    if (!items.filtered() || items.filterText() != filter) narrowTo(items, filter);
    if (items.recordCount() != 1) {
        if (asked("EXC_ITEM", false) && !items.editing()) items.remove();
        return;
    }
    // The last item takes the order with it.
    if (!asked("EXC_ORCA", false) || header.editing()) return;
    // The header's removal sends what all the order's record sets hold, so unsent edits are
    // dropped first, after a question of their own.
    if (ctx_.hasUnsentChanges()) {
        if (!editing_.mayDiscardChanges()) return;
        // The changes dropped may have brought other items back.
        if (items.recordCount() != 1) return;
    }
    // Both header hooks run inside this call. If the server refuses, the exception skips the page
    // change and the clerk stays on the items page.
    header.remove();
    ctx_.window.showPage(ctx_.window.tshFolhaDados());
}

void OrderDeleting::deleteRemark(bool external) {
    auto& ui = ctx_.ui;
    data::RecordSet& remarks = external ? ctx_.cdsObsExtOrcaEv : ctx_.cdsObsInt;
    // The remarks can be deleted exactly when they can be changed (their controls are usable).
    const QWidget* control = external ? static_cast<QWidget*>(ui.dbmObsExt) : static_cast<QWidget*>(ui.dbgObsInt);
    if (!remarks.active() || remarks.isEmpty() || !control->isEnabled()) return;
    if (!asked("Excl", true)) return;
    // Read before the removal, as for items; remarks have no delete hooks, so the sending is done
    // here.
    const bool atOnce = sendsAtOnce();
    remarks.remove();
    if (!atOnce) {
        ctx_.detailEditJoinsHeader();
        return;
    }
    // Without a change in the log there is nothing to tell the server.
    if (remarks.changeCount() == 0) return;
    try {
        host::BusyGuard busy(ctx_.services.mainWindow(), 1);
        const rpc::Variant delta(remarks.delta());
        // One of the two deltas goes filled and the other null, depending on the kind of remark.
        ctx_.rdmEncomenda.SetObservacoes(external ? rpc::Variant() : delta, external ? delta : rpc::Variant());
    } catch (...) {
        remarks.cancelUpdates();
        throw;
    }
    // Merged once the server has accepted; a deletion left in the log would count as unsent and be
    // sent again.
    remarks.mergeChangeLog();
}

void OrderDeleting::deleteOrder() {
    // The order goes from what the server holds: changes not sent yet go first, if the clerk agrees.
    if (ctx_.hasUnsentChanges() && !editing_.mayDiscardChanges()) return;
    TfrmEncomenda& window = ctx_.window;
    QWidget* page = window.pgcPadrao()->activePage();
    // The header's hooks run within this call, so a refusal by the server leaves this method as an
    // exception.
    baseDelete_();
    // While the deletion travels the list page is closed (changes unsent); the clerk stays where
    // the order was deleted from.
    if (page == window.tshFolhaDados() && window.pgcPadrao()->activePage() != page) window.showPage(page);
}

void OrderDeleting::cdsOrcaEventoBeforeDelete() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    deletingOrder_ = true;
    // Copied now because the row is gone by after-delete, which needs the key to find the order
    // again if the server refuses.
    deletedOrder_ = {header.field(CDFILIAL).asString(), header.field(NRORCAEVENTO).asString(),
                     header.field(NRSEQORCAEVE).asString()};
    try {
        // Everything of the order goes in the same call as its header.
        const std::string filter = currentOrderFilter(header);
        for (data::RecordSet* rows : {&ctx_.cdsItemOrcaEven, &ctx_.cdsObsInt, &ctx_.cdsObsExtOrcaEv}) {
            if (!rows->active()) continue;
            narrowTo(*rows, filter);
            // Each removal shrinks the filtered view, so the loop starts over at its first row
            // until none is left.
            while (!rows->isEmpty()) {
                rows->first();
                rows->remove();
            }
        }
        deleteTermsOfCurrentOrder(ctx_);
    } catch (...) {
        // After-delete will not run to lower the flag; left up, it would silence the hooks of
        // later item deletions.
        deletingOrder_ = false;
        restoreOrder();
        throw;
    }
}

void OrderDeleting::cdsOrcaEventoAfterDelete() {
    deletingOrder_ = false;
    Vd_TotalItens(ctx_);
    try {
        sendOrderChanges();
    } catch (...) {
        // Refused: the order is back as it was, and current again.
        restoreOrder();
        const auto& [branch, number, sequence] = deletedOrder_;
        // Cancelling the changes brings the row back but does not by itself make it the current
        // one, hence the search by branch, number and sequence.
        ctx_.cdsOrcaEvento.locate(codes::ChaveLocate, {data::Value(branch), data::Value(number), data::Value(sequence)});
        Vd_TotalItens(ctx_);
        throw;
    }
}

void OrderDeleting::itemDeleted() {
    Vd_TotalItens(ctx_);
    if (!itemSentAtOnce_) {
        ctx_.detailEditJoinsHeader();
        return;
    }
    try {
        sendOrderChanges();
    } catch (...) {
        // Cancelling the items alone is enough: this path is taken only when nothing else was
        // unsent, so their log holds just this deletion.
        ctx_.cdsItemOrcaEven.cancelUpdates();
        Vd_TotalItens(ctx_);
        throw;
    }
}

void OrderDeleting::sendOrderChanges() {
    // The new client's address and persons travel only while the new-client option is chosen;
    // otherwise null goes in their place.
    const bool novoCliente = ctx_.ui.rbtNovoClie->isChecked();
    {
        host::BusyGuard busy(ctx_.services.mainWindow(), 1);
        ctx_.rdmEncomenda.SetEncomenda(services::deltaOrNull(ctx_.cdsOrcaEvento), services::deltaOrNull(ctx_.cdsItemOrcaEven),
                                       services::deltaOrNull(ctx_.cdsObsExtOrcaEv), QString::fromLatin1(services::OperacaoExclui),
                                       novoCliente ? services::deltaOrNull(ctx_.cdsEndeNovoClie) : rpc::Variant(),
                                       services::deltaOrNull(ctx_.cdsObsInt),
                                       novoCliente ? services::deltaOrNull(ctx_.cdsInteclieOrev) : rpc::Variant(),
                                       services::deltaOrNull(ctx_.cdsPrazoPgto));
    }
    // Reached only if the call did not throw, so a refused deletion stays in the logs for the
    // callers to cancel.
    for (data::RecordSet* rows : ctx_.orderRecordSets())
        if (rows->active() && rows->changeCount() > 0) rows->mergeChangeLog();
}

void OrderDeleting::restoreOrder() {
    for (data::RecordSet* rows : ctx_.orderRecordSets()) {
        if (!rows->active()) continue;
        // An open edit is closed first, then the posted changes are undone.
        if (rows->editing()) rows->cancel();
        if (rows->changeCount() > 0) rows->cancelUpdates();
    }
}

}  // namespace ore00200
