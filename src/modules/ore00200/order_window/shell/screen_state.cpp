/*
 * Decides which pages, commands and fields can be used, from the header's state and situation, the
 * page shown and the edits under way. Habilita works everything out afresh from the record sets
 * and controls, so it has to run again whenever one of them changes. It also writes data: with
 * another delivery type chosen it clears the destination branch. A page change first runs the
 * scroll handling and the payment display, then Habilita; a header state change sets a few further
 * controls on its own.
 */
#include "screen_state.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/client_mode.h"
#include "order_window/payment/payment_display.h"
#include "order_window/shell/form_bindings.h"
#include "order_window/operations/order_loading.h"
#include "order_window/shell/window_frame.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/dbgrid.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "layouts/field_names.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

namespace ore00200 {

using namespace layouts::names;

namespace {

bool editing(const data::RecordSet& rows) { return rows.editing(); }

/// A header field of the current row; "" while the header is closed or empty.
std::string headerText(const data::RecordSet& header, const char* field) {
    if (!header.active() || header.isEmpty()) return {};
    // Without the trimming, a code padded to its field's width would fail the plain comparisons
    // with the code constants.
    return std::string(data::text_util::withoutTrailingBlanks(header.field(field).asString()));
}

// Asking a closed set for its rows is avoided by testing active() first.
bool hasRows(const data::RecordSet& rows) { return rows.active() && !rows.isEmpty(); }

}  // namespace

ScreenState::ScreenState(EncomendaContext& context, const EncomendaFrame& frame) : ctx_(context), frame_(frame) {}

void ScreenState::HabilitaCampo(QWidget* container, bool enable) {
    // Only direct children are switched. A nested container passes its state on to its own
    // children, as Qt does, so a display-only edit one level deeper does follow the container.
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : children) {
        // Skipped both ways: the edit is neither disabled with its group nor enabled with it.
        if (qobject_cast<QLineEdit*>(control) && isDisplayOnly(control)) continue;
        control->setEnabled(enable);
    }
}

