#pragma once
// A product's daily capacity at a branch and what the branch's orders already book of it: one
// rule for the balance GetParamOre gives an item and the days GetCapacidadeDias lists, so that
// both always agree. Booked is the quantity of the product in the branch's orders of status 1,
// 2 or 3 (pending, closed, finished) delivering that day; the order being entered does not
// count itself.

#include "data/value.h"
#include "server/methods/order_common.h"
#include "server/store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::methods::capacity {

/// The booked quantity per delivery moment of a range, as bookedPerDay runs it (and the
/// benchmark's floor beside it): :P_CDFILIAL, :P_DTDE and :P_DTATE (the range, end excluded),
/// :P_CDPRODUTO, then the order left out, :P_NRORCAEVENTO and :P_NRSEQORCAEVE. A moment is the
/// same text or timestamp on both engines, so the database sums per moment and the caller per day.
inline constexpr std::string_view bookedPerMomentSql =
    "SELECT O.DTHRENTROREV AS DTHRENTROREV, SUM(I.QTITEMORCEVE) AS QTITEMORCEVE FROM ORCAEVENTO O"
    " JOIN ITEMORCAEVEN I ON I.CDFILIAL = O.CDFILIAL AND I.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND I.NRSEQORCAEVE = O.NRSEQORCAEVE"
    " WHERE O.CDFILIAL = :P_CDFILIAL AND O.DTHRENTROREV >= :P_DTDE AND O.DTHRENTROREV < :P_DTATE"
    " AND O.IDSITUORCEVE IN ('1', '2', '3') AND I.CDPRODUTO = :P_CDPRODUTO"
    " AND NOT (O.NRORCAEVENTO = :P_NRORCAEVENTO AND O.NRSEQORCAEVE = :P_NRSEQORCAEVE)"
    " GROUP BY O.DTHRENTROREV ORDER BY O.DTHRENTROREV";

/// The product's daily capacity at the branch, or nullopt when none is configured (no limit).
std::optional<double> dailyCapacity(Store& store, const std::string& branch, const std::string& product);

/// The quantity of the product booked at the branch on each day from `first` to `last` (whole
/// days, inclusive; one entry per day, 0 where nothing is booked), leaving out the order
/// `excluded` (its number and sequence; an empty number leaves out nothing). One statement over
/// the range, through the index of the branch's delivery moments.
std::vector<double> bookedPerDay(Store& store, const std::string& branch, const std::string& product, data::Date first,
                                 data::Date last, const OrderKey& excluded);

}  // namespace server::methods::capacity
