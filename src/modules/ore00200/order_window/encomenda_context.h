#pragma once
// Everything the order window's parts share: its widgets (from cli_ore00200.ui), the record sets
// and their data sources, the two server connections with their typed proxies, the branch
// lookups, the filter and the module-level state. TfrmEncomenda builds one and hands it to each
// part; a part reads and writes these members and calls other parts only through their public
// operations.

#include "order_window/encomenda_filtro.h"
#include "order_window/encomenda_state.h"
#include "services/rdm_encomenda.h"

#include "data/record_set.h"
#include "host/lookup_query.h"
#include "host/net_connection.h"

#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

namespace Ui {
class TfrmEncomenda;
}

namespace host {
class DataSource;
class HostServices;
class TMessages;
}  // namespace host

namespace ore00200 {

class TfrmEncomenda;

/// A change reaction of a control that code detaches while it writes into the control, so that
/// only the user's changes count.
struct ChangeReaction {
    std::function<void()> handler;  ///< set by the part that owns the reaction
    bool attached = true;
    void operator()() const {
        if (attached && handler) handler();
    }
};

/// Detaches change reactions for as long as it lives and attaches them again however the scope
/// ends.
class DetachedReactions {
public:
    DetachedReactions(std::initializer_list<ChangeReaction*> reactions) : reactions_(reactions) {
        for (ChangeReaction* reaction : reactions_) reaction->attached = false;
    }
    ~DetachedReactions() {
        for (ChangeReaction* reaction : reactions_) reaction->attached = true;
    }
    DetachedReactions(const DetachedReactions&) = delete;
    DetachedReactions& operator=(const DetachedReactions&) = delete;

private:
    std::vector<ChangeReaction*> reactions_;
};

struct EncomendaContext {
    EncomendaContext(host::HostServices& services, ModuleState& state, TfrmEncomenda& window, Ui::TfrmEncomenda& ui);
    ~EncomendaContext();
    EncomendaContext(const EncomendaContext&) = delete;
    EncomendaContext& operator=(const EncomendaContext&) = delete;

    host::HostServices& services;
    ModuleState& state;
    TfrmEncomenda& window;
    Ui::TfrmEncomenda& ui;

    // ---- the order and what comes with every load
    data::RecordSet cdsOrcaEvento, cdsItemOrcaEven, cdsObsExtOrcaEv, cdsObsInt, cdsPrazoPgto, cdsEndeNovoClie,
        cdsEndeNovoClieAux, cdsInteclieOrev, cdsTotalItem, cdsParamOrcaEve, cdsErro;
    // ---- auxiliary record sets
    data::RecordSet cdsVdProduto, cdsNrItem, cdsItemOrcaAux, cdsProdOrca, cdsPrazoProd, cdsProdutoCompra,
        cdsDesconto, cdsDescSemGrupo, cdsPrecoZero, cdsItemPrecoBase, cdsVrFreteBairro, cdsTipoRece,
        cdsObsCliente, cdsImpCli, cdsImpPrazoCli, cdsEndeFili, cdsEnderecoFilial, cdsCliente, cdsBairro,
        cdsAuxPrazoPgtoClie, cdsPrazoFilho, cdsVdDepto, cdsBuscaNovoCli, cdsProdSemDep, cdsPedidoOp,
        cdsLocalImpre;

    // ---- links of the detail record sets (the header's is the base screen's dtsPadrao)
    host::DataSource* dtsPadrao;
    host::DataSource* dtsItemOrcaEven;
    host::DataSource* dtsObsExtOrcaEv;
    host::DataSource* dtsObsInt;
    host::DataSource* dtsPrazoPgto;
    host::DataSource* dtsEndeNovoClie;
    host::DataSource* dtsInteclieOrev;

    // ---- the application server
    host::NetConnection netEncomenda;
    host::NetConnection netOrcaFesta;
    services::RdmEncomenda rdmEncomenda;
    services::RdmOrcaFesta rdmOrcaFesta;

    // ---- branch lookups on the shared database
    host::LookupQuery qryVdFilial;
    host::LookupQuery qryFilial;
    // ---- payment forms
    host::LookupQuery qryFormPgto;

    TFiltro Filtro = filtroInicial();

    /// Today's date, the processing date of the checks (the system's calendar).
    std::function<data::Date()> today;

    /// Editing a detail of the order (a term, an item, a remark) puts the browsing header into
    /// edit, so the order is confirmed as a whole. Code that writes details itself (stamping a
    /// new order's number) detaches it.
    ChangeReaction detailEditJoinsHeader;
    /// The reaction to a change of the delivery date, hour or type (depEntregaChange).
    ChangeReaction depEntregaChange;
    /// The reactions to a change of the delivery address's codes, which clear the names and
    /// codes that depend on them.
    ChangeReaction dbePaisChange, dbeEstadoChange, dbeCdMuniChange, dbeCdBairroChange;

    /// The seven record sets an order is saved from, in the order their changes are merged.
    std::array<data::RecordSet*, 7> orderRecordSets();
    /// Whether any of them is being edited or holds changes not sent to the server yet.
    bool hasUnsentChanges();

    /// The window's catalogue (msgPadrao).
    host::TMessages& msgPadrao() const;
    QString Msg(const char* key) const;
    /// Focuses `control` (bringing its page to the front) and raises the text of `key`.
    [[noreturn]] void fail(QWidget* control, const char* key) const;
    /// The working branch: the text of medCdFilial.
    QString cdFilial() const;
};

}  // namespace ore00200
