#include "order_loading.h"

#include "order_window/cli_ore00200.h"
#include "order_window/current_order.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/client_mode.h"
#include "order_window/header/delivery_address.h"
#include "order_window/header/delivery_hour.h"
#include "order_window/items/item_presentation.h"
#include "order_window/items/item_totals.h"
#include "order_window/observations/remark_pages.h"
#include "order_window/payment/payment_display.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/number_format.h"
#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/busyindicator.h"
#include "host/controls/edit_mask.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <array>
#include <utility>

namespace ore00200 {

using namespace layouts::names;

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

/// The six packets of a load, checked before any record set takes one: a malformed answer
/// leaves every record set as it was.
std::array<rpc::PacketPtr, 6> packetsOf(const EncomendaContext& context, const rpc::Variant& payload) {
    const rpc::Array& elements = payload.asArray();
    if (elements.size() < 6) context.fail(nullptr, "RESP_INCOMPLETA");
    std::array<rpc::PacketPtr, 6> packets;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        elements[i].asPacket();  // raises for an element that is no packet
        packets[i] = elements[i].packet();
    }
    return packets;
}

/// The fields that tell one order's rows from another's in a list, which holds one branch; the
/// server sorts every packet of the list by them.
constexpr std::string_view orderOfRow = "NRORCAEVENTO;NRSEQORCAEVE";

std::vector<std::string> keyTexts(const QString& number, const QString& sequence) {
    return {number.toStdString(), sequence.toStdString()};
}

/// The rows of `packet` that belong to the order `key` (a read by number brings its child
/// orders too).
data::DataPacket rowsOf(const data::DataPacket& packet, const OrderKey& key) {
    data::DataPacket rows(packet.layout);
    const auto number = static_cast<std::size_t>(packet.layout->indexOf("NRORCAEVENTO"));
    const auto sequence = static_cast<std::size_t>(packet.layout->indexOf("NRSEQORCAEVE"));
    const std::string wantedNumber = key.number.toStdString(), wantedSequence = key.sequence.toStdString();
    for (const data::Row& row : packet.rows)
        if (data::text_util::withoutTrailingBlanks(row.text(*packet.layout, number)) == wantedNumber &&
            data::text_util::withoutTrailingBlanks(row.text(*packet.layout, sequence)) == wantedSequence)
            rows.rows.push_back(row);
    return rows;
}

/// Holds back a record set's after-scroll handling while it lives.
class SuspendedAfterScroll {
public:
    explicit SuspendedAfterScroll(data::RecordSet& rows) : rows_(rows), handler_(std::exchange(rows.afterScroll, nullptr)) {}
    ~SuspendedAfterScroll() { rows_.afterScroll = std::move(handler_); }
    SuspendedAfterScroll(const SuspendedAfterScroll&) = delete;
    SuspendedAfterScroll& operator=(const SuspendedAfterScroll&) = delete;

private:
    data::RecordSet& rows_;
    data::RecordSet::Event handler_;
};

}  // namespace

OrderLoading::OrderLoading(EncomendaContext& context, ScreenState& screenState, DeliveryAddress& deliveryAddress)
    : ctx_(context), screenState_(screenState), deliveryAddress_(deliveryAddress) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    header.afterScroll = [this](data::RecordSet&) { cdsOrcaEventoAfterScroll(); };
    header.onCalcFields = [this](data::RecordSet&) { cdsOrcaEventoCalcFields(); };

    // cdsOrcaEventoNRINSJURCLIEGetText: the registration number under the mask of its kind.
    header.field(NRINSJURCLIE).onGetText = host::MaskedRegistration;
    // cdsOrcaEventoIDSITUORCEVEGetText: the status's text in the catalogue.
    header.field(IDSITUORCEVE).onGetText = [this](const data::Field& field, bool) {
        return ctx_.msgPadrao().Msg(qtext(trimmed(field))).toStdString();
    };
    // cdsOrcaEventoIDENDENTOREVGetText: the delivery type as the combo box names it.
    header.field(IDENDENTOREV).onGetText = [this](const data::Field& field, bool) {
        const std::string code = trimmed(field);
        if (code.empty()) return std::string();
        const int position = codes::tipoEntregaPosicao(code);
        return position < 0 ? std::string() : ctx_.ui.cbbTpEntrega->itemText(position).toStdString();
    };
    // cdsOrcaEventoIDTPFORMPGTOREVGetText: an empty kind shows as "E".
    header.field(IDTPFORMPGTOREV).onGetText = [](const data::Field& field, bool) {
        const std::string code = trimmed(field);
        return code.empty() ? std::string(codes::SemFormaPgto) : code;
    };
    // cdsErroCDERROGetText: the error key's text when the catalogue has one, else the key.
    ctx_.cdsErro.field(CDERRO).onGetText = [this](const data::Field& field, bool) {
        const QString text = ctx_.msgPadrao().Msg(qtext(trimmed(field)));
        return text.isEmpty() ? field.asString() : text.toStdString();
    };
    ctx_.cdsItemOrcaEven.onCalcFields = [](data::RecordSet& items) { cdsItemOrcaEvenCalcFields(items); };
    ctx_.cdsItemOrcaAux.onCalcFields = [](data::RecordSet& items) { cdsItemOrcaAuxCalcFields(items); };
    attachPresentationTexts(ctx_);
}

