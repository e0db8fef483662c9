/*
 * Drives the order header's record from insertion to post. A new record gets its defaults and a
 * reset screen; before a post the delivery, payment, codes, client, address, price and item checks
 * run, then a new order is numbered and the values kept only on screen are written into the
 * header. The order of these steps matters, since the derived fields use the number just given and
 * the delivery date and hour just checked. Child orders, whose sequence is not SeqPrincipal, go
 * through a shorter set of checks and writes. A change of delivery date by the clerk also puts the
 * header into edit and has the delivery address filled.
 */
#include "order_header.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/current_order.h"
#include "order_window/header/client_mode.h"
#include "order_window/header/client_selection.h"
#include "order_window/header/delivery_address.h"
#include "order_window/header/delivery_hour.h"
#include "order_window/header/header_codes.h"
#include "order_window/items/base_price.h"
#include "order_window/items/item_entry.h"
#include "order_window/payment/payment_checks.h"
#include "order_window/payment/payment_terms.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/consiste.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "layouts/field_names.h"

#include <QDateTime>

namespace ore00200 {

using namespace layouts::names;

namespace {

// Codes are compared without trailing blanks, so a padded field still matches its constant and a
// field of blanks counts as empty.
std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

data::Value text(const QString& value) { return data::Value(value.toStdString()); }

}  // namespace

// The handlers are single slots on shared objects, so each event has one owner; the destructor
// empties them again because they capture this.
OrderHeader::OrderHeader(EncomendaContext& context, DeliveryAddress& deliveryAddress, PaymentChecks& paymentChecks,
                         HeaderCodes& headerCodes, ClientSelection& clientSelection, ItemEntry& itemEntry,
                         BasePrice& basePrice)
    : QObject(&context.window),
      ctx_(context),
      deliveryAddress_(deliveryAddress),
      paymentChecks_(paymentChecks),
      headerCodes_(headerCodes),
      clientSelection_(clientSelection),
      itemEntry_(itemEntry),
      basePrice_(basePrice) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    header.onNewRecord = [this](data::RecordSet&) { cdsOrcaEventoNewRecord(); };
    header.afterInsert = [this](data::RecordSet&) { cdsOrcaEventoAfterInsert(); };
    header.afterCancel = [this](data::RecordSet&) { cdsOrcaEventoAfterCancel(); };
    header.beforePost = [this](data::RecordSet&) { cdsOrcaEventoBeforePost(); };
    ctx_.cdsInteclieOrev.beforePost = [this](data::RecordSet&) { cdsInteclieOrevBeforePost(); };
    ctx_.depEntregaChange.handler = [this] { depEntregaChange(); };
    host::connectGuarded(ctx_.ui.medHrEntrega, &host::BoundLineEdit::exit, this, [this] { medHrEntregaExit(); });
}

OrderHeader::~OrderHeader() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    header.onNewRecord = nullptr;
    header.afterInsert = nullptr;
    header.afterCancel = nullptr;
    header.beforePost = nullptr;
    ctx_.cdsInteclieOrev.beforePost = nullptr;
    ctx_.depEntregaChange.handler = nullptr;
}

// Sets the values a new order starts with. The sequence defaults to the main one, which is what
// later makes cdsOrcaEventoBeforePost run the full set of checks unless it is changed.
void OrderHeader::cdsOrcaEventoNewRecord() {
    auto& ui = ctx_.ui;
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // boTesta is off while the option is set by code, so that handlers testing it, such as
    // NewClient::rbtNovoClieClick, do not treat this as the clerk's choice and touch the client
    // fields.
    ctx_.state.boTesta = false;
    ui.rbtJaCad->setChecked(true);
    ctx_.state.boTesta = true;
    header.field(NRSEQORCAEVE).setValue(data::Value(std::string(codes::SeqPrincipal)));
    header.field(CDOPEINCOREV).setValue(text(ctx_.services.Operador()));
    header.field(NMOPERADOR).setValue(text(ctx_.services.NomeOperador()));
    header.field(IDTPORCAEVEN).setValue(data::Value(std::string(codes::TipoOrcaEncomenda)));
    header.field(IDSITUORCEVE).setValue(data::Value(std::string(codes::Pendente)));
    // The clock is read once, so date and time belong to the same moment even around midnight. It
    // is this machine's local time, kept to the second.
    const QDateTime now = QDateTime::currentDateTime();
    header.field(DTINCLORCEVE)
        .setValue(data::Value(*data::DateTime::fromParts(*data::Date::fromYmd(now.date().year(), now.date().month(), now.date().day()),
                                                         now.time().hour(), now.time().minute(), now.time().second())));
    // The address is filled once the clerk gives the delivery date, not by this default.
    DetachedReactions entrega{&ctx_.depEntregaChange};
    ui.cbbTpEntrega->setCurrentIndex(0);
    ui.dbgItemOrca->setReadOnly(false);
}

