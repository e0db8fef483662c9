/*
 * Decides whether the delivery moment shown in the window respects a product's lead time, and asks
 * for a release when it does not. The limit is the current time plus the hours the server gives
 * for the product. An empty result means that no release was needed, a non-empty one carries what
 * the release dialog returned, and a refused release aborts the caller's action.
 */
#include "lead_time.h"

#include "dialogs/cli_ore00205.h"
#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/delivery_hour.h"
#include "order_window/items/item_fields.h"

#include "ui_cli_ore00200.h"

#include "host/consiste.h"
#include "host/error_path.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <QDateTime>

namespace ore00200 {

using namespace layouts::names;

LeadTime::LeadTime(EncomendaContext& context) : ctx_(context) {
    now = [] {
        const QDateTime clock = QDateTime::currentDateTime();
        const QDate day = clock.date();
        return *data::DateTime::fromParts(*data::Date::fromYmd(day.year(), day.month(), day.day()), clock.time().hour(),
                                          clock.time().minute(), clock.time().second());
    };
}

// Both failures leave the method, so the day and hour are present below. The hour is read as four
// digits: "1430" gives 14 and 30.
data::DateTime LeadTime::entregaInformada() const {
    auto& ui = ctx_.ui;
    const std::optional<data::Date> day = ui.depEntrega->isEmpty() ? std::nullopt : ui.depEntrega->GetDate();
    if (!day) ctx_.fail(ui.depEntrega, "DTENT_N_INF");
    const QString hour = Ajusta_Hora(ctx_, ui.medHrEntrega->Text(), ui.medHrEntrega);
    if (hour.isEmpty()) ctx_.fail(ui.medHrEntrega, "HRENT_N_INF");
    return *data::DateTime::fromParts(*day, hour.mid(0, 2).toInt(), hour.mid(2, 2).toInt());
}

QString LeadTime::confirmaPrazo(const QString& cdArvProd, const QString& cdProduto) {
    data::RecordSet& prazo = ctx_.cdsPrazoProd;
    prazo.setData(ctx_.rdmEncomenda.GetPrazoProd(cdArvProd).asPacket());
    // A product without a lead time record, or with a blank one, is free of the check, and the
    // delivery edits are not even read.
    if (prazo.isEmpty()) return {};
    const QString hours = trimmedText(prazo.field(HRLIMPRODORE));
    if (hours.isEmpty()) return {};

    const data::DateTime moment = now();
    const QString clock = QString::asprintf("%02d%02d", moment.hour(), moment.minute());
    // Appending "00" gives the lead time the hours-and-minutes form of the clock text: "48"
    // becomes "4800" beside "0905" for five past nine.
    const data::DateTime limit = host::SomaHtoD(hours + QStringLiteral("00"), clock, moment.date());
    // A delivery exactly at the limit still passes.
    if (!(entregaInformada() < limit)) return {};

    ctx_.msgPadrao().ShowMsg(QStringLiteral("PROD_FORA_PRAZO"), host::MsgType::Information, host::mbOK);
    const QString group = parametro(ctx_, "CDGROPEPROPRAZO");
    const QString caption = ctx_.Msg("Oper");
    const QString released = CriaConfirmaSenha(ctx_.services, group, caption, caption, cdProduto, &ctx_.window);
    // An empty answer from the dialog counts as not released. Abort does not return, so a refusal
    // cannot be mistaken for the empty result above.
    if (released.isEmpty()) host::Abort();
    return released;
}

}  // namespace ore00200
