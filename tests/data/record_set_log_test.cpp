// Filter, locate, the change log and the equality index kept behind the filter.
#include "record_set_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace data {
namespace {

using namespace testing_support;

// In the sample rows the first text selects items 1 and 2, the second item 3 alone, as item 4 of
// the same order has sequence 01.
const char* orderOne = "NRORCAEVENTO = '0000000001' AND NRSEQORCAEVE = '00'";
const char* orderTwo = "NRORCAEVENTO = '0000000002' AND NRSEQORCAEVE = '00'";

// Checks what the filter shows against an independent scan of the same rows. data() hands out
// hidden rows as well, so scanned() can recompute the view with a freshly compiled filter, and
// expectViewMatchesScan() compares the two before and after the same filter text is set again.
class RecordSetLogTest : public testing::Test {
protected:
    RecordSet rs{"cdsItemOrcaEven", itemFields()};

    void SetUp() override { rs.setData(itemPacket(sampleItems())); }

    // What a full scan of all rows gives for the record set's filter.
    std::vector<std::string> scanned() const
    {
        const DataPacket all = rs.data();
        const Filter filter = Filter::compile(rs.filterText(), *all.layout);
        std::vector<std::string> items;
        for (std::size_t i = 0; i < all.rowCount(); ++i)
            if (!rs.filtered() || filter.matches(all.rows[i], *all.layout))
                items.push_back(all.value(i, "NRITEMORCEVE").toString());
        return items;
    }

    // Narrows to an order twice (the second look-up builds the index) and checks the view.
    void narrow(const char* filter)
    {
        rs.setFiltered(false);
        rs.setFilter(filter);
        rs.setFiltered(true);
        rs.setFilter(filter);
    }

