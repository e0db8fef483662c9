/*
 * Turns GetEncomenda's positional arguments into a checked filter, then into the WHERE text that
 * the list's queries share. fromArguments runs first and rejects bad input before any SQL exists.
 * where then adds a condition for each part that is filled and appends its bound value in the same
 * step, so placeholder names and parameters stay matched. The new client's name is the exception:
 * it adds just a null test here, and the caller matches its text on the fetched rows.
 */
#include "server/methods/order_filter.h"

#include "rpc/arg_reader.h"
#include "rpc/code_list.h"
#include "rpc/errors.h"
#include "server/methods/order_common.h"

#include <algorithm>

namespace server::methods {
namespace {

/// The screen cuts each list to its short texts' 255 characters.
constexpr std::size_t maxListLength = 255;
/// The statuses are the letters "1" to "8", each named at most once.
constexpr std::string_view statusLetters = "12345678";
constexpr std::size_t newClientNameLength = 50;

std::vector<std::string> codeList(const rpc::ArgReader& in, std::size_t index)
{
    return rpc::splitCodeList(in.text(index, maxListLength));
}

// Needs at least one code, since an empty list would give "IN ()"; where tests each list first.
// The number in a name is the count of parameters already bound, which grows with each append and
// so keeps names unique: with just the branch bound, two sellers become :F_V1 and :F_V2.
std::string inList(std::string_view column, const std::vector<std::string>& codes, std::string_view prefix,
                   SqlParams& params)
{
    std::string list;
    for (const auto& code : codes) {
        const std::string name = std::string(prefix) + std::to_string(params.size());
        list += (list.empty() ? ":" : ", :") + name;
        params.emplace_back(name, data::Value(code));
    }
    return std::string(column) + " IN (" + list + ")";
}

}  // namespace

OrderFilter OrderFilter::fromArguments(const rpc::Array& args)
{
    rpc::ArgReader in("GetEncomenda", args);
    in.expectCount(10);
    OrderFilter filter;
    filter.branch = in.text(0, widths::branch);
    filter.numberFrom = in.text(1, widths::number);
    filter.numberTo = in.text(2, widths::number);
    filter.deliveryFrom = in.date(3);
    filter.deliveryTo = in.date(4);
    filter.sellers = codeList(in, 5);
    filter.clients = codeList(in, 6);
    filter.products = codeList(in, 7);
    // Repeats are dropped and first-seen order is kept: "1151" gives "1" and "5". The error text
    // counts arguments from one, so index 8 is its argument 9.
    for (const char status : in.text(8, statusLetters.size())) {
        if (statusLetters.find(status) == std::string_view::npos)
            throw rpc::ArgumentError("argumento 9 de GetEncomenda: situação inválida");
        if (std::find(filter.statuses.begin(), filter.statuses.end(), std::string(1, status)) == filter.statuses.end())
            filter.statuses.emplace_back(1, status);
    }
    filter.newClientName = in.text(9, newClientNameLength);
    return filter;
}

std::string OrderFilter::where(SqlParams& params) const
{
    std::string sql = " WHERE O.CDFILIAL = :F_CDFILIAL";
    params.emplace_back("F_CDFILIAL", data::Value(branch));
    if (!numberFrom.empty()) {
        sql += " AND O.NRORCAEVENTO >= :F_NRDE";
        params.emplace_back("F_NRDE", data::Value(numberFrom));
    }
    if (!numberTo.empty()) {
        sql += " AND O.NRORCAEVENTO <= :F_NRATE";
        params.emplace_back("F_NRATE", data::Value(numberTo));
    }
    if (deliveryFrom) {
        sql += " AND O.DTHRENTROREV >= :F_DTDE";
        params.emplace_back("F_DTDE", data::Value(*data::DateTime::fromParts(*deliveryFrom, 0, 0)));
    }
    if (deliveryTo) {
        sql += " AND O.DTHRENTROREV < :F_DTATE";
        // The end is the midnight after the last day, exclusive, so a delivery at 23:59 on that
        // day still matches.
        params.emplace_back("F_DTATE", data::Value(*data::DateTime::fromParts(data::Date{deliveryTo->days + 1}, 0, 0)));
    }
    if (!sellers.empty())
        sql += " AND " + inList("O.CDVENDEDOR", sellers, "F_V", params);
    if (!clients.empty())
        sql += " AND " + inList("O.CDCLIENTE", clients, "F_C", params);
    // EXISTS tests for a matching item without joining it, so an order with three matching
    // products is still one header row, and the item query still returns all of its items.
    if (!products.empty())
        sql += " AND EXISTS (SELECT 1 FROM ITEMORCAEVEN FP WHERE FP.CDFILIAL = O.CDFILIAL "
               "AND FP.NRORCAEVENTO = O.NRORCAEVENTO AND FP.NRSEQORCAEVE = O.NRSEQORCAEVE AND " +
               inList("FP.CDPRODUTO", products, "F_P", params) + ")";
    if (!statuses.empty())
        sql += " AND " + inList("O.IDSITUORCEVE", statuses, "F_S", params);
    if (!newClientName.empty())
        sql += " AND O.NMCLIEORCEVE IS NOT NULL";
    return sql;
}

}  // namespace server::methods
