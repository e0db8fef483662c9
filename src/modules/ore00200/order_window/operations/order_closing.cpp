/*
 * Closes an order on the server by the method set for the branch and shows the outcome. One click
 * runs the whole sequence: confirmation, emptying of the result lists, address checks,
 * registration of a new client where there is one, the closing call and a reload of the order. A
 * check that fails ends the run by exception before the closing call. Problems listed in the
 * server's answer are no exception: they are shown, and the order is still reloaded.
 */
#include "order_closing.h"

#include "dialogs/cli_ore00202.h"
#include "order_window/cli_ore00200.h"
#include "order_window/current_order.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/client_mode.h"
#include "order_window/header/address_codes.h"
#include "order_window/shell/form_bindings.h"
#include "order_window/operations/order_loading.h"
#include "order_window/shell/window_frame.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/busyindicator.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/net_connection.h"
#include "host/plugin.h"
#include "layouts/field_names.h"

#include <QAction>
#include <QRadioButton>
#include <QToolButton>

namespace ore00200 {

using namespace layouts::names;

namespace {

const QString moduloNovoCliente = QStringLiteral("ORE00105");
const QString moduloListaLinhas = QStringLiteral("ORE00610");
const QString servidorNovoCliente = QStringLiteral("ORE00105.rdmNovoCliente");

/// The closing methods by the branch's IDTPPRODPEDOREV.
constexpr std::string_view fechaPelosValores = "O";
// Both codes lead to the same server call, CompEncomenda.
constexpr std::string_view compPelaTabela[] = {"A", "C"};

std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

/// The answer's element, when present (not Null).
const rpc::Variant* element(const rpc::Variant& answer, std::size_t index) {
    // An answer that is no array, or is too short, gives the same nullptr as a Null element. The
    // pointer returned leads into the answer and is valid only as long as the answer is.
    if (answer.kind() != rpc::VariantKind::Array) return nullptr;
    const rpc::Array& elements = answer.asArray();
    return index < elements.size() && !elements[index].isNull() ? &elements[index] : nullptr;
}

}  // namespace

// Replaces a server message that carries a catalogue key by the catalogue's text. "N_PARAM_X|12"
// is split at the first bar into the key "N_PARAM_X" and the argument "12"; without a bar the
// whole message is the key. A message without the marker, or with a key the catalogue has no text
// for, comes back unchanged.
QString traduzErroServidor(const EncomendaContext& context, const QString& message) {
    if (!message.contains(QLatin1String("N_PARAM_"))) return message;
    const qsizetype bar = message.indexOf(QLatin1Char('|'));
    const QString key = (bar < 0 ? message : message.left(bar)).trimmed();
    const host::TMessages& catalogue = context.msgPadrao();
    if (catalogue.Msg(key).isEmpty()) return message;
    return bar < 0 ? catalogue.Msg(key) : catalogue.Format(key, {message.mid(bar + 1).trimmed()});
}

OrderClosing::OrderClosing(EncomendaContext& context, const EncomendaFrame& frame, OrderLoading& loading,
                           AddressCodes& addressCodes)
    : QObject(&context.window), ctx_(context), loading_(loading), addressCodes_(addressCodes) {
    const auto run = [this] { sbtGeraPedClick(); };
    host::connectGuarded(frame.sbtGeraPed, &QToolButton::clicked, this, run);
    host::connectGuarded(frame.mnuGeraPed, &QAction::triggered, this, run);
}

void OrderClosing::sbtGeraPedClick() {
    // Kept for the whole run, so that the reload at the end asks for the order the clerk started
    // from, whatever happens to the header in between.
    const OrderKey key = OrderKey::of(ctx_);
    // Closing cannot be undone: the clerk confirms it first, "Não" being the default.
    if (!ctx_.msgPadrao().ConfirmDiscard(QStringLiteral("FECHA_ENCOMENDA"), {key.number, key.sequence})) return;
    // Rows of an earlier run never count in this one.
    for (data::RecordSet* rows : {&ctx_.cdsErro, &ctx_.cdsProdSemDep, &ctx_.cdsPedidoOp}) {
        if (!rows->active()) rows->createDataSet();
        // showAnswer leaves a filter on cdsProdSemDep. It is switched off before the emptying, so
        // that the rows it hides go too.
        rows->setFiltered(false);
        rows->emptyDataSet();
    }
    checkDeliveryAddress();
    addressCodes_.Vd_Pais(true);
    addressCodes_.Vd_Estado(true);
    addressCodes_.Vd_Municipio(true);
    addressCodes_.Vd_Bairro(true);
    bool closed = false;
    // Only the registration and the closing run inside the try, so the texts of the address checks
    // above are not translated. The abort is thrown again with its new text, and the reload below
    // is then skipped.
    try {
        if (ctx_.ui.rbtNovoClie->isChecked() || trimmed(ctx_.cdsOrcaEvento.field(IDSITCLIOREV)) == "N") registerNewClient();
        closed = close();
    } catch (const host::AbortError& error) {
        throw host::AbortError(traduzErroServidor(ctx_, error.text()));
    }
    // The filter is widened before the reload, and only after a closing without problems.
    if (closed) keepClosedListed();
    loading_.reload(key.branch, key.number, key.sequence);
}

// Adds the closed status to the statuses the filter lists, so that a filter on pending orders does
// not exclude the one just closed. The list is rebuilt in a fixed order: with only Pendente in it,
// it becomes Pendente followed by Fechado.
void OrderClosing::keepClosedListed() {
    QString& situacao = ctx_.Filtro.Situacao;
    const auto code = [](std::string_view status) { return QString::fromLatin1(status.data(), qsizetype(status.size())); };
    if (situacao.contains(code(codes::Fechado))) return;
    QString listed;
    for (const std::string_view status : {codes::Pendente, codes::Fechado, codes::Encerrado})
        if (status == codes::Fechado || situacao.contains(code(status))) listed += code(status);
    situacao = listed;
}

void OrderClosing::checkDeliveryAddress() {
    auto& ui = ctx_.ui;
    // The address edit alone decides. When it is empty, all five address fields are coloured as
    // required and the focus goes to the address.
    if (!ui.dbeEndereco->Text().isEmpty()) return;
    for (QWidget* edit : {static_cast<QWidget*>(ui.dbeEndereco), static_cast<QWidget*>(ui.dbePais),
                          static_cast<QWidget*>(ui.dbeEstado), static_cast<QWidget*>(ui.dbeCdMuni),
                          static_cast<QWidget*>(ui.dbeCdBairro)})
        setFieldColour(edit, CorObrigatoria);
    ctx_.fail(ui.dbeEndereco, "ENDENT_N_INF");
}

// Loads the saved client data, lets the clerk complete it in the registration screen, saves what
// changed and then asks the server for the registered client. Without a registration number in
// that answer the run ends with Ins_Deve, before the closing call.
void OrderClosing::registerNewClient() {
    const OrderKey key = OrderKey::of(ctx_);
    data::RecordSet& client = ctx_.cdsEndeNovoClie;
    data::RecordSet& persons = ctx_.cdsInteclieOrev;
    // The new-client screen edits the order's saved data, whatever an earlier order left here.
    if (!key.number.isEmpty()) {
        host::NetConnection net(ctx_.services, servidorNovoCliente);
        const rpc::Variant saved = net.callChecked(QStringLiteral("GetNovoCliente"),
                                                   {key.branch.toStdString(), key.number.toStdString(), key.sequence.toStdString()});
        const rpc::Array& packets = saved.asArray();
        // A Null packet still replaces the set's content, so that rows of an earlier order do not
        // stay in it.
        client.setData(packets.at(0).isNull() ? data::DataPacket() : packets.at(0).asPacket());
        persons.setData(packets.at(1).isNull() ? data::DataPacket() : packets.at(1).asPacket());
    }
    // The module receives references to the data sources and works on these same two record sets.
    // The code below reads the result straight from them, so it needs the screen to be finished
    // when the call returns.
    ctx_.services.LoadBPL(moduloNovoCliente, {QString(), key.branch, key.number, key.sequence, true,
                                              host::moduleRef(ctx_.dtsEndeNovoClie), host::moduleRef(ctx_.dtsInteclieOrev)});
    // What the clerk typed there and did not register yet is saved with the order, so that the
    // closing registers the client under it.
    if (client.editing()) client.post();
    if (persons.editing()) persons.post();
    const rpc::Variant clientDelta = services::deltaOrNull(client);
    const rpc::Variant personsDelta = services::deltaOrNull(persons);
    if (!clientDelta.isNull() || !personsDelta.isNull()) {
        {
            host::BusyGuard busy(ctx_.services.mainWindow(), 1);
            const rpc::Variant none;
            // The Null arguments stand for the parts of the order that are not sent; only the
            // client's and the persons' changes travel.
            ctx_.rdmEncomenda.SetEncomenda(none, none, none, QString::fromLatin1(services::OperacaoAltera), clientDelta, none,
                                           personsDelta, none);
        }
        // Merged only once the server call has returned, so a failed call leaves the changes
        // marked as unsent. Without the merge the next delta would contain them again.
        for (data::RecordSet* rows : {&client, &persons})
            if (rows->changeCount() > 0) rows->mergeChangeLog();
    }

    if (!key.number.isEmpty()) {
        const rpc::Variant answer = ctx_.rdmEncomenda.GetGeral(key.branch, key.number, key.sequence);
        const rpc::Variant* found = element(answer, 1);
        // An absent or Null element becomes an empty packet, which the test below treats as a
        // client not registered.
        ctx_.cdsBuscaNovoCli.setData(found ? found->asPacket() : data::DataPacket());
    }
    const data::RecordSet& registered = ctx_.cdsBuscaNovoCli;
    // The order of the tests matters: the number is read only from an active set that has a row.
    if (!registered.active() || registered.isEmpty() || trimmed(registered.field(NRINSJURORCA)).empty())
        ctx_.fail(nullptr, "Ins_Deve");
    takeOverRegisteredClient();
}

// Turns the order into one of a registered client, in the header's fields as well as on the
// screen.
void OrderClosing::takeOverRegisteredClient() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    const data::RecordSet& registered = ctx_.cdsBuscaNovoCli;
    // A header already being edited or inserted goes on with that edit.
    if (header.state() == data::DataSetState::Browse) header.edit();
    const std::string kind = trimmed(registered.field(IDTPINJUORCA));
    // The number as the client was registered under it: without its punctuation.
    std::string number = trimmed(registered.field(NRINSJURORCA));
    std::erase_if(number, [](char c) { return c == '.' || c == '-' || c == '/' || c == ' '; });
    // The client's code is the kind followed by the bare number: kind "K" with "12.345-6" gives
    // CDCLIENTE "K123456" and NRINSJURCLIE "123456".
    header.field(CDCLIENTE).setValue(kind + number);
    // The kind determines the number's mask, so it is written before the number.
    header.field(IDTPIJURCLIE).setValue(kind);
    header.field(NRINSJURCLIE).setValue(number);
    header.field(NMFANTCLIE).setValue(registered.field(NMFANTCLIE).value());
    header.field(NMRAZSOCCLIE).setValue(registered.field(NMRAZSOCCLIE).value());
    header.field(IDSITCLIOREV).setValue(std::string(codes::ClienteCadastrado));
    header.field(NMCLIEORCEVE).clear();
    auto& ui = ctx_.ui;
    clearBound(ui.dbeNovoClie);
    // Checked as the clerk checks it, so that its click handler switches the client area.
    ui.rbtJaCad->click();
}

