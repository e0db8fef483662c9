/*
 * Looks after the order's new-client row in cdsEndeNovoClie while the header is being edited.
 * Choosing "new client" or typing its name starts the row through iniciaLinha, which has
 * carregaLinhas bring in what the server holds; leaving the name or failing the address check
 * hands the row to ORE00105. headerStateChanged remembers the stored name in nomeAberto_, so that
 * an unchanged name opens nothing. Rows with unsaved changes are not replaced by a load, and the
 * header must be in edit before a row can be started from the name.
 */
#include "new_client.h"

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/client_mode.h"
#include "order_window/current_order.h"
#include "order_window/header/delivery_address.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/plugin.h"
#include "layouts/field_names.h"

#include <QRadioButton>

namespace ore00200 {

using namespace layouts::names;

namespace {

/// The new-client data screen and the caller name it is opened with from here.
const QString moduloNovoCliente = QStringLiteral("ORE00105");
const QString chamadorEncomenda = QStringLiteral("Encomenda");

/// The branch parameter's stage at which the new client's address must be given.
constexpr std::string_view clientAddressAtEntry = "L";

// Drops trailing blanks, so a blank-padded stored value compares equal to the same text without
// padding, and a field of blanks counts as empty.
QString trimmed(const data::Field& field) {
    const std::string_view text = data::text_util::withoutTrailingBlanks(field.asString());
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// One row of another order is enough for true; an empty set gives false.
bool hasRowOtherThan(const data::RecordSet& rows, const OrderKey& key) {
    for (int position = 0, count = rows.recordCount(); position < count; ++position)
        if (!rowHasKey(rows, position, key)) return true;
    return false;
}

}  // namespace

// beforePost and afterCancel are single slots on the shared record set, so assigning either one
// elsewhere replaces the handler set here.
NewClient::NewClient(EncomendaContext& context, DeliveryAddress& deliveryAddress)
    : ctx_(context), deliveryAddress_(deliveryAddress) {
    auto& ui = ctx_.ui;
    host::connectGuarded(ui.rbtNovoClie, &QRadioButton::clicked, this, [this] { rbtNovoClieClick(); });
    // Only the clerk's typing counts: the edit also changes when another order is shown.
    host::connectGuarded(ui.dbeNovoClie, &QLineEdit::textEdited, this, [this] { dbeNovoClieChange(); });
    connect(ui.dbeNovoClie, &host::BoundLineEdit::exit, this, [this] { dbeNovoClieExit(); });
    host::connectGuarded(ctx_.dtsPadrao, &host::DataSource::stateChanged, this, [this] { headerStateChanged(); });
    ctx_.cdsEndeNovoClie.beforePost = [this](data::RecordSet&) { cdsEndeNovoClieBeforePost(); };
    ctx_.cdsEndeNovoClie.afterCancel = [this](data::RecordSet&) { cdsEndeNovoClieAfterCancel(); };
}

// The handlers capture this while the record sets are only referenced through the context, so one
// left in place would be called on a destroyed object.
NewClient::~NewClient() {
    ctx_.cdsEndeNovoClie.beforePost = nullptr;
    ctx_.cdsEndeNovoClie.afterCancel = nullptr;
}

// Takes the name only on the step from not editing to editing; later state changes within the same
// edit must not overwrite it. An order stored with the name ANA starts with nomeAberto_ = ANA, so
// leaving the edit unchanged does not open ORE00105, while changing it to ANA LIMA does.
void NewClient::headerStateChanged() {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const bool editing = header.editing();
    if (editing && !headerEditing_)
        nomeAberto_ = header.state() == data::DataSetState::Insert ? QString() : trimmed(header.field(NMCLIEORCEVE));
    headerEditing_ = editing;
}

void NewClient::rbtNovoClieClick() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (ctx_.state.boTesta) {
        if (header.editing()) {
            for (const char* field : {"NMFANTCLIE", "IDENDENTOREV", "CDCLIENTE", "NMCLIEORCEVE", "NRINSJURCLIE",
                                      "IDTPIJURCLIE", "NMRAZSOCCLIE"})
                header.field(field).clear();
        } else {
            // iniciaLinha below does nothing unless the header is in edit, so a browsing header
            // has to enter it first.
            header.edit();
        }
    }
    ClienteJaCad(ctx_, false);
    iniciaLinha();
}

// Runs on each keystroke, but only the first can load or start the row: after that iniciaLinha
// finds it in edit and returns. The delivery address is reset whichever client option is checked.
void NewClient::dbeNovoClieChange() {
    if (ctx_.ui.rbtNovoClie->isChecked()) iniciaLinha();
    deliveryAddress_.LimpaEnderecoEntrega();
}

// With "new client" checked and its row in edit, a changed name opens ORE00105 and the row is
// copied to the auxiliary set either way. Otherwise only an existing order, with both header and
// row in Edit, goes on to the second opening below; one being inserted stops there.
void NewClient::dbeNovoClieExit() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    data::RecordSet& rows = ctx_.cdsEndeNovoClie;
    const QString nome = ctx_.ui.dbeNovoClie->Text();
    if (!nome.isEmpty() && header.editing()) {
        const QString cliente = trimmed(header.field(CDCLIENTE));
        const QString registrado = rows.active() && !rows.isEmpty() ? trimmed(rows.field(CDCLIENTE)) : QString();
        // What is left of a registered client goes, unless it is this new client, registered since.
        if (!cliente.isEmpty() && cliente != registrado) {
            for (const char* field : {"CDCLIENTE", "NMFANTCLIE", "NRINSJURCLIE", "IDTPIJURCLIE", "NMRAZSOCCLIE"})
                header.field(field).clear();
        }
    }
    if (ctx_.ui.rbtNovoClie->isChecked() && header.editing() && rows.active() && rows.editing()) {
        // abreDadosNovoCliente stores the name it opened for, so leaving the edit twice with the
        // same name opens the screen once.
        if (!nome.isEmpty() && nome != nomeAberto_) abreDadosNovoCliente();
        ctx_.cdsEndeNovoClieAux.copyFrom(rows);
        return;
    }
    // A registered client's order whose new-client data are being changed: the row of the order
    // the form shows is the one ORE00105 edits.
    if (header.state() != data::DataSetState::Edit || !rows.active() || rows.state() != data::DataSetState::Edit) return;
    auto& ui = ctx_.ui;
    // The key comes from what the form shows, not from the header record as in OrderKey::of.
    const OrderKey shown{ctx_.cdFilial(), ui.medNrOrcamento->Text(), ui.edtNrSeq->text()};
    if (!rowHasKey(rows, rows.recNo(), shown)) {
        // The row in edit is posted before the cursor moves, which also stamps the header's key on
        // it through cdsEndeNovoClieBeforePost. The edit is then resumed, since the screen works
        // on a row in edit.
        rows.post();
        if (const int position = findRowOf(rows, shown); position >= 0) rows.moveTo(position);
        rows.edit();
    }
    limpaOutrosIntervenientes(shown);
    ctx_.services.LoadBPL(moduloNovoCliente, {chamadorEncomenda, shown.branch, shown.number, shown.sequence, false,
                                              host::moduleRef(ctx_.dtsEndeNovoClie),
                                              host::moduleRef(ctx_.dtsInteclieOrev)});
}

