/*
 * Converts stored codes to control positions and back, and builds the filter texts that select the
 * rows of one order. Codes read from a record lose their trailing blanks before they are compared,
 * so an all-blank code counts as empty. Values placed in a filter go through quoted and keep their
 * blanks.
 */
#include "encomenda_codes.h"

namespace ore00200::codes {

namespace {

std::string_view trimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// For example A'B becomes 'A''B', which a filter reads as one literal.
std::string quoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace

// Not an exact inverse of tipoEntregaCodigo: an empty code gives 0, and position 0 is stored as
// "P".
int tipoEntregaPosicao(std::string_view code) {
    code = trimRight(code);
    if (code.empty() || code == EntregaBuffet) return 0;
    if (code == EntregaCliente) return 1;
    if (code == EntregaOutraFilial) return 2;
    return -1;
}

std::string_view tipoEntregaCodigo(int position) {
    switch (position) {
    case 0: return EntregaBuffet;
    case 1: return EntregaCliente;
    case 2: return EntregaOutraFilial;
    default: return {};
    }
}

int formaPgtoPosicao(std::string_view code) {
    code = trimRight(code);
    if (code.empty() || code == SemFormaPgto) return 0;
    if (code == PagamentoFixo) return 1;
    if (code == PelaFormaPgto) return 2;
    return -1;
}

std::string_view formaPgtoCodigo(int position) {
    switch (position) {
    case 0: return SemFormaPgto;
    case 1: return PagamentoFixo;
    case 2: return PelaFormaPgto;
    default: return {};
    }
}

// The result can be a view into the caller's text, so that text must outlive it. "V " gives "V",
// and an unknown code passes through unchanged.
std::string_view formaPgtoEfetiva(std::string_view code) {
    code = trimRight(code);
    if (code.empty() || code == FormaPgtoIndefinida) return SemFormaPgto;
    return code;
}

std::string filtroEncomenda(std::string_view number, std::string_view sequence) {
    return "NRORCAEVENTO = " + quoted(number) + " AND NRSEQORCAEVE = " + quoted(sequence);
}

std::string filtroEncomendaFilial(std::string_view branch, std::string_view number, std::string_view sequence) {
    return "CDFILIAL = " + quoted(branch) + " AND " + filtroEncomenda(number, sequence);
}

}  // namespace ore00200::codes
