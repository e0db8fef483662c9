/*
 * Normalises call arguments and builds the SQL pieces that order handlers share. Text arguments
 * lose their trailing blanks, the branch is checked against the session, and the three codes
 * become an OrderKey. Its params() supplies the bind values for the status queries here, so the
 * names there must match the placeholders in the SQL. Row locking depends on the store's engine.
 */
#include "server/methods/order_common.h"

#include <algorithm>
#include <cmath>

namespace server::methods {

SqlParams OrderKey::params() const
{
    return {{"P_CDFILIAL", data::Value(branch)},
            {"P_NRORCAEVENTO", data::Value(number)},
            {"P_NRSEQORCAEVE", data::Value(sequence)}};
}

std::string_view withoutPadding(std::string_view text)
{
    // Only trailing blanks go: "AB  " gives "AB", and an all-blank text ends empty. The result
    // points into the caller's storage.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string padCode(std::string_view code, std::size_t width)
{
    // With width 4, "7" becomes "0007"; "12345" is returned whole, never cut.
    if (code.empty() || code.size() >= width)
        return std::string(code);
    return std::string(width - code.size(), '0') + std::string(code);
}

std::string codeArgument(const rpc::ArgReader& in, std::size_t index, std::size_t width)
{
    return std::string(withoutPadding(in.text(index, width)));
}

std::string branchArgument(const Call& call, const rpc::ArgReader& in, std::size_t index)
{
    std::string branch = codeArgument(in, index, widths::branch);
    call.requireBranch(branch);
    return branch;
}

OrderKey orderKeyArguments(const Call& call, const rpc::ArgReader& in, std::size_t branch, std::size_t number,
                           std::size_t sequence)
{
    // Braced initialisers run left to right, so the branch is checked before the number and
    // sequence are read.
    return {branchArgument(call, in, branch), codeArgument(in, number, widths::number),
            codeArgument(in, sequence, widths::sequence)};
}

std::optional<data::Date> dayArgument(const rpc::ArgReader& in, std::size_t index)
{
    if (in.at(index).kind() == rpc::VariantKind::DateTime)
        return in.dateTime(index)->date();
    return in.date(index);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double roundToCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

double itemTotal(double unitValue, double quantity, double discount, double surcharge)
{
    // The unit value is rounded before multiplying: 1.006 times 100 gives 101.00, not 100.60.
    return roundToCents(roundToCents(unitValue) * quantity - discount + surcharge);
}

std::string validBasePriceJoin(std::string_view productColumn)
{
    // The column is spliced in as SQL text, so it must be a column expression of the caller's
    // query, not a value. A product with no valid price keeps its row, with IT's columns null.
    const std::string product(productColumn);
    return " LEFT JOIN ITEMPREBASE IT ON IT.CDPRECOBASE = :P_CDPRECOBASE AND IT.CDPRODUTO = " + product +
           " AND IT.DTINIVALIPB = (SELECT MAX(V.DTINIVALIPB) FROM ITEMPREBASE V"
           " WHERE V.CDPRECOBASE = :P_CDPRECOBASE AND V.CDPRODUTO = " + product +
           " AND V.DTINIVALIPB <= :P_DTVALIDADE)";
}

namespace {

constexpr std::string_view kOrderStatus = "SELECT IDSITUORCEVE FROM ORCAEVENTO WHERE CDFILIAL = :P_CDFILIAL "
                                          "AND NRORCAEVENTO = :P_NRORCAEVENTO AND NRSEQORCAEVE = :P_NRSEQORCAEVE";
constexpr std::string_view kLockedOrderStatus = "SELECT IDSITUORCEVE FROM ORCAEVENTO WHERE CDFILIAL = :P_CDFILIAL "
                                                "AND NRORCAEVENTO = :P_NRORCAEVENTO AND NRSEQORCAEVE = :P_NRSEQORCAEVE"
                                                " FOR UPDATE";

}  // namespace

std::string orderStatus(Store& store, const OrderKey& key)
{
    const auto status = store.scalar(kOrderStatus, key.params());
    return status ? status->toString() : std::string{};
}

std::string lockedOrderStatus(Store& store, const OrderKey& key)
{
    // Call this inside an open transaction: PostgreSQL otherwise releases the row lock as soon as
    // the statement ends.
    const auto status = store.scalar(store.engine() == Engine::Postgres ? kLockedOrderStatus : kOrderStatus, key.params());
    return status ? status->toString() : std::string{};
}

std::string_view rowLockClause(const Store& store)
{
    // The leading blank lets the clause be appended straight to a SELECT.
    return store.engine() == Engine::Postgres ? " FOR UPDATE" : "";
}

}  // namespace server::methods
