/*
 * Takes the order's client from a typed number or from the search, checks it and brings the
 * client's data into the order. Typing drops the old name and delivery address at once; the check
 * itself waits until the number field is left, and a search choice is routed through that same
 * exit. Vd_Cliente then normalises the number, looks the client up, shows its remarks, adjusts the
 * address and imports its payment settings. That import also replaces the order's payment terms.
 * The steps share the header cdsOrcaEvento, which must be in editing for the check to do anything.
 */
#include "client_selection.h"

#include "dialogs/cli_ore00206.h"
#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/client_mode.h"
#include "order_window/current_order.h"
#include "order_window/header/delivery_address.h"
#include "order_window/payment/payment_display.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/edit_mask.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "layouts/field_names.h"

#include <QRadioButton>

namespace ore00200 {

using namespace layouts::names;

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString trimmed(const data::Field& field) {
    return qtext(data::text_util::withoutTrailingBlanks(field.asString()));
}

/// Opens a record set on a packet of the server; Null leaves it open and empty.
void load(data::RecordSet& rows, const rpc::Variant& packet) {
    if (!packet.isNull()) {
        rows.setData(packet.asPacket());
        return;
    }
    // Only a record set that is not yet open is created; emptying runs in both cases, so rows of a
    // previously loaded client do not remain.
    if (!rows.active()) rows.createDataSet();
    rows.emptyDataSet();
}

// CDCLIENTE carries no label but has to stay in the list, because btnClienteAfterPesq copies it
// into the header.
data::FieldDefs clienteFields() {
    return {
        data::textField("CDCLIENTE", 21, {}, false),
        data::textField("NRINSJURCLIE", 20, "Inscrição"),
        data::textField("NMFANTCLIE", 50, "Nome Fantasia"),
        data::textField("NMRAZSOCCLIE", 50, "Razão Social"),
        data::textField("IDTPIJURCLIE", 1, {}, false),
    };
}

// Of this row the code below reads only CDCLIENTE and the two names; the payment settings come
// from GetImpCli instead.
data::FieldDefs vdClienteFields() {
    return {
        data::textField("IDTPIJURCLIE", 1), data::textField("NRINSJURCLIE", 20), data::textField("CDCLIENTE", 21),
        data::textField("NMFANTCLIE", 50),  data::textField("NMRAZSOCCLIE", 50), data::textField("CDMODPGTO", 5),
        data::textField("DSMODPGTO", 100),  data::textField("CDVENDEDOR", 4),    data::textField("NMFANVEN", 50),
    };
}

/// A value that no client code, number or kind holds: the side of the lookup's condition that is
/// not in use.
const QString nuncaCasa = QStringLiteral("T");

}  // namespace

ClientSelection::ClientSelection(EncomendaContext& context, DeliveryAddress& deliveryAddress)
    : ctx_(context),
      deliveryAddress_(deliveryAddress),
      qryCliente_(context.services.suite(), QStringLiteral("ORE00200.qryCliente")),
      qryVd_Cliente_(context.services.suite(), QStringLiteral("ORE00200.qryVd_Cliente"),
                     {QStringLiteral("P_CDCLIENTE"), QStringLiteral("P_NRINSJURCLIE"), QStringLiteral("P_IDTPIJURCLIE")}) {
    qryCliente_.recordSet().setFieldDefs(clienteFields());
    // qryClienteNRINSJURCLIEGetText
    qryCliente_.recordSet().field(NRINSJURCLIE).onGetText = host::MaskedRegistration;
    qryVd_Cliente_.recordSet().setFieldDefs(vdClienteFields());

    auto& ui = ctx_.ui;
    host::connectGuarded(ui.rbtJaCad, &QRadioButton::clicked, this, [this] { rbtJaCadClick(); });
    // Only the clerk's typing counts: the edit also changes when another order is shown.
    host::connectGuarded(ui.dbeCliente, &QLineEdit::textEdited, this, [this] { dbeClienteChange(); });
    connect(ui.dbeCliente, &host::BoundLineEdit::exit, this, [this] { dbeClienteExit(); });
    ui.btnCliente->setLookup(&qryCliente_);
    // btnClienteBeforePesq: the list is read again, clients may have been registered meanwhile.
    connect(ui.btnCliente, &host::BtnPesquisa::beforePesq, this, [this] { qryCliente_.Close(); });
    connect(ui.btnCliente, &host::BtnPesquisa::afterPesq, this, [this] { btnClienteAfterPesq(); });
}

