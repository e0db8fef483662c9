/*
 * Refuses payment terms that break the rules and stamps the header's key on the term rows. The row
 * checks read the text of the grid's current row, while the checks for an empty list and for the
 * sum go through the current order's rows in the record set. A snapshot taken before an insert or
 * edit starts is what a term's days are later compared with. Failures travel as exceptions up to
 * the caller, except in leavePaymentPage, which turns them into an error box and false.
 */
#include "payment_checks.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/payment/payment_terms.h"

#include "ui_cli_ore00200.h"

#include "data/messages.h"
#include "data/number_format.h"
#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "layouts/field_names.h"

#include <cmath>

namespace ore00200 {

using namespace layouts::names;

namespace {

constexpr const char* dias = "QTDIASPGTOREV";
constexpr const char* percentual = "VRPERCPGTOREV";

// Asks the radio group and not the header: position 2 is where kind "V" is shown.
bool pelaFormaPgto(const EncomendaContext& context) { return context.ui.drgFormPgto->itemIndex() == 2; }

// Trimmed, so that a cell holding blanks counts as empty.
std::string gridText(const EncomendaContext& context, const char* field) {
    return host::GridText(*context.ui.dbgPrazoPgClie, QString::fromLatin1(field), 0).trimmed().toStdString();
}

/// Runs `check`; on failure brings the payment page to the front and focuses `field` of the grid.
template <class Check>
void onTermField(EncomendaContext& context, const char* field, Check check) {
    try {
        check();
    } catch (...) {
        // The focus moves before the rethrow, so the caller still receives the original exception
        // with its own type.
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
        // Taken before the new row exists, so the snapshot holds just the terms the new one could
        // repeat.
        snapshotTerms();
        ctx_.ui.dbgPrazoPgClie->setSelectedField(QString::fromLatin1(dias));
    };
    terms.beforeEdit = [this](data::RecordSet&) { snapshotTerms(); };
    terms.beforePost = [this](data::RecordSet&) { cdsPrazoPgtoBeforePost(); };
    // dtsPrazoPgtoStateChange: editing a term edits the order.
    host::connectGuarded(ctx_.dtsPrazoPgto, &host::DataSource::stateChanged, this, [this] {
        // Post and cancel change the state as well; the test lets a change through while a term is
        // in edit or insert.
        if (ctx_.cdsPrazoPgto.editing()) ctx_.detailEditJoinsHeader();
    });
}

// The three handlers capture this object while the record set belongs to the context, so left in
// place they could be called after its destruction.
PaymentChecks::~PaymentChecks() {
    ctx_.cdsPrazoPgto.beforeInsert = nullptr;
    ctx_.cdsPrazoPgto.beforeEdit = nullptr;
    ctx_.cdsPrazoPgto.beforePost = nullptr;
}

// Copies the rows as they stand, in their order: Vd_Prazo finds the old days of an edited term by
// its row number.
void PaymentChecks::snapshotTerms() {
    ctx_.cdsAuxPrazoPgtoClie.close();
    ctx_.cdsAuxPrazoPgtoClie.copyFrom(ctx_.cdsPrazoPgto);
}

void PaymentChecks::cdsPrazoPgtoBeforePost() {
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    for (const char* key : {"NRORCAEVENTO", "NRSEQORCAEVE"}) terms.field(key).setValue(header.field(key).value());
    // A new header gets its branch when it is posted; its terms carry the working branch now.
    const std::string branch = header.field(CDFILIAL).asString();
    terms.field(CDFILIAL).setValue(branch.empty() ? ctx_.cdFilial().toStdString() : branch);
    // Both fields are required here: with kind "V", an empty cell that could be left on column
    // exit stops the post.
    Vd_Prazo(true);
    Vd_Percentual(true);
}

// Looks up the typed code and fills in the form's name. An empty code fails when required and
// otherwise leaves the header untouched. The adjusted code goes into the header before the query,
// which takes its parameter from that field.
void PaymentChecks::Vd_FormaPgto(bool required) {
    auto& ui = ctx_.ui;
    try {
        const QString typed = ui.dbeCdFormPgto->Text();
        if (typed.isEmpty()) {
            if (required) ctx_.fail(ui.dbeCdFormPgto, "FormPgto_inf");
            return;
        }
        data::RecordSet& header = ctx_.cdsOrcaEvento;
        if (header.state() == data::DataSetState::Browse) header.edit();
        header.field(CDFORMPGTO).setValue(host::Ajusta(typed, 2).toStdString());
        host::LookupQuery& query = ctx_.qryFormPgto;
        // PaymentPage's search button opens this same query with other parameter values, so it is
        // closed and both parameters are set anew.
        query.Close();
        query.ParamByName(QStringLiteral("P_CDFORMPGTO")) = QString::fromStdString(header.field(CDFORMPGTO).asString());
        query.ParamByName(QStringLiteral("P_TCDFORMPGTO")) = QString();
        query.Open();
        if (query.IsEmpty()) ctx_.fail(ui.dbeCdFormPgto, "FormPgto_cad");
        header.field(NMFORMPGTO).setValue(query.FieldByName(QStringLiteral("NMFORMPGTO")).value());
    } catch (...) {
        // A disabled control cannot take the focus, so the page itself gets it then. The casts
        // give both branches one pointer type.
        ctx_.window.focusControl(ui.dbeCdFormPgto->isEnabled() ? static_cast<QWidget*>(ui.dbeCdFormPgto)
                                                             : static_cast<QWidget*>(ui.tshFormPag));
        throw;
    }
}

void PaymentChecks::Vd_Prazo(bool required) {
    onTermField(ctx_, dias, [this, required] {
        data::RecordSet& terms = ctx_.cdsPrazoPgto;
        const std::string text = gridText(ctx_, dias);
        // The days are read back from the field further down, so what is still only typed in the
        // cell has to be written there first.
        if (terms.editing() && !text.empty()) terms.field(dias).setText(text);
        if (!pelaFormaPgto(ctx_)) return;
        if (text.empty()) {
            if (required) ctx_.fail(nullptr, "Prazo_inf");
            return;
        }
        const double days = terms.field(dias).asFloat();
        // Zero days is accepted; only a negative number fails here.
        if (days < 0) ctx_.fail(nullptr, "Prazo_menor");
        // A repeat is a term being inserted or edited: a posted one was tested when it was.
        const data::RecordSet& snapshot = ctx_.cdsAuxPrazoPgtoClie;
        if (!terms.editing() || !snapshot.active()) return;
        const std::size_t column = snapshot.field(dias).index();
        // An edited term is tested only when its days changed: the snapshot holds its old days.
        if (terms.state() == data::DataSetState::Edit) {
            // With terms of 30 and 60 days, editing the first and leaving 30 finds 30 in row 0 of
            // the snapshot and returns. Changed to 60 it goes on to the loop, meets the 60 in row
            // 1 and fails.
            const int row = terms.recNo();
            if (row >= 0 && row < snapshot.recordCount() && snapshot.valueAt(row, column).toDouble() == days) return;
        }
        for (int row = 0, rows = snapshot.recordCount(); row < rows; ++row) {
            // The record set can hold terms of other orders, and equal days there are no repeat.
            if (!isTermOfCurrentOrder(ctx_, snapshot, row)) continue;
            const data::Value value = snapshot.valueAt(row, column);
            // A row that has no days never counts as a repeat.
            if (!value.isNull() && value.toDouble() == days) ctx_.fail(nullptr, "Prazo_JCAD");
        }
    });
}

void PaymentChecks::Vd_Percentual(bool required) {
    onTermField(ctx_, percentual, [this, required] {
        if (!pelaFormaPgto(ctx_)) return;
        const std::string text = gridText(ctx_, percentual);
        if (text.empty()) {
            if (required) ctx_.fail(nullptr, "Perc_inf");
            return;
        }
        // The share is parsed from the cell's text and reaches the field only after the range
        // tests: 0 is refused, 100 is accepted, and 33.333 is stored as 33.33.
        const auto share = data::parseNumber(text);
        if (!share) throw data::DataError(data::messages::notANumber(text));
        if (*share <= 0) ctx_.fail(nullptr, "Perc_maior");
        if (*share > 100) ctx_.fail(nullptr, "Percent_inv");
        // Shares are typed and shown in hundredths, and summed so.
        if (ctx_.cdsPrazoPgto.editing()) ctx_.cdsPrazoPgto.field(percentual).setValue(host::RoundDec(*share, 2));
    });
}

void PaymentChecks::Vd_VerifPrazo() {
    if (!termsOfCurrentOrder(ctx_).empty()) return;
    ctx_.fail(ctx_.ui.dbgPrazoPgClie, "Prazo_vazio");
}

void PaymentChecks::Vd_VerifSomaPerc() {
    const std::vector<int> rows = termsOfCurrentOrder(ctx_);
    // An empty list passes here, because reporting it is the job of Vd_VerifPrazo.
    if (rows.empty()) return;
    const data::RecordSet& terms = ctx_.cdsPrazoPgto;
    const std::size_t column = terms.field(percentual).index();
    // In whole hundredths: 1.07 + 64.57 + 34.36 is 100.00, which a sum of doubles misses.
    long long hundredths = 0;
    // Each share is rounded before it is added: 33.33, 33.33 and 33.34 give 3333 + 3333 + 3334 =
    // 10000, while three times 33.33 gives 9999 and is refused.
    for (int row : rows) hundredths += std::llround(terms.valueAt(row, column).toDouble() * 100);
    if (hundredths != 100 * 100) ctx_.fail(ctx_.ui.dbgPrazoPgClie, "SomaPerc");
}

bool PaymentChecks::leavePaymentPage() {
    if (!ctx_.cdsOrcaEvento.editing()) return true;
    try {
        data::RecordSet& header = ctx_.cdsOrcaEvento;
        // Trailing blanks are cut because a padded code would not equal the constant.
        if (data::text_util::withoutTrailingBlanks(header.field(IDTPFORMPGTOREV).asString()) == codes::PagamentoFixo) {
            // Spinning a value only puts the header into edit, so the numbers themselves are
            // carried over here.
            header.field(NRDIAPGTOREV).setValue(ctx_.ui.speDiaFixo->value());
            header.field(QTPARCPGTOREV).setValue(ctx_.ui.speParcela->value());
        }
        if (pelaFormaPgto(ctx_)) {
            // The code comes first, then the presence of a term, the current row's cells and last
            // the sum, which says nothing about an empty list. The first failure ends the run, so
            // the clerk sees one message at a time.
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