// Resets what the previous order left on the screen and in the dependent sets; controls not bound
// to the header would otherwise go on showing it.
void OrderHeader::cdsOrcaEventoAfterInsert() {
    auto& ui = ctx_.ui;
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    for (QWidget* container : {static_cast<QWidget*>(ui.grbEncomenda), static_cast<QWidget*>(ui.grbCliente),
                               static_cast<QWidget*>(ui.grbNovoClie), static_cast<QWidget*>(ui.grbEntrega),
                               static_cast<QWidget*>(ui.grbEndereco), static_cast<QWidget*>(ui.panItemPreco)})
        ScreenState::HabilitaCampo(container, true);
    for (QWidget* observacao : {static_cast<QWidget*>(ui.dbmObsExt), static_cast<QWidget*>(ui.dbgObsInt),
                                static_cast<QWidget*>(ui.memObsInt)})
        observacao->setEnabled(true);
    {
        // Clearing the date would run depEntregaChange and fill the address of an order that has
        // no delivery date yet, so the reaction is detached until this block ends.
        DetachedReactions entrega{&ctx_.depEntregaChange};
        ui.medNrOrcamento->setValueText(QString());
        ui.depEntrega->SetDate(std::nullopt);
        ui.medHrEntrega->setValueText(QString());
    }
    // The sequence shown is the new header's, not the one of the order that was current.
    ui.edtNrSeq->setText(QString::fromLatin1(codes::SeqPrincipal.data(), qsizetype(codes::SeqPrincipal.size())));
    ui.nedTotLiq->setValue(0);
    for (data::RecordSet* rows : {&ctx_.cdsEndeNovoClie, &ctx_.cdsInteclieOrev}) {
        // A set must be active before it can be emptied, hence the creation first. Both are
        // cleared so that the new order does not inherit the client data or persons of the one
        // before.
        if (!rows->active()) rows->createDataSet();
        rows->emptyDataSet();
    }
    const data::RecordSet& parameters = ctx_.cdsParamOrcaEve;
    // The branch's base price is only a starting value; without a parameter row both fields stay
    // as they are, and the price is checked when a main order is posted.
    if (parameters.active() && !parameters.isEmpty()) {
        header.field(CDPRECOBASE).setValue(parameters.field(CDPRECOBASE).value());
        header.field(DSPRECOBASE).setValue(parameters.field(DSPRECOBASE).value());
    }
    ClienteJaCad(ctx_, true);
}

void OrderHeader::cdsOrcaEventoAfterCancel() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // Cancelling ends only the edit in progress; changes posted earlier but still pending in the
    // set are dropped here.
    if (header.changeCount() > 0) header.cancelUpdates();
}

// The adjusted hour is written back to the edit, so later code can read it from there.
// checkDelivery calls this too, which means it must bear being run twice on the same text.
void OrderHeader::medHrEntregaExit() {
    auto& hour = *ctx_.ui.medHrEntrega;
    hour.setValueText(Ajusta_Hora(ctx_, hour.Text(), &hour));
}

