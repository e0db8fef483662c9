/*
 * Turns the clerk's actions on the payment page into changes of the header and its terms. A new
 * kind or payment form code discards the order's terms, as they belong to the former choice.
 * Checks run in stages: leaving a cell or the code field tolerates emptiness, leaving the grid
 * posts the row and tests the sum, and leaving the page is handled by PaymentChecks. The handlers
 * share the header, the terms and one lookup query, and most of them act only while the header or
 * a term is in edit.
 */
#include "payment_page.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/payment/payment_checks.h"
#include "order_window/payment/payment_display.h"
#include "order_window/payment/payment_terms.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/btnpesquisa.h"
#include "host/controls/dbgrid.h"
#include "host/controls/dbradiogroup.h"
#include "host/controls/spinedit.h"
#include "host/error_path.h"
#include "layouts/field_names.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>

#include <utility>

namespace ore00200 {

using namespace layouts::names;

namespace {

constexpr const char* dias = "QTDIASPGTOREV";
constexpr const char* percentual = "VRPERCPGTOREV";

int kindPosition(const data::RecordSet& header) {
    // An empty record set that is in edit is a first order being entered, and its kind can be read
    // already.
    if (!header.active() || (header.isEmpty() && !header.editing())) return codes::formaPgtoPosicao({});
    return codes::formaPgtoPosicao(header.field(IDTPFORMPGTOREV).asString());
}

void editHeader(data::RecordSet& header) {
    // A header already in edit or insert is left as it is.
    if (header.state() == data::DataSetState::Browse) header.edit();
}

}  // namespace

PaymentPage::PaymentPage(EncomendaContext& context, PaymentChecks& checks)
    : QObject(&context.window), ctx_(context), checks_(checks) {
    auto& ui = ctx_.ui;
    // drgFormPgtoClick. A button's click is heard before the group writes the kind into the
    // header; the rule runs once the group has written it (and put the header into edit).
    for (QRadioButton* button : ui.drgFormPgto->findChildren<QRadioButton*>())
        host::connectGuarded(button, &QAbstractButton::clicked, this, [this] { kindBeforeClick_ = kindPosition(ctx_.cdsOrcaEvento); });
    host::connectGuarded(ui.drgFormPgto, &host::DBRadioGroup::changed, this, [this] {
        // The value -2 means that no click was heard, and the exchange restores it. Going from
        // position 0 to 2 by click gives before 0 against index 2 and runs the rule; a change
        // without a click, as when another order is shown, does not.
        const int before = std::exchange(kindBeforeClick_, -2);
        if (before != -2 && before != ctx_.ui.drgFormPgto->itemIndex()) drgFormPgtoClick();
    });

    // speDiaFixoChange, speParcelaChange: a value the clerk spins makes the order edited.
    for (host::SpinEdit* spin : {ui.speDiaFixo, ui.speParcela})
        host::connectGuarded(spin, &QSpinBox::valueChanged, this, [this, spin] { spinChanged(spin); });

    ui.btpFormPgto->setLookup(&ctx_.qryFormPgto);
    connect(ui.btpFormPgto, &host::BtnPesquisa::beforePesq, this, [this] { btpFormPgtoBeforePesq(); });
    connect(ui.btpFormPgto, &host::BtnPesquisa::afterPesq, this, [this] { btpFormPgtoAfterPesq(); });
    // Qt sends textEdited for typing alone, so showing another order's code does not clear its
    // terms. The textChanged below also follows codes set by the program.
    host::connectGuarded(ui.dbeCdFormPgto, &QLineEdit::textEdited, this, [this] { dbeCdFormPgtoChange(); });
    connect(ui.dbeCdFormPgto, &host::BoundLineEdit::exit, this, [this] { dbeCdFormPgtoExit(); });
    // Terms belong to a payment form: the grid takes them while a code is given. It follows the
    // code as it is typed, so that Tab from a code just typed lands in the grid.
    host::connectGuarded(ui.dbeCdFormPgto, &QLineEdit::textChanged, this,
                         [this](const QString& code) { ctx_.ui.dbgPrazoPgClie->setEnabled(!code.isEmpty()); });
    // The signal comes only with the next change, so the state at the start is set by hand.
    ui.dbgPrazoPgClie->setEnabled(!ui.dbeCdFormPgto->text().isEmpty());

    host::DBGrid* grid = ui.dbgPrazoPgClie;
    connect(grid, &host::DBGrid::colExit, this, [this] { dbgPrazoPgClieColExit(); });
    host::connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* left, QWidget* now) { focusChanged(left, now); });
    // dbgPrazoPgClieKeyPress: days are whole and never negative, shares never negative.
    grid->onKeyPress = [grid](QChar& key) {
        // Replacing the key with a null character drops it before it reaches the cell. The comma
        // is barred from the days alone, since shares have decimals.
        const QString field = grid->selectedField();
        const bool sign = key == QLatin1Char('+') || key == QLatin1Char('-');
        if ((field == QLatin1String(dias) && (sign || key == QLatin1Char(','))) || (field == QLatin1String(percentual) && sign))
            key = QChar();
    };
    grid->installEventFilter(this);
}

