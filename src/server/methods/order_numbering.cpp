/*
 * Gives out ten-digit numbers per branch and two-digit child sequences per order. Order and
 * sales-order numbers share one path: a counter row of the branch is raised by one, compared with
 * the highest number stored, and moved past it when it lags behind. Child sequences use no
 * counter; they come from the sequences already stored under the parent's number. Each function
 * that hands out a number updates a row before reading, so it needs the caller's open transaction
 * to hold that row until the commit.
 */
#include "server/methods/order_numbering.h"

#include "rpc/errors.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace server::methods {
namespace {

// Text that is not all digits counts as 0, and so does a number too large for 64 bits, because
// from_chars then leaves the variable untouched. "0000000042" gives 42.
std::int64_t numberOf(std::string_view text)
{
    std::int64_t number = 0;
    if (!isDigits(text))
        return 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// The leading zeros make text order equal numeric order, which the ORDER BY ... DESC queries below
// depend on: "0000000009" sorts before "0000000010", while "9" would sort after "10".
std::string tenDigits(std::int64_t number)
{
    char text[24];
    std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(number));
    return text;
}

/// `highestInUse` selects the highest number already stored for :P_CDFILIAL (through the key's
/// index: the last entry, not a scan of the branch).
std::string nextCounter(Store& store, std::string_view branch, std::string_view counter,
                        std::string_view highestInUse)
{
    const SqlParams params{{"P_CDFILIAL", data::Value(branch)}, {"P_NMCONTADOR", data::Value(counter)}};
    // The first number of a branch finds no counter row; this creates it at 0 and leaves an
    // existing one as it is, so the UPDATE below has a row to raise and lock.
    store.execCount("INSERT INTO CONTADOR (CDFILIAL, NMCONTADOR, NRULTIMO) "
                    "VALUES (:P_CDFILIAL, :P_NMCONTADOR, 0) ON CONFLICT DO NOTHING",
                    params);
    store.execCount("UPDATE CONTADOR SET NRULTIMO = NRULTIMO + 1 "
                    "WHERE CDFILIAL = :P_CDFILIAL AND NMCONTADOR = :P_NMCONTADOR",
                    params);
    std::int64_t next = store.scalar("SELECT NRULTIMO FROM CONTADOR "
                                     "WHERE CDFILIAL = :P_CDFILIAL AND NMCONTADOR = :P_NMCONTADOR",
                                     params)
                            ->toInteger();
    const auto highest = store.scalar(highestInUse, {{"P_CDFILIAL", data::Value(branch)}});
    const std::int64_t inUse = highest ? numberOf(highest->toString()) : 0;
    // Numbers stored without passing through the counter push it forward. With NRULTIMO raised
    // from 41 to 42 and "0000000050" in use, next becomes 51 and is written back; with
    // "0000000041" in use, 42 stands.
    if (next <= inUse) {
        next = inUse + 1;
        SqlParams update = params;
        update.emplace_back("P_NRULTIMO", data::Value(next));
        store.execCount("UPDATE CONTADOR SET NRULTIMO = :P_NRULTIMO "
                        "WHERE CDFILIAL = :P_CDFILIAL AND NMCONTADOR = :P_NMCONTADOR",
                        update);
    }
    if (next > 9999999999)
        throw rpc::BusinessError("Numeração esgotada para a filial " + std::string(branch) + ".");
    return tenDigits(next);
}

}  // namespace

std::string nextOrderNumber(Store& store, std::string_view branch)
{
    return nextCounter(store, branch, "ORCAEVENTO",
                       "SELECT NRORCAEVENTO FROM ORCAEVENTO WHERE CDFILIAL = :P_CDFILIAL"
                       " ORDER BY NRORCAEVENTO DESC LIMIT 1");
}

bool handedOutOrderNumber(Store& store, std::string_view branch, std::string_view number)
{
    if (number.size() != 10 || !isDigits(number))
        return false;
    const auto last = store.scalar("SELECT NRULTIMO FROM CONTADOR WHERE CDFILIAL = :P_CDFILIAL AND NMCONTADOR = 'ORCAEVENTO'",
                                   {{"P_CDFILIAL", data::Value(branch)}});
    // A branch without a counter row has been given no number yet, so the answer is false. With
    // NRULTIMO at 42, "0000000042" passes and "0000000043" does not.
    return last && !last->isNull() && numberOf(number) <= last->toInteger();
}

std::string nextSalesOrderNumber(Store& store, std::string_view branch)
{
    return nextCounter(store, branch, "PEDIDO",
                       "SELECT NRPEDIDO FROM PEDIDO WHERE CDFILIAL = :P_CDFILIAL ORDER BY NRPEDIDO DESC LIMIT 1");
}

std::string nextChildSequence(Store& store, std::string_view branch, std::string_view number)
{
    const SqlParams params{{"P_CDFILIAL", data::Value(branch)}, {"P_NRORCAEVENTO", data::Value(number)}};
    // Touching the parent row takes its lock, so two children of one order wait for each other.
    const int parents = store.execCount("UPDATE ORCAEVENTO SET NRSEQORCAEVE = NRSEQORCAEVE "
                                        "WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO "
                                        "AND NRSEQORCAEVE = '00'",
                                        params);
    if (parents == 0)
        throw rpc::BusinessError("Encomenda principal " + std::string(number) + " não cadastrada.");
    auto sequences = store.exec("SELECT NRSEQORCAEVE FROM ORCAEVENTO "
                                "WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO",
                                params);
    // The parent's own "00" counts as 0, so the first child gets "01". Gaps are not refilled:
    // "00", "01" and "03" lead to "04".
    std::int64_t highest = 0;
    while (sequences.next())
        highest = std::max(highest, numberOf(sequences.value(0).toString().toStdString()));
    if (highest >= 99)
        throw rpc::BusinessError("Não há sequência livre para a encomenda " + std::string(number) + ".");
    char text[4];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(highest + 1));
    return text;
}

}  // namespace server::methods
