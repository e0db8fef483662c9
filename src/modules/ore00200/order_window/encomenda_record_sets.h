#pragma once
// The layouts of every record set of the order window: the order's own record sets (header,
// items, observations, payment terms, new-client data, intervening persons), the two that come
// with every load (item totals, screen parameters), and the auxiliary ones the window fills from
// the server or copies from another record set. Each one that the server fills is its packet's
// layout (src/layouts, shared with the server) with the screen's labels, formats, shown flags
// and calculated fields added by field name.

#include "data/field_def.h"

#include <span>
#include <string_view>

namespace ore00200::record_sets {

// ---- the order and what comes with every load
data::FieldDefs cdsOrcaEvento();
data::FieldDefs cdsItemOrcaEven();
data::FieldDefs cdsObsExtOrcaEv();
data::FieldDefs cdsObsInt();
data::FieldDefs cdsPrazoPgto();
data::FieldDefs cdsEndeNovoClie();
data::FieldDefs cdsEndeNovoClieAux();
data::FieldDefs cdsInteclieOrev();
data::FieldDefs cdsTotalItem();
data::FieldDefs cdsParamOrcaEve();
data::FieldDefs cdsErro();

// ---- items and pricing
data::FieldDefs cdsVdProduto();
data::FieldDefs cdsNrItem();        ///< a copy of the items
data::FieldDefs cdsItemOrcaAux();   ///< a copy of the items with its own calculated total
data::FieldDefs cdsProdOrca();
data::FieldDefs cdsPrazoProd();
data::FieldDefs cdsProdutoCompra();
data::FieldDefs cdsDesconto();
data::FieldDefs cdsDescSemGrupo();
data::FieldDefs cdsPrecoZero();
data::FieldDefs cdsItemPrecoBase();
data::FieldDefs cdsVrFreteBairro();

// ---- header, client and delivery address
data::FieldDefs cdsTipoRece();
data::FieldDefs cdsObsCliente();
data::FieldDefs cdsImpCli();
data::FieldDefs cdsImpPrazoCli();
data::FieldDefs cdsEndeFili();
data::FieldDefs cdsEnderecoFilial();
data::FieldDefs cdsCliente();
data::FieldDefs cdsBairro();

// ---- payment terms, observations, operations
data::FieldDefs cdsAuxPrazoPgtoClie();
data::FieldDefs cdsPrazoFilho();
data::FieldDefs cdsVdDepto();
data::FieldDefs cdsBuscaNovoCli();
data::FieldDefs cdsProdSemDep();
data::FieldDefs cdsPedidoOp();
data::FieldDefs cdsLocalImpre();

struct RecordSetLayout {
    std::string_view name;
    data::FieldDefs (*fields)();
};
/// Every layout above under its record set's name.
std::span<const RecordSetLayout> all();

}  // namespace ore00200::record_sets
