/*
 * Sets up the state that the order window's parts share and takes it apart again. The constructor
 * creates the record sets with their layouts, hangs data sources on them, opens the way to the two
 * servers through typed proxies and prepares the lookups. After that the parts work on the members
 * directly. The methods here answer questions about the order as a whole, such as whether anything
 * is unsent, or raise a catalogue text at a control.
 */
#include "encomenda_context.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_record_sets.h"

#include "ui_cli_ore00200.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/messages.h"

#include <QDate>

namespace ore00200 {

namespace rs = record_sets;

// Members are initialised in the order the header declares them, whatever the order of this list.
// That order matters: the record sets must exist before the data sources that point at them, and
// each connection before the proxy built on it. The new data sources get the window as parent, so
// nothing here deletes them.
EncomendaContext::EncomendaContext(host::HostServices& hostServices, ModuleState& moduleState,
                                   TfrmEncomenda& owner, Ui::TfrmEncomenda& widgets)
    : services(hostServices),
      state(moduleState),
      window(owner),
      ui(widgets),
      cdsOrcaEvento("cdsOrcaEvento", rs::cdsOrcaEvento()),
      cdsItemOrcaEven("cdsItemOrcaEven", rs::cdsItemOrcaEven()),
      cdsObsExtOrcaEv("cdsObsExtOrcaEv", rs::cdsObsExtOrcaEv()),
      cdsObsInt("cdsObsInt", rs::cdsObsInt()),
      cdsPrazoPgto("cdsPrazoPgto", rs::cdsPrazoPgto()),
      cdsEndeNovoClie("cdsEndeNovoClie", rs::cdsEndeNovoClie()),
      cdsEndeNovoClieAux("cdsEndeNovoClieAux", rs::cdsEndeNovoClieAux()),
      cdsInteclieOrev("cdsInteclieOrev", rs::cdsInteclieOrev()),
      cdsTotalItem("cdsTotalItem", rs::cdsTotalItem()),
      cdsParamOrcaEve("cdsParamOrcaEve", rs::cdsParamOrcaEve()),
      cdsErro("cdsErro", rs::cdsErro()),
      cdsVdProduto("cdsVdProduto", rs::cdsVdProduto()),
      cdsNrItem("cdsNrItem", rs::cdsNrItem()),
      cdsItemOrcaAux("cdsItemOrcaAux", rs::cdsItemOrcaAux()),
      cdsProdOrca("cdsProdOrca", rs::cdsProdOrca()),
      cdsPrazoProd("cdsPrazoProd", rs::cdsPrazoProd()),
      cdsProdutoCompra("cdsProdutoCompra", rs::cdsProdutoCompra()),
      cdsDesconto("cdsDesconto", rs::cdsDesconto()),
      cdsDescSemGrupo("cdsDescSemGrupo", rs::cdsDescSemGrupo()),
      cdsPrecoZero("cdsPrecoZero", rs::cdsPrecoZero()),
      cdsItemPrecoBase("cdsItemPrecoBase", rs::cdsItemPrecoBase()),
      cdsVrFreteBairro("cdsVrFreteBairro", rs::cdsVrFreteBairro()),
      cdsTipoRece("cdsTipoRece", rs::cdsTipoRece()),
      cdsObsCliente("cdsObsCliente", rs::cdsObsCliente()),
      cdsImpCli("cdsImpCli", rs::cdsImpCli()),
      cdsImpPrazoCli("cdsImpPrazoCli", rs::cdsImpPrazoCli()),
      cdsEndeFili("cdsEndeFili", rs::cdsEndeFili()),
      cdsEnderecoFilial("cdsEnderecoFilial", rs::cdsEnderecoFilial()),
      cdsCliente("cdsCliente", rs::cdsCliente()),
      cdsBairro("cdsBairro", rs::cdsBairro()),
      cdsAuxPrazoPgtoClie("cdsAuxPrazoPgtoClie", rs::cdsAuxPrazoPgtoClie()),
      cdsPrazoFilho("cdsPrazoFilho", rs::cdsPrazoFilho()),
      cdsVdDepto("cdsVdDepto", rs::cdsVdDepto()),
      cdsBuscaNovoCli("cdsBuscaNovoCli", rs::cdsBuscaNovoCli()),
      cdsProdSemDep("cdsProdSemDep", rs::cdsProdSemDep()),
      cdsPedidoOp("cdsPedidoOp", rs::cdsPedidoOp()),
      cdsLocalImpre("cdsLocalImpre", rs::cdsLocalImpre()),
      dtsPadrao(owner.dtsPadrao()),
      dtsItemOrcaEven(new host::DataSource(&cdsItemOrcaEven, &owner)),
      dtsObsExtOrcaEv(new host::DataSource(&cdsObsExtOrcaEv, &owner)),
      dtsObsInt(new host::DataSource(&cdsObsInt, &owner)),
      dtsPrazoPgto(new host::DataSource(&cdsPrazoPgto, &owner)),
      dtsEndeNovoClie(new host::DataSource(&cdsEndeNovoClie, &owner)),
      dtsInteclieOrev(new host::DataSource(&cdsInteclieOrev, &owner)),
      netEncomenda(hostServices, QString::fromLatin1(services::ServidorEncomenda)),
      netOrcaFesta(hostServices, QString::fromLatin1(services::ServidorOrcaFesta)),
      rdmEncomenda(netEncomenda),
      rdmOrcaFesta(netOrcaFesta),
      qryVdFilial(hostServices.suite(), QStringLiteral("ORE00200.qryVdFilial"), {QStringLiteral("P_CDFILIAL")}),
      qryFilial(hostServices.suite(), QStringLiteral("ORE00200.qryFilial")),
      qryFormPgto(hostServices.suite(), QStringLiteral("ORE00200.qryFormPgto"),
                  {QStringLiteral("P_CDFORMPGTO"), QStringLiteral("P_TCDFORMPGTO")}) {
    // The header uses the data source the base screen already has, so it is only pointed at
    // cdsOrcaEvento here, not created or named.
    dtsPadrao->setDataSet(&cdsOrcaEvento);
    dtsItemOrcaEven->setObjectName(QStringLiteral("dtsItemOrcaEven"));
    dtsObsExtOrcaEv->setObjectName(QStringLiteral("dtsObsExtOrcaEv"));
    dtsObsInt->setObjectName(QStringLiteral("dtsObsInt"));
    dtsPrazoPgto->setObjectName(QStringLiteral("dtsPrazoPgto"));
    dtsEndeNovoClie->setObjectName(QStringLiteral("dtsEndeNovoClie"));
    dtsInteclieOrev->setObjectName(QStringLiteral("dtsInteclieOrev"));
    // Both branch lookups share this layout. CDEMPRESA is carried in the rows but not shown, hence
    // its empty caption and the false.
    const data::FieldDefs filial = {data::textField("CDFILIAL", 4, "Código"), data::textField("NMFILIAL", 30, "Nome"),
                                    data::textField("CDEMPRESA", 2, {}, false)};
    qryVdFilial.recordSet().setFieldDefs(filial);
    qryFilial.recordSet().setFieldDefs(filial);
    qryFormPgto.recordSet().setFieldDefs({data::textField("CDFORMPGTO", 2, "Código"), data::textField("NMFORMPGTO", 30, "Nome")});
    // Only a browsing header with a row is put into edit. A header already in edit or insert is
    // left alone, and an empty one has no order to join. For example, changing a payment term of a
    // loaded order moves the header from Browse to edit, and a second change then does nothing.
    detailEditJoinsHeader.handler = [this] {
        if (cdsOrcaEvento.state() == data::DataSetState::Browse && !cdsOrcaEvento.isEmpty()) cdsOrcaEvento.edit();
    };
    // The clock is read at each call, so a window left open past midnight gets the new day.
    today = [] {
        const QDate now = QDate::currentDate();
        return *data::Date::fromYmd(now.year(), now.month(), now.day());
    };
}

// This body runs before the members are destroyed, so the record sets are still alive while they
// are unhooked. The base screen's dtsPadrao is in the list too, because it outlives this context
// and would otherwise keep pointing at cdsOrcaEvento.
EncomendaContext::~EncomendaContext() {
    // The data sources die with the window after the record sets: unhook them first.
    for (host::DataSource* source :
         {dtsPadrao, dtsItemOrcaEven, dtsObsExtOrcaEv, dtsObsInt, dtsPrazoPgto, dtsEndeNovoClie, dtsInteclieOrev})
        source->setDataSet(nullptr);
}

// The header comes first and its details follow; changing the sequence changes the merge. The
// pointers lead into this context and are valid only while it lives.
std::array<data::RecordSet*, 7> EncomendaContext::orderRecordSets() {
    return {&cdsOrcaEvento, &cdsEndeNovoClie, &cdsInteclieOrev, &cdsItemOrcaEven, &cdsObsInt, &cdsObsExtOrcaEv, &cdsPrazoPgto};
}

// A closed record set is skipped. An open edit counts even before it is posted, and a posted
// change counts after the edit has ended: one changed item with everything else browsing gives a
// changeCount above 0 and so true.
bool EncomendaContext::hasUnsentChanges() {
    for (const data::RecordSet* rows : orderRecordSets())
        if (rows->active() && (rows->editing() || rows->changeCount() > 0)) return true;
    return false;
}

host::TMessages& EncomendaContext::msgPadrao() const { return window.msgPadrao(); }

QString EncomendaContext::Msg(const char* key) const { return msgPadrao().Msg(QString::fromLatin1(key)); }

// The control is focused before the message, so its page is already in front when the user reads
// the text. A null control skips the focus. The method is declared [[noreturn]], so control has to
// leave through MensErro or Abort, and callers may rely on nothing after the call being run.
void EncomendaContext::fail(QWidget* control, const char* key) const {
    if (control) window.focusControl(control);
    host::MensErro(Msg(key), true);
    host::Abort();
}

// Read from the widget at each call, so the result follows whatever the branch field holds at that
// moment.
QString EncomendaContext::cdFilial() const { return ui.medCdFilial->Text(); }

}  // namespace ore00200
