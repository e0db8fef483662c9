#pragma once
// The one-letter codes an order carries, their positions in the controls that show them, and the
// key that ties an order's rows together. Texts of the status and presentation codes live in the
// window's catalogue under the code itself; the other texts are the captions of their controls.

#include <array>
#include <string>
#include <string_view>

namespace ore00200::codes {

// ---- order status IDSITUORCEVE
inline constexpr std::string_view Pendente = "1";
inline constexpr std::string_view Aprovado = "2";
inline constexpr std::string_view Fechado = "3";
inline constexpr std::string_view ExecutadoProducao = "4";
inline constexpr std::string_view ExecutadoMateriais = "5";
inline constexpr std::string_view ExecutadoTotalmente = "6";
inline constexpr std::string_view Encerrado = "7";
inline constexpr std::string_view Cancelado = "8";
inline constexpr std::array<std::string_view, 8> situacoes = {
    Pendente, Aprovado, Fechado, ExecutadoProducao, ExecutadoMateriais, ExecutadoTotalmente, Encerrado,
    Cancelado};

// ---- item presentation IDAPRPROENTR
inline constexpr std::string_view Cru = "C";
inline constexpr std::string_view Preparado = "P";
inline constexpr std::string_view Desmontado = "D";
/// The order of the grid's pick list.
inline constexpr std::array<std::string_view, 3> apresentacoesPickList = {Preparado, Cru, Desmontado};

// ---- delivery type IDENDENTOREV, shown in cbbTpEntrega by position (its items name them)
inline constexpr std::string_view EntregaBuffet = "P";
inline constexpr std::string_view EntregaCliente = "C";
inline constexpr std::string_view EntregaOutraFilial = "D";
/// "P" or empty 0, "C" 1, "D" 2; -1 for any other code (the selection is left as it is).
int tipoEntregaPosicao(std::string_view code);
/// The code stored for a position; empty for no selection.
std::string_view tipoEntregaCodigo(int position);

// ---- client situation IDSITCLIOREV
inline constexpr std::string_view ClienteCadastrado = "C";
inline constexpr std::string_view ClienteNovo = "N";

// ---- payment-terms kind IDTPFORMPGTOREV, shown in drgFormPgto by position (its items name them)
inline constexpr std::string_view SemFormaPgto = "E";
inline constexpr std::string_view PagamentoFixo = "F";
inline constexpr std::string_view PelaFormaPgto = "V";
inline constexpr std::string_view FormaPgtoIndefinida = "X";
/// "E" or empty 0, "F" 1, "V" 2; -1 for any other code ("X" shows no selection).
int formaPgtoPosicao(std::string_view code);
std::string_view formaPgtoCodigo(int position);
/// Empty and "X" count as "E" wherever the kind decides behaviour.
std::string_view formaPgtoEfetiva(std::string_view code);

// ---- first instalment next month IDMESINIPGTOREV
inline constexpr std::string_view ProximoMesSim = "E";
inline constexpr std::string_view ProximoMesNao = "I";

// ---- order kind, new item flag
inline constexpr std::string_view TipoOrcaEncomenda = "E";  ///< IDTPORCAEVEN of every order made here
inline constexpr std::string_view ItemNovo = "N";           ///< IDITOREVPROD of every new item

// ---- screen parameter IDETAPENDENTINF: the delivery address must be complete at entry
inline constexpr std::string_view EnderecoCompletoNaEntrada = "L";

// ---- sequence NRSEQORCAEVE
inline constexpr std::string_view SeqPrincipal = "00";   ///< an order entered directly
inline constexpr std::string_view SeqFilhaNova = "*";    ///< a child order not saved yet

// ---- the order key
inline constexpr std::string_view ChaveLocate = "CDFILIAL;NRORCAEVENTO;NRSEQORCAEVE";
/// "NRORCAEVENTO = '<number>' AND NRSEQORCAEVE = '<sequence>'": the detail rows of one order.
/// A quote inside a value is doubled, so no value can change the filter's meaning.
std::string filtroEncomenda(std::string_view number, std::string_view sequence);
/// The same with the branch first, as the order total narrows its scratch copy.
std::string filtroEncomendaFilial(std::string_view branch, std::string_view number, std::string_view sequence);

}  // namespace ore00200::codes