// boTesta is tested before the switch, because ClienteJaCad lowers it while it changes the radio
// buttons. When it is off, the click changes the mode without putting the header into editing.
void ClientSelection::rbtJaCadClick() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (ctx_.state.boTesta && !header.editing()) header.edit();
    ClienteJaCad(ctx_, true);
    auto& ui = ctx_.ui;
    ui.dbeCliente->setEnabled(true);
    ui.btnCliente->setEnabled(true);
}

// Runs at each keystroke, so the name and address of the former client are not shown beside a
// number that no longer belongs to it.
void ClientSelection::dbeClienteChange() {
    clearBound(ctx_.ui.dbeNmCliente);
    deliveryAddress_.LimpaEnderecoEntrega();
}

// Leaving the field with no number is accepted, and a valid number brings the client's payment
// settings with it.
void ClientSelection::dbeClienteExit() { Vd_Cliente(false, true); }

void ClientSelection::btnClienteAfterPesq() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // Only a header that is merely being browsed is switched to editing; one already being
    // inserted or edited keeps its state.
    if (header.state() == data::DataSetState::Browse) header.edit();
    data::RecordSet& chosen = qryCliente_.recordSet();
    for (const char* field : {"CDCLIENTE", "NRINSJURCLIE", "NMFANTCLIE", "NMRAZSOCCLIE"})
        header.field(field).setValue(chosen.field(field).value());
    // The chosen client is validated, with its remarks and payment settings, when the clerk
    // leaves its number.
    ctx_.window.focusControl(ctx_.ui.dbeCliente);
}

// In new-client mode an empty name is refused whatever obrigatorio says; both flags matter only
// for a registered client.
void ClientSelection::Vd_Cliente(bool obrigatorio, bool importa) {
    if (!ctx_.cdsOrcaEvento.editing()) return;
    auto& ui = ctx_.ui;
    const bool cadastrado = ui.rbtJaCad->isChecked();
    try {
        if (cadastrado)
            validaClienteCadastrado(obrigatorio, importa);
        else if (ui.dbeNovoClie->Text().isEmpty())
            ctx_.fail(ui.dbeNovoClie, "CLIENOV_INF");
    } catch (...) {
        // The clerk is taken back to the field of the mode in use, then the error travels on to
        // the caller, which still has to handle it.
        ctx_.window.focusControl(cadastrado ? static_cast<QWidget*>(ui.dbeCliente) : ui.dbeNovoClie);
        throw;
    }
}

// Works in a fixed order: strip the punctuation, split the number into kind and registration,
// write them to the header, look the client up, and only then load what depends on it. A typed
// "12.345-6" becomes "123456" and goes to Ajusta_Inscricao as "C123456".
void ClientSelection::validaClienteCadastrado(bool obrigatorio, bool importa) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    auto& ui = ctx_.ui;
    data::Field& numero = header.field(NRINSJURCLIE);
    QString digitado = trimmed(numero);
    for (const QChar pontuacao : {QLatin1Char('.'), QLatin1Char('-'), QLatin1Char('/')}) digitado.remove(pontuacao);
    numero.setValue(digitado.toStdString());

    QString inscricao = QStringLiteral("C") + digitado;
    QString tipo;
    // Both arguments are used as results from here on: the registration and its kind, which joined
    // together form the client code.
    host::Ajusta_Inscricao(inscricao, tipo);
    if (digitado.isEmpty()) {
        if (obrigatorio) ctx_.fail(ui.dbeCliente, "CLIE_INF");
        return;
    }
    const QString codigo = tipo + inscricao;
    // Written before the lookup, and importaPagamento later reads the client from this header
    // field, so it must be set before that call.
    header.field(CDCLIENTE).setValue(codigo.toStdString());
    header.field(IDTPIJURCLIE).setValue(tipo.toStdString());
    numero.setValue(inscricao.toStdString());

    qryVd_Cliente_.Close();
    const bool porCodigo = !codigo.isEmpty();
    // With a code at hand the search goes by the code alone, and the registration and kind receive
    // the value that matches nothing.
    qryVd_Cliente_.ParamByName(QStringLiteral("P_CDCLIENTE")) = porCodigo ? codigo : nuncaCasa;
    qryVd_Cliente_.ParamByName(QStringLiteral("P_NRINSJURCLIE")) = porCodigo ? nuncaCasa : inscricao;
    qryVd_Cliente_.ParamByName(QStringLiteral("P_IDTPIJURCLIE")) = porCodigo ? nuncaCasa : tipo;
    qryVd_Cliente_.Open();
    // The lines below read the found row, so they count on fail not returning.
    if (qryVd_Cliente_.IsEmpty()) ctx_.fail(ui.dbeCliente, "CLIE_N_CAD");
    const QString cliente = trimmed(qryVd_Cliente_.FieldByName(QStringLiteral("CDCLIENTE")));

    // A client without remarks leaves the record set empty, and no remarks are shown.
    load(ctx_.cdsObsCliente, ctx_.rdmEncomenda.GetObsCliente(cliente));
    if (!ctx_.cdsObsCliente.isEmpty())
        CriaObsCliente(ctx_.cdsObsCliente, QStringLiteral("DSOBSERVCLIE"), ui.dbeCliente->window());
    // cbbTpEntregaClick: delivered at the client, the address becomes the client's.
    if (ui.cbbTpEntrega->currentIndex() == 1) deliveryAddress_.EnderecodeEntrega();
    if (importa) importaPagamento();

    // Written again from the row found, so the header ends up with the code and names as the query
    // returns them.
    for (const char* field : {"CDCLIENTE", "NMFANTCLIE", "NMRAZSOCCLIE"})
        header.field(field).setValue(qryVd_Cliente_.FieldByName(QString::fromLatin1(field)).value());
}