PaymentPage::~PaymentPage() {
    ctx_.ui.dbgPrazoPgClie->onKeyPress = nullptr;
    ctx_.ui.dbgPrazoPgClie->removeEventFilter(this);
}

// Resets the header to the defaults of the new kind: a fixed day starts with day 1 and 1
// instalment, the other kinds with 0 in both, and the payment form's code and name are emptied.
void PaymentPage::drgFormPgtoClick() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!header.editing()) return;
    auto& ui = ctx_.ui;
    const int position = ui.drgFormPgto->itemIndex();
    const bool fixo = position == codes::formaPgtoPosicao(codes::PagamentoFixo);
    const bool pelaForma = position == codes::formaPgtoPosicao(codes::PelaFormaPgto);
    header.field(IDTPFORMPGTOREV).setValue(std::string(codes::formaPgtoCodigo(position)));
    header.field(NRDIAPGTOREV).setValue(fixo ? 1.0 : 0.0);
    header.field(QTPARCPGTOREV).setValue(fixo ? 1.0 : 0.0);
    header.field(IDMESINIPGTOREV).setValue(std::string(codes::ProximoMesNao));
    header.field(CDFORMPGTO).clear();
    header.field(NMFORMPGTO).clear();

    // Another kind starts the order's terms afresh; no empty term is left behind to be stored.
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    // A term still in edit is dropped first, so that it is not posted by the steps that follow.
    if (terms.editing()) terms.cancel();
    // Loading precedes deleting, because the order's stored terms must be in the record set to be
    // deleted from it. Terms with unsaved changes are not fetched again.
    if (pelaForma && (!terms.active() || terms.changeCount() == 0)) loadTermsOfCurrentOrder(ctx_);
    deleteTermsOfCurrentOrder(ctx_);
    // Needs the kind written above, and must come before setFocus, as it enables the code field.
    AjustaFormPgto(ctx_);
    if (pelaForma) {
        ui.dbgPrazoPgClie->setSelectedField(QString::fromLatin1(dias));
        ui.dbeCdFormPgto->setFocus();
    }
}

void PaymentPage::spinChanged(QWidget* spin) {
    // MostraFormaPgto and AjustaFormPgto set these values from the program; without the focus
    // test, merely browsing to an order could put it into edit.
    if (spin->hasFocus()) editHeader(ctx_.cdsOrcaEvento);
}

// Opens the query with no code for the search list, where Vd_FormaPgto opens it with the one code
// to verify.
void PaymentPage::btpFormPgtoBeforePesq() {
    host::LookupQuery& query = ctx_.qryFormPgto;
    query.Close();
    query.ParamByName(QStringLiteral("P_CDFORMPGTO")) = QString();
    query.ParamByName(QStringLiteral("P_TCDFORMPGTO")) = QStringLiteral("T");
    query.Open();
}

