/*
 * Assembles the order window on the base screen and passes its commands to separate parts that
 * share one EncomendaContext. The constructor moves the form into the base frame, builds the parts
 * in dependency order, wires the signals, opens two connections and runs a first load. Afterwards
 * the base screen's click handlers and hooks arrive as overrides here and are forwarded. The first
 * activation completes the setup once the window is shown, FormClose closes the connections, and
 * the destructor removes the parts in reverse order.
 */
#include "cli_ore00200.h"

#include "ui_cli_ore00200.h"

#include "order_window/current_order.h"
#include "order_window/encomenda_catalogues.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/address_codes.h"
#include "order_window/header/client_selection.h"
#include "order_window/header/delivery_address.h"
#include "order_window/header/header_codes.h"
#include "order_window/header/new_client.h"
#include "order_window/header/order_header.h"
#include "order_window/items/base_price.h"
#include "order_window/items/item_entry.h"
#include "order_window/items/item_posting_rules.h"
#include "order_window/items/item_presentation.h"
#include "order_window/items/lead_time.h"
#include "order_window/observations/external_remark.h"
#include "order_window/observations/internal_remarks.h"
#include "order_window/observations/remark_pages.h"
#include "order_window/operations/child_order.h"
#include "order_window/operations/order_closing.h"
#include "order_window/operations/order_deleting.h"
#include "order_window/operations/order_editing.h"
#include "order_window/operations/order_printing.h"
#include "order_window/order_export.h"
#include "order_window/payment/payment_checks.h"
#include "order_window/payment/payment_page.h"
#include "order_window/header/branch_panel.h"
#include "order_window/shell/form_bindings.h"
#include "order_window/operations/order_loading.h"
#include "order_window/shell/screen_state.h"
#include "order_window/shell/window_frame.h"

#include "host/error_path.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <QAction>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ore00200 {

using namespace layouts::names;

