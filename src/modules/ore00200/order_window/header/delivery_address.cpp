#include "delivery_address.h"

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/address_codes.h"
#include "order_window/shell/form_bindings.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/btnpesquisa.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "layouts/field_names.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>

namespace ore00200 {

using namespace layouts::names;

namespace {

enum class Source { Filial, Cliente, NovoCliente, OutraFilial };

/// Which field of each source goes into which header field; nullptr clears the header field.
struct AddressField {
    const char* header;
    const char* filial;
    const char* cliente;
    const char* novoCliente;
    const char* outraFilial;

    const char* from(Source source) const {
        switch (source) {
            case Source::Filial: return filial;
            case Source::Cliente: return cliente;
            case Source::NovoCliente: return novoCliente;
            case Source::OutraFilial: return outraFilial;
        }
        return nullptr;
    }
};

/// Top-down, each code before its name and before the codes below it: the client-address search
/// copies with the clearing chain attached, and every clearing is overwritten by a later write.
constexpr AddressField addressFields[] = {
    {"DSENDENTOREV", "DSENDEFILI", "DSENDECLIE", "DSENDECLIORE", "DSENDEFILI"},
    {"CDPAIS", "CDPAIS", "CDPAIS", "CDPAIS", "CDPAIS"},
    {"NMPAIS", "NMPAIS", "NMPAIS", "NMPAIS", "NMPAIS"},
    {"SGESTADO", "SGESTADO", "SGESTADO", "SGESTADO", "SGESTADO"},
    {"CDMUNICIPIO", "CDMUNICIPIO", "CDMUNICIPIO", "CDMUNICIPIO", "CDMUNICIPIO"},
    {"NMMUNICIPIO", "NMMUNICIPIO", "NMMUNICIPIO", "NMMUNICIPIO", "NMMUNICIPIO"},
    {"CDBAIRRO", "CDBAIRRO", "CDBAIRRO", "CDBAIRRO", "CDBAIRRO"},
    {"NMBAIENTOREV", "NMBAIRFILI", "NMBAIRRO", "NMBAIRCLIORE", "NMBAIRFILI"},
    // The branch's reference is its street address again; another branch gives none.
    {"DSREFENDOREV", "DSENDEFILI", "DSPTOREFECLI", "DSPTOREFEORE", nullptr},
    {"NMCONTCLIENC", "NMCONTFILI", "NMCONTCLIE", "NMCONTCLIORE", "NMCONTFILI"},
    {"DSCOMPENDORCEVE", "DSCOMPENDFIL", "DSCOMPENDCLI", "DSCOENDCLORE", "DSCOMPENDFIL"},
};

QString qtext(const data::Field& field) {
    return QString::fromStdString(std::string(data::text_util::withoutTrailingBlanks(field.asString())));
}

/// A packet of the server into `rows`; Null leaves them open and empty.
void load(data::RecordSet& rows, const rpc::Variant& packet) {
    if (packet.isNull()) {
        if (!rows.active()) rows.createDataSet();
        rows.emptyDataSet();
        return;
    }
    rows.setData(packet.asPacket());
}

/// The first element of an answer that is an array of packets.
const rpc::Variant& firstPacket(const rpc::Variant& answer) { return answer.asArray().at(0); }

/// The source code of a new client's address: its data have no code of their own.
const QString newClientSource = QString::fromLatin1(codes::ClienteNovo.data(), qsizetype(codes::ClienteNovo.size()));

/// Copies the current row of `rows` into the header's address, or clears the address when
/// `rows` holds none.
void copyAddress(data::RecordSet& header, const data::RecordSet& rows, Source source) {
    const bool hasRow = rows.active() && !rows.isEmpty();
    for (const AddressField& field : addressFields) {
        const char* from = field.from(source);
        header.field(field.header).setValue(hasRow && from ? rows.field(from).value() : data::Value());
    }
}

/// Whether a key pressed in the delivery-type combo may reach it (cbbTpEntregaKeyDown,
/// cbbTpEntregaKeyPress): not Delete, and of the character keys only Enter, Tab, Escape and the
/// control characters 17 and 18; keys without a character (arrows, function keys) pass.
bool tipoEntregaAceita(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Delete) return false;
    const QString text = key.text();
    if (text.isEmpty()) return true;
    const char16_t code = text.at(0).unicode();
    return code == 13 || code == 9 || code == 27 || code == 17 || code == 18;
}

}  // namespace

