#include "branch_panel.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/operations/order_editing.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "host/consiste.h"
#include "host/error_path.h"
#include "host/host_services.h"

#include <QApplication>
#include <QRegularExpressionValidator>

namespace ore00200 {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

BranchPanel::BranchPanel(EncomendaContext& context, ScreenState& screenState, OrderEditing& editing)
    : QObject(&context.window), ctx_(context), screenState_(screenState), editing_(editing) {
    auto& ui = ctx_.ui;
    ui.medCdFilial->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,4}")), ui.medCdFilial));
    // medCdFilialChange: a changed code no longer names the branch shown.
    host::connectGuarded(ui.medCdFilial, &QLineEdit::textChanged, this, [this] { ctx_.ui.edtNmFilial->clear(); });
    // medCdFilialExit; the edit runs it inside the host's field-exit path.
    connect(ui.medCdFilial, &host::BoundLineEdit::exit, this, [this] { Vd_CdFilial(true); });
    ui.btnFilial->setLookup(&ctx_.qryFilial);
    // btnFilialBeforePesq: the list is read again.
    connect(ui.btnFilial, &host::BtnPesquisa::beforePesq, this, [this] { ctx_.qryFilial.Close(); });
    // btnFilialAfterPesq
    connect(ui.btnFilial, &host::BtnPesquisa::afterPesq, this, [this] {
        ctx_.ui.medCdFilial->setValueText(qtext(ctx_.qryFilial.FieldByName(QStringLiteral("CDFILIAL")).asString()));
        ctx_.ui.edtNmFilial->setText(qtext(ctx_.qryFilial.FieldByName(QStringLiteral("NMFILIAL")).asString()));
    });
    host::connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* left, QWidget* now) { onFocusChanged(left, now); });
}

bool BranchPanel::inPanel(const QWidget* widget) const {
    return widget && (widget == ctx_.ui.panFilial || ctx_.ui.panFilial->isAncestorOf(widget));
}

void BranchPanel::onFocusChanged(QWidget* old, QWidget* now) {
    const bool wasIn = inPanel(old);
    const bool isIn = inPanel(now);
    if (!wasIn && isIn) {
        host::runGuarded([this, old, now] { panFilialEnter(old, now); });
    } else if (wasIn && !isIn) {
        // Decided once the focus has settled: the code's exit validator may bring it back, and
        // Tab passes it through the MDI frame on its way to the next control of the window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget* focus = QApplication::focusWidget();
                if (focus && !inPanel(focus) && ctx_.window.isAncestorOf(focus)) panFilialExit();
            },
            Qt::QueuedConnection);
    }
}

void BranchPanel::panFilialEnter(QWidget* from, QWidget* entered) {
    // Another branch's orders would replace the order's unsent changes: the clerk decides.
    if (!editing_.mayDiscardChanges()) {
        if (from) from->setFocus();
        return;
    }
    for (data::RecordSet* rows : {&ctx_.cdsOrcaEvento, &ctx_.cdsItemOrcaEven, &ctx_.cdsObsExtOrcaEv, &ctx_.cdsObsInt})
        rows->close();
    ctx_.window.mnuFolhaDadosClick();
    // Bringing the list to the front focused its grid; the clerk is still typing a branch.
    if (entered && QApplication::focusWidget() != entered) entered->setFocus();
    screenState_.Habilita();
}

void BranchPanel::panFilialExit() { ctx_.window.runCommand([this] { ctx_.window.sbtFiltroClick(); }); }

void BranchPanel::Vd_CdFilial(bool required) {
    auto& ui = ctx_.ui;
    try {
        if (ui.medCdFilial->Text().isEmpty()) {
            if (required) ctx_.fail(ui.medCdFilial, "FILI_N_INF");
            return;
        }
        const QString code = host::Ajusta(ui.medCdFilial->Text(), 4);
        ui.medCdFilial->setValueText(code);
        ctx_.qryVdFilial.Close();
        ctx_.qryVdFilial.ParamByName(QStringLiteral("P_CDFILIAL")) = code;
        ctx_.qryVdFilial.Open();
        if (ctx_.qryVdFilial.IsEmpty()) ctx_.fail(ui.medCdFilial, "FILI_N_CAD");
        const QString name = qtext(ctx_.qryVdFilial.FieldByName(QStringLiteral("NMFILIAL")).asString());
        ui.edtNmFilial->setText(name);
        // The shell names the branch the screen works in (title and status bar).
        host::HostServices& services = ctx_.services;
        if (!services.ModuFili() && (services.FiliProc() != code || services.NomeFiliProc() != name)) services.setBranch(code, name);
    } catch (...) {
        ui.medCdFilial->setFocus();
        throw;
    }
}

void BranchPanel::firstActivation() {
    auto& ui = ctx_.ui;
    host::HostServices& services = ctx_.services;
    ui.medCdFilial->setValueText(services.FiliProc());
    ui.edtNmFilial->setText(services.NomeFiliProc());
    const bool fixed = services.ModuFili();
    ui.lblFilial->setEnabled(!fixed);
    ui.medCdFilial->setEnabled(!fixed);
    ui.btnFilial->setEnabled(!fixed);
    if (fixed) {
        ctx_.window.pgcPadrao()->setFocus();
        host::SetChildEnabled(ui.panFilial, false);
        // The filter opens once the window is on screen.
        QMetaObject::invokeMethod(this, [this] { panFilialExit(); }, Qt::QueuedConnection);
    } else {
        ui.medCdFilial->setFocus();
        ctx_.window.sbtIncluir()->setEnabled(false);
    }
}

}  // namespace ore00200