TfrmEncomenda::TfrmEncomenda(host::HostServices& hostServices, ModuleState& state, QWidget* parent)
    : host::TfrmPadrao(hostServices, parent), ui_(std::make_unique<Ui::TfrmEncomenda>()), formHolder_(new QWidget(this)) {
    setObjectName(QStringLiteral("frmEncomenda"));
    setWindowTitle(QStringLiteral("Encomenda"));
    msgPadrao().load(catalogueLines(Catalogue::Encomenda));

    // The form's pieces go to their places in the base screen's frame.
    formHolder_->hide();
    // The form is built on a hidden holder, from which its panels and pages are moved into the
    // base frame below.
    ui_->setupUi(formHolder_);
    addTopPanel(ui_->panFilial);
    auto* formLayout = qobject_cast<QVBoxLayout*>(tshFormulario()->layout());
    if (!formLayout) formLayout = new QVBoxLayout(tshFormulario());
    // On a small screen the form scrolls vertically; its width always fits.
    auto* formScroll = new QScrollArea(tshFormulario());
    formScroll->setObjectName(QStringLiteral("scbFormulario"));
    formScroll->setAccessibleName(QStringLiteral("Formulário"));
    formScroll->setWidgetResizable(true);
    formScroll->setFrameShape(QFrame::NoFrame);
    formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a search button (which takes no focus) must not give the focus to the scroll
    // area: the code edit left would run its check instead of the search opening.
    formScroll->setFocusPolicy(Qt::NoFocus);
    formScroll->setWidget(ui_->panFormulario);
    formLayout->addWidget(formScroll);
    for (QWidget* page : {ui_->tshItens, ui_->tshObservacao, ui_->tshFormPag}) pgcPadrao()->addTab(page, page->windowTitle());

    // The context takes a reference to the built controls, so it comes after setupUi; the parts
    // below take the context.
    context_ = std::make_unique<EncomendaContext>(hostServices, state, *this, *ui_);
    frame_ = std::make_unique<EncomendaFrame>(buildWindowFrame(*this));
    bindControls(this, *context_);
    applyFieldColours(this);
    setupGrids(*context_);
    dbnPadrao()->setCaptionField(QStringLiteral("DSORCAEVEN"));
    // Parts take references to others already made, so these lines stand in dependency order:
    // DeliveryAddress, for example, needs both ScreenState and AddressCodes. Moving a line up may
    // dereference a pointer that is still null.
    screenState_ = std::make_unique<ScreenState>(*context_, *frame_);
    addressCodes_ = std::make_unique<AddressCodes>(*context_);
    deliveryAddress_ = std::make_unique<DeliveryAddress>(*context_, *screenState_, *addressCodes_);
    headerCodes_ = std::make_unique<HeaderCodes>(*context_, *deliveryAddress_);
    clientSelection_ = std::make_unique<ClientSelection>(*context_, *deliveryAddress_);
    newClient_ = std::make_unique<NewClient>(*context_, *deliveryAddress_);
    orderLoading_ = std::make_unique<OrderLoading>(*context_, *screenState_, *deliveryAddress_);
    // The lambdas name the base class explicitly. An unqualified call would go to the override in
    // this class, which forwards back to OrderEditing and would loop.
    orderEditing_ = std::make_unique<OrderEditing>(
        *context_, *screenState_, *orderLoading_, *deliveryAddress_, *newClient_, [this] { host::TfrmPadrao::sbtIncluirClick(); },
        [this] { host::TfrmPadrao::sbtAlterarClick(); });
    branchPanel_ = std::make_unique<BranchPanel>(*context_, *screenState_, *orderEditing_);
    paymentChecks_ = std::make_unique<PaymentChecks>(*context_);
    leadTime_ = std::make_unique<LeadTime>(*context_);
    itemEntry_ = std::make_unique<ItemEntry>(*context_, *screenState_, *leadTime_);
    itemPostingRules_ = std::make_unique<ItemPostingRules>(*context_, *itemEntry_);
    basePrice_ = std::make_unique<BasePrice>(*context_, *itemEntry_, *screenState_);
    itemPresentation_ = std::make_unique<ItemPresentation>(*context_, *frame_);
    orderHeader_ = std::make_unique<OrderHeader>(*context_, *deliveryAddress_, *paymentChecks_, *headerCodes_,
                                                  *clientSelection_, *itemEntry_, *basePrice_);
    paymentPage_ = std::make_unique<PaymentPage>(*context_, *paymentChecks_);
    internalRemarks_ = std::make_unique<InternalRemarks>(*context_);
    externalRemark_ = std::make_unique<ExternalRemark>(*context_);
    remarkPages_ = std::make_unique<RemarkPages>(*context_, *screenState_);
    orderDeleting_ = std::make_unique<OrderDeleting>(*context_, *screenState_, *orderEditing_,
                                                     [this] { host::TfrmPadrao::sbtExcluirClick(); });
    orderClosing_ = std::make_unique<OrderClosing>(*context_, *frame_, *orderLoading_, *addressCodes_);
    childOrder_ = std::make_unique<ChildOrder>(*context_, *frame_, *screenState_, *orderEditing_);
    orderPrinting_ = std::make_unique<OrderPrinting>(*context_, *frame_);

    // The button and its menu entry share one handler, so both pass the check for unsaved changes
    // first.
    host::connectGuarded(frame_->sbtFiltro, &QToolButton::clicked, this, [this] { sbtFiltroClick(); });
    host::connectGuarded(frame_->mnuFiltro, &QAction::triggered, this, [this] { sbtFiltroClick(); });
    host::connectGuarded(frame_->mnuItens, &QAction::triggered, this, [this] { showPage(ui_->tshItens); });
    host::connectGuarded(frame_->mnuObservacao, &QAction::triggered, this, [this] { showPage(ui_->tshObservacao); });
    host::connectGuarded(frame_->mnuFormPag, &QAction::triggered, this, [this] { showPage(ui_->tshFormPag); });
    // depEntregaChange is wired to the delivery date, hour and type; code detaches it while it
    // writes into them.
    host::connectGuarded(ui_->depEntrega, &host::DateEdit::dateChanged, this, [this] { context_->depEntregaChange(); });
    host::connectGuarded(ui_->medHrEntrega, &QLineEdit::textChanged, this, [this] { context_->depEntregaChange(); });
    host::connectGuarded(ui_->cbbTpEntrega, &QComboBox::currentIndexChanged, this, [this] { context_->depEntregaChange(); });
    // textChanged also fires when code sets the text, so these handlers run when a record fills
    // the edits as well as on typing.
    host::connectGuarded(ui_->dbePais, &QLineEdit::textChanged, this, [this] { context_->dbePaisChange(); });
    host::connectGuarded(ui_->dbeEstado, &QLineEdit::textChanged, this, [this] { context_->dbeEstadoChange(); });
    host::connectGuarded(ui_->dbeCdMuni, &QLineEdit::textChanged, this, [this] { context_->dbeCdMuniChange(); });
    host::connectGuarded(ui_->dbeCdBairro, &QLineEdit::textChanged, this, [this] { context_->dbeCdBairroChange(); });
    // dbnPadraoClick: every navigator button refills the delivery address.
    host::connectGuarded(dbnPadrao(), &host::DBNavigator::clicked, this, [this] { deliveryAddress_->EnderecodeEntrega(); });

    // FormCreate, after the base screen's own creation.
    state.boPrimVez = true;
    // Opened before the first load below; FormClose closes both.
    context_->netEncomenda.Open();
    context_->netOrcaFesta.Open();
    frame_->sbtGeraPed->setEnabled(false);
    frame_->mnuGeraPed->setEnabled(false);
    frame_->sbtCadEntregaCru->setEnabled(false);
    // The menu entry copies the button's state just set, so both start disabled.
    frame_->mnuCadEntregaCru->setEnabled(frame_->sbtCadEntregaCru->isEnabled());
    context_->Filtro = filtroInicial();
    // These sets are created before the first load and activation; FormActivate later sets a mask
    // on a field of cdsPrecoZero, one of them.
    for (data::RecordSet* rows : {&context_->cdsErro, &context_->cdsEndeNovoClie, &context_->cdsEndeNovoClieAux,
                                  &context_->cdsInteclieOrev, &context_->cdsLocalImpre, &context_->cdsObsExtOrcaEv,
                                  &context_->cdsPrecoZero})
        rows->createDataSet();
    // The first load runs with no branch yet; a server that cannot be reached is reported here
    // and the window still opens.
    host::runGuarded([this] { orderLoading_->sbtVerificarClick(); });
    // Guarded apart from the load, so an error there does not skip this step.
    host::runGuarded([this] { deliveryAddress_->Vd_EnderecoEntrega(); });
}