// The answer holds the settings in its first element and the payment terms in its second. The
// order's payment is left alone unless the settings contain a row.
void ClientSelection::importaPagamento() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    const rpc::Variant answer = ctx_.rdmEncomenda.GetImpCli(trimmed(header.field(CDCLIENTE)), ctx_.cdFilial());
    const rpc::Array& elements = answer.asArray();
    // Both elements are indexed further down, so a shorter answer has to stop here.
    if (elements.size() < 2) ctx_.fail(nullptr, "RESP_INCOMPLETA");
    // No settings for this branch: the order keeps its own payment, whatever an earlier client had.
    if (elements[0].isNull()) return;
    data::RecordSet& settings = ctx_.cdsImpCli;
    load(settings, elements[0]);
    if (settings.isEmpty()) return;
    // A client without terms has none: the order's terms go.
    load(ctx_.cdsImpPrazoCli, elements[1]);

    const struct {
        const char* header;
        const char* client;
    } copies[] = {
        {"IDTPFORMPGTOREV", "IDTPFORPGTCL"}, {"QTPARCPGTOREV", "NRPARCPGTOCL"}, {"IDMESINIPGTOREV", "IDUTDIAPGTCL"},
        {"CDFORMPGTO", "CDFORMPGTO"},        {"NRDIAPGTOREV", "NRDIAPGFIXCL"},  {"NMFORMPGTO", "NMFORMPGTO"},
    };
    // Values are copied without a test for empty ones, so a setting the client lacks also replaces
    // what the order had.
    for (const auto& copy : copies) header.field(copy.header).setValue(settings.field(copy.client).value());
    // Needs cdsImpPrazoCli already loaded, and runs before AjustaFormPgto so that the latter works
    // on the new header values and terms.
    substituiPrazos();
    AjustaFormPgto(ctx_);
}

// Removes the order's own terms and appends the client's. An order with two terms and a client
// with three ends with three; a client with none leaves the order without terms.
void ClientSelection::substituiPrazos() {
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    const OrderKey key = OrderKey::of(ctx_);
    // A row still being entered is dropped first, as the loops below move through the record set
    // and change it.
    if (terms.editing()) terms.cancel();
    // Without unsaved changes the record set may hold another order's terms: it is given the
    // current order's saved ones, so that replacing them logs their deletes.
    if (!terms.active() || terms.changeCount() == 0) {
        // An order without a number has no saved terms to fetch, so it starts from an empty record
        // set. Unsaved changes skip this reload altogether and are worked on as they stand.
        if (key.number.isEmpty())
            load(terms, rpc::Variant());
        else
            terms.setData(ctx_.rdmEncomenda.GetPrazoPgto(key.number, key.branch, key.sequence).asPacket());
    }
    // Goes from the last row to the first because a removal shifts the rows after it: with rows 0,
    // 1 and 2, removing 1 moves the old 2 into its place, and that one has been handled already.
    // Rows of other orders are passed over.
    for (int position = terms.recordCount() - 1; position >= 0; --position) {
        if (!rowHasKey(terms, position, key)) continue;
        terms.moveTo(position);
        terms.remove();
    }
    data::RecordSet& clientTerms = ctx_.cdsImpPrazoCli;
    for (clientTerms.first(); !clientTerms.eof(); clientTerms.next()) {
        terms.append();
        // The key ties the new row to the current order, and it is also how rowHasKey finds these
        // rows when another client replaces them.
        stampKey(terms, key);
        terms.field(QTDIASPGTOREV).setValue(clientTerms.field(NRDIASPGTOCL).value());
        terms.field(VRPERCPGTOREV).setValue(clientTerms.field(VRPERCPGTOCL).value());
        terms.post();
    }
}

}  // namespace ore00200