// A row already in edit is left alone, so repeated calls while the clerk types do not disturb what
// was entered.
void NewClient::iniciaLinha() {
    data::RecordSet& rows = ctx_.cdsEndeNovoClie;
    if (!ctx_.cdsOrcaEvento.editing() || (rows.active() && rows.editing())) return;
    const OrderKey key = OrderKey::of(ctx_);
    carregaLinhas(key);
    const int position = findRowOf(rows, key);
    if (position < 0) {
        rows.append();
        return;
    }
    rows.moveTo(position);
    rows.edit();
}

void NewClient::carregaLinhas(const OrderKey& key) {
    data::RecordSet& rows = ctx_.cdsEndeNovoClie;
    if (!rows.active()) rows.createDataSet();
    // Loading replaces the whole set, so it is skipped while a row is in edit or has unsaved
    // changes, and when the order's row is already there.
    if (rows.editing() || rows.changeCount() > 0 || findRowOf(rows, key) >= 0) return;
    // An order without a number has nothing on the server to read; whatever is left belongs to
    // another order.
    if (key.number.isEmpty()) {
        rows.emptyDataSet();
        return;
    }
    // The first element of the reply carries the new-client rows as a packet; null means none are
    // stored, and the set is then emptied so that no other order's row remains.
    const rpc::Variant saved = ctx_.rdmEncomenda.GetGeral(key.branch, key.number, key.sequence).asArray().at(0);
    if (saved.isNull())
        rows.emptyDataSet();
    else
        rows.setData(saved.asPacket());
}