// Chooses the server call by the branch's method code: "O" for FechaEncomenda, "A" or "C" for
// CompEncomenda. Missing parameters give an empty code, which ends in the failure branch like an
// unknown one. Returns whether the order was closed without problems.
bool OrderClosing::close() {
    const data::RecordSet& parameters = ctx_.cdsParamOrcaEve;
    const std::string method = parameters.active() && !parameters.isEmpty() ? trimmed(parameters.field(IDTPPRODPEDOREV)) : std::string();
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const auto text = [&header](const char* field) { return QString::fromStdString(trimmed(header.field(field))); };
    rpc::Variant answer;
    {
        host::BusyGuard busy(ctx_.services.mainWindow(), 1);
        if (method == fechaPelosValores) {
            answer = ctx_.rdmEncomenda.FechaEncomenda(text("CDFILIAL"), text("NRORCAEVENTO"), text("NRSEQORCAEVE"),
                                                      ctx_.services.Operador(), ctx_.services.FiliProc());
        } else if (method == compPelaTabela[0] || method == compPelaTabela[1]) {
            const auto delivery = header.field(DTHRENTROREV).asDateTime();
            // FiliProc comes before Operador here, the reverse of FechaEncomenda above. The
            // delivery goes without its hour, and as no date when the header has none.
            answer = ctx_.rdmEncomenda.CompEncomenda(text("CDFILIAL"), text("NRORCAEVENTO"), text("NRSEQORCAEVE"),
                                                     ctx_.services.FiliProc(), ctx_.services.Operador(),
                                                     delivery ? std::optional(delivery->date()) : std::nullopt,
                                                     text("CDPRECOBASE"));
        } else {
            // No closing method set up for the branch: nothing can be closed.
            ctx_.fail(nullptr, "N_PARAM_TIPOOPER");
        }
    }
    // Called after the busy indicator's scope has ended, because showing the answer can open a
    // list or a message.
    return showAnswer(answer);
}

