#include "server/methods/product_capacity.h"

#include "data/field_def.h"

namespace server::methods::capacity {

std::optional<double> dailyCapacity(Store& store, const std::string& branch, const std::string& product)
{
    const auto capacity = store.scalar(
        "SELECT QTCAPACDIA FROM CAPACPRODFIL WHERE CDFILIAL = :P_CDFILIAL AND CDPRODUTO = :P_CDPRODUTO",
        {{"P_CDFILIAL", data::Value(branch)}, {"P_CDPRODUTO", data::Value(product)}});
    if (!capacity || capacity->isNull())
        return std::nullopt;
    return capacity->toDouble();
}

std::vector<double> bookedPerDay(Store& store, const std::string& branch, const std::string& product, data::Date first,
                                 data::Date last, const OrderKey& excluded)
{
    std::vector<double> booked(last.days >= first.days ? static_cast<std::size_t>(last.days - first.days + 1) : 0, 0.0);
    if (booked.empty())
        return booked;
    const data::DataPacket moments = store.select(
        std::string(bookedPerMomentSql),
        {{"P_CDFILIAL", data::Value(branch)},
         {"P_CDPRODUTO", data::Value(product)},
         {"P_DTDE", data::Value(*data::DateTime::fromParts(first, 0, 0))},
         {"P_DTATE", data::Value(*data::DateTime::fromParts(data::Date{last.days + 1}, 0, 0))},
         {"P_NRORCAEVENTO", data::Value(excluded.number)},
         {"P_NRSEQORCAEVE", data::Value(excluded.sequence)}},
        data::FieldDefs{data::dateTimeField("DTHRENTROREV"), data::floatField("QTITEMORCEVE")});
    for (std::size_t row = 0; row < moments.rowCount(); ++row) {
        const auto moment = moments.value(row, "DTHRENTROREV").toDateTime();
        const data::Value quantity = moments.value(row, "QTITEMORCEVE");
        if (!moment || quantity.isNull())
            continue;
        const int day = moment->date().days - first.days;
        if (day >= 0 && day < static_cast<int>(booked.size()))
            booked[static_cast<std::size_t>(day)] += quantity.toDouble();
    }
    return booked;
}

}  // namespace server::methods::capacity