DeliveryAddress::DeliveryAddress(EncomendaContext& context, ScreenState& screenState, AddressCodes& addressCodes)
    : ctx_(context),
      screenState_(screenState),
      addressCodes_(addressCodes),
      dtsCliente(new host::DataSource(&context.cdsCliente, this)) {
    auto& ui = ctx_.ui;
    host::connectGuarded(ui.cbbTpEntrega, &QComboBox::activated, this, [this] { cbbTpEntregaClick(); });
    ui.cbbTpEntrega->installEventFilter(this);

    ui.sbtEndeClie->setListSource(dtsCliente);
    connect(ui.sbtEndeClie, &host::BtnPesquisa::beforePesq, this, &DeliveryAddress::sbtEndeClieBeforePesq);
    connect(ui.sbtEndeClie, &host::BtnPesquisa::afterPesq, this, &DeliveryAddress::sbtEndeClieAfterPesq);
    // The button's rule: whatever else sets its state, and whenever what the rule reads changes.
    ui.sbtEndeClie->installEventFilter(this);
    host::connectGuarded(ui.cbbTpEntrega, &QComboBox::currentIndexChanged, this, [this] { habilitaEndeClie(); });
    host::connectGuarded(ui.rbtJaCad, &QRadioButton::toggled, this, [this] { habilitaEndeClie(); });
    host::connectGuarded(ctx_.dtsPadrao, &host::DataSource::stateChanged, this, [this] { habilitaEndeClie(); });
    host::connectGuarded(ctx_.dtsPadrao, &host::DataSource::dataChanged, this, [this] { habilitaEndeClie(); });
    host::connectGuarded(ctx_.dtsPadrao, &host::DataSource::stateChanged, this, [this] { headerStateChanged(); });
    habilitaEndeClie();
}

DeliveryAddress::FillSource DeliveryAddress::currentSource() const {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    auto& ui = ctx_.ui;
    FillSource source{ui.cbbTpEntrega->currentIndex(), {}};
    switch (source.type) {
        case 0: source.code = ctx_.cdFilial(); break;
        case 1:
            source.code = ui.rbtNovoClie->isChecked() ? newClientSource : qtext(header.field(CDCLIENTE));
            break;
        case 2: source.code = ui.dbeFiliDest->text().trimmed(); break;
        default: break;
    }
    return source;
}

void DeliveryAddress::headerStateChanged() {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const bool editing = header.editing();
    if (editing && !headerEditing_) {
        // Read from the record: the form may already show the change that started the edit.
        filledFrom_ = {};
        if (header.state() == data::DataSetState::Edit) {
            filledFrom_.type = codes::tipoEntregaPosicao(data::text_util::withoutTrailingBlanks(header.field(IDENDENTOREV).asString()));
            switch (filledFrom_.type) {
                case 0: filledFrom_.code = qtext(header.field(CDFILIAL)); break;
                case 1:
                    filledFrom_.code = qtext(header.field(IDSITCLIOREV)) == newClientSource ? newClientSource
                                                                                          : qtext(header.field(CDCLIENTE));
                    break;
                case 2: filledFrom_.code = qtext(header.field(CDFILDESTENC)); break;
                default: break;
            }
        }
    }
    headerEditing_ = editing;
}

bool DeliveryAddress::eventFilter(QObject* watched, QEvent* event) {
    auto& ui = ctx_.ui;
    if (watched == ui.cbbTpEntrega && event->type() == QEvent::KeyPress)
        return !tipoEntregaAceita(*static_cast<QKeyEvent*>(event));
    if (watched == ui.sbtEndeClie && event->type() == QEvent::EnabledChange) habilitaEndeClie();
    return false;
}

void DeliveryAddress::habilitaEndeClie() {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const auto text = [&header](const char* field) {
        return std::string(data::text_util::withoutTrailingBlanks(header.field(field).asString()));
    };
    const bool wanted = header.active() && !header.isEmpty() && ctx_.ui.rbtJaCad->isChecked() &&
                        ctx_.ui.cbbTpEntrega->currentIndex() == 1 &&
                        text("IDSITUORCEVE") == codes::Pendente && text("NRSEQORCAEVE") == codes::SeqPrincipal;
    QWidget* button = ctx_.ui.sbtEndeClie;
    // Only a change of the button's own setting: setting it again would report another change.
    if (button->testAttribute(Qt::WA_ForceDisabled) == wanted) button->setEnabled(wanted);
}

void DeliveryAddress::cbbTpEntregaClick() { EnderecodeEntrega(); }

void DeliveryAddress::sbtEndeClieBeforePesq() {
    // A new client has no registered address to choose from.
    if (!ctx_.ui.dbeNovoClie->Text().isEmpty()) ctx_.fail(nullptr, "END_N_CAD");
    load(ctx_.cdsCliente, firstPacket(ctx_.rdmEncomenda.GetCliente(qtext(ctx_.cdsOrcaEvento.field(CDCLIENTE)))));
}