TfrmEncomenda::~TfrmEncomenda() {
    // The parts go before the context, whose unhooking still notifies the base screen's hooks.
    orderPrinting_.reset();
    // The exact reverse of construction, so a part goes before the parts it refers to. reset()
    // also nulls the pointer, which the hooks below test.
    childOrder_.reset();
    orderClosing_.reset();
    orderDeleting_.reset();
    remarkPages_.reset();
    externalRemark_.reset();
    internalRemarks_.reset();
    paymentPage_.reset();
    orderHeader_.reset();
    itemPresentation_.reset();
    basePrice_.reset();
    itemPostingRules_.reset();
    itemEntry_.reset();
    leadTime_.reset();
    paymentChecks_.reset();
    branchPanel_.reset();
    orderEditing_.reset();
    orderLoading_.reset();
    newClient_.reset();
    clientSelection_.reset();
    headerCodes_.reset();
    deliveryAddress_.reset();
    addressCodes_.reset();
    // Last, as the first part made. From now on dtsPadraoStateChange and habilitaComandos find it
    // null and skip it while the context is destroyed.
    screenState_.reset();
}

TFiltro& TfrmEncomenda::Filtro() { return context_->Filtro; }

QString TfrmEncomenda::cdFilial() const { return context_->cdFilial(); }

void TfrmEncomenda::focusControl(QWidget* control) {
    // A control on a page behind another cannot take the focus at once, so its main page comes up
    // first. The page already active is left alone, which avoids a needless page change.
    for (QWidget* page : {tshFolhaDados(), tshFormulario(), static_cast<QWidget*>(ui_->tshItens),
                          static_cast<QWidget*>(ui_->tshObservacao), static_cast<QWidget*>(ui_->tshFormPag)}) {
        if (page->isAncestorOf(control) && pgcPadrao()->activePage() != page) showPage(page);
    }
    // Second level: the two remark pages sit in their own tab control, so the main page alone does
    // not bring the control up.
    for (QWidget* subPage : {ui_->tshObsInt, ui_->tshObsExt})
        if (subPage->isAncestorOf(control)) ui_->pgcObservacoes->setActivePage(subPage);
    control->setFocus();
}

void TfrmEncomenda::sbtIncluirClick() { orderEditing_->sbtIncluirClick(); }

void TfrmEncomenda::sbtAlterarClick() { orderEditing_->sbtAlterarClick(); }

void TfrmEncomenda::sbtConfirmarClick() { orderEditing_->sbtConfirmarClick(); }

