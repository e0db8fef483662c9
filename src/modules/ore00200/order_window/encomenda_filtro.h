#pragma once
// The order filter the order window owns (Filtro): which orders of the branch the list loads.
// The filter dialog ORE00201 edits it; the order-list load reads it.

#include "data/value.h"

#include <QString>

#include <optional>

namespace ore00200 {

struct TNrEncomenda {
    QString De;   ///< first order number; empty: no range
    QString Ate;  ///< last order number
    bool operator==(const TNrEncomenda&) const = default;
};

/// All of them (Geral) or the chosen codes (Lista, as the multi-choice list returns them).
struct TEscolha {
    bool Geral = true;
    QString Lista;
    bool operator==(const TEscolha&) const = default;
};
using TVendedor = TEscolha;
using TCliente = TEscolha;
using TProduto = TEscolha;

struct TFiltro {
    TNrEncomenda NrEncomenda;
    std::optional<data::Date> DtEntregaDe;   ///< nullopt is the date 0: no date
    std::optional<data::Date> DtEntregaAte;
    TVendedor Vendedor;
    TCliente Cliente;
    TProduto Produto;
    QString Situacao = QStringLiteral("1");  ///< chosen status codes one after the other, from "1", "3", "7"
    QString NovoCliente;                     ///< a new client's name or part of it

    bool operator==(const TFiltro&) const = default;
};

/// The value the window starts with: pending orders only, everything else open.
inline TFiltro filtroInicial() { return TFiltro{}; }

/// The list sent to the server for one choice: empty when all are taken, else the chosen list
/// cut to the 255 characters a short text of the window holds.
QString listaEnviada(const TEscolha& escolha);

/// The module's short texts hold at most 255 characters; a longer value keeps its start.
QString shortText(const QString& text);

}  // namespace ore00200
