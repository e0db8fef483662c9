#pragma once
// The packets the order methods answer and the deltas they take, field by field as the order
// screen lays out its record sets. The server builds every answer from these layouts, so a
// packet always carries the screen's names, types and sizes whatever the SQL selected.

#include "data/row.h"

namespace server::layouts {

// The order's own record sets (loaded with the order list, saved through SetEncomenda).
const data::LayoutPtr& orcaEvento();       ///< header (calculated fields excluded)
const data::LayoutPtr& itemOrcaEven();     ///< items (calculated total excluded)
const data::LayoutPtr& obsExtOrcaEv();     ///< external observation
const data::LayoutPtr& obsInt();           ///< internal observations per department
const data::LayoutPtr& totalItem();        ///< item totals per order
const data::LayoutPtr& paramOrcaEve();     ///< screen parameters of the branch
const data::LayoutPtr& prazoPgto();        ///< payment terms
const data::LayoutPtr& endeNovoClie();     ///< new-client address and contacts
const data::LayoutPtr& inteclieOrev();     ///< intervening persons

// Answers of the smaller methods.
const data::LayoutPtr& tipoRece();
const data::LayoutPtr& obsCliente();
const data::LayoutPtr& impCli();
const data::LayoutPtr& impPrazoCli();
const data::LayoutPtr& buscaNovoCli();
const data::LayoutPtr& endeFili();
const data::LayoutPtr& enderecoFilial();
const data::LayoutPtr& cliente();
const data::LayoutPtr& bairro();           ///< also cdsVrFreteBairro
const data::LayoutPtr& vdProduto();
const data::LayoutPtr& prazoProd();
const data::LayoutPtr& prodOrca();
const data::LayoutPtr& desconto();         ///< also cdsDescSemGrupo
const data::LayoutPtr& itemPrecoBase();
const data::LayoutPtr& vdDepto();
const data::LayoutPtr& produtoCompra();

// The closing answer's lists.
const data::LayoutPtr& erro();
const data::LayoutPtr& prodSemDep();
const data::LayoutPtr& pedidoOp();
const data::LayoutPtr& localImpre();

}  // namespace server::layouts
