// The rows of one key replaced by what the server stored, the others kept, the sort kept.
#include "record_set_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace data {
namespace {

using namespace testing_support;

// The fields in the order in which each drop key lists its values: the order number first, then
// its sequence. Both are text fields of itemFields(), and one order number can stand under several
// sequences, so 0000000002/00 and 0000000002/01 are different keys.
const char* orderKey = "NRORCAEVENTO;NRSEQORCAEVE";

/// The item numbers of all rows (filter ignored), in their order.
std::vector<std::string> allItems(const RecordSet& rs)
{
    // data() hands out the filtered-out rows too. A case narrowed to order 1 therefore still lists
    // six items here, while visibleItems() lists two.
    const DataPacket all = rs.data();
    std::vector<std::string> items;
    for (std::size_t i = 0; i < all.rowCount(); ++i)
        items.push_back(all.value(i, "NRITEMORCEVE").toString());
    return items;
}

// One replacement with the state it starts from and what it must leave. The drop keys need not
// have rows yet, as with the new order 0000000009/00, and an empty `stored` means that the key's
// rows just go.
struct Case {
    const char* name;
    std::function<void(RecordSet&)> before;  ///< filter, local edits
    std::vector<std::vector<std::string>> drop;
    std::vector<ItemRow> stored;
    std::vector<std::string> expectedAll;
    std::vector<std::string> expectedShown;
    std::string expectedCurrent;  ///< item of the current row after the replacement
};

// `lookups` counts the setFilter() calls, the one before the loop included: 1 sets the filter
// once, 3 repeats it twice with the same text.
void narrowTo(RecordSet& rs, const char* filter, int lookups)
{
    rs.setFilter(filter);
    rs.setFiltered(true);
    for (int i = 1; i < lookups; ++i)  // the second look-up builds the index
        rs.setFilter(filter);
}

// Runs each case on a record set of its own, then checks row order, filter, cursor, change log and
// events after one replaceKeyRows().
TEST(RecordSetKeyRowsTest, ReplacesOneKeysRowsWhereTheSortPutsThem)
{
    const std::vector<Case> cases{
        {"a changed order in the middle, unfiltered",
         [](RecordSet& rs) { rs.moveTo(4); },
         {{"0000000002", "00"}},
         {{"0000000002", "00", "0000000006", "Novo", 1, 1}, {"0000000002", "00", "0000000007", "Outro", 1, 1}},
         {"0000000001", "0000000002", "0000000006", "0000000007", "0000000004", "0000000005"},
         {"0000000001", "0000000002", "0000000006", "0000000007", "0000000004", "0000000005"},
         "0000000005"},
        {"the current row's order replaced: the cursor on its first new row",
         [](RecordSet& rs) { rs.moveTo(2); },
         {{"0000000002", "00"}},
         {{"0000000002", "00", "0000000006", "Novo", 1, 1}},
         {"0000000001", "0000000002", "0000000006", "0000000004", "0000000005"},
         {"0000000001", "0000000002", "0000000006", "0000000004", "0000000005"},
         "0000000006"},
        {"a changed order in the middle of rows in load order, narrowed to another order",
         [](RecordSet& rs) { narrowTo(rs, "NRORCAEVENTO = '0000000001' AND NRSEQORCAEVE = '00'", 1); },
         {{"0000000002", "00"}},
         {{"0000000002", "00", "0000000006", "Novo", 1, 1}, {"0000000002", "00", "0000000007", "Outro", 1, 1}},
         {"0000000001", "0000000002", "0000000006", "0000000007", "0000000004", "0000000005"},
         {"0000000001", "0000000002"},
         "0000000001"},
        {"a new order after the last, narrowed through the index",
         [](RecordSet& rs) { narrowTo(rs, "NRORCAEVENTO = '0000000009' AND NRSEQORCAEVE = '00'", 2); },
         {{"0000000009", "00"}},
         {{"0000000009", "00", "0000000008", "Novo", 1, 1}, {"0000000009", "00", "0000000009", "Outro", 1, 1}},
         {"0000000001", "0000000002", "0000000003", "0000000004", "0000000005", "0000000008", "0000000009"},
         {"0000000008", "0000000009"},
         "0000000008"},
        {"a new order typed in the middle (no number yet) goes to its sorted place",
         [](RecordSet& rs) {
             // The row is typed among those of order 1 and gets no order number. Item 99 is in
             // neither expected list, so the replacement must take it out and put the stored row
             // of order 4 after order 3, not where the typed row stood.
             rs.moveTo(1);
             rs.insert();
             rs["NRSEQORCAEVE"].setValue("00");
             rs["NRITEMORCEVE"].setValue("0000000099");
             rs.post();
             // Takes the typed row out of the change log, so that the later check for a change
             // count of 0 speaks of the replacement alone.
             rs.mergeChangeLog();
             narrowTo(rs, "NRORCAEVENTO = '0000000001' AND NRSEQORCAEVE = '00'", 1);
         },
         {{"0000000004", "00"}, {"", "00"}},
         {{"0000000004", "00", "0000000006", "Novo", 1, 1}},
         {"0000000001", "0000000002", "0000000003", "0000000004", "0000000005", "0000000006"},
         {"0000000001", "0000000002"},
         "0000000001"},
        {"a child order's local sequence replaced by the stored one, before the first",
         [](RecordSet& rs) {
             // The local row is appended last, but its order 0000000000 sorts before the others,
             // so the stored row must come out first. The cursor stood on the replaced row and has
             // to follow to item 6.
             rs.append();
             rs["NRORCAEVENTO"].setValue("0000000000");
             rs["NRSEQORCAEVE"].setValue("*");
             rs["NRITEMORCEVE"].setValue("0000000098");
             rs.post();
             rs.mergeChangeLog();
         },
         {{"0000000000", "*"}, {"0000000000", "01"}},
         {{"0000000000", "01", "0000000006", "Novo", 1, 1}},
         {"0000000006", "0000000001", "0000000002", "0000000003", "0000000004", "0000000005"},
         {"0000000006", "0000000001", "0000000002", "0000000003", "0000000004", "0000000005"},
         "0000000006"},
        {"an order the server no longer has goes",
         [](RecordSet& rs) { rs.moveTo(4); },
         {{"0000000003", "00"}},
         {},
         {"0000000001", "0000000002", "0000000003", "0000000004"},
         {"0000000001", "0000000002", "0000000003", "0000000004"},
         "0000000004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordSet rs("cdsItemOrcaEven", itemFields());
        rs.setData(itemPacket(sampleItems()));
        // Runs before the scroll hook is set, so the cursor moves and edits of the preparation are
        // not counted.
        c.before(rs);
        int scrolls = 0;
        rs.afterScroll = [&scrolls](RecordSet&) { ++scrolls; };
        // Returns the visible position of the first stored row, or -1 when there is none to show.
        // In the first case that is 2, the place of item 6.
        const int shown = rs.replaceKeyRows(orderKey, c.drop, itemPacket(c.stored));
        EXPECT_EQ(allItems(rs), c.expectedAll);
        EXPECT_EQ(visibleItems(rs), c.expectedShown);
        // Read through the current row, so this checks the cursor: on the same item if its row
        // stayed, otherwise on a new or neighbouring row.
        EXPECT_EQ(rs["NRITEMORCEVE"].asString(), c.expectedCurrent);
        EXPECT_EQ(rs.changeCount(), 0);
        // No scroll is reported even where the current row itself was replaced, as when item 3
        // gives way to item 6.
        EXPECT_EQ(scrolls, 0);
        if (c.stored.empty() || std::find(c.expectedShown.begin(), c.expectedShown.end(), c.stored.front().item) ==
                                    c.expectedShown.end())
            EXPECT_EQ(shown, -1);
        else
            EXPECT_EQ(visibleItems(rs).at(static_cast<std::size_t>(shown)), c.stored.front().item);
        // Narrowing again, by a scan and through the index, sees the new rows.
        rs.afterScroll = nullptr;
        rs.setFiltered(false);
        narrowTo(rs, "NRORCAEVENTO = '0000000002' AND NRSEQORCAEVE = '00'", 3);
        // Worked out from the unfiltered rows because each case leaves order 2 different: items 6
        // and 7 after the first case, item 3 after the last.
        std::vector<std::string> expectedTwo;
        const DataPacket all = rs.data();
        for (std::size_t i = 0; i < all.rowCount(); ++i)
            if (all.value(i, "NRORCAEVENTO").toString() == "0000000002" && all.value(i, "NRSEQORCAEVE").toString() == "00")
                expectedTwo.push_back(all.value(i, "NRITEMORCEVE").toString());
        EXPECT_EQ(visibleItems(rs), expectedTwo);
    }
}

// Both calls must throw before they touch a row: order 1 has two rows that a half-done replacement
// would lose.
TEST(RecordSetKeyRowsTest, RefusesAKeyOfOtherFields)
{
    RecordSet rs("cdsItemOrcaEven", itemFields());
    rs.setData(itemPacket(sampleItems()));
    // The second key field is the quantity, a float field, in place of a text one.
    EXPECT_THROW(rs.replaceKeyRows("NRORCAEVENTO;QTITEMORCEVE", {{"0000000001", "1"}}, itemPacket({})), DataError);
    // One value for a key of two fields.
    EXPECT_THROW(rs.replaceKeyRows(orderKey, {{"0000000001"}}, itemPacket({})), DataError);
    EXPECT_EQ(allItems(rs).size(), 5u);
}

}  // namespace
}  // namespace data
