// GetCapacidadeDias: a product's days at a branch over a range of delivery days, for a chart
// beside the items: each day's capacity (null: none configured, no limit) and the quantity the
// branch's orders already book, by the rule of GetParamOre's balance (product_capacity.h).

#include "layouts/packets.h"
#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "server/method_registry.h"
#include "server/methods/order_common.h"
#include "server/methods/product_capacity.h"

namespace server::methods {
namespace {

/// Two months: more than a chart shows, and a bound on what one call reads.
constexpr int maxDays = 62;

data::Date requiredDay(const rpc::ArgReader& in, std::size_t index)
{
    const auto day = dayArgument(in, index);
    if (!day)
        throw rpc::ArgumentError("argumento " + std::to_string(index + 1) + " de GetCapacidadeDias: data não informada");
    return *day;
}

rpc::Variant getCapacidadeDias(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetCapacidadeDias", args);
    in.expectCount(6);
    const std::string branch = branchArgument(call, in, 0);
    const std::string product = codeArgument(in, 1, widths::product);
    const data::Date first = requiredDay(in, 2);
    const data::Date last = requiredDay(in, 3);
    if (last < first)
        throw rpc::ArgumentError("argumento 4 de GetCapacidadeDias: data final antes da inicial");
    if (last.days - first.days + 1 > maxDays)
        throw rpc::ArgumentError("argumento 4 de GetCapacidadeDias: período maior que " + std::to_string(maxDays) + " dias");
    const OrderKey excluded{branch, codeArgument(in, 4, widths::number), codeArgument(in, 5, widths::sequence)};

    const auto capacity = capacity::dailyCapacity(call.store, branch, product);
    const std::vector<double> booked = capacity::bookedPerDay(call.store, branch, product, first, last, excluded);
    data::DataPacket days(layouts::capacidadeDias().layout());
    days.rows.reserve(booked.size());
    for (std::size_t day = 0; day < booked.size(); ++day)
        days.addRow({data::Value(data::Date{first.days + static_cast<std::int32_t>(day)}),
                     capacity ? data::Value(*capacity) : data::Value(), data::Value(booked[day])});
    return rpc::Variant(std::move(days));
}

const HandlerFamily family([](MethodRegistry& registry) {
    registry.add(std::string(orderObject), "GetCapacidadeDias", getCapacidadeDias);
});

}  // namespace
}  // namespace server::methods