// Tries the answer's elements from 0 to 3 and returns true when none of them reports a problem. If
// element 0 is an empty list and element 1 has rows, the order counts as closed, since element 1
// is not looked at.
bool OrderClosing::showAnswer(const rpc::Variant& answer) {
    // Only the first element present counts; a list in it that holds no row is no problem.
    bool problems = false;
    if (const rpc::Variant* failures = element(answer, 0)) {
        ctx_.cdsErro.setData(failures->asPacket());
        problems = !ctx_.cdsErro.isEmpty();
        if (problems) ctx_.services.LoadBPL(moduloListaLinhas, {host::moduleRef(&ctx_.cdsErro), ctx_.Msg("ERRO_PED")});
    } else if (const rpc::Variant* products = element(answer, 1)) {
        data::RecordSet& withoutDepartment = ctx_.cdsProdSemDep;
        withoutDepartment.setData(products->asPacket());
        // Only products with a blank department are a problem. The filter has to be on before the
        // emptiness test below: if every product has its department, no row is left and the
        // closing counts as a success.
        withoutDepartment.setFilter("CDDEPTPEDORC = ''");
        withoutDepartment.setFiltered(true);
        CriaErroEncomenda(withoutDepartment, ctx_.Msg("N_DEP"), &ctx_.window);
        problems = !withoutDepartment.isEmpty();
    } else if (const rpc::Variant* production = element(answer, 2)) {
        ctx_.cdsPedidoOp.setData(production->asPacket());
        problems = !ctx_.cdsPedidoOp.isEmpty();
        if (problems) ctx_.services.LoadBPL(moduloListaLinhas, {host::moduleRef(&ctx_.cdsPedidoOp), ctx_.Msg("PEDIDOOP")});
    } else if (const rpc::Variant* locations = element(answer, 3)) {
        // Locations are only kept for later use; they do not count as a problem.
        ctx_.cdsLocalImpre.setData(locations->asPacket());
    }
    // The clerk always hears the outcome: a list shown says what kept the order open.
    if (!problems) ctx_.msgPadrao().ShowMsg(QStringLiteral("SUCESSO"), host::MsgType::Information, host::mbOK);
    // The caller widens the status filter on true only.
    return !problems;
}

}  // namespace ore00200