void DeliveryAddress::sbtEndeClieAfterPesq() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!header.editing()) header.edit();
    copyAddress(header, ctx_.cdsCliente, Source::Cliente);
}

void DeliveryAddress::EnderecodeEntrega() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // While a new order is inserted only the first fill is set off by its delivery date; the
    // date's reaction is attached again when another order becomes current.
    if (header.state() == data::DataSetState::Insert) ctx_.depEntregaChange.attached = false;
    DetachedReactions codes{&ctx_.dbePaisChange, &ctx_.dbeEstadoChange, &ctx_.dbeCdMuniChange, &ctx_.dbeCdBairroChange};

    if (!header.editing() || !ctx_.state.stNrOrcaFilho.isEmpty()) return;
    if (data::text_util::withoutTrailingBlanks(header.field(NRSEQORCAEVE).asString()) != codes::SeqPrincipal) return;

    const FillSource source = currentSource();
    if (source == filledFrom_) return;
    auto& ui = ctx_.ui;
    auto& rdm = ctx_.rdmEncomenda;
    switch (source.type) {
        case 0:
            screenState_.Habilita();
            load(ctx_.cdsEndeFili, rdm.GetEndeFili(ctx_.cdFilial()));
            copyAddress(header, ctx_.cdsEndeFili, Source::Filial);
            break;
        case 1:
            screenState_.Habilita();
            if (ui.rbtNovoClie->isChecked()) {
                data::RecordSet& novo = ctx_.cdsEndeNovoClie;
                // The clerk's unsaved new-client data (posted or still being edited) win over the saved copy.
                if (!novo.active() || (novo.changeCount() == 0 && !novo.editing()))
                    load(novo, firstPacket(rdm.GetGeral(qtext(header.field(CDFILIAL)), qtext(header.field(NRORCAEVENTO)),
                                                        qtext(header.field(NRSEQORCAEVE)))));
                copyAddress(header, novo, Source::NovoCliente);
            } else if (ui.rbtJaCad->isChecked()) {
                screenState_.Habilita();
                load(ctx_.cdsCliente, firstPacket(rdm.GetCliente(qtext(header.field(CDCLIENTE)))));
                ctx_.cdsCliente.first();
                copyAddress(header, ctx_.cdsCliente, Source::Cliente);
            }
            break;
        case 2:
            screenState_.Habilita();
            load(ctx_.cdsEnderecoFilial, rdm.GetEnderecoFilial(ui.dbeFiliDest->text()));
            ctx_.cdsEnderecoFilial.first();
            copyAddress(header, ctx_.cdsEnderecoFilial, Source::OutraFilial);
            break;
        default:
            break;
    }
    filledFrom_ = source;
}

void DeliveryAddress::LimpaEnderecoEntrega() {
    if (!ctx_.cdsOrcaEvento.editing() || ctx_.ui.cbbTpEntrega->currentIndex() != 1) return;
    // The client changed: the next fill brings its address, whoever the client turns out to be.
    filledFrom_ = {};
    auto& ui = ctx_.ui;
    for (host::BoundLineEdit* edit : {ui.dbeEndereco, ui.dbeContCli, ui.dbeCompEndEnt, ui.dbePais, ui.dbeNmPais, ui.dbeEstado,
                                      ui.dbeCdMuni, ui.dbeNmMuni, ui.dbeCdBairro, ui.dbeBairClie, ui.dbeReferencia})
        if (data::Field* field = edit->field()) field->clear();
}

void DeliveryAddress::Vd_EnderecoEntrega() {
    const data::RecordSet& parameters = ctx_.cdsParamOrcaEve;
    if (!parameters.active() || parameters.isEmpty()) return;
    if (data::text_util::withoutTrailingBlanks(parameters.field(IDETAPENDENTINF).asString()) !=
        codes::EnderecoCompletoNaEntrada)
        return;
    auto& ui = ctx_.ui;
    for (QWidget* edit : {static_cast<QWidget*>(ui.dbeEndereco), static_cast<QWidget*>(ui.dbePais),
                          static_cast<QWidget*>(ui.dbeEstado), static_cast<QWidget*>(ui.dbeCdMuni),
                          static_cast<QWidget*>(ui.dbeCdBairro)})
        setFieldColour(edit, CorObrigatoria);
    if (!ctx_.cdsOrcaEvento.editing()) return;
    if (qtext(ctx_.cdsOrcaEvento.field(DSENDENTOREV)).trimmed().isEmpty()) ctx_.fail(ui.dbeEndereco, "ENDENT_N_INF");
    addressCodes_.Vd_Pais(true);
    addressCodes_.Vd_Estado(true);
    addressCodes_.Vd_Municipio(true);
    addressCodes_.Vd_Bairro(true);
}

}  // namespace ore00200