    void expectViewMatchesScan(const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(visibleItems(rs), scanned());
        // Looking up again through the index gives the same.
        rs.setFilter(rs.filterText());
        EXPECT_EQ(visibleItems(rs), scanned());
    }
};

TEST_F(RecordSetLogTest, FilterNarrowsAndKeepsFlagAndTextThroughNewData)
{
    narrow(orderOne);
    EXPECT_EQ(visibleItems(rs), (std::vector<std::string>{"0000000001", "0000000002"}));
    rs.setFilter(orderTwo);
    EXPECT_EQ(visibleItems(rs), (std::vector<std::string>{"0000000003"}));
}

TEST_F(RecordSetLogTest, MalformedFilterChangesNothing)
{
    narrow(orderOne);
    // One text has an unclosed quote and the other names a field this layout lacks; both throw and
    // leave the filter in force as it was.
    EXPECT_THROW(rs.setFilter("NRORCAEVENTO = '1"), DataError);
    EXPECT_THROW(rs.setFilter("CDDEPTPEDORC = ''"), DataError);
    EXPECT_EQ(rs.filterText(), orderOne);
    EXPECT_EQ(visibleItems(rs).size(), 2u);

    int scrolls = 0;
    rs.afterScroll = [&](RecordSet&) { ++scrolls; };
    // New data keeps the flag and the text, so the view is narrowed to two rows at once, with a
    // single scroll.
    rs.setData(itemPacket(sampleItems()));
    EXPECT_TRUE(rs.filtered());
    EXPECT_EQ(rs.filterText(), orderOne);
    EXPECT_EQ(visibleItems(rs).size(), 2u);
    EXPECT_EQ(scrolls, 1);
    rs.setFiltered(false);
    EXPECT_EQ(rs.recordCount(), 5);
}

TEST_F(RecordSetLogTest, IndexFollowsEveryChange)
{
    narrow(orderOne);
    struct Step {
        const char* name;
        std::function<void(RecordSet&)> change;
    };
    // The steps build on each other and must stay in this order. With orderOne in force the first
    // two add items 10 and 11, and the third moves item 1 to order 2, so first() in the fourth
    // lands on item 2. Cancelling brings back the loaded rows. After the merge item 1 stays at
    // sequence 01, because the log that could undo it is empty.
    const std::vector<Step> steps{
        {"append into the order", [](RecordSet& r) {
             r.append();
             r["NRORCAEVENTO"].setValue("0000000001");
             r["NRSEQORCAEVE"].setValue("00");
             r["NRITEMORCEVE"].setValue("0000000010");
             r.post();
         }},
        {"append outside the order", [](RecordSet& r) {
             r.append();
             r["NRORCAEVENTO"].setValue("0000000002");
             r["NRSEQORCAEVE"].setValue("00");
             r["NRITEMORCEVE"].setValue("0000000011");
             r.post();
         }},
        {"edit a row out of the order", [](RecordSet& r) {
             r.first();
             r.edit();
             r["NRORCAEVENTO"].setValue("0000000002");
             r.post();
         }},
        {"delete a row of the order", [](RecordSet& r) {
             r.first();
             r.remove();
         }},
        {"cancel updates", [](RecordSet& r) { r.cancelUpdates(); }},
        {"edit and merge", [](RecordSet& r) {
             r.first();
             r.edit();
             r["NRSEQORCAEVE"].setValue("01");
             r.post();
             r.mergeChangeLog();
         }},
        {"cancel after merge restores nothing", [](RecordSet& r) { r.cancelUpdates(); }},
        {"new data", [](RecordSet& r) { r.setData(itemPacket(sampleItems())); }},
        {"copy of another", [](RecordSet& r) {
             // This set is destroyed when the step returns, so the checks that follow show that
             // the copy does not depend on its source staying alive.
             RecordSet other("outro", itemFields());
             auto rows = sampleItems();
             rows.push_back({"0000000001", "00", "0000000077", "Pão", 1, 1});
             other.setData(itemPacket(rows));
             r.copyFrom(other);
         }},
        {"unfiltered insert", [](RecordSet& r) {
             r.setFiltered(false);
             r.first();
             r.insert();
             r["NRORCAEVENTO"].setValue("0000000001");
             r["NRSEQORCAEVE"].setValue("00");
             r["NRITEMORCEVE"].setValue("0000000000");
             r.post();
             r.setFiltered(true);
         }},
    };
    for (const auto& step : steps) {
        step.change(rs);
        expectViewMatchesScan(step.name);
        // Ends on orderOne because the next step relies on first() finding a row of that order.
        for (const char* f : {orderTwo, orderOne}) {
            rs.setFilter(f);
            expectViewMatchesScan(f);
        }
    }
}

TEST_F(RecordSetLogTest, PostedRowLeavingTheFilterDisappears)
{
    narrow(orderOne);
    rs.first();
    rs.edit();
    // Item 1 leaves the view on post and item 2 moves up to position 0. The row of order 9 posted
    // next does not stay visible either. Both are hidden, not lost: five loaded and one added make
    // the 6 counted unfiltered.
    rs["NRSEQORCAEVE"].setValue("01");
    rs.post();
    EXPECT_EQ(visibleItems(rs), (std::vector<std::string>{"0000000002"}));
    EXPECT_EQ(rs.recNo(), 0);

    rs.append();
    rs["NRORCAEVENTO"].setValue("0000000009");
    rs.post();
    EXPECT_EQ(visibleItems(rs), (std::vector<std::string>{"0000000002"}));
    EXPECT_EQ(rs.recNo(), 0);
    rs.setFiltered(false);
    EXPECT_EQ(rs.recordCount(), 6);
}

TEST_F(RecordSetLogTest, ChangeLogKeepsOneEntryPerRow)
{
    const auto& layout = *rs.data().layout;
    // Modify row 1 twice: one entry, with the loaded values.
    rs.edit();
    // The quantity goes from the loaded 2 through 3 to 4; the entry must pair 2 with 4 and forget
    // the 3.
    rs["QTITEMORCEVE"].setValue(3.0);
    rs.post();
    rs.edit();
    rs["QTITEMORCEVE"].setValue(4.0);
    rs.post();
    // Insert then edit: still one insert.
    rs.append();
    rs["NRITEMORCEVE"].setValue("0000000006");
    rs.post();
    rs.edit();
    rs["NMPRODUTO"].setValue("Pudim");
    rs.post();
    // Insert then delete: no trace.
    rs.append();
    rs["NRITEMORCEVE"].setValue("0000000007");
    rs.post();
    rs.remove();
    // Modify then delete: a delete with the loaded values.
    rs.moveTo(1);
    rs.edit();
    // Position 1 is item 2, Torta. The delete must carry that name and not the one posted here.
    rs["NMPRODUTO"].setValue("Outra");
    rs.post();
    rs.remove();
    // Posting an unchanged row logs nothing.
    rs.moveTo(2);
    rs.edit();
    rs.post();

    // One modify, one insert and one delete; the row added and deleted again and the one posted
    // unchanged add nothing. An insert has no old row and a delete no new one.
    EXPECT_EQ(rs.changeCount(), 3);
    const Delta delta = rs.delta();
    ASSERT_EQ(delta.changes.size(), 3u);
    EXPECT_EQ(delta.changes[0].op, ChangeOp::Modify);
    // Column 4 of the stored layout is QTITEMORCEVE and column 3 is NMPRODUTO.
    EXPECT_DOUBLE_EQ(delta.changes[0].old.real(layout, 4), 2);
    EXPECT_DOUBLE_EQ(delta.changes[0].row.real(layout, 4), 4);
    EXPECT_EQ(delta.changes[1].op, ChangeOp::Insert);
    EXPECT_EQ(delta.changes[1].row.text(layout, 3), "Pudim");
    EXPECT_TRUE(delta.changes[1].old.empty());
    EXPECT_EQ(delta.changes[2].op, ChangeOp::Delete);
    EXPECT_EQ(delta.changes[2].old.text(layout, 3), "Torta");
    EXPECT_TRUE(delta.changes[2].row.empty());

    // Merging empties the log but keeps the rows: five loaded, one inserted and one deleted leave
    // 5.
    rs.mergeChangeLog();
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_TRUE(rs.delta().empty());
    EXPECT_EQ(rs.recordCount(), 5);
}

TEST_F(RecordSetLogTest, CancelUpdatesRestoresTheLoadedRows)
{
    const DataPacket loaded = rs.data();
    rs.moveTo(3);
    rs.edit();
    rs["NMPRODUTO"].setValue("Mudado");
    rs.post();
    rs.moveTo(1);
    rs.remove();
    rs.append();
    rs["NRITEMORCEVE"].setValue("0000000009");
    rs.post();
    rs.moveTo(2);  // the row of item 0000000004
    rs.edit();
    rs["QTITEMORCEVE"].setValue(9.0);  // left in edit: cancel updates cancels it too
    rs.cancelUpdates();
    EXPECT_EQ(rs.state(), DataSetState::Browse);
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_EQ(rs.data(), loaded);
    // The cursor stays on its row, now one place further down.
    EXPECT_EQ(rs["NRITEMORCEVE"].asString(), "0000000004");
    // With item 2 deleted, item 4 stood at position 2; the return of item 2 pushes it back to 3.
    EXPECT_EQ(rs.recNo(), 3);

    rs.last();
    rs.append();
    rs.post();
    rs.last();
    rs.cancelUpdates();  // its row is gone: the cursor keeps the position, now the last row
    EXPECT_EQ(rs.recNo(), 4);
}

TEST_F(RecordSetLogTest, UnloggedRecordSetsKeepNoChanges)
{
    rs.logChanges = false;
    rs.edit();
    rs["NMPRODUTO"].setValue("X");
    rs.post();
    rs.remove();
    EXPECT_EQ(rs.changeCount(), 0);
}

TEST_F(RecordSetLogTest, Locate)
{
    struct Case {
        const char* fields;
        std::vector<Value> values;
        LocateOptions options;
        bool found;
        int position;
    };
    // The first option ignores case and the second accepts part of the text: CRÚ finds Crú only
    // with the first, and tor finds Torta with both. The text 100 matches the numeric quantity
    // 100. VRTOTALITEM 7.5 is 5 x 1.5 on row 2, so calculated fields can be searched too.
    const std::vector<Case> cases{
        {"NRORCAEVENTO;NRSEQORCAEVE;NRITEMORCEVE", {Value("0000000002"), Value("01"), Value("0000000004")}, {}, true, 3},
        {"nrorcaevento;NRSEQORCAEVE", {Value("0000000002"), Value("00")}, {}, true, 2},
        {"NMPRODUTO", {Value("CRÚ")}, {true, false}, true, 2},
        {"NMPRODUTO", {Value("CRÚ")}, {}, false, 4},
        {"NMPRODUTO", {Value("tor")}, {true, true}, true, 1},
        {"NMPRODUTO", {Value("Nada")}, {true, false}, false, 4},
        {"QTITEMORCEVE", {Value("100")}, {}, true, 3},
        {"VRTOTALITEM", {Value(7.5)}, {}, true, 2},
    };
    rs.onCalcFields = [](RecordSet& r) { r["VRTOTALITEM"].setValue(r["QTITEMORCEVE"].asFloat() * r["VRITEMORCEVE"].asFloat()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Starts from the last row, 4, before scrolls are counted, so a failed search must stay at
        // 4 and count none.
        rs.last();
        int scrolls = 0;
        rs.afterScroll = [&](RecordSet&) { ++scrolls; };
        EXPECT_EQ(rs.locate(c.fields, c.values, c.options), c.found);
        EXPECT_EQ(rs.recNo(), c.position);
        EXPECT_EQ(scrolls, c.found ? 1 : 0);
        // The handler refers to this pass's local counter and must be gone before last() in the
        // next pass could call it.
        rs.afterScroll = nullptr;
    }
    // An unknown field, fewer values than fields, and text that is no number throw instead of
    // returning false.
    EXPECT_THROW(rs.locate("NADA", {Value("x")}), DataError);
    EXPECT_THROW(rs.locate("NRORCAEVENTO;NRSEQORCAEVE", {Value("x")}), DataError);
    EXPECT_THROW(rs.locate("QTITEMORCEVE", {Value("abc")}), DataError);
}

TEST_F(RecordSetLogTest, NextNumberOverAllRowsIgnoringTheFilter)
{
    narrow(orderTwo);
    // The view holds item 3 alone, yet the answer is 6, one above the highest number of the whole
    // set. With item 5 deleted it falls to 5, and the text abc is passed over. An empty set starts
    // at 1.
    EXPECT_EQ(rs.nextNumber("NRITEMORCEVE"), 6);
    rs.setFiltered(false);
    rs.last();
    rs.remove();
    EXPECT_EQ(rs.nextNumber("NRITEMORCEVE"), 5);
    rs.append();
    rs["NRITEMORCEVE"].setValue("abc");
    rs.post();
    EXPECT_EQ(rs.nextNumber("NRITEMORCEVE"), 5);

    RecordSet empty("vazio", itemFields());
    empty.createDataSet();
    EXPECT_EQ(empty.nextNumber("NRITEMORCEVE"), 1);
}

TEST_F(RecordSetLogTest, CopiesKeepTheirOwnRowsWhenEitherSideChanges)
{
    rs.moveTo(1);
    rs.remove();  // a row gone from the source before the copy
    RecordSet copy("cdsItemOrcaAux", itemFields());
    // Takes the remaining four rows but not the log: the source has one change here, the copy
    // none.
    copy.copyFrom(rs);
    EXPECT_EQ(copy.data(), rs.data());
    EXPECT_EQ(copy.changeCount(), 0);
    const DataPacket copied = copy.data();

    rs.first();
    rs.edit();
    rs["NMPRODUTO"].setValue("Mudado na origem");
    rs.post();
    rs.append();
    rs["NRITEMORCEVE"].setValue("0000000008");
    rs.post();
    EXPECT_EQ(copy.data(), copied);
    EXPECT_EQ(copy["NMPRODUTO"].asString(), "Bolo");

    const DataPacket source = rs.data();
    copy.last();
    copy.remove();
    copy.first();
    copy.edit();
    copy["NMPRODUTO"].setValue("Mudado na cópia");
    copy.post();
    EXPECT_EQ(rs.data(), source);
    // The copy had items 1, 3, 4 and 5; it deleted 5 and edited 1, which makes two changes and 5
    // the next number. The source still holds 5 and added 8, so its next is 9.
    EXPECT_EQ(copy.recordCount(), 3);
    EXPECT_EQ(copy.changeCount(), 2);
    EXPECT_EQ(copy.nextNumber("NRITEMORCEVE"), 5);
    EXPECT_EQ(rs.nextNumber("NRITEMORCEVE"), 9);
    // The source's own log is untouched by the copy.
    EXPECT_EQ(rs.changeCount(), 3);
    rs.cancelUpdates();
    EXPECT_EQ(rs.data(), itemPacket(sampleItems()));
}

TEST_F(RecordSetLogTest, DataFromAnotherLayoutIsTakenByName)
{
    DataPacket packet({textField("NMPRODUTO", 40), floatField("QTITEMORCEVE"), textField("EXTRA", 5),
                       textField("NRSEQORCAEVE", 2)});
    packet.addRow({Value("Um nome que passa de vinte letras"), Value(2.0), Value("x"), Value("1")});
    rs.setData(std::move(packet));
    EXPECT_EQ(rs.recordCount(), 1);
    // Cut to the 20 characters of this set's own NMPRODUTO, though the packet allowed 40. The
    // sequence 1 is padded to its fixed width, a column the packet lacks becomes null, and EXTRA
    // is dropped.
    EXPECT_EQ(rs["NMPRODUTO"].asString(), "Um nome que passa de");
    EXPECT_EQ(rs["NRSEQORCAEVE"].asString(), "1 ");
    EXPECT_TRUE(rs["NRORCAEVENTO"].isNull());
    EXPECT_EQ(rs.findField("EXTRA"), nullptr);

    // A set with no fields of its own takes them from the packet, here six, or from the source of
    // a copy, calculated ones included.
    RecordSet bare("semCampos");
    bare.setData(itemPacket(sampleItems()));
    EXPECT_EQ(bare.fieldCount(), 6u);
    EXPECT_EQ(bare.recordCount(), 5);

    RecordSet copy("copia");
    copy.copyFrom(rs);
    EXPECT_EQ(copy.fieldCount(), rs.fieldCount());
    EXPECT_TRUE(copy.field("VRTOTALITEM").def().calculated);
    EXPECT_EQ(copy.data(), rs.data());
}

}  // namespace
}  // namespace data
