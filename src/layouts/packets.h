#pragma once
// Every packet the order methods answer and the deltas they take, field by field: the one
// definition the server and the order screen both build on.

#include "layouts/packet.h"

namespace layouts {

// The order's own record sets (loaded with the order list, saved through SetEncomenda).
const Packet& orcaEvento();  ///< header
const Packet& itemOrcaEven();  ///< items
const Packet& obsExtOrcaEv();  ///< external observation
const Packet& obsInt();  ///< internal observations per department
const Packet& totalItem();  ///< item totals per order
const Packet& paramOrcaEve();  ///< screen parameters of the branch
const Packet& prazoPgto();  ///< payment terms
const Packet& endeNovoClie();  ///< new-client address and contacts
const Packet& inteclieOrev();  ///< intervening persons

// Answers of the smaller methods.
const Packet& tipoRece();
const Packet& obsCliente();
const Packet& impCli();
const Packet& impPrazoCli();
const Packet& buscaNovoCli();
const Packet& endeFili();
const Packet& enderecoFilial();
const Packet& cliente();
const Packet& bairro();  ///< neighbourhoods and their freight
const Packet& vdProduto();
const Packet& prazoProd();
const Packet& prodOrca();
const Packet& desconto();  ///< automatic discounts
const Packet& itemPrecoBase();
const Packet& vdDepto();
const Packet& produtoCompra();
const Packet& capacidadeDias();  ///< a product's capacity and booked quantity per delivery day

// The closing answer's lists.
const Packet& erro();
const Packet& prodSemDep();
const Packet& pedidoOp();
const Packet& localImpre();

}  // namespace layouts