// The one-letter flags are read once at the top and combined below, so every rule in one run sees
// the same situation. A pending main order being browsed, for example, has B, P, Z and H true and
// E false.
void ScreenState::Habilita() {
    TfrmEncomenda& w = ctx_.window;
    auto& ui = ctx_.ui;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const data::DataSetState state = header.state();
    const bool E = state == data::DataSetState::Edit || state == data::DataSetState::Insert;
    const bool B = state == data::DataSetState::Browse;
    const bool I = editing(ctx_.cdsItemOrcaEven);
    const bool O = editing(ctx_.cdsObsInt);
    const std::string status = headerText(header, "IDSITUORCEVE");
    const std::string sequence = headerText(header, "NRSEQORCAEVE");
    const bool P = status == codes::Pendente;
    const bool Z = sequence == codes::SeqPrincipal;
    const bool H = hasRows(header);
    // While the focus is in the branch edit, the commands that depend on livre stay off. The focus
    // is only sampled here, so entering or leaving that edit takes effect at the next run.
    const bool K = QApplication::focusWidget() == ui.medCdFilial;
    // Changes not sent yet (a save the server refused) keep the order current until they are
    // confirmed or cancelled: the list and the navigator would leave it.
    const bool U = ctx_.hasUnsentChanges();
    QWidget* page = w.pgcPadrao()->activePage();

    // 1-2. pages
    w.pgcPadrao()->setPageEnabled(w.tshFolhaDados(), !E && !U);
    w.mnuFolhaDados()->setEnabled(!E && !U);
    w.dbnPadrao()->setEnabled(!U);
    // E counts beside H so that the form pages open for an order being inserted even when the set
    // has no rows yet.
    const bool formulario = E || H;
    for (QWidget* formPage : {w.tshFormulario(), static_cast<QWidget*>(ui.tshItens),
                              static_cast<QWidget*>(ui.tshObservacao), static_cast<QWidget*>(ui.tshFormPag)})
        w.pgcPadrao()->setPageEnabled(formPage, formulario);
    w.mnuFormulario()->setEnabled(formulario);
    for (QAction* pageItem : {frame_.mnuItens, frame_.mnuObservacao, frame_.mnuFormPag}) pageItem->setEnabled(formulario);

    // 3. the page rule for New
    bool N = true;
    // The list and form pages keep N true. The payment page allows New only when term rows are
    // already there, the header is not being edited and the order is the main one.
    if (page == ui.tshItens || page == ui.tshObservacao)
        N = P;
    else if (page == ui.tshFormPag)
        N = hasRows(ctx_.cdsPrazoPgto) && !E && Z;

    // 4-6. editing commands
    setCommandEnabled(w.sbtConfirmar(), w.mnuConfirmar(), (E && P) || O || I || (U && P));
    // Unsent changes need no pending situation here, unlike for Confirm: if the order is no longer
    // pending, its changes can still be dropped.
    setCommandEnabled(w.sbtCancelar(), w.mnuCancelar(), (E && P) || I || U);
    // New needs the header in browse state, so a closed set disables it as well as an edit does.
    setCommandEnabled(w.sbtIncluir(), w.mnuIncluir(), B && N && !I);
    // Stays false on a page not named below. The observation page asks only for rows, whatever the
    // order's situation.
    bool alterar = false;
    if (page == w.tshFolhaDados())
        alterar = !E && H && P;
    else if (page == w.tshFormulario())
        alterar = !E && P;
    else if (page == ui.tshItens)
        alterar = hasRows(ctx_.cdsItemOrcaEven) && !E && P;
    else if (page == ui.tshFormPag)
        alterar = hasRows(ctx_.cdsPrazoPgto) && !E && Z;
    else if (page == ui.tshObservacao)
        alterar = hasRows(ctx_.cdsObsInt);
    // An item row being edited blocks Edit and Delete on all pages, since it must be confirmed or
    // cancelled first.
    alterar = alterar && !I;
    setCommandEnabled(w.sbtAlterar(), w.mnuAlterar(), alterar);
    setCommandEnabled(w.sbtExcluir(), w.mnuExcluir(), alterar);

    // 7-11. list commands and the screen's own
    const bool livre = !E && !K && !I;
    setCommandEnabled(w.sbtVerificar(), w.mnuVerificar(), livre);
    // The base screen's further list commands follow the same rule: printing, also not on the
    // observation page, and leaving the screen.
    setCommandEnabled(w.sbtImprimir(), w.mnuImprimir(), livre && page != ui.tshObservacao);
    setCommandEnabled(w.sbtSair(), w.mnuSair(), livre);
    setCommandEnabled(frame_.sbtFiltro, frame_.mnuFiltro, livre);
    // Closing acts on the order as the server has it: not while changes of it are unsent.
    setCommandEnabled(frame_.sbtGeraPed, frame_.mnuGeraPed, livre && P && !U);
    bool filha = H && status == codes::Fechado && !I;
    // The date is looked at only when the cheaper tests passed, which also guarantees that the
    // header has a row to read.
    if (filha) {
        const auto entrega = header.field(DTHRENTROREV).asDateTime();
        const auto hoje = data::DateTime::fromParts(ctx_.today(), 0, 0);
        // Today counts from midnight, so an order due today at 15:00 still qualifies (00:00 <
        // 15:00), while one due today at 00:00 does not. A missing date disables the command.
        filha = entrega && hoje && *hoje < *entrega;
    }
    setCommandEnabled(frame_.sbtEncoFilha, frame_.mnuEncoFilha, filha);
    setCommandEnabled(frame_.sbtCadEntregaCru, frame_.mnuCadEntregaCru, !E && H && page == ui.tshItens && P && !I);

    // 13-15. header fields
    const bool W = (P && Z) || (state == data::DataSetState::Insert && sequence != codes::SeqFilhaNova);
    // W also holds for an order being inserted whatever its situation, except when its sequence is
    // SeqFilhaNova: then these groups stay closed unless the order is a pending main one.
    for (QWidget* container : {static_cast<QWidget*>(ui.grbEncomenda), static_cast<QWidget*>(ui.grbCliente),
                               static_cast<QWidget*>(ui.grbNovoClie), static_cast<QWidget*>(ui.grbEntrega),
                               static_cast<QWidget*>(ui.grbEndereco), static_cast<QWidget*>(ui.panItemPreco)})
        HabilitaCampo(container, W);
    // Goes by the entry's position, the third one, so reordering the combo's entries would change
    // the rule.
    const bool outraFilial = ui.cbbTpEntrega->currentIndex() == 2;
    // A pending order's destination branch may be typed while it is browsed (typing puts the
    // header into edit); a closed order's stays as it was closed.
    HabilitaCampo(ui.grbFilial, outraFilial && (E || P));
    if (!outraFilial) {
        // The looked-up address rows go in any state, whereas the header's own fields below are
        // touched only during an edit: a browsed order keeps what it has stored.
        if (hasRows(ctx_.cdsEnderecoFilial)) ctx_.cdsEnderecoFilial.emptyDataSet();
        if (E) {
            // Fields already empty are not written, so repeated runs cause no further field
            // changes.
            for (const char* field : {"CDFILDESTENC", "NMCONTFILENC", "NMFILIAL"})
                if (!ctx_.cdsOrcaEvento.field(field).asString().empty()) ctx_.cdsOrcaEvento.field(field).setValue("");
        }
    }

    // 16-18. grids and observations
    ui.dbgItemOrca->setReadOnly(!P);
    for (QWidget* observacao : {static_cast<QWidget*>(ui.dbmObsExt), static_cast<QWidget*>(ui.dbgObsInt),
                                static_cast<QWidget*>(ui.memObsInt)})
        observacao->setEnabled(W);
    // Terms need the main order as well as a pending one; the item grid above asks only for
    // pending.
    ui.dbgPrazoPgClie->setReadOnly(!(P && Z));

    // 19-20. payment page
    frame_.mnuFormPag->setChecked(page == ui.tshFormPag);
    const bool formaPgto = P && Z;
    ui.drgFormPgto->setEnabled(formaPgto);
    // Position 2 opens the form code and its search, position 1 the fixed day and instalments. At
    // any other position, including no choice, both sets are disabled.
    const int kind = ui.drgFormPgto->itemIndex();
    ui.dbeCdFormPgto->setEnabled(formaPgto && kind == 2);
    ui.btpFormPgto->setEnabled(formaPgto && kind == 2);
    for (QWidget* fixo : {static_cast<QWidget*>(ui.lblCom), static_cast<QWidget*>(ui.lblParcelas),
                          static_cast<QWidget*>(ui.speDiaFixo), static_cast<QWidget*>(ui.speParcela)})
        fixo->setEnabled(formaPgto && kind == 1);
    // 12. the client-address search keeps its own rule (DeliveryAddress), whatever the groups do.
}

