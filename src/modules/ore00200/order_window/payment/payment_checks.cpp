#include "payment_checks.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"

#include "ui_cli_ore00200.h"

#include "data/messages.h"
#include "data/number_format.h"
#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"

namespace ore00200 {

namespace {

constexpr const char* dias = "QTDIASPGTOREV";
constexpr const char* percentual = "VRPERCPGTOREV";

bool pelaFormaPgto(const EncomendaContext& context) { return context.ui.drgFormPgto->itemIndex() == 2; }

std::string gridText(const EncomendaContext& context, const char* field) {
    return host::GridText(*context.ui.dbgPrazoPgClie, QString::fromLatin1(field), 0).trimmed().toStdString();
}

/// Runs `check`; on failure brings the payment page to the front and focuses `field` of the grid.
template <class Check>
void onTermField(EncomendaContext& context, const char* field, Check check) {
    try {
        check();
    } catch (...) {
        context.window.focusControl(context.ui.dbgPrazoPgClie);
        context.ui.dbgPrazoPgClie->focusField(QString::fromLatin1(field));
        throw;
    }
}

}  // namespace

PaymentChecks::PaymentChecks(EncomendaContext& context) : QObject(&context.window), ctx_(context) {
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    // cdsPrazoPgtoBeforeInsert, cdsPrazoPgtoBeforeEdit: the rows as they are, to refuse a repeat.
    terms.beforeInsert = [this](data::RecordSet&) {
        snapshotTerms();
        ctx_.ui.dbgPrazoPgClie->setSelectedField(QString::fromLatin1(dias));
    };
    terms.beforeEdit = [this](data::RecordSet&) { snapshotTerms(); };
    terms.beforePost = [this](data::RecordSet&) { cdsPrazoPgtoBeforePost(); };
    // dtsPrazoPgtoStateChange: editing a term edits the order.
    connect(ctx_.dtsPrazoPgto, &host::DataSource::stateChanged, this, [this] {
        if (ctx_.cdsPrazoPgto.editing()) ctx_.detailEditJoinsHeader();
    });
}

PaymentChecks::~PaymentChecks() {
    ctx_.cdsPrazoPgto.beforeInsert = nullptr;
    ctx_.cdsPrazoPgto.beforeEdit = nullptr;
    ctx_.cdsPrazoPgto.beforePost = nullptr;
}

void PaymentChecks::snapshotTerms() {
    ctx_.cdsAuxPrazoPgtoClie.close();
    ctx_.cdsAuxPrazoPgtoClie.copyFrom(ctx_.cdsPrazoPgto);
}

void PaymentChecks::cdsPrazoPgtoBeforePost() {
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    for (const char* key : {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"}) terms.field(key).setValue(header.field(key).value());
    Vd_Prazo(true);
    Vd_Percentual(true);
}

void PaymentChecks::Vd_FormaPgto(bool required) {
    auto& ui = ctx_.ui;
    try {
        const QString typed = ui.dbeCdFormPgto->Text();
        if (typed.isEmpty()) {
            if (required) ctx_.falha(ui.dbeCdFormPgto, "FormPgto_inf");
            return;
        }
        data::RecordSet& header = ctx_.cdsOrcaEvento;
        if (header.state() == data::DataSetState::Browse) header.edit();
        header.field("CDFORMPGTO").setValue(host::Ajusta(typed, 2).toStdString());
        host::LookupQuery& query = ctx_.qryFormPgto;
        query.Close();
        query.ParamByName(QStringLiteral("P_CDFORMPGTO")) = QString::fromStdString(header.field("CDFORMPGTO").asString());
        query.ParamByName(QStringLiteral("P_TCDFORMPGTO")) = QString();
        query.Open();
        if (query.IsEmpty()) ctx_.falha(ui.dbeCdFormPgto, "FormPgto_cad");
        header.field("NMFORMPGTO").setValue(query.FieldByName(QStringLiteral("NMFORMPGTO")).value());
    } catch (...) {
        ctx_.window.focusControl(ui.dbeCdFormPgto->isEnabled() ? static_cast<QWidget*>(ui.dbeCdFormPgto)
                                                             : static_cast<QWidget*>(ui.tshFormPag));
        throw;
    }
}

void PaymentChecks::Vd_Prazo(bool required) {
    onTermField(ctx_, dias, [this, required] {
        data::RecordSet& terms = ctx_.cdsPrazoPgto;
        const std::string text = gridText(ctx_, dias);
        if (terms.editing() && !text.empty()) terms.field(dias).setText(text);
        if (!pelaFormaPgto(ctx_)) return;
        if (text.empty()) {
            if (required) ctx_.falha(nullptr, "Prazo_inf");
            return;
        }
        const double days = terms.field(dias).asFloat();
        if (days < 0) ctx_.falha(nullptr, "Prazo_menor");
        // A repeat is refused as the term is entered; the snapshot is the rows before that entry,
        // so it means nothing for a term that is only browsed (the header's checks).
        const data::RecordSet& snapshot = ctx_.cdsAuxPrazoPgtoClie;
        if (!snapshot.active() || !terms.editing()) return;
        const std::size_t column = snapshot.field(dias).index();
        // An edited term is tested only when its days changed: the snapshot holds its old days.
        if (terms.state() == data::DataSetState::Edit) {
            const int row = terms.recNo();
            if (row >= 0 && row < snapshot.recordCount() && snapshot.valueAt(row, column).toDouble() == days) return;
        }
        for (int row = 0, rows = snapshot.recordCount(); row < rows; ++row) {
            const data::Value value = snapshot.valueAt(row, column);
            if (!value.isNull() && value.toDouble() == days) ctx_.falha(nullptr, "Prazo_JCAD");
        }
    });
}

void PaymentChecks::Vd_Percentual(bool required) {
    onTermField(ctx_, percentual, [this, required] {
        if (!pelaFormaPgto(ctx_)) return;
        const std::string text = gridText(ctx_, percentual);
        if (text.empty()) {
            if (required) ctx_.falha(nullptr, "Perc_inf");
            return;
        }
        const auto share = data::parseNumber(text);
        if (!share) throw data::DataError(data::messages::notANumber(text));
        if (*share <= 0) ctx_.falha(nullptr, "Perc_maior");
        if (*share > 100) ctx_.falha(nullptr, "Percent_inv");
        if (ctx_.cdsPrazoPgto.editing()) ctx_.cdsPrazoPgto.field(percentual).setValue(*share);
    });
}

void PaymentChecks::Vd_VerifPrazo() {
    if (ctx_.cdsPrazoPgto.active() && !ctx_.cdsPrazoPgto.isEmpty()) return;
    ctx_.falha(ctx_.ui.dbgPrazoPgClie, "Prazo_vazio");
}

void PaymentChecks::Vd_VerifSomaPerc() {
    const data::RecordSet& terms = ctx_.cdsPrazoPgto;
    if (!terms.active() || terms.isEmpty()) return;
    const std::size_t column = terms.field(percentual).index();
    double sum = 0;
    for (int row = 0, rows = terms.recordCount(); row < rows; ++row) sum += terms.valueAt(row, column).toDouble();
    if (sum != 100.0) ctx_.falha(ctx_.ui.dbgPrazoPgClie, "SomaPerc");
}

bool PaymentChecks::leavePaymentPage() {
    if (!ctx_.cdsOrcaEvento.editing()) return true;
    try {
        data::RecordSet& header = ctx_.cdsOrcaEvento;
        if (data::text_util::withoutTrailingBlanks(header.field("IDTPFORMPGTOREV").asString()) == codes::PagamentoFixo) {
            header.field("NRDIAPGTOREV").setValue(ctx_.ui.speDiaFixo->value());
            header.field("QTPARCPGTOREV").setValue(ctx_.ui.speParcela->value());
        }
        if (pelaFormaPgto(ctx_)) {
            Vd_FormaPgto(true);
            Vd_VerifPrazo();
            Vd_Prazo(true);
            Vd_Percentual(true);
            Vd_VerifSomaPerc();
        }
    } catch (const std::exception& error) {
        host::showError(error);
        return false;
    }
    return true;
}

}  // namespace ore00200