void TfrmEncomenda::sbtCancelarClick() { orderEditing_->sbtCancelarClick(); }

void TfrmEncomenda::sbtExcluirClick() { orderDeleting_->sbtExcluirClick(); }

void TfrmEncomenda::sbtImprimirClick() { orderPrinting_->sbtImprimirClick(); }

void TfrmEncomenda::sbtVerificarClick() {
    // Asks mayDiscardChanges first, unlike the constructor's first load, which calls OrderLoading
    // directly; a refusal means no reload.
    if (orderEditing_->mayDiscardChanges()) orderLoading_->sbtVerificarClick();
}

void TfrmEncomenda::sbtFiltroClick() {
    // Same check as for the reload: without consent the filter dialog does not open.
    if (orderEditing_->mayDiscardChanges()) CriaFiltroEnco(*this);
}

// The base screen's hooks may run while the window is still being built: the parts answer them
// once they exist.
void TfrmEncomenda::dtsPadraoStateChange() {
    // Habilita runs before the base handling and headerStateChanged after it; both are skipped
    // until screenState_ is made and after it is gone.
    if (screenState_) screenState_->Habilita();
    host::TfrmPadrao::dtsPadraoStateChange();
    if (screenState_) screenState_->headerStateChanged();
}

bool TfrmEncomenda::pgcPadraoChanging(QWidget* from, QWidget* to) {
    // The base screen can refuse first. The payment check applies to leaving tshFormPag: going
    // from tshFormPag to tshItens runs leavePaymentPage, going the other way does not. Without
    // paymentChecks_ the change is allowed.
    if (!host::TfrmPadrao::pgcPadraoChanging(from, to)) return false;
    return from != ui_->tshFormPag || !paymentChecks_ || paymentChecks_->leavePaymentPage();
}

void TfrmEncomenda::pgcPadraoChange() {
    host::TfrmPadrao::pgcPadraoChange();
    // orderLoading_ is made later than screenState_, so both are tested: a page change between the
    // two would otherwise use a null pointer.
    if (screenState_ && orderLoading_) screenState_->pageChanged(*orderLoading_);
}

void TfrmEncomenda::habilitaComandos() {
    if (screenState_) screenState_->Habilita();
}

QString TfrmEncomenda::discardQuestion(Discard what) const {
    const data::RecordSet& header = context_->cdsOrcaEvento;
    // The order's number and sequence are read once the header is known to be open and to hold a
    // record; in other cases the base text is used.
    if (what != Discard::Delete || !header.active() || header.isEmpty()) return host::TfrmPadrao::discardQuestion(what);
    const OrderKey key = OrderKey::of(*context_);
    return msgPadrao().Format(QStringLiteral("EXCL_ENCOMENDA"), {key.number, key.sequence});
}

QString TfrmEncomenda::exportName() const { return msgPadrao().Msg(QStringLiteral("EXP_ENCOMENDAS")); }

std::optional<host::ListExportDetail> TfrmEncomenda::exportDetail() const { return itemsExport(*context_); }

bool TfrmEncomenda::exportAllowed() const {
    // context_ is tested before use because the base class may ask before it is made; && stops at
    // the first false.
    return host::TfrmPadrao::exportAllowed() && context_ && detailsAtRest(*context_);
}

void TfrmEncomenda::FormClose() {
    context_->netEncomenda.Close();
    context_->netOrcaFesta.Close();
    // The state was handed in by the caller, so destroying the window does not reset it.
    context_->state.boStCriado = false;
    host::TfrmPadrao::FormClose();
}

void TfrmEncomenda::showEvent(QShowEvent* event) {
    host::TfrmPadrao::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they do not run the activation.
    if (!event->spontaneous()) host::runGuarded([this] { FormActivate(); });
}

void TfrmEncomenda::FormActivate() {
    update();
    // Past the first activation a show just repaints.
    if (!context_->state.boPrimVez) return;
    branchPanel_->firstActivation();
    const std::string picture = services().DBPict(0).toStdString();
    // The same mask goes on CDARVPROD in all three sets, so the field reads alike in each.
    for (data::RecordSet* rows : {&itemEntry_->qryProduto().recordSet(), &context_->cdsItemOrcaEven, &context_->cdsPrecoZero})
        rows->field(CDARVPROD).mutableDef().editMask = picture;
    // Cleared last: if a step above throws, the flag stays set and the next show runs the setup
    // again.
    context_->state.boPrimVez = false;
}

}  // namespace ore00200