// Both kinds of order need a date and an hour, but only a main order's date is tested for validity
// and against today. Delivery today passes; yesterday is refused with DT_ERRO.
void OrderHeader::checkDelivery(bool mainOrder) {
    auto& ui = ctx_.ui;
    host::DateEdit& date = *ui.depEntrega;
    if (date.isEmpty()) ctx_.fail(&date, "DTENT_N_INF");
    if (mainOrder) {
        // Validity is tested before GetDate is dereferenced below; the message aborts, so an
        // invalid date does not reach the comparison.
        if (!date.IsDateValid()) {
            ctx_.window.focusControl(&date);
            host::MensErro(QLatin1Char('\'') + date.text() + QStringLiteral("' ") + ctx_.Msg("DT_INV"), true);
        }
        if (*date.GetDate() < ctx_.today()) ctx_.fail(&date, "DT_ERRO");
    }
    // The hour is checked here too: a Confirm from the toolbar does not leave the hour's edit.
    medHrEntregaExit();
    const QString hour = ui.medHrEntrega->Text();
    // 0000 counts as not given, so midnight cannot be entered as a delivery hour.
    if (hour.isEmpty() || hour == QLatin1String("0000")) ctx_.fail(ui.medHrEntrega, "HRENT_N_INF");
}

// All checks come before numbering, so a post refused by one of them has not asked the server for
// a number. writeDerivedFields is last because it copies that number into the header.
void OrderHeader::cdsOrcaEventoBeforePost() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    auto& ui = ctx_.ui;
    const bool mainOrder = trimmed(header.field(NRSEQORCAEVE)) == codes::SeqPrincipal;
    checkDelivery(mainOrder);
    if (mainOrder) {
        // The terms are checked only when payment is by payment form, and they must be those of
        // the current order before the checks read them.
        if (ui.drgFormPgto->itemIndex() == codes::formaPgtoPosicao(codes::PelaFormaPgto)) {
            ensureTermsOfCurrentOrder(ctx_);
            paymentChecks_.Vd_FormaPgto(true);
            paymentChecks_.Vd_VerifPrazo();
            paymentChecks_.Vd_Prazo(true);
            paymentChecks_.Vd_Percentual(true);
            paymentChecks_.Vd_VerifSomaPerc();
        }
        headerCodes_.Vd_Vendedor(true);
        headerCodes_.Vd_CdTipoRece(true);
        headerCodes_.vd_CdEmpresa(true);
        clientSelection_.Vd_Cliente(true, false);
        deliveryAddress_.Vd_EnderecoEntrega();
        basePrice_.Vd_PrecoBase(true);
    }
    // The item checks apply to main and child orders alike.
    itemEntry_.Vd_CdProduto();
    itemEntry_.Vd_Quantidade(true);
    // Only an insert takes a number; an edited order keeps the one shown in medNrOrcamento.
    if (header.state() == data::DataSetState::Insert) numberNewOrder();
    writeDerivedFields(mainOrder);
}

// A child order takes the number left in stNrOrcaFilho, so it shares its parent's number and
// differs by sequence; any other new order asks the server for the next one. The number goes to
// the edit, from which writeDerivedFields stores it.
void OrderHeader::numberNewOrder() {
    auto& ui = ctx_.ui;
    QString& parentNumber = ctx_.state.stNrOrcaFilho;
    if (parentNumber.isEmpty()) {
        // The next number is asked for by branch and seller, so the seller has to be settled
        // first; for a main order Vd_Vendedor has just checked it.
        const rpc::Variant next = ctx_.rdmEncomenda.GetPrxEncomenda(ctx_.cdFilial(), ui.dbeVendedor->Text());
        ui.medNrOrcamento->setValueText(host::Ajusta(QString::fromStdString(next.toValue().toString()), 10));
    } else {
        ui.medNrOrcamento->setValueText(parentNumber);
    }
    // This is a reference into the shared state: left filled, it would give the next new order the
    // same parent number.
    parentNumber.clear();
}