void PaymentPage::btpFormPgtoAfterPesq() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    editHeader(header);
    host::LookupQuery& query = ctx_.qryFormPgto;
    const data::Value code = query.FieldByName(QStringLiteral("CDFORMPGTO")).value();
    // Compared before the header takes the new code: choosing the same form again keeps the terms.
    // The restart is asked for here because a code set by the program raises no textEdited.
    if (code.toString() != header.field(CDFORMPGTO).asString()) restartTerms();
    header.field(CDFORMPGTO).setValue(code);
    header.field(NMFORMPGTO).setValue(query.FieldByName(QStringLiteral("NMFORMPGTO")).value());
    AjustaFormPgto(ctx_);
}

void PaymentPage::dbeCdFormPgtoChange() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!header.editing()) return;
    // The name belongs to the former code; Vd_FormaPgto fills in the new one when the field is
    // left.
    header.field(NMFORMPGTO).clear();
    restartTerms();
}

// Deletes the order's terms and, for kind "V", opens a blank one to type into. Inserting after the
// deletion matters: the snapshot taken at that moment no longer holds the old terms, so their days
// can be entered again.
void PaymentPage::restartTerms() {
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    if (!terms.active() || termsOfCurrentOrder(ctx_).empty()) return;
    deleteTermsOfCurrentOrder(ctx_);
    if (ctx_.ui.drgFormPgto->itemIndex() == codes::formaPgtoPosicao(codes::PelaFormaPgto)) terms.insert();
}

void PaymentPage::dbeCdFormPgtoExit() {
    // An emptied code may be left for now; leaving the page with kind "V" requires one.
    if (ctx_.cdsOrcaEvento.editing()) checks_.Vd_FormaPgto(false);
}

void PaymentPage::dbgPrazoPgClieColExit() {
    if (!ctx_.cdsPrazoPgto.editing()) return;
    const QString field = ctx_.ui.dbgPrazoPgClie->selectedField();
    if (field == QLatin1String(dias)) checks_.Vd_Prazo(false);
    if (field == QLatin1String(percentual)) checks_.Vd_Percentual(false);
}

void PaymentPage::focusChanged(QWidget* old, QWidget* now) {
    QWidget* grid = ctx_.ui.dbgPrazoPgClie;
    // The cell editor is a child of the grid, so moving between the two does not count as leaving.
    const auto inGrid = [grid](const QWidget* widget) { return widget && (widget == grid || grid->isAncestorOf(widget)); };
    // Another window (a message box, a dialog) taking the focus is no leaving of the grid, nor is
    // the page going out of sight: leaving the page runs its own checks.
    if (!inGrid(old) || !now || inGrid(now) || now->window() != grid->window() || !grid->isVisible()) return;
    host::fieldExit(grid, [this] { dbgPrazoPgClieExit(); });
}

// Closes the row in hand, then tests the sum. A new term with both cells empty is cancelled; one
// with 30 days and no share is posted, and with kind "V" the before-post check refuses it. The sum
// waits until the whole grid is left, since a first term of 50 could not add up to 100 while the
// second is still to be typed.
void PaymentPage::dbgPrazoPgClieExit() {
    data::RecordSet& terms = ctx_.cdsPrazoPgto;
    if (terms.editing()) {
        // A new term nothing was typed into is no term.
        const bool untouched = terms.state() == data::DataSetState::Insert && terms.field(dias).isNull() &&
                               terms.field(percentual).isNull();
        if (untouched)
            terms.cancel();
        else
            terms.post();
    }
    if (ctx_.cdsOrcaEvento.editing()) checks_.Vd_VerifSomaPerc();
}

// Swallows the Delete key while the header is not in edit, so that a term cannot be removed by
// that key from an order that is merely being viewed.
bool PaymentPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ctx_.ui.dbgPrazoPgClie && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !ctx_.cdsOrcaEvento.editing())
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace ore00200