OrderLoading::~OrderLoading() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    header.afterScroll = nullptr;
    header.onCalcFields = nullptr;
    for (const char* field : {"NRINSJURCLIE", "IDSITUORCEVE", "IDENDENTOREV", "IDTPFORMPGTOREV"})
        header.field(field).onGetText = nullptr;
    ctx_.cdsErro.field(CDERRO).onGetText = nullptr;
    ctx_.cdsItemOrcaEven.onCalcFields = nullptr;
    ctx_.cdsItemOrcaAux.onCalcFields = nullptr;
    detachPresentationTexts(ctx_);
}

void OrderLoading::cdsOrcaEventoCalcFields() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    const std::string situacao = trimmed(header.field(IDSITCLIOREV));
    const std::string cliente = situacao != codes::ClienteCadastrado ? header.field(NMCLIEORCEVE).asString()
                                                                     : header.field(NMFANTCLIE).asString();
    header.field(NMCLIENTE).setValue(cliente);
    const std::string number = header.field(NRORCAEVENTO).asString();
    const std::string sequence = trimmed(header.field(NRSEQORCAEVE));
    const std::string label = sequence == codes::SeqPrincipal || sequence == codes::SeqFilhaNova
                                  ? number
                                  : number + "/" + sequence;
    // A new order has no number yet: its caption is the client alone.
    header.field(DSORCAEVEN).setValue(label.empty() ? cliente : label + " - " + cliente);
}

void OrderLoading::sbtVerificarClick() {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (header.active() && !header.isEmpty())
        reload(qtext(header.field(CDFILIAL).asString()), qtext(header.field(NRORCAEVENTO).asString()),
               qtext(header.field(NRSEQORCAEVE).asString()));
    else
        reload({}, {}, {});
}

void OrderLoading::reload(const QString& branch, const QString& number, const QString& sequence) {
    TFiltro& filtro = ctx_.Filtro;
    ModuleState& state = ctx_.state;
    state.stCdVend = listaEnviada(filtro.Vendedor);
    state.stCdClie = listaEnviada(filtro.Cliente);
    state.stCdProd = listaEnviada(filtro.Produto);

    data::RecordSet& header = ctx_.cdsOrcaEvento;

    {
        host::BusyGuard busy(ctx_.services.mainWindow(), 6);
        const rpc::Variant payload = ctx_.rdmEncomenda.GetEncomenda(
            ctx_.cdFilial(), filtro.NrEncomenda.De, filtro.NrEncomenda.Ate, filtro.DtEntregaDe, filtro.DtEntregaAte,
            state.stCdVend, state.stCdClie, state.stCdProd, filtro.Situacao, filtro.NovoCliente);
        const auto packets = packetsOf(ctx_, payload);
        state.arResult = payload;
        // The header opens on its first row before the details arrive: its after-scroll waits
        // until every packet is in place.
        SuspendedAfterScroll suspended(header);
        header.setData(*packets[0]);
        ctx_.cdsItemOrcaEven.setData(*packets[1]);
        ctx_.cdsObsExtOrcaEv.setData(*packets[2]);
        ctx_.cdsTotalItem.setData(*packets[3]);
        ctx_.cdsParamOrcaEve.setData(*packets[4]);
        ctx_.cdsObsInt.setData(*packets[5]);
    }
    state.stNrOrcaFilho.clear();
    screenState_.Habilita();

    bool shown = false;
    if (!number.isEmpty()) {
        shown = header.locate(codes::ChaveLocate,
                              {data::Value(branch.toStdString()), data::Value(number.toStdString()),
                               data::Value(sequence.toStdString())},
                              data::LocateOptions{true, false});
    }
    // A row found is shown by its after-scroll; otherwise the first row is shown now.
    if (!shown) cdsOrcaEventoAfterScroll();
}

