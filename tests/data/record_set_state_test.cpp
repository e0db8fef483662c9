// States, events and their order, cursor moves and the rules of writing fields.
#include "record_set_fixture.h"

#include <gtest/gtest.h>

namespace data {
namespace {

using namespace testing_support;

// Starts each test from freshly loaded sample items and logs ten events by name. The handlers
// share one list, so the order across different events can be compared, not just how often one
// ran. They are attached after setData, so whatever the first load raises stays out of the log.
class RecordSetStateTest : public testing::Test {
protected:
    RecordSet rs{"cdsItemOrcaEven", itemFields()};
    std::vector<std::string> events;

    void SetUp() override
    {
        rs.setData(itemPacket(sampleItems()));
        // The outer lambda makes one handler per event name. The handler keeps the bare pointer,
        // which stays valid because string literals are passed in, and writes to the fixture's
        // list through this.
        auto record = [this](const char* name) { return [this, name](RecordSet&) { events.push_back(name); }; };
        rs.onNewRecord = record("newRecord");
        rs.beforeInsert = record("beforeInsert");
        rs.afterInsert = record("afterInsert");
        rs.beforeEdit = record("beforeEdit");
        rs.beforePost = record("beforePost");
        rs.afterPost = record("afterPost");
        rs.afterCancel = record("afterCancel");
        rs.beforeDelete = record("beforeDelete");
        rs.afterDelete = record("afterDelete");
        rs.afterScroll = record("afterScroll");
    }
};

// Compares the whole event list, so an extra, missing or swapped event fails a case just as a
// wrong final state does.
TEST_F(RecordSetStateTest, EventsRunInTheirOrderOfUse)
{
    struct Case {
        const char* name;
        std::function<void(RecordSet&)> action;
        std::vector<std::string> events;
        DataSetState state;
    };
    // An empty list means that the action must stay silent. Some rows join two calls to show what
    // the second one adds: a second edit() raises nothing, remove() during an insert ends in
    // afterCancel without the delete events, and next() during an edit posts before it scrolls. In
    // the last row the single afterScroll belongs to last(), which goes from row 0 to row 4;
    // next() adds none.
    const std::vector<Case> cases{
        {"append", [](RecordSet& r) { r.append(); }, {"beforeInsert", "newRecord", "afterInsert", "afterScroll"}, DataSetState::Insert},
        {"insert", [](RecordSet& r) { r.insert(); }, {"beforeInsert", "newRecord", "afterInsert", "afterScroll"}, DataSetState::Insert},
        {"edit", [](RecordSet& r) { r.edit(); }, {"beforeEdit"}, DataSetState::Edit},
        {"edit twice", [](RecordSet& r) { r.edit(); r.edit(); }, {"beforeEdit"}, DataSetState::Edit},
        {"edit and post", [](RecordSet& r) { r.edit(); r["NMPRODUTO"].setValue("X"); r.post(); }, {"beforeEdit", "beforePost", "afterPost"}, DataSetState::Browse},
        {"edit and cancel", [](RecordSet& r) { r.edit(); r.cancel(); }, {"beforeEdit", "afterCancel"}, DataSetState::Browse},
        {"append and cancel", [](RecordSet& r) { r.append(); r.cancel(); }, {"beforeInsert", "newRecord", "afterInsert", "afterScroll", "afterCancel"}, DataSetState::Browse},
        {"delete", [](RecordSet& r) { r.remove(); }, {"beforeDelete", "afterDelete", "afterScroll"}, DataSetState::Browse},
        {"delete while inserting cancels", [](RecordSet& r) { r.append(); r.remove(); }, {"beforeInsert", "newRecord", "afterInsert", "afterScroll", "afterCancel"}, DataSetState::Browse},
        {"move while editing posts first", [](RecordSet& r) { r.edit(); r.next(); }, {"beforeEdit", "beforePost", "afterPost", "afterScroll"}, DataSetState::Browse},
        {"post in browse does nothing", [](RecordSet& r) { r.post(); r.cancel(); }, {}, DataSetState::Browse},
        {"next at the end moves nowhere", [](RecordSet& r) { r.last(); r.next(); }, {"afterScroll"}, DataSetState::Browse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handlers are attached by now, so the reload comes before events.clear(); in the
        // other order its own events could end up in the case's list.
        rs.setData(itemPacket(sampleItems()));
        events.clear();
        c.action(rs);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(rs.state(), c.state);
    }
}

// A handler that throws must stop the operation before it has changed anything: state, row count,
// position, current value, change count and data all stay as they were, and no subscriber hears of
// it.
TEST_F(RecordSetStateTest, RaisingBeforeEventsCancelTheOperation)
{
    struct Case {
        const char* name;
        // A pointer to member lets the table name the handler to replace, so one loop serves all
        // the events.
        RecordSet::Event RecordSet::*event;
        std::function<void(RecordSet&)> prepare;
        std::function<void(RecordSet&)> action;
        DataSetState state;
    };
    // The state column is the one that prepare left behind, not a fixed Browse. A refused post
    // keeps the edit or insert open, and a refused delete during an edit keeps both the edit and
    // its unsaved "Novo". onNewRecord runs after beforeInsert, so a refusal there must still leave
    // no started row.
    const std::vector<Case> cases{
        {"before post of an edit", &RecordSet::beforePost, [](RecordSet& r) { r.next(); r.edit(); r["NMPRODUTO"].setValue("Novo"); },
         [](RecordSet& r) { r.post(); }, DataSetState::Edit},
        {"before post of an insert", &RecordSet::beforePost, [](RecordSet& r) { r.append(); r["NMPRODUTO"].setValue("Novo"); },
         [](RecordSet& r) { r.post(); }, DataSetState::Insert},
        {"before post through a move", &RecordSet::beforePost, [](RecordSet& r) { r.edit(); r["NMPRODUTO"].setValue("Novo"); },
         [](RecordSet& r) { r.next(); }, DataSetState::Edit},
        {"before delete", &RecordSet::beforeDelete, [](RecordSet& r) { r.next(); }, [](RecordSet& r) { r.remove(); }, DataSetState::Browse},
        {"before delete while editing", &RecordSet::beforeDelete, [](RecordSet& r) { r.edit(); r["NMPRODUTO"].setValue("Novo"); },
         [](RecordSet& r) { r.remove(); }, DataSetState::Edit},
        {"before insert", &RecordSet::beforeInsert, [](RecordSet&) {}, [](RecordSet& r) { r.append(); }, DataSetState::Browse},
        {"new record", &RecordSet::onNewRecord, [](RecordSet&) {}, [](RecordSet& r) { r.insert(); }, DataSetState::Browse},
        {"before edit", &RecordSet::beforeEdit, [](RecordSet&) {}, [](RecordSet& r) { r.edit(); }, DataSetState::Browse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordSet r("cds", itemFields());
        r.setData(itemPacket(sampleItems()));
        c.prepare(r);
        // The snapshots are taken after prepare, so its unsaved changes are part of what has to
        // survive. Subscribing comes later still, which keeps prepare's own notifications out of
        // the count.
        const auto before = r.data();
        const int count = r.recordCount();
        const int position = r.recNo();
        const std::string product = r["NMPRODUTO"].asString();
        const int changes = r.changeCount();
        int notifications = 0;
        r.subscribe([&](Notification, int, int) { ++notifications; });

        // The earlier handler is put back after the checks, so that the same action can be run
        // again without the refusal.
        const RecordSet::Event saved = r.*(c.event);
        r.*(c.event) = [](RecordSet&) { throw DataError("recusado"); };
        EXPECT_THROW(c.action(r), DataError);
        EXPECT_EQ(r.state(), c.state);
        EXPECT_EQ(r.recordCount(), count);
        EXPECT_EQ(r.recNo(), position);
        EXPECT_EQ(r["NMPRODUTO"].asString(), product);
        EXPECT_EQ(r.changeCount(), changes);
        EXPECT_EQ(r.data(), before);
        EXPECT_EQ(notifications, 0);

        // Detached again, the same operation goes through.
        r.*(c.event) = saved;
        EXPECT_NO_THROW(c.action(r));
    }
}

// Reaching the end does not move the cursor off the rows: recNo stays on a real row and eof()
// alone tells that a move went too far.
TEST_F(RecordSetStateTest, CursorMovesAndEnds)
{
    rs.afterScroll = nullptr;
    EXPECT_EQ(rs.recNo(), 0);
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    int seen = 0;
    // The fifth next() finds no row after row 4, so it sets eof and leaves recNo at 4. That is why
    // the prior() below lands on 3 and not on 4.
    for (rs.first(); !rs.eof(); rs.next())
        ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(rs.recNo(), 4);
    rs.prior();
    EXPECT_EQ(rs.recNo(), 3);
    rs.first();
    rs.prior();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.recNo(), 0);
    // A position past the end is brought back to the last row, here from 99 to 4.
    rs.moveTo(99);
    EXPECT_EQ(rs.recNo(), 4);
    EXPECT_EQ(rs["NMPRODUTO"].asString(), "Doce");

    // Without rows both ends are true at once and recNo is -1. Reading a field still works and
    // gives null, while remove() has nothing to act on and throws.
    RecordSet empty("vazio", itemFields());
    empty.createDataSet();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bof() && empty.eof());
    EXPECT_EQ(empty.recNo(), -1);
    EXPECT_TRUE(empty["NMPRODUTO"].isNull());
    EXPECT_THROW(empty.remove(), DataError);
}

TEST_F(RecordSetStateTest, WritingNeedsEditOrInsert)
{
    EXPECT_THROW(rs["NMPRODUTO"].setValue("X"), DataError);
    // Neither setData nor createDataSet was called, so the set has its fields but is not active;
    // reading a value and moving the cursor both throw.
    RecordSet closed("cdsFechado", itemFields());
    EXPECT_FALSE(closed.active());
    EXPECT_THROW((void)closed["NMPRODUTO"].value(), DataError);
    EXPECT_THROW(closed.first(), DataError);
    // Editing an empty record set inserts, as the platform does.
    RecordSet empty("vazio", itemFields());
    empty.createDataSet();
    empty.edit();
    EXPECT_EQ(empty.state(), DataSetState::Insert);
    // The row being inserted already counts, although it has not been posted.
    EXPECT_FALSE(empty.isEmpty());
}

TEST_F(RecordSetStateTest, InsertPlacesTheRowBeforeTheCurrentOne)
{
    rs.moveTo(2);
    // The new row takes index 2 and pushes "0000000003" to index 3. It counts and shows at its
    // place before the post, and posting does not move it.
    rs.insert();
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(rs.recordCount(), 6);
    rs["NRITEMORCEVE"].setValue("0000000099");
    EXPECT_EQ(visibleItems(rs)[2], "0000000099");
    rs.post();
    EXPECT_EQ(rs.recNo(), 2);
    const std::vector<std::string> expected{"0000000001", "0000000002", "0000000099", "0000000003", "0000000004",
                                            "0000000005"};
    EXPECT_EQ(visibleItems(rs), expected);
    const DataPacket all = rs.data();
    EXPECT_EQ(all.value(2, "NRITEMORCEVE"), Value("0000000099"));

    // Many inserts at one place keep their order.
    for (int i = 0; i < 40; ++i) {
        // Each insert at index 1 pushes the earlier ones down, so the newest comes first: "139" at
        // index 1, "100" at index 40, and the old second row at index 41.
        rs.moveTo(1);
        rs.insert();
        rs["NRITEMORCEVE"].setValue(std::to_string(100 + i));
        rs.post();
    }
    const auto items = visibleItems(rs);
    EXPECT_EQ(items[0], "0000000001");
    EXPECT_EQ(items[1], "139");
    EXPECT_EQ(items[40], "100");
    EXPECT_EQ(items[41], "0000000002");
}

// cancel() has to remember where the cursor stood before the append. It goes back to row 3, not to
// row 4 next to the dropped row.
TEST_F(RecordSetStateTest, CancelOfAnInsertReturnsToThePreviousRow)
{
    rs.moveTo(3);
    rs.append();
    EXPECT_EQ(rs.recNo(), 5);
    EXPECT_TRUE(rs.eof());
    rs.cancel();
    EXPECT_EQ(rs.recNo(), 3);
    EXPECT_EQ(rs.recordCount(), 5);
}

// After removing row 1, the next row moves up into index 1. Four rows remain, so last() is index
// 3; removing it leaves no row there and the cursor falls back to index 2.
TEST_F(RecordSetStateTest, DeleteKeepsThePositionOrTakesTheNewLast)
{
    rs.moveTo(1);
    rs.remove();
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(rs["NRITEMORCEVE"].asString(), "0000000003");
    rs.last();
    rs.remove();
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(rs["NRITEMORCEVE"].asString(), "0000000004");
    EXPECT_EQ(rs.recordCount(), 3);
}

TEST_F(RecordSetStateTest, ValuesAreConvertedCutAndPadded)
{
    rs.edit();
    // The cut falls after 20 characters, not bytes: ú and ê take two bytes each in UTF-8, and the
    // space at the cut is kept.
    rs["NMPRODUTO"].setValue("Crú de três camadas com cobertura");
    EXPECT_EQ(rs["NMPRODUTO"].asString(), "Crú de três camadas ");
    rs["NRSEQORCAEVE"].setValue("1");
    EXPECT_EQ(rs["NRSEQORCAEVE"].asString(), "1 ");
    rs["QTITEMORCEVE"].setValue("1.234,5");
    EXPECT_DOUBLE_EQ(rs["QTITEMORCEVE"].asFloat(), 1234.5);
    try {
        rs["QTITEMORCEVE"].setValue("abc");
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um valor numérico válido.");
    }
    // The failed write left the earlier 1234.5 in place and the edit open, so the post below still
    // succeeds.
    EXPECT_DOUBLE_EQ(rs["QTITEMORCEVE"].asFloat(), 1234.5);
    rs.post();
    EXPECT_EQ(rs.data().value(0, "NMPRODUTO"), Value("Crú de três camadas "));
}

}  // namespace
}  // namespace data
