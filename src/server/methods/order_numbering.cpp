#include "server/methods/order_numbering.h"

#include "rpc/errors.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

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

constexpr std::int64_t kLastNumber = 9999999999;

constexpr std::string_view kHighestOrderInUse = "SELECT NRORCAEVENTO FROM ORCAEVENTO WHERE CDFILIAL = :P_CDFILIAL"
                                                " ORDER BY NRORCAEVENTO DESC LIMIT 1";

[[noreturn]] void exhausted(std::string_view branch)
{
    throw rpc::BusinessError("Numeração esgotada para a filial " + std::string(branch) + ".");
}

/// The numbers of one branch a store reserved for one session and has not handed out yet:
/// next..last.
struct Block {
    std::mutex reserving;  ///< held across a reservation, so that one thread reserves at a time
    std::mutex taking;     ///< held only while next and last are read or moved, never across SQL
    std::int64_t next = 1;
    std::int64_t last = 0;
};

/// Blocks by (store, branch, session); an entry stays while a caller holds it. Blocks used up go
/// when many sessions have come, so that the map stays as small as the sessions at work.
std::shared_ptr<Block> blockOf(const Store& store, std::string_view branch, std::string_view session)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::uint64_t, std::string, std::string>, std::shared_ptr<Block>> blocks;
    constexpr std::size_t manySessions = 1000;
    std::lock_guard lock(mutex);
    if (blocks.size() > manySessions)
        std::erase_if(blocks, [](const auto& entry) {
            const std::lock_guard taking(entry.second->taking);
            return entry.second.use_count() == 1 && entry.second->next > entry.second->last;
        });
    auto& block = blocks[{store.instanceId(), std::string(branch), std::string(session)}];
    if (!block)
        block = std::make_shared<Block>();
    return block;
}

/// Moves a counter of the branch `step` numbers ahead, and past the highest number stored
/// (`highestInUse` selects it for :P_CDFILIAL through the key's index, should rows have come in
/// another way), in the caller's transaction; gives the counter's new last number.
std::int64_t advanceCounter(Store& store, std::string_view branch, std::string_view counter,
                            std::string_view highestInUse, std::int64_t step)
{
    const SqlParams params{{"P_CDFILIAL", data::Value(branch)}, {"P_NMCONTADOR", data::Value(counter)},
                           {"P_NRPASSO", data::Value(step)}};
    store.execCount("INSERT INTO CONTADOR (CDFILIAL, NMCONTADOR, NRULTIMO) "
                    "VALUES (:P_CDFILIAL, :P_NMCONTADOR, 0) ON CONFLICT DO NOTHING",
                    params);
    std::int64_t last = store.scalar("UPDATE CONTADOR SET NRULTIMO = NRULTIMO + :P_NRPASSO "
                                     "WHERE CDFILIAL = :P_CDFILIAL AND NMCONTADOR = :P_NMCONTADOR RETURNING NRULTIMO",
                                     params)
                            ->toInteger();
    const auto highest = store.scalar(highestInUse, {{"P_CDFILIAL", data::Value(branch)}});
    const std::int64_t inUse = highest ? numberOf(highest->toString()) : 0;
    if (last - step < inUse) {
        last = inUse + step;
        SqlParams update = params;
        update.emplace_back("P_NRULTIMO", data::Value(last));
        store.execCount("UPDATE CONTADOR SET NRULTIMO = :P_NRULTIMO "
                        "WHERE CDFILIAL = :P_CDFILIAL AND NMCONTADOR = :P_NMCONTADOR",
                        update);
    }
    // Refused before the caller commits, so that asking again does not move the counter further.
    if (last - step + 1 > kLastNumber)
        exhausted(branch);
    return last;
}

/// Reserves the next block of order numbers for a session in a transaction of its own, bound to
/// it in NUMENCSESSAO; gives its last number. The bindings of ended sessions go at the same time.
std::int64_t reserveBlock(Store& store, std::string_view branch, std::string_view session)
{
    Transaction transaction(store);
    const std::int64_t last = advanceCounter(store, branch, "ORCAEVENTO", kHighestOrderInUse, orderNumberBlock);
    if (!session.empty()) {
        store.execCount("DELETE FROM NUMENCSESSAO WHERE CDFILIAL = :P_CDFILIAL AND CDTOKENHASH NOT IN"
                        " (SELECT CDTOKENHASH FROM SESSAOSERV)",
                        {{"P_CDFILIAL", data::Value(branch)}});
        store.execCount("INSERT INTO NUMENCSESSAO (CDFILIAL, NRINICIAL, NRFINAL, CDTOKENHASH)"
                        " VALUES (:P_CDFILIAL, :NRINICIAL, :NRFINAL, :HASH)",
                        {{"P_CDFILIAL", data::Value(branch)}, {"NRINICIAL", data::Value(last - orderNumberBlock + 1)},
                         {"NRFINAL", data::Value(last)}, {"HASH", data::Value(session)}});
    }
    transaction.commit();
    return last;
}

/// The next number of the block, if it holds one.
std::optional<std::int64_t> takeFrom(Block& block)
{
    std::lock_guard lock(block.taking);
    if (block.next > block.last)
        return std::nullopt;
    return block.next++;
}

}  // namespace

std::string handOutOrderNumber(Store& store, std::string_view branch, std::string_view session)
{
    // Inside a call's own transaction (a remembered call) a block could be cached and then
    // rolled back, and its numbers handed out twice: one number is taken in that transaction.
    if (store.inTransaction())
        return tenDigits(advanceCounter(store, branch, "ORCAEVENTO", kHighestOrderInUse, 1));
    const std::shared_ptr<Block> block = blockOf(store, branch, session);
    if (const auto number = takeFrom(*block))
        return tenDigits(*number);
    std::lock_guard reserving(block->reserving);
    // Another thread may have reserved while this one waited.
    if (const auto number = takeFrom(*block))
        return tenDigits(*number);
    const std::int64_t last = reserveBlock(store, branch, session);
    const std::int64_t first = last - orderNumberBlock + 1;
    std::lock_guard taking(block->taking);
    block->next = first + 1;
    block->last = std::min(last, kLastNumber);
    return tenDigits(first);
}

bool heldBack(Store& store, std::string_view branch, std::string_view number, std::string_view session)
{
    const std::int64_t asked = numberOf(number);
    const std::shared_ptr<Block> block = blockOf(store, branch, session);
    std::lock_guard lock(block->taking);
    return asked >= block->next && asked <= block->last;
}

bool handedOutTo(Store& store, std::string_view branch, std::string_view number, std::string_view session)
{
    if (number.size() != 10 || !isDigits(number) || heldBack(store, branch, number, session))
        return false;
    return store
        .scalar("SELECT 1 FROM NUMENCSESSAO WHERE CDFILIAL = :P_CDFILIAL AND CDTOKENHASH = :HASH"
                " AND NRINICIAL <= :NUMERO AND NRFINAL >= :NUMERO",
                {{"P_CDFILIAL", data::Value(branch)}, {"HASH", data::Value(session)}, {"NUMERO", data::Value(numberOf(number))}})
        .has_value();
}

std::string nextSalesOrderNumber(Store& store, std::string_view branch)
{
    return tenDigits(advanceCounter(store, branch, "PEDIDO",
                                    "SELECT NRPEDIDO FROM PEDIDO WHERE CDFILIAL = :P_CDFILIAL ORDER BY NRPEDIDO DESC LIMIT 1", 1));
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