void OrderLoading::reloadOrder(const OrderKey& shown, const OrderKey& saved) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    const auto packets = packetsOf(ctx_, ctx_.rdmEncomenda.GetEncomenda(saved.branch, saved.number, saved.number, {},
                                                                        {}, {}, {}, {}, {}, {}));
    // The rows on screen under the order's former key go too; so do a new order's details,
    // typed before it had a number.
    const std::vector<std::vector<std::string>> replaced{keyTexts(shown.number, shown.sequence),
                                                         keyTexts(saved.number, saved.sequence),
                                                         keyTexts({}, shown.sequence)};
    {
        SuspendedAfterScroll suspended(header);
        const std::pair<data::RecordSet*, std::size_t> details[] = {
            {&ctx_.cdsItemOrcaEven, 1}, {&ctx_.cdsObsExtOrcaEv, 2}, {&ctx_.cdsTotalItem, 3}, {&ctx_.cdsObsInt, 5}};
        for (const auto& [rows, packet] : details)
            if (rows->active()) rows->replaceKeyRows(orderOfRow, replaced, rowsOf(*packets[packet], saved));
        // The saved order's row was current: the cursor is now on its stored row.
        header.replaceKeyRows(orderOfRow, replaced, rowsOf(*packets[0], saved));
    }
    ctx_.state.stNrOrcaFilho.clear();
    screenState_.Habilita();
    cdsOrcaEventoAfterScroll();
}

void OrderLoading::showCurrentOrder() {
    auto& ui = ctx_.ui;
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    const bool hasOrder = header.active() && !header.isEmpty();
    ui.medNrOrcamento->setValueText(hasOrder ? qtext(header.field(NRORCAEVENTO).asString()) : QString());
    deliveryAddress_.EnderecodeEntrega();
    if (!hasOrder) {
        ui.edtNrSeq->clear();
        ui.depEntrega->SetDate(std::nullopt);
        ui.medHrEntrega->setValueText(QString());
        return;
    }
    QWidget* page = ctx_.window.pgcPadrao()->activePage();
    const std::string filter = codes::filtroEncomenda(trimmed(header.field(NRORCAEVENTO)),
                                                      trimmed(header.field(NRSEQORCAEVE)));
    if (page == ui.tshItens) {
        narrowTo(ctx_.cdsItemOrcaEven, filter);
        narrowTo(ctx_.cdsTotalItem, filter);
        Vd_TotalItens(ctx_);
    }
    if (page == ui.tshFormPag) MostraFormaPgto(ctx_, RecargaPrazos::Sempre);
    ui.edtNrSeq->setText(qtext(header.field(NRSEQORCAEVE).asString()));
    const auto entrega = header.field(DTHRENTROREV).asDateTime();
    ui.depEntrega->SetDate(entrega ? std::optional<data::Date>(entrega->date()) : std::nullopt);
    const QString hora = entrega ? QString::asprintf("%02d%02d", entrega->hour(), entrega->minute()) : QString();
    ui.medHrEntrega->setValueText(hora);
    ui.medHrEntrega->setValueText(Ajusta_Hora(ctx_, ui.medHrEntrega->Text(), ui.medHrEntrega));
    if (!ui.dbeCliente->Text().isEmpty()) ui.dbeNmCliente->setValueText(qtext(header.field(NMFANTCLIE).asString()));
    const int tipoEntrega = codes::tipoEntregaPosicao(trimmed(header.field(IDENDENTOREV)));
    if (tipoEntrega >= 0) ui.cbbTpEntrega->setCurrentIndex(tipoEntrega);
    const std::string situacao = trimmed(header.field(IDSITCLIOREV));
    if (situacao == codes::ClienteCadastrado) ClienteJaCad(ctx_, true);
    if (situacao == codes::ClienteNovo) ClienteJaCad(ctx_, false);
}

void OrderLoading::cdsOrcaEventoAfterScroll() {
    if (!ctx_.cdsOrcaEvento.editing()) {
        DetachedReactions entrega{&ctx_.depEntregaChange};
        showCurrentOrder();
    }
    // The page in front shows the current order's details, also while it is being edited.
    QWidget* page = ctx_.window.pgcPadrao()->activePage();
    if (page == ctx_.ui.tshObservacao) FiltraObservacoes(ctx_);
    if (page == ctx_.ui.tshItens && ctx_.cdsOrcaEvento.editing() && !ctx_.cdsItemOrcaEven.editing()) {
        FiltraItens(ctx_);
        Vd_TotalItens(ctx_);
    }
    AjustaFormPgto(ctx_);
    screenState_.Habilita();
}

}  // namespace ore00200
