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
#include <vector>

namespace server::methods::capacity {

/// The product's daily capacity at the branch, or nullopt when none is configured (no limit).
std::optional<double> dailyCapacity(Store& store, const std::string& branch, const std::string& product);

/// The quantity of the product booked at the branch on each day from `first` to `last` (whole
/// days, inclusive; one entry per day, 0 where nothing is booked), leaving out the order
/// `excluded` (its number and sequence; an empty number leaves out nothing). One statement over
/// the range, through the index of the branch's delivery moments.
std::vector<double> bookedPerDay(Store& store, const std::string& branch, const std::string& product, data::Date first,
                                 data::Date last, const OrderKey& excluded);

}  // namespace server::methods::capacity
