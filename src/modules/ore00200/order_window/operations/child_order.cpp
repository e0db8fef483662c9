#include "child_order.h"

#include "order_window/cli_ore00200.h"
#include "order_window/current_order.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_filtro.h"
#include "order_window/header/client_mode.h"
#include "order_window/items/item_totals.h"
#include "order_window/operations/order_editing.h"
#include "order_window/shell/screen_state.h"
#include "order_window/shell/window_frame.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/error_path.h"
#include "layouts/field_names.h"

#include <QAction>
#include <QToolButton>

#include <utility>
#include <vector>

namespace ore00200 {

using namespace layouts::names;

namespace {

/// The parent's header fields a child takes over, in the order they are written.
constexpr const char* camposCopiados[] = {
    "CDFILIAL",     "DTHRENTROREV", "CDVENDEDOR",   "NMFANVEN",     "CDTPRECEOREV",    "NMTPRECEOREV",  "IDSITCLIOREV",
    "CDCLIENTE",    "NRINSJURCLIE", "NMFANTCLIE",   "NMCLIEORCEVE", "IDENDENTOREV",    "CDFILDESTENC",  "NMCONTFILENC",
    "DSENDENTOREV", "CDPAIS",       "NMPAIS",       "SGESTADO",     "CDMUNICIPIO",     "NMMUNICIPIO",   "CDBAIRRO",
    "NMBAIENTOREV", "DSREFENDOREV", "CDPRECOBASE",  "NMCONTCLIENC", "IDTPFORMPGTOREV", "NRDIAPGTOREV",  "QTPARCPGTOREV",
    "CDFORMPGTO",   "NMFORMPGTO",   "IDMESINIPGTOREV", "CDEMPRESAORCA"};

std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

// Two digits each with leading zeros, as the hour edit is filled: 9:05 becomes "0905".
QString hhnn(const data::DateTime& moment) {
    return QStringLiteral("%1%2").arg(moment.hour(), 2, 10, QLatin1Char('0')).arg(moment.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

ChildOrder::ChildOrder(EncomendaContext& context, const EncomendaFrame& frame, ScreenState& screenState,
                       OrderEditing& editing)
    : QObject(&context.window), ctx_(context), screenState_(screenState), editing_(editing) {
    const auto run = [this] { sbtEncoFilhaClick(); };
    host::connectGuarded(frame.sbtEncoFilha, &QToolButton::clicked, this, run);
    host::connectGuarded(frame.mnuEncoFilha, &QAction::triggered, this, run);
}

void ChildOrder::sbtEncoFilhaClick() {
    auto& ui = ctx_.ui;
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // Writing the parent's delivery into the child must not refill its address from elsewhere.
    DetachedReactions entrega{&ctx_.depEntregaChange};

    const QString branch = QString::fromStdString(trimmed(header.field(CDFILIAL)));
    const QString number = QString::fromStdString(trimmed(header.field(NRORCAEVENTO)));
    const QString sequence = QString::fromStdString(trimmed(header.field(NRSEQORCAEVE)));
    std::vector<std::pair<const char*, data::Value>> parent;
    // Shown as the parent shows them, not stored with the child: the registration's kind (its
    // mask, so it goes before the number) and the company's name.
    for (const char* field : {"IDTPIJURCLIE", "NMEMPRESA"}) parent.emplace_back(field, header.field(field).value());
    for (const char* field : camposCopiados) parent.emplace_back(field, header.field(field).value());
    const std::string situation = trimmed(header.field(IDSITCLIOREV));
    const std::optional<data::DateTime> delivery = header.field(DTHRENTROREV).asDateTime();

    ctx_.cdsPrazoPgto.setData(ctx_.rdmEncomenda.GetPrazoPgto(number, branch, sequence).asPacket());
    ctx_.cdsPrazoFilho.close();
    ctx_.cdsPrazoFilho.createDataSet();
    ctx_.cdsPrazoFilho.copyFrom(ctx_.cdsPrazoPgto);

    ctx_.state.stNrOrcaFilho = shortText(number);
    ctx_.state.stIdSitCliOrev = shortText(QString::fromStdString(situation));
    editing_.rememberReturnPoint();
    header.insert();
    // The client area follows the parent's situation before its client is written, so that the
    // post keeps it ("N" stays a new client's order).
    ClienteJaCad(ctx_, situation != codes::ClienteNovo);
    header.field(CDFILIAL).setValue(branch.toStdString());
    header.field(NRORCAEVENTO).setValue(number.toStdString());
    header.field(CDALTEORCEVE).setValue(number.toStdString());
    header.field(NRSEQORCAEVE).setValue(std::string(codes::SeqFilhaNova));
    header.field(IDSITUORCEVE).setValue(std::string(codes::Pendente));
    for (const auto& [field, value] : parent) header.field(field).setValue(value);

    copyParentTerms();

    const int position = codes::tipoEntregaPosicao(trimmed(header.field(IDENDENTOREV)));
    ui.cbbTpEntrega->setCurrentIndex(position < 0 ? 0 : position);
    ui.depEntrega->SetDate(delivery ? std::optional(delivery->date()) : std::nullopt);
    ui.medHrEntrega->setValueText(delivery ? hhnn(*delivery) : QString());
    ui.edtNrSeq->clear();
    // The child takes its parent's number, which is not typed.
    ui.medNrOrcamento->setValueText(number);
    ui.medNrOrcamento->setEnabled(false);

    screenState_.Habilita();
    FiltraItens(ctx_);
    ctx_.cdsItemOrcaEven.insert();
    // The child's items carry its key with the placeholder, which the server replaces by the
    // sequence it gives the child.
    stampKey(ctx_.cdsItemOrcaEven, OrderKey::of(ctx_));
}

void ChildOrder::copyParentTerms() {
    // Shown with the child; the save never sends a child's terms.
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    const data::RecordSet& parentTerms = ctx_.cdsPrazoFilho;
    // Emptied so that the rows appended below are the parent's terms once, not added to those
    // already loaded.
    terms.emptyDataSet();
    for (int position = 0, count = parentTerms.recordCount(); position < count; ++position) {
        terms.append();
        // Only days and percentage are carried over; the key fields of these display rows stay
        // unset.
        for (const char* field : {"QTDIASPGTOREV", "VRPERCPGTOREV"})
            terms.field(field).setValue(parentTerms.valueAt(position, parentTerms.field(field).index()));
        // Posted row by row, in the order of the parent's terms.
        terms.post();
    }
}

}  // namespace ore00200
