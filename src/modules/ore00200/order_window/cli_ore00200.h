#pragma once
// The order window TfrmEncomenda (screen ORE00200, "Encomenda"), an MDI child of the host built
// on the base screen. It builds its form, its context (record sets, connections, state) and its
// parts, and routes the base screen's commands and hooks to them; the behaviour lives in the
// parts (shell/, header/, items/, payment/, observations/, operations/).

#include "dialogs/cli_ore00201.h"

#include "host/forms/tfrmpadrao.h"

#include <memory>

namespace Ui {
class TfrmEncomenda;
}

namespace ore00200 {

struct EncomendaContext;
struct ModuleState;
struct EncomendaFrame;
class AddressCodes;
class BasePrice;
class BranchPanel;
class ChildOrder;
class ClientSelection;
class DeliveryAddress;
class ExternalRemark;
class InternalRemarks;
class ItemEntry;
class ItemPostingRules;
class ItemPresentation;
class LeadTime;
class OrderClosing;
class OrderDeleting;
class OrderEditing;
class OrderHeader;
class HeaderCodes;
class NewClient;
class OrderLoading;
class OrderPrinting;
class PaymentChecks;
class PaymentPage;
class RemarkPages;
class ScreenState;

class TfrmEncomenda : public host::TfrmPadrao, public OrderFilterHost {
    Q_OBJECT

public:
    /// FormCreate: the base screen's creation, then the window's own (connections, filter,
    /// empty record sets, a first load).
    TfrmEncomenda(host::HostServices& services, ModuleState& state, QWidget* parent = nullptr);
    ~TfrmEncomenda() override;

    EncomendaContext& context() const { return *context_; }
    PaymentChecks& paymentChecks() const { return *paymentChecks_; }
    DeliveryAddress& deliveryAddress() const { return *deliveryAddress_; }
    AddressCodes& addressCodes() const { return *addressCodes_; }
    HeaderCodes& headerCodes() const { return *headerCodes_; }
    ClientSelection& clientSelection() const { return *clientSelection_; }
    NewClient& newClient() const { return *newClient_; }
    ItemEntry& itemEntry() const { return *itemEntry_; }
    BasePrice& basePrice() const { return *basePrice_; }
    LeadTime& leadTime() const { return *leadTime_; }
    ItemPresentation& itemPresentation() const { return *itemPresentation_; }
    const EncomendaFrame& frame() const { return *frame_; }
    Ui::TfrmEncomenda& ui() const { return *ui_; }

    /// Brings the page (and sub-page) holding `control` to the front and focuses it.
    void focusControl(QWidget* control);

    // ---- OrderFilterHost
    host::HostServices& hostServices() override { return services(); }
    TFiltro& Filtro() override;
    QString cdFilial() const override;
    QWidget* dialogParent() override { return this; }

    // ---- base commands, routed to the parts
    void sbtIncluirClick() override;
    void sbtAlterarClick() override;
    void sbtConfirmarClick() override;
    void sbtCancelarClick() override;
    void sbtExcluirClick() override;
    /// Print: the order's report dialog.
    void sbtImprimirClick() override;
    /// Refresh: asks before unsent changes would be dropped, then reloads.
    void sbtVerificarClick() override;
    /// The filter command (sbtFiltro, mnuFiltro, leaving the branch panel).
    void sbtFiltroClick();

protected:
    void dtsPadraoStateChange() override;
    bool pgcPadraoChanging(QWidget* from, QWidget* to) override;
    void pgcPadraoChange() override;
    void habilitaComandos() override;
    /// Deleting an order names it: "Confirma a exclusão da encomenda 0000000002/00?".
    QString discardQuestion(Discard what) const override;
    /// The list goes out as "encomendas", its items beside it; not while an item is in edit.
    QString exportName() const override;
    std::optional<host::ListExportDetail> exportDetail() const override;
    bool exportAllowed() const override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    std::unique_ptr<Ui::TfrmEncomenda> ui_;
    QWidget* formHolder_;
    std::unique_ptr<EncomendaContext> context_;
    std::unique_ptr<EncomendaFrame> frame_;
    std::unique_ptr<ScreenState> screenState_;
    std::unique_ptr<AddressCodes> addressCodes_;
    std::unique_ptr<DeliveryAddress> deliveryAddress_;
    std::unique_ptr<HeaderCodes> headerCodes_;
    std::unique_ptr<ClientSelection> clientSelection_;
    std::unique_ptr<NewClient> newClient_;
    std::unique_ptr<OrderLoading> orderLoading_;
    std::unique_ptr<BranchPanel> branchPanel_;
    std::unique_ptr<PaymentChecks> paymentChecks_;
    std::unique_ptr<LeadTime> leadTime_;
    std::unique_ptr<ItemEntry> itemEntry_;
    std::unique_ptr<ItemPostingRules> itemPostingRules_;
    std::unique_ptr<BasePrice> basePrice_;
    std::unique_ptr<ItemPresentation> itemPresentation_;
    std::unique_ptr<OrderHeader> orderHeader_;
    std::unique_ptr<OrderEditing> orderEditing_;
    std::unique_ptr<PaymentPage> paymentPage_;
    std::unique_ptr<InternalRemarks> internalRemarks_;
    std::unique_ptr<ExternalRemark> externalRemark_;
    std::unique_ptr<RemarkPages> remarkPages_;
    std::unique_ptr<OrderDeleting> orderDeleting_;
    std::unique_ptr<OrderClosing> orderClosing_;
    std::unique_ptr<ChildOrder> childOrder_;
    std::unique_ptr<OrderPrinting> orderPrinting_;
};

}  // namespace ore00200