// Copies into the header what the screen holds outside its fields. It relies on checkDelivery
// having run, since the date is dereferenced and the hour cut up without further tests.
void OrderHeader::writeDerivedFields(bool mainOrder) {
    auto& ui = ctx_.ui;
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    const QString number = ui.medNrOrcamento->Text();
    header.field(CDFILIAL).setValue(text(ctx_.cdFilial()));
    header.field(NRORCAEVENTO).setValue(text(number));
    header.field(CDALTEORCEVE).setValue(text(number));
    header.field(CDOPEJUSTORC).setValue(text(ctx_.services.Operador()));
    const QString hour = ui.medHrEntrega->Text();
    // The hour is four digits without a separator: 1430 gives 14 and 30, joined to the delivery
    // date in one value.
    header.field(DTHRENTROREV)
        .setValue(data::Value(*data::DateTime::fromParts(*ui.depEntrega->GetDate(), hour.mid(0, 2).toInt(), hour.mid(2, 2).toInt())));
    const std::string_view deliveryType = codes::tipoEntregaCodigo(ui.cbbTpEntrega->currentIndex());
    // A list position without a code leaves the field as it was instead of blanking it.
    if (!deliveryType.empty()) header.field(IDENDENTOREV).setValue(data::Value(std::string(deliveryType)));
    header.field(IDSITCLIOREV)
        .setValue(data::Value(std::string(ui.rbtJaCad->isChecked() ? codes::ClienteCadastrado : codes::ClienteNovo)));
    // For a child order the address and payment fields are left as they stand in the header.
    if (!mainOrder) return;

    // What the address edits show is what is stored, typed or filled, left or not.
    const std::pair<const char*, host::BoundLineEdit*> address[] = {
        {"DSENDENTOREV", ui.dbeEndereco}, {"DSCOMPENDORCEVE", ui.dbeCompEndEnt}, {"CDPAIS", ui.dbePais},
        {"NMPAIS", ui.dbeNmPais},         {"CDMUNICIPIO", ui.dbeCdMuni},         {"NMMUNICIPIO", ui.dbeNmMuni},
        {"SGESTADO", ui.dbeEstado},       {"CDBAIRRO", ui.dbeCdBairro},          {"NMBAIENTOREV", ui.dbeBairClie},
        {"DSREFENDOREV", ui.dbeReferencia}, {"NMCONTCLIENC", ui.dbeContCli}};
    {
        // Writing these fields can change the edits bound to them; with the reactions attached, a
        // new country or state code could alter the remaining address edits before the loop has
        // read them.
        DetachedReactions addressCodes{&ctx_.dbePaisChange, &ctx_.dbeEstadoChange, &ctx_.dbeCdMuniChange, &ctx_.dbeCdBairroChange};
        for (const auto& [field, edit] : address) {
            const QString shown = edit->Text();
            // An edit left empty is stored as null, not as an empty text.
            header.field(field).setValue(shown.isEmpty() ? data::Value() : text(shown));
        }
    }

    const std::string kind = trimmed(header.field(IDTPFORMPGTOREV));
    // A kind not chosen is stored as the explicit "no payment form" code, and the form's own code
    // goes with it. Kinds other than this and the fixed one pass through unchanged.
    if (kind.empty() || kind == codes::FormaPgtoIndefinida) {
        header.field(IDTPFORMPGTOREV).setValue(data::Value(std::string(codes::SemFormaPgto)));
        header.field(CDFORMPGTO).clear();
    } else if (kind == codes::PagamentoFixo) {
        // Fixed payment needs at least day 1 and one instalment, so 0 becomes 1 on the screen as
        // well as in the header. It uses no payment form, so that code is cleared.
        if (ui.speDiaFixo->value() < 1) ui.speDiaFixo->setValue(1);
        if (ui.speParcela->value() < 1) ui.speParcela->setValue(1);
        header.field(NRDIAPGTOREV).setValue(data::Value(std::int64_t(ui.speDiaFixo->value())));
        header.field(QTPARCPGTOREV).setValue(data::Value(std::int64_t(ui.speParcela->value())));
        header.field(CDFORMPGTO).clear();
    }
}

// Each person row takes the key the order has at the moment it is posted.
void OrderHeader::cdsInteclieOrevBeforePost() { stampKey(ctx_.cdsInteclieOrev, OrderKey::of(ctx_)); }

void OrderHeader::depEntregaChange() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // A first order being inserted can leave the set empty while it is in edit, so emptiness alone
    // does not stop the reaction.
    if (!header.active() || (header.isEmpty() && !header.editing())) return;
    // Filling the address changes the order, so a browsing header enters edit before it is asked
    // for.
    if (header.state() == data::DataSetState::Browse) header.edit();
    deliveryAddress_.EnderecodeEntrega();
}

}  // namespace ore00200