void ScreenState::headerStateChanged() {
    auto& ui = ctx_.ui;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    // An empty or closed header gives "" here.
    ClienteJaCad(ctx_, headerText(header, "IDSITCLIOREV") == codes::ClienteCadastrado);
    // The order number can be typed only while the order is being inserted; an existing order
    // keeps its number.
    ui.medNrOrcamento->setEnabled(header.state() == data::DataSetState::Insert);
    // While boPrimVez is set or ModuFili() holds, the branch controls are left exactly as they
    // are, neither enabled nor disabled.
    if (!ctx_.state.boPrimVez && !ctx_.services.ModuFili()) {
        // The branch is locked during an edit so that it cannot change under the order being
        // written.
        const bool livre = !header.editing();
        ui.lblFilial->setEnabled(livre);
        ui.medCdFilial->setEnabled(livre);
        ui.btnFilial->setEnabled(livre);
    }
}

// The order of steps matters: the scroll handling comes before the payment display, which works on
// the current order.
void ScreenState::pageChanged(OrderLoading& loading) {
    auto& ui = ctx_.ui;
    QWidget* page = ctx_.window.pgcPadrao()->activePage();
    frame_.mnuItens->setChecked(page == ui.tshItens);
    frame_.mnuObservacao->setChecked(page == ui.tshObservacao);
    loading.cdsOrcaEventoAfterScroll();
    if (page == ui.tshFormPag) {
        MostraFormaPgto(ctx_, RecargaPrazos::SemAlteracoes);
        AjustaFormPgto(ctx_);
    }
    // Runs last because it reads the term rows and the payment kind's position, which the steps
    // before it may have changed.
    Habilita();
}

}  // namespace ore00200
