#pragma once
// What the order methods share: the server objects' names, the order key, the answers' fixed
// texts and the normalisation of codes as the screen stores them.

#include "data/value.h"
#include "rpc/arg_reader.h"
#include "server/method_registry.h"
#include "server/store.h"

#include <optional>
#include <string>
#include <string_view>

namespace server::methods {

inline constexpr std::string_view orderObject = "ORE00200.rdmEncomenda";
inline constexpr std::string_view partyQuoteObject = "ore00100.rdmorcafesta";
inline constexpr std::string_view newClientObject = "ORE00105.rdmNovoCliente";

namespace texts {
inline constexpr std::string_view conflict = "Registro alterado por outro usuário.";
inline constexpr std::string_view notPending = "Encomenda não está pendente.";
inline constexpr std::string_view orderNotFound = "Encomenda não cadastrada.";
inline constexpr std::string_view branchNotFound = "Filial não cadastrada.";
/// The order screen's own text for a company the operator may not bill under (Emp_Nr).
inline constexpr std::string_view companyNotRelated = "Empresa não relacionada ao operador logado.";
/// The order screen's texts for an item's money values (DESC_NEGAT, ACRE_NEGAT, DESC_MAIOR), and
/// ours for a unit value below zero, which the screen never sends.
inline constexpr std::string_view negativeDiscount = "Valor do desconto deve ser maior ou igual a zero.";
inline constexpr std::string_view negativeSurcharge = "Valor do acréscimo deve ser maior ou igual a zero.";
inline constexpr std::string_view discountAboveItem = "Valor de desconto não pode ser superior ao valor total do item.";
inline constexpr std::string_view negativeUnitValue = "Valor unitário do item deve ser maior ou igual a zero.";
}  // namespace texts

/// The sizes of the codes the methods take, as their columns hold them: an argument longer than
/// its column can match nothing and is refused (rpc::ArgumentError).
namespace widths {
inline constexpr std::size_t branch = 4;
inline constexpr std::size_t number = 10;
inline constexpr std::size_t sequence = 2;
inline constexpr std::size_t seller = 4;
inline constexpr std::size_t client = 21;
inline constexpr std::size_t product = 10;
inline constexpr std::size_t productTree = 20;  ///< CDARVPROD, the code the screen types
inline constexpr std::size_t priceTable = 2;
inline constexpr std::size_t receiptType = 2;
inline constexpr std::size_t orderKind = 1;
inline constexpr std::size_t country = 4;
inline constexpr std::size_t state = 2;
inline constexpr std::size_t city = 4;
inline constexpr std::size_t neighbourhood = 10;
inline constexpr std::size_t department = 3;
inline constexpr std::size_t presentation = 1;
inline constexpr std::size_t productGroup = 10;
inline constexpr std::size_t operatorCode = 12;
}  // namespace widths

/// Branch, number and sequence of one order, as stored (no padding blanks).
struct OrderKey {
    std::string branch;
    std::string number;
    std::string sequence;

    bool operator==(const OrderKey&) const = default;
    auto operator<=>(const OrderKey&) const = default;
    /// Binds :P_CDFILIAL, :P_NRORCAEVENTO and :P_NRSEQORCAEVE.
    SqlParams params() const;
};

/// The text without the blanks a fixed-length field pads it with.
std::string_view withoutPadding(std::string_view text);
/// A code right-aligned with zeros to `width` (the screen's Ajusta); an empty text stays empty.
std::string padCode(std::string_view code, std::size_t width);
/// A code argument as stored: the padding of a fixed-length field dropped; at most `width`
/// characters.
std::string codeArgument(const rpc::ArgReader& in, std::size_t index, std::size_t width);
/// A branch argument the session may work in (Call::requireBranch).
std::string branchArgument(const Call& call, const rpc::ArgReader& in, std::size_t index);
/// The order key from the arguments at these positions, its branch one the session may work in.
OrderKey orderKeyArguments(const Call& call, const rpc::ArgReader& in, std::size_t branch, std::size_t number,
                           std::size_t sequence);
/// A date argument that may also arrive as a date-time (its day is taken); null: no date.
std::optional<data::Date> dayArgument(const rpc::ArgReader& in, std::size_t index);
/// True when the text holds digits only (and at least one).
bool isDigits(std::string_view text);

/// A value rounded to cents, as every money value of an order is.
double roundToCents(double value);
/// An item's total: the unit value in cents times the quantity, less the discount, plus the
/// surcharge, rounded to cents (the item grid's total).
double itemTotal(double unitValue, double quantity, double discount, double surcharge);

/// LEFT JOIN of ITEMPREBASE as "IT": the value of the product in :P_CDPRECOBASE from the latest
/// validity start not after :P_DTVALIDADE.
std::string validBasePriceJoin(std::string_view productColumn);

/// Stored status of an order, or an empty text when the order does not exist.
std::string orderStatus(Store& store, const OrderKey& key);
/// orderStatus() with the header row locked until the caller's transaction ends, so that a save
/// and a close of one order take turns: the second waits, then reads the first one's result
/// (PostgreSQL's row lock; SQLite writers hold the database's write lock already).
std::string lockedOrderStatus(Store& store, const OrderKey& key);
/// " FOR UPDATE" where the engine locks the rows a SELECT reads (PostgreSQL); empty on SQLite.
std::string_view rowLockClause(const Store& store);

}  // namespace server::methods
