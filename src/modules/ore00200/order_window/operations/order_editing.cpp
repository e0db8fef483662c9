/*
 * New, Change, Confirm and Cancel act on the record set of the page in front, or on the whole
 * order from the list and form pages. Confirm posts what is still in edit, takes one delta per
 * record set, sends them together and reads the saved order back under the key the server answered
 * with. Cancel first offers to drop the detail row in edit, otherwise the whole order, and
 * reloads. The key and page remembered before New are where a cancelled insertion returns to. The
 * order of steps in Confirm matters: the header's delta is taken before its details are stamped
 * with the number.
 */
#include "order_editing.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/delivery_address.h"
#include "order_window/header/new_client.h"
#include "order_window/items/item_entry.h"
#include "order_window/items/item_totals.h"
#include "order_window/operations/order_loading.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/bound_line_edit.h"
#include "host/controls/busyindicator.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/lookup_query.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <QApplication>

namespace ore00200 {

using namespace layouts::names;

namespace {

QString trimmedText(const data::Field& field) {
    return QString::fromStdString(std::string(data::text_util::withoutTrailingBlanks(field.asString())));
}

std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

// A field holding only blanks counts as empty.
bool isEmptyText(const data::Field& field) { return data::text_util::withoutTrailingBlanks(field.asString()).empty(); }

/// Gives every row of `rows` whose number is empty the new order's number (rows that leave the
/// view by it are not skipped).
void stampEmptyNumbers(data::RecordSet& rows, const QString& number) {
    if (!rows.active() || rows.changeCount() == 0) return;
    // The position advances only when the row stays in view. If the set is filtered on an empty
    // number and shows three rows, stamping row 0 leaves two and the next row is now at 0; moving
    // on to 1 would skip it. Rows that already have a number are passed over unchanged.
    for (int position = 0; position < rows.recordCount();) {
        rows.moveTo(position);
        if (!isEmptyText(rows.field(NRORCAEVENTO))) {
            ++position;
            continue;
        }
        const int before = rows.recordCount();
        rows.edit();
        rows.field(NRORCAEVENTO).setValue(data::Value(number.toStdString()));
        rows.post();
        if (rows.recordCount() == before) ++position;
    }
}

}  // namespace

OrderEditing::OrderEditing(EncomendaContext& context, ScreenState& screenState, OrderLoading& loading,
                           DeliveryAddress& deliveryAddress, NewClient& newClient, std::function<void()> baseNew,
                           std::function<void()> baseChange)
    : QObject(&context.window),
      ctx_(context),
      screenState_(screenState),
      loading_(loading),
      deliveryAddress_(deliveryAddress),
      newClient_(newClient),
      baseNew_(std::move(baseNew)),
      baseChange_(std::move(baseChange)) {}

bool OrderEditing::asked(const char* key, bool general) const {
    // Every question here drops what the clerk typed: "Não" is the default answer.
    const host::TMessages& catalogue = general ? ctx_.window.msgGeral() : ctx_.msgPadrao();
    return catalogue.ConfirmDiscard(QString::fromLatin1(key));
}

// ---- New

void OrderEditing::sbtIncluirClick() {
    auto& ui = ctx_.ui;
    TfrmEncomenda& window = ctx_.window;
    QWidget* page = window.pgcPadrao()->activePage();
    if (page == window.tshFolhaDados() || page == window.tshFormulario()) {
        // Must come before the base New, which makes the inserted row current and may change the
        // page; the key and page to return to would be lost.
        rememberReturnPoint();
        baseNew_();
        startNewOrder();
    } else if (page == ui.tshItens) {
        ctx_.cdsItemOrcaEven.insert();
    } else if (page == ui.tshFormPag) {
        ctx_.cdsPrazoPgto.insert();
    } else if (page == ui.tshObservacao) {
        if (ui.pgcObservacoes->activePage() == ui.tshObsExt) {
            data::RecordSet& external = ctx_.cdsObsExtOrcaEv;
            // The external remark is handled as a single row: New opens the existing one for
            // editing rather than adding a second.
            if (external.isEmpty())
                external.insert();
            else
                external.edit();
        } else {
            ctx_.cdsObsInt.insert();
        }
    }
}

void OrderEditing::rememberReturnPoint() {
    beforeNew_ = OrderKey::of(ctx_);
    pageBeforeNew_ = ctx_.window.pgcPadrao()->activePage();
}

void OrderEditing::startNewOrder() {
    // The details on screen are the new order's: none of another order's rows may be edited.
    FiltraItens(ctx_);
    // The terms in the set belong to the order shown before; emptying the set leaves none of them
    // to be edited or sent with the new order.
    if (ctx_.cdsPrazoPgto.active()) ctx_.cdsPrazoPgto.emptyDataSet();
    // An item line is opened ready for typing. If the clerk never touches it, postPending cancels
    // it, so it is not sent as an empty item.
    ctx_.cdsItemOrcaEven.insert();
    host::LookupQuery qryEmpRelac(ctx_.services.suite(), QStringLiteral("ORE00200.qryEmpRelac"), {QStringLiteral("P_CDFILIAL")});
    qryEmpRelac.ParamByName(QStringLiteral("P_CDFILIAL")) = ctx_.cdFilial();
    qryEmpRelac.Open();
    // The company related to the branch is proposed in the header; when the query brings no row,
    // the header keeps what it has.
    if (!qryEmpRelac.IsEmpty()) {
        data::RecordSet& header = ctx_.cdsOrcaEvento;
        header.field(CDEMPRESAORCA).setValue(qryEmpRelac.FieldByName(QStringLiteral("CDEMPRESA")).value());
        header.field(NMEMPRESA).setValue(qryEmpRelac.FieldByName(QStringLiteral("NMEMPRESA")).value());
    }
    ctx_.ui.depEntrega->setFocus();
    ctx_.ui.depEntrega->setCursorPosition(0);
}

// ---- Change

void OrderEditing::sbtAlterarClick() {
    auto& ui = ctx_.ui;
    TfrmEncomenda& window = ctx_.window;
    QWidget* page = window.pgcPadrao()->activePage();
    if (page == window.tshFolhaDados() || page == window.tshFormulario()) {
        // Returns without the enabling at the end of this method, which is for the detail pages.
        baseChange_();
        return;
    }
    if (page == ui.tshItens) {
        ctx_.cdsItemOrcaEven.edit();
    } else if (page == ui.tshFormPag) {
        ctx_.cdsPrazoPgto.edit();
    } else if (page == ui.tshObservacao) {
        const bool external = ui.pgcObservacoes->activePage() == ui.tshObsExt;
        data::RecordSet& remarks = external ? ctx_.cdsObsExtOrcaEv : ctx_.cdsObsInt;
        // With no remark yet, Change acts like New, since there is no row to edit.
        if (remarks.isEmpty()) {
            remarks.insert();
        } else {
            remarks.edit();
            if (!external) ui.memObsInt->setFocus();
        }
    }
    screenState_.Habilita();
}

// ---- Confirm

void OrderEditing::postPending() {
    auto& ui = ctx_.ui;
    if (ui.rbtNovoClie->isChecked() && ctx_.cdsEndeNovoClie.editing()) ctx_.cdsEndeNovoClie.post();
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    if (isUntouchedNewItem(items))
        items.cancel();
    else if (items.editing())
        items.post();
    for (data::RecordSet* rows : {&ctx_.cdsObsExtOrcaEv, &ctx_.cdsObsInt, &ctx_.cdsOrcaEvento, &ctx_.cdsPrazoPgto})
        if (rows->editing()) rows->post();
}

void OrderEditing::stampNewOrderNumber() {
    // The header is posted and its delta taken: stamping its details must not reopen it.
    DetachedReactions stamping{&ctx_.detailEditJoinsHeader};
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const QString number = trimmedText(header.field(NRORCAEVENTO));
    data::RecordSet& newClient = ctx_.cdsEndeNovoClie;
    if (newClient.active() && newClient.changeCount() > 0 && !newClient.isEmpty()) {
        newClient.first();
        // If either part of the key is missing, all three parts are copied from the header, so the
        // row cannot end up with a mixed key.
        if (isEmptyText(newClient.field(NRORCAEVENTO)) || isEmptyText(newClient.field(NRSEQORCAEVE))) {
            newClient.edit();
            newClient.field(CDFILIAL).setValue(header.field(CDFILIAL).value());
            newClient.field(NRORCAEVENTO).setValue(header.field(NRORCAEVENTO).value());
            newClient.field(NRSEQORCAEVE).setValue(header.field(NRSEQORCAEVE).value());
            newClient.post();
        }
        // A second row is the one a repeated entry of the new client's data left behind.
        if (newClient.recordCount() == 2) {
            newClient.moveTo(1);
            newClient.remove();
        }
    }
    // Terms and persons get just the number, and only where it is empty; rows already numbered
    // keep theirs.
    stampEmptyNumbers(ctx_.cdsPrazoPgto, number);
    stampEmptyNumbers(ctx_.cdsInteclieOrev, number);
}

void OrderEditing::sbtConfirmarClick() {
    auto& ui = ctx_.ui;
    // What the clerk typed into the edit that still has the focus is part of the order.
    if (auto* edit = qobject_cast<host::BoundLineEdit*>(QApplication::focusWidget())) edit->updateRecord();

    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // For payment on a fixed day, the day is brought into 1 to 31 and the instalments to at least
    // 1: a day of 45 becomes 31, and 0 becomes 1. This comes before the posting, so the order is
    // sent with the corrected values.
    if (ui.drgFormPgto->itemIndex() == codes::formaPgtoPosicao(codes::PagamentoFixo) && header.active()) {
        if (ui.speDiaFixo->value() > 31) ui.speDiaFixo->setValue(31);
        if (ui.speDiaFixo->value() <= 0) ui.speDiaFixo->setValue(1);
        if (ui.speParcela->value() <= 0) ui.speParcela->setValue(1);
    }
    // The flag is how the client address check reports back: it is cleared, the check may raise
    // it, and a raised flag ends Confirm with nothing posted or sent, leaving the clerk's edits
    // open.
    ctx_.state.boValidaEndNovoCli = false;
    newClient_.Vd_EnderecoCliente();
    if (ctx_.state.boValidaEndNovoCli) return;

    postPending();
    // Taken before the stamping below, which relies on the header being posted already.
    const rpc::Variant headerDelta = services::deltaOrNull(header);
    // Only the main order carries payment terms and a new client's data. For a child order these
    // go as null and its details are not stamped.
    const bool mainOrder = trimmed(header.field(NRSEQORCAEVE)) == codes::SeqPrincipal;
    if (mainOrder) stampNewOrderNumber();
    const bool newClient = ui.rbtNovoClie->isChecked() && mainOrder;
    const rpc::Variant newClientDelta = newClient ? services::deltaOrNull(ctx_.cdsEndeNovoClie) : rpc::Variant();
    const rpc::Variant personsDelta = newClient ? services::deltaOrNull(ctx_.cdsInteclieOrev) : rpc::Variant();
    const rpc::Variant itemsDelta = services::deltaOrNull(ctx_.cdsItemOrcaEven);
    const rpc::Variant internalDelta = services::deltaOrNull(ctx_.cdsObsInt);
    const rpc::Variant termsDelta = mainOrder ? services::deltaOrNull(ctx_.cdsPrazoPgto) : rpc::Variant();
    const rpc::Variant externalDelta = services::deltaOrNull(ctx_.cdsObsExtOrcaEv);
    deliveryAddress_.Vd_EnderecoEntrega();

    // One indicator while the order is saved and read back: putting it up costs as much as the read.
    host::BusyGuard busy(ctx_.services.mainWindow(), 1);
    const rpc::Variant answer = ctx_.rdmEncomenda.SetEncomenda(headerDelta, itemsDelta, externalDelta,
                                                               QString::fromLatin1(services::OperacaoAltera),
                                                               newClientDelta, internalDelta, personsDelta, termsDelta);
    // An exception from the call skips this loop, so the logs still hold everything for another
    // Confirm.
    for (data::RecordSet* rows : ctx_.orderRecordSets())
        if (rows->active() && rows->changeCount() > 0) rows->mergeChangeLog();

    const OrderKey shown = OrderKey::of(ctx_);
    // Starts as the key on screen and takes over what the server assigned. A new order shown with
    // an empty number and answered with "123" in the first element is saved under "123", keeping
    // its branch. Both keys are needed: the reload replaces the rows under the old one with those
    // stored under the new one.
    OrderKey saved = shown;
    ModuleState& state = ctx_.state;
    const rpc::Array& elements = answer.asArray();
    // A missing or null element gives an empty text, which leaves that part of the key as it was.
    const auto element = [&elements](std::size_t index) {
        return index < elements.size() && !elements[index].isNull() ? QString::fromStdString(elements[index].toValue().toString())
                                                                     : QString();
    };
    if (!element(0).isEmpty()) saved.number = element(0);
    if (!element(1).isEmpty()) saved.sequence = element(1);
    state.stFili = shortText(saved.branch);
    state.stOrca = shortText(saved.number);
    state.stSeq = shortText(saved.sequence);
    loading_.reloadOrder(shown, saved);
    // The new client's rows have been sent by now; emptying the set keeps them from showing up in
    // the next order.
    if (ctx_.cdsEndeNovoClie.active()) ctx_.cdsEndeNovoClie.emptyDataSet();
}

// ---- Cancel

void OrderEditing::sbtCancelarClick() {
    auto& ui = ctx_.ui;
    const bool inserting = ctx_.cdsOrcaEvento.state() == data::DataSetState::Insert;
    // An order being inserted is not stored yet, so there is nothing to reload under its own key;
    // the order remembered before New is used instead.
    const OrderKey key = inserting ? beforeNew_ : OrderKey::of(ctx_);
    QWidget* page = ctx_.window.pgcPadrao()->activePage();
    data::RecordSet* detail = nullptr;
    const char* question = nullptr;
    if (page == ui.tshItens) {
        detail = &ctx_.cdsItemOrcaEven;
        question = "CANC_ITEM";
    } else if (page == ui.tshObservacao) {
        detail = ui.pgcObservacoes->activePage() == ui.tshObsExt ? &ctx_.cdsObsExtOrcaEv : &ctx_.cdsObsInt;
        question = "CANC_OBS";
    }
    // A detail row in edit is cancelled alone and the rest of the order stays as it is. Pressing
    // Cancel again on the same page, with no row in edit, asks about the whole order. Answering no
    // changes nothing in either case.
    if (detail && detail->editing()) {
        if (asked(question, false)) detail->cancel();
    } else if (asked("Canc", true)) {
        cancelWholeOrder(key);
        // The page is restored only after an insertion; cancelling a change leaves the clerk on
        // the page in front.
        if (inserting && pageBeforeNew_) ctx_.window.showPage(pageBeforeNew_);
    }
    screenState_.Habilita();
}

void OrderEditing::discardUnsentChanges() {
    for (data::RecordSet* rows : ctx_.orderRecordSets()) {
        if (!rows->active()) continue;
        // The open edit is closed before the log is undone, so both typed and posted values go.
        if (rows->editing()) rows->cancel();
        if (rows->changeCount() > 0) rows->cancelUpdates();
    }
}

void OrderEditing::cancelWholeOrder(const OrderKey& key) {
    discardUnsentChanges();
    // If the key has no number, as when no order was current before New, the reload shows the
    // first row of the list.
    loading_.reload(key.branch, key.number, key.sequence);
    ctx_.state.stNrOrcaFilho.clear();
    ctx_.window.update();
}

// After a true answer, callers must look at the record sets afresh: dropping the changes can bring
// deleted rows back and remove inserted ones. On false, nothing has been touched.
bool OrderEditing::mayDiscardChanges() {
    if (!ctx_.hasUnsentChanges()) return true;
    if (!asked("Canc", true)) return false;
    discardUnsentChanges();
    return true;
}

}  // namespace ore00200
