// GetCapacidadeDias over the demo data: each day's capacity and booked quantity, in agreement
// with GetParamOre's balance day by day, and the ranges it refuses.

#include "order_test_support.h"

#include <QDate>

namespace server::testing {
namespace {

// Asks GetCapacidadeDias for a span of days and checks the packet row by row, where a row's index
// is its distance from the first day. Dates are offsets from the current day, matching demo orders
// that are placed relative to today. Expected values come first from a fixed table, then from
// GetParamOre, which must give the same balance for the same day and excluded order. The last test
// covers the refused arguments and the longest span still answered.
class CapacityDaysTest : public OrderServerTest {
protected:
    // Calendar arithmetic is left to QDate, so offsets may be negative or cross a month or year.
    // The result is a valid date, hence the unchecked dereference.
    static data::Date dayFromToday(int days)
    {
        const QDate day = QDate::currentDate().addDays(days);
        return *data::Date::fromYmd(day.year(), day.month(), day.day());
    }
    // Both ends are included. The number and sequence name an order whose quantities are left out;
    // an empty number leaves none out.
    data::DataPacket days(const char* product, int from, int to, const char* number = "", const char* sequence = "")
    {
        return result("GetCapacidadeDias", {"0001", product, dayFromToday(from), dayFromToday(to), number, sequence})
            .asPacket();
    }
};

// Forty days, wide enough to hold the ended order on day -20 and the last delivery on day +12, and
// below the 62-day limit.
constexpr int kFrom = -25, kTo = 14;

TEST_P(CapacityDaysTest, EachDayOfTheRangeWithItsCapacityAndWhatTheBranchsOrdersBook)
{
    struct Case {
        const char* name;
        const char* product;
        const char* excludedNumber;
        // Without a value the QTCAPACDIA column must be null, which is different from a capacity
        // of 0.
        std::optional<double> capacity;
        std::map<int, double> booked;  ///< day from today -> quantity; 0 elsewhere
    };
    // Order 1 (pending) delivers 4 of 1001 on day +5; order 4 (ended, status 7) 10 of 1001 on
    // day -20, which do not count; the closed order 3 and its pending child deliver 6 and 2 of
    // 1002 on day +10, order 5 (pending) 5 of 1002 and 1 of 2001 on day +12.
    const Case cases[] = {
        {"capacity_and_one_pending_order", "1001", "", 20.0, {{5, 4.0}}},
        {"the_order_being_entered_left_out", "1001", "0000000001", 20.0, {}},
        {"closed_and_pending_orders", "1002", "", 10.0, {{10, 8.0}, {12, 5.0}}},
        {"no_capacity_configured", "2001", "", std::nullopt, {{3, 2.0}, {7, 3.0}, {12, 1.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const data::DataPacket answer = days(c.product, kFrom, kTo, c.excludedNumber, "00");
        // 14 - (-25) + 1 = 40 rows. It is an ASSERT because the loop indexes rows by day.
        ASSERT_EQ(answer.rowCount(), static_cast<std::size_t>(kTo - kFrom + 1));
        for (int day = kFrom; day <= kTo; ++day) {
            // Day -25 is row 0 and day +5 is row 30.
            const std::size_t row = static_cast<std::size_t>(day - kFrom);
            EXPECT_EQ(answer.value(row, "DTDIA").toDate(), dayFromToday(day)) << day;
            EXPECT_EQ(answer.value(row, "QTCAPACDIA").isNull(), !c.capacity) << day;
            if (c.capacity) {
                EXPECT_DOUBLE_EQ(answer.value(row, "QTCAPACDIA").toDouble(), *c.capacity) << day;
            }
            const auto booked = c.booked.find(day);
            // A day missing from the map must read 0, not null. This is what proves that the ended
            // order's 10 of 1001 on day -20 (row 5) are not counted.
            EXPECT_DOUBLE_EQ(answer.value(row, "QTRESERVADA").toDouble(), booked == c.booked.end() ? 0.0 : booked->second)
                << day;
        }
    }
}

TEST_P(CapacityDaysTest, AgreesWithTheBalanceOfGetParamOreDayByDay)
{
    // A second pending order of 1001 on day +5 at another hour, saved through the server.
    const auto headers = loadOrders("0001", "1").at(0);
    // The header goes along as a modification without new values; the quantity comes from the
    // inserted item, which adds 1.5 of 1001 to order 1.
    const std::size_t first = *findRow(*headers, {{"NRORCAEVENTO", "0000000001"}});
    const auto items = loadOrders("0001", "1").at(1);
    ASSERT_FALSE(save(DeltaBuilder(headers->layout).modify(*headers, first, {}).variant(),
                      DeltaBuilder(items->layout)
                          .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000001"}, {"NRSEQORCAEVE", "00"},
                                   {"NRITEMORCEVE", "0000000009"}, {"CDPRODUTO", "1001"}, {"QTITEMORCEVE", 1.5},
                                   {"VRITEMORCEVE", 65.0}, {"IDITOREVPROD", "N"}, {"IDAPRPROENTR", "P"}})
                          .variant())
                     .error);
    // Orders 1 and 5 are excluded in turn, so the comparison also covers products that the
    // excluded order does not contain.
    for (const char* product : {"1001", "1002", "2001"})
        for (const char* excluded : {"", "0000000001", "0000000005"}) {
            SCOPED_TRACE(std::string(product) + " without " + excluded);
            const data::DataPacket answer = days(product, kFrom, kTo, excluded, "00");
            for (int day = kFrom; day <= kTo; ++day) {
                const std::size_t row = static_cast<std::size_t>(day - kFrom);
                // GetParamOre takes the product before the branch, the reverse of
                // GetCapacidadeDias. Element 0 of its answer is the balance.
                const rpc::Array balance = result("GetParamOre", {product, "0001", dayFromToday(day), "E", 0.0, excluded,
                                                                  "00", "", ""})
                                               .asArray();
                const data::Value capacity = answer.value(row, "QTCAPACDIA");
                // Both must be null together; the ASSERT guards the number conversions that
                // follow.
                ASSERT_EQ(balance.at(0).isNull(), capacity.isNull()) << day;
                if (!capacity.isNull()) {
                    // For 1001 on day +5 with nothing excluded this is 20 - 5.5 = 14.5; with order
                    // 1 excluded it is 20.
                    EXPECT_DOUBLE_EQ(balance.at(0).asDouble(),
                                     capacity.toDouble() - answer.value(row, "QTRESERVADA").toDouble())
                        << day;
                }
            }
        }
    // 4 + 1.5 = 5.5 shows that the saved item was really counted; the agreement above would hold
    // without it. Equal ends ask for a single day.
    EXPECT_DOUBLE_EQ(days("1001", 5, 5).value(0, "QTRESERVADA").toDouble(), 5.5);
}

TEST_P(CapacityDaysTest, RefusesARangeItCannotAnswer)
{
    const rpc::Variant today(dayFromToday(0));
    struct Case {
        const char* name;
        rpc::Array args;
    };
    // Days 0 to 62 make 63, one more than is answered. The product code has eleven characters, and
    // the last case sends five arguments instead of six.
    const Case cases[] = {
        {"end_before_start", {"0001", "1001", dayFromToday(3), dayFromToday(2), "", ""}},
        {"longer_than_two_months", {"0001", "1001", dayFromToday(0), dayFromToday(62), "", ""}},
        {"no_start", {"0001", "1001", nullptr, dayFromToday(2), "", ""}},
        {"product_code_too_long", {"0001", "10010010010", today, today, "", ""}},
        {"missing_argument", {"0001", "1001", today, today, ""}},
    };
    for (const auto& c : cases) {
        // Uses call() and not days(), since the status and error are wanted here and not a packet.
        const rpc::Answer answer = call("GetCapacidadeDias", c.args);
        EXPECT_EQ(answer.httpStatus, 400) << c.name;
        EXPECT_TRUE(answer.error) << c.name;
    }
    // The accepted side of the limit: days 0 to 61, both included, are 62 rows.
    EXPECT_EQ(days("1001", 0, 61).rowCount(), 62u) << "two months are answered";
}

INSTANTIATE_TEST_SUITE_P(Engines, CapacityDaysTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