void NewClient::limpaOutrosIntervenientes(const OrderKey& key) {
    data::RecordSet& persons = ctx_.cdsInteclieOrev;
    if (!persons.active()) {
        persons.createDataSet();
        return;
    }
    // The whole set goes as soon as one row has another key; unsaved changes or a row in edit
    // prevent it.
    if (!persons.editing() && persons.changeCount() == 0 && hasRowOtherThan(persons, key)) persons.emptyDataSet();
}

// The name is recorded before the screen opens, so that leaving the edit again with the same name
// does not reopen it.
void NewClient::abreDadosNovoCliente() {
    const OrderKey key = OrderKey::of(ctx_);
    limpaOutrosIntervenientes(key);
    nomeAberto_ = ctx_.ui.dbeNovoClie->Text();
    ctx_.services.LoadBPL(moduloNovoCliente, {chamadorEncomenda, ctx_.cdFilial(), key.number, key.sequence, false,
                                              host::moduleRef(ctx_.dtsEndeNovoClie),
                                              host::moduleRef(ctx_.dtsInteclieOrev)});
}

// A new order gets its number only when its header is posted, so a row appended earlier may lack
// it; stamping at the post takes the key as it stands then.
void NewClient::cdsEndeNovoClieBeforePost() {
    stampKey(ctx_.cdsEndeNovoClie, OrderKey::of(ctx_));
}

// Cancelling the row drops the pending changes of the whole set and of the persons too, not just
// those of the row being entered.
void NewClient::cdsEndeNovoClieAfterCancel() {
    ctx_.cdsEndeNovoClie.cancelUpdates();
    if (ctx_.cdsInteclieOrev.active()) ctx_.cdsInteclieOrev.cancelUpdates();
}

void NewClient::Vd_EnderecoCliente() {
    const data::RecordSet& parameters = ctx_.cdsParamOrcaEve;
    // Without a loaded parameter row there is no stage to compare, and the check is skipped.
    if (!parameters.active() || parameters.isEmpty()) return;
    if (data::text_util::withoutTrailingBlanks(parameters.field(IDETAPENDCLIINF).asString()) != clientAddressAtEntry)
        return;
    auto& ui = ctx_.ui;
    if (!ui.rbtNovoClie->isChecked() || ui.dbeNovoClie->Text().isEmpty()) return;
    // A child order is its parent's client's: the data given with the parent stand.
    if (data::text_util::withoutTrailingBlanks(ctx_.cdsOrcaEvento.field(NRSEQORCAEVE).asString()) != codes::SeqPrincipal) return;
    data::RecordSet& rows = ctx_.cdsEndeNovoClie;
    const OrderKey key = OrderKey::of(ctx_);
    // The row being entered is the current order's; a row that holds no address, being entered
    // or posted (the new-client screen closed as it came), is no new client's data.
    const bool entering = rows.active() && rows.editing();
    if (!entering) {
        carregaLinhas(key);
        const int position = findRowOf(rows, key);
        // The address test and the later edit() act on the current row, so the cursor must be on
        // this order's row first.
        if (position >= 0) rows.moveTo(position);
        if (position >= 0 && !trimmed(rows.field(DSENDECLIORE)).isEmpty()) return;
    } else if (!trimmed(rows.field(DSENDECLIORE)).isEmpty()) {
        return;
    }

    host::MensErro(ctx_.Msg("ENDCLI_N_INF"), false);
    // The row has to be in edit before ORE00105 opens: a missing one is appended, an existing one,
    // already current from the move above, is resumed.
    if (!entering) {
        if (findRowOf(rows, key) < 0)
            rows.append();
        else
            rows.edit();
    }
    abreDadosNovoCliente();
    ctx_.cdsEndeNovoClieAux.copyFrom(rows);
    ctx_.state.boValidaEndNovoCli = true;
}

}  // namespace ore00200
