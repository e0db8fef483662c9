// SetEncomenda and SetObservacoes: new parent and child orders with their dependent rows, changes
// and deletions found again after a reload, the optimistic conflict between two sessions, and
// refused calls that leave nothing behind.

#include "order_test_support.h"

namespace server::testing {
namespace {

// Keeps the order packets as a client would after loading them. Deltas for changes and deletions
// are built from these rows, so they carry the values as loaded, and that is what the conflict
// checks rely on.
class OrderSaveTest : public OrderServerTest {
protected:
    // The base class must be set up first, because reload already calls the server.
    void SetUp() override
    {
        OrderServerTest::SetUp();
        reload();
    }
    // Points the members at newly loaded packets. A pointer copied earlier still holds the old
    // rows, which the tests use as stale data. Row indexes found before a reload do not fit the
    // new packets and must be looked up again.
    void reload()
    {
        auto packets = loadOrders("0001");
        headers = packets[0];
        items = packets[1];
        external = packets[2];
        internal = packets[5];
    }
    // An empty number asks the save to number the order, and the sequence "*" asks for the next
    // child sequence; "00" is the parent. The status is "1", pending. The operator 000000000077 is
    // not the session's, so a test can see it being replaced.
    Fields newHeader(const std::string& number, const std::string& sequence) const
    {
        return {{"CDFILIAL", "0001"},        {"NRORCAEVENTO", number},      {"NRSEQORCAEVE", sequence},
                {"DTHRENTROREV", momentFromToday(4, 12)}, {"IDSITUORCEVE", "1"}, {"IDTPORCAEVEN", "E"},
                {"CDVENDEDOR", "0001"},      {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"},
                {"CDEMPRESAORCA", "01"},     {"IDENDENTOREV", "P"},         {"CDPRECOBASE", "01"},
                {"CDOPEINCOREV", "000000000077"}, {"DTINCLORCEVE", momentFromToday(0, 9)}};
    }
    // Number and sequence must match the header sent in the same save, including the placeholders
    // "" and "*", for the item to end up under the order the server numbers.
    Fields newItem(const std::string& number, const std::string& sequence, const std::string& item,
                   const std::string& product, double quantity) const
    {
        return {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", sequence},
                {"NRITEMORCEVE", item}, {"CDPRODUTO", product},  {"QTITEMORCEVE", quantity},
                {"VRITEMORCEVE", 65.0}, {"IDAPRPROENTR", "P"},   {"IDITOREVPROD", "N"}};
    }
    // A missing row is recorded as a failure but does not stop the test, since ASSERT cannot be
    // used in a function that returns a value. Index 0 is then returned, so later failures may
    // merely follow from this one.
    std::size_t row(const rpc::PacketPtr& packet, const std::string& number, const std::string& sequence = "00")
    {
        const auto found = findRow(*packet, {{"NRORCAEVENTO", number}, {"NRSEQORCAEVE", sequence}});
        EXPECT_TRUE(found) << number << "/" << sequence;
        return found.value_or(0);
    }

    rpc::PacketPtr headers, items, external, internal;
};

TEST_P(OrderSaveTest, NewParentOrderStampsItsNumberOnEveryDependentRow)
{
    // No row carries a number: the header and the rows of the four other deltas have it empty, and
    // the save must put one and the same number into them.
    const rpc::Answer saved = save(
        DeltaBuilder(headers->layout).insert(newHeader("", "00")).variant(),
        DeltaBuilder(items->layout).insert(newItem("", "00", "0000000001", "1001", 2)).insert(newItem("", "00", "0000000002", "1002", 3)).variant(),
        DeltaBuilder(external->layout).insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", ""}, {"NRSEQORCAEVE", "00"}, {"TXOBSEXTOREV", "Entregar cedo"}}).variant(),
        DeltaBuilder(internal->layout).insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", ""}, {"NRSEQORCAEVE", "00"}, {"CDDEPTO", "001"}, {"TXOBSINTOREV", "Sem açúcar"}}).variant(),
        {}, {},
        DeltaBuilder(data::makeLayout({data::textField("CDFILIAL", 4), data::textField("NRORCAEVENTO", 10),
                                       data::textField("NRSEQORCAEVE", 2), data::floatField("QTDIASPGTOREV"),
                                       data::floatField("VRPERCPGTOREV")}))
            .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", ""}, {"NRSEQORCAEVE", "00"}, {"QTDIASPGTOREV", 30.0}, {"VRPERCPGTOREV", 100.0}})
            .variant());
    ASSERT_TRUE(saved.ok()) << *saved.error;
    const auto& answer = saved.result.asArray();
    // The answer holds the order's number and then its sequence, which is how a client learns what
    // the server chose.
    ASSERT_EQ(answer.size(), 2u);
    const std::string number = answer[0].asText();
    EXPECT_EQ(number, "0000000007");  // the demo's counter stands at 6
    EXPECT_EQ(answer[1].asText(), "00");

    reload();
    const auto header = row(headers, number);
    // The operator fields follow the session, whatever the call said.
    EXPECT_EQ(textAt(*headers, header, "CDOPEINCOREV"), kDemoOperator);
    EXPECT_EQ(textAt(*headers, header, "CDOPEJUSTORC"), kDemoOperator);
    // Not part of the insert either: the save fills it with the new order's number.
    EXPECT_EQ(textAt(*headers, header, "CDALTEORCEVE"), number);
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", number}}), 2u);
    EXPECT_EQ(countRows(*external, {{"NRORCAEVENTO", number}, {"TXOBSEXTOREV", "Entregar cedo"}}), 1u);
    // The department name was not sent. It comes with the reload, found through department 001.
    EXPECT_EQ(countRows(*internal, {{"NRORCAEVENTO", number}, {"NMDEPTO", "Confeitaria"}}), 1u);
    const auto terms = result("GetPrazoPgto", {number, "0001", "00"}).asPacket();
    ASSERT_EQ(terms.rowCount(), 1u);
    EXPECT_DOUBLE_EQ(terms.value(0, "VRPERCPGTOREV").toDouble(), 100.0);
    // The next number is beyond the one the save took.
    EXPECT_EQ(result("GetPrxEncomenda", {"0001", "0001"}).asText(), "0000000008");
}

TEST_P(OrderSaveTest, AConstraintFailureMidSaveRollsTheWholeSaveBack)
{
    // A separate load kept for comparison, since reload replaces the members further down.
    const auto before = loadOrders("0001");
    // Fetched up front rather than left empty, so that the retry at the end can use the same
    // number again.
    const std::string number = result("GetPrxEncomenda", {"0001", "0001"}).asText();
    // The third item has no product: the database refuses it after the header and two items.
    DeltaBuilder newItems(items->layout);
    newItems.insert(newItem(number, "00", "0000000001", "1001", 2)).insert(newItem(number, "00", "0000000002", "1002", 3));
    Fields noProduct = newItem(number, "00", "0000000003", "1001", 1);
    // The field is taken out of the row altogether, so the insert leaves the product unset instead
    // of sending an empty text.
    std::erase_if(noProduct, [](const auto& field) { return field.first == "CDPRODUTO"; });
    newItems.insert(noProduct);
    // A change to an existing order goes into the same save, so the test covers an update being
    // rolled back as well as inserts.
    const auto changedHeader = row(headers, "0000000001");
    const rpc::Answer refused = save(DeltaBuilder(headers->layout)
                                         .insert(newHeader(number, "00"))
                                         .modify(*headers, changedHeader, {{"NMCONTCLIENC", "Não gravar"}})
                                         .variant(),
                                     newItems.variant());
    ASSERT_FALSE(refused.ok());
    // A failed constraint answers 500, unlike the conflicts and status refusals in this suite,
    // which answer 200 with an error text.
    EXPECT_EQ(refused.httpStatus, 500);
    reload();
    EXPECT_FALSE(findRow(*headers, {{"NRORCAEVENTO", number}}));
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", number}}), 0u);
    // The old contact name is compared with the first load, not with a fixed text, so the test
    // does not depend on the demo's wording.
    EXPECT_EQ(textAt(*headers, row(headers, "0000000001"), "NMCONTCLIENC"),
              textAt(*before[0], *findRow(*before[0], {{"NRORCAEVENTO", "0000000001"}}), "NMCONTCLIENC"));
    // The connection goes on saving: the same order without the faulty item.
    const rpc::Answer saved = save(DeltaBuilder(headers->layout).insert(newHeader(number, "00")).variant(),
                                   DeltaBuilder(items->layout).insert(newItem(number, "00", "0000000001", "1001", 2)).variant());
    ASSERT_TRUE(saved.ok()) << *saved.error;
}

TEST_P(OrderSaveTest, ChangesInsertsAndDeletionsAreFoundAfterAReload)
{
    // The row indexes are taken from the packets the deltas are built on, before anything is
    // reloaded.
    const auto header = row(headers, "0000000001");
    const auto firstItem = *findRow(*items, {{"NRORCAEVENTO", "0000000001"}, {"NRITEMORCEVE", "0000000001"}});
    const auto freight = *findRow(*items, {{"NRORCAEVENTO", "0000000001"}, {"CDPRODUTO", "9001"}});
    const auto observation = *findRow(*internal, {{"NRORCAEVENTO", "0000000001"}, {"CDDEPTO", "004"}});
    // One call mixes header changes, an item changed, one removed and one added, and a remark
    // deleted, so the kinds of change must work side by side in one save.
    const rpc::Answer saved = save(
        DeltaBuilder(headers->layout).modify(*headers, header, {{"DSREFENDOREV", "Portão azul"}, {"NRDIAPGTOREV", 15.0}}).variant(),
        DeltaBuilder(items->layout)
            .modify(*items, firstItem, {{"QTITEMORCEVE", 6.5}})
            .remove(*items, freight)
            .insert(newItem("0000000001", "00", "0000000014", "1002", 1))
            .variant(),
        {}, DeltaBuilder(internal->layout).remove(*internal, observation).variant());
    ASSERT_TRUE(saved.ok()) << *saved.error;
    // A save that creates no order still answers with the number of the order it changed.
    EXPECT_EQ(saved.result.asArray()[0].asText(), "0000000001");

    reload();
    EXPECT_EQ(textAt(*headers, row(headers, "0000000001"), "DSREFENDOREV"), "Portão azul");
    EXPECT_DOUBLE_EQ(headers->value(row(headers, "0000000001"), "NRDIAPGTOREV").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(items->value(*findRow(*items, {{"NRORCAEVENTO", "0000000001"}, {"NRITEMORCEVE", "0000000001"}}),
                                  "QTITEMORCEVE").toDouble(), 6.5);
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", "0000000001"}, {"CDPRODUTO", "9001"}}), 0u);
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", "0000000001"}, {"NRITEMORCEVE", "0000000014"}}), 1u);
    // Product 9001 went and item 14 came, so three items means that the order's count is unchanged
    // and no other item was lost.
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", "0000000001"}}), 3u);
    // The remark of department 004 was deleted; the one that is left belongs to another
    // department.
    EXPECT_EQ(countRows(*internal, {{"NRORCAEVENTO", "0000000001"}}), 1u);
}

TEST_P(OrderSaveTest, TheSecondOfTwoSessionsSavingOneOrderIsRefusedAndLosesNothingOfTheFirst)
{
    auto second = newClient(rpc::Encoding::MessagePack);
    // Operator 2 logs in, so the two sessions differ in user as well as in token.
    const rpc::Answer login = second->call("suite", "Login", {"2", kDemoPassword});
    ASSERT_TRUE(login.ok());
    second->setToken(login.result.member("token")->asText());

    const auto header = row(headers, "0000000005");
    // Both sessions loaded the same order; the first saves.
    ASSERT_TRUE(save(DeltaBuilder(headers->layout).modify(*headers, header, {{"NMCONTCLIENC", "Primeira"}}).variant()).ok());
    // The second sends its change of the same row with what it had loaded, and a new item.
    const rpc::Array late{DeltaBuilder(headers->layout).modify(*headers, header, {{"NMCONTCLIENC", "Segunda"}}).variant(),
                          DeltaBuilder(items->layout).insert(newItem("0000000005", "00", "0000000015", "1001", 1)).variant(),
                          nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr};
    const rpc::Answer refused = second->call("ORE00200.rdmEncomenda", "SetEncomenda", late);
    ASSERT_FALSE(refused.ok());
    // The call itself was understood, so the HTTP status is 200 and the refusal is found in the
    // answer's error.
    EXPECT_EQ(refused.httpStatus, 200);
    EXPECT_EQ(*refused.error, "Registro alterado por outro usuário.");

    reload();
    EXPECT_EQ(textAt(*headers, row(headers, "0000000005"), "NMCONTCLIENC"), "Primeira");
    // The new item had no conflict of its own. Its absence shows that the refused header takes the
    // whole call down with it.
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", "0000000005"}, {"NRITEMORCEVE", "0000000015"}}), 0u);
}

TEST_P(OrderSaveTest, RowsChangedOrDeletedMeanwhileAreConflicts)
{
    const auto item = *findRow(*items, {{"NRORCAEVENTO", "0000000002"}, {"NRITEMORCEVE", "0000000001"}});
    // Shares the packet loaded in SetUp. Nothing reloads it in this test, so the item still
    // appears there after it is deleted from the database.
    const auto stale = items;
    ASSERT_TRUE(save({}, DeltaBuilder(items->layout).remove(*items, item).variant()).ok());
    struct Case {
        const char* name;
        rpc::Variant delta;
    };
    // Three ways to meet a row that is not as the client believes: a change and a deletion of a
    // row that is gone, and an insert whose key is taken, as order 2 already has an item 2. The
    // last must give the conflict message too and not a plain database error.
    const Case cases[] = {
        {"modify_deleted_row", DeltaBuilder(stale->layout).modify(*stale, item, {{"QTITEMORCEVE", 9.0}}).variant()},
        {"delete_deleted_row", DeltaBuilder(stale->layout).remove(*stale, item).variant()},
        {"insert_existing_key", DeltaBuilder(stale->layout).insert(newItem("0000000002", "00", "0000000002", "1001", 1)).variant()},
    };
    for (const auto& c : cases) {
        const rpc::Answer answer = save({}, c.delta);
        ASSERT_FALSE(answer.ok()) << c.name;
        EXPECT_EQ(*answer.error, "Registro alterado por outro usuário.") << c.name;
    }
}

TEST_P(OrderSaveTest, ChildOrdersTakeTheNextFreeSequenceOfTheirParent)
{
    // The second round must see the child saved by the first: once 02 is stored, the next free
    // sequence is 03.
    for (const char* expected : {"02", "03"}) {
        // Header and item both carry "*", and the save has to put the same sequence into both. The
        // item's quantity of -1 shows that a child order may hold a negative one.
        const rpc::Answer saved = save(DeltaBuilder(headers->layout).insert(newHeader("0000000003", "*")).variant(),
                                       DeltaBuilder(items->layout).insert(newItem("0000000003", "*", "0000000020", "1002", -1)).variant());
        ASSERT_TRUE(saved.ok()) << *saved.error;
        EXPECT_EQ(saved.result.asArray()[0].asText(), "0000000003");
        EXPECT_EQ(saved.result.asArray()[1].asText(), expected);
        reload();
        // Searching for the item by the returned sequence proves that the "*" was replaced in the
        // item as well.
        EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", expected}}), 1u);
    }
    // A child needs a stored parent. The message names the missing main order, so this check
    // answers before any other refusal of the number 99.
    const rpc::Answer orphan = save(DeltaBuilder(headers->layout).insert(newHeader("0000000099", "*")).variant());
    ASSERT_FALSE(orphan.ok());
    EXPECT_EQ(*orphan.error, "Encomenda principal 0000000099 não cadastrada.");
}

TEST_P(OrderSaveTest, ADeletedHeaderTakesItsDependentRowsWithIt)
{
    const auto header = row(headers, "0000000001");
    const auto observation = *findRow(*internal, {{"NRORCAEVENTO", "0000000001"}, {"CDDEPTO", "001"}});
    // Only the header and one remark are named; the items and the other remarks must go with the
    // header. The named remark falls under both deletions, and the save must not take that overlap
    // for a conflict.
    const rpc::Answer deleted = save(DeltaBuilder(headers->layout).remove(*headers, header).variant(), {}, {},
                                     DeltaBuilder(internal->layout).remove(*internal, observation).variant(), {}, {}, {},
                                     "DELETE");
    ASSERT_TRUE(deleted.ok()) << *deleted.error;
    reload();
    for (const auto& packet : {headers, items, external, internal})
        EXPECT_EQ(countRows(*packet, {{"NRORCAEVENTO", "0000000001"}}), 0u);
}

TEST_P(OrderSaveTest, DeletingAnOrderIsOneCallThatTakesAllItsRowsOrNone)
{
    // Counts in the database itself, so that rows which the load calls might not show are
    // included. A table name cannot be a bound parameter, so it is joined into the text from the
    // list below, while the order number is bound.
    const auto count = [&](const char* table, const std::string& number) {
        return store().scalar(std::string("SELECT COUNT(*) FROM ") + table +
                                  " WHERE CDFILIAL = '0001' AND NRORCAEVENTO = :N AND NRSEQORCAEVE = '00'",
                              {{"N", data::Value(number)}})
            ->toInteger();
    };
    const char* tables[] = {"ORCAEVENTO", "ITEMORCAEVEN", "OBSEXTORCAEV", "OBSINTORCAEV", "PRAZOPGTOREV",
                            "ENDENOVOCLIE", "INTECLIEOREV"};
    // The new client's order (its data and intervening person) and the one with payment terms.
    for (const std::string number : {"0000000002", "0000000005"}) {
        SCOPED_TRACE(number);
        // Adds an external remark first, so that the deletion has a row to remove from that table
        // too.
        ASSERT_TRUE(call("SetObservacoes", {nullptr, DeltaBuilder(external->layout)
                                                         .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number},
                                                                  {"NRSEQORCAEVE", "00"}, {"TXOBSEXTOREV", "Nota"}})
                                                         .variant()})
                        .ok());
        std::int64_t rows = 0;
        for (const char* table : tables)
            rows += count(table, number);
        // Guards against an empty proof: with few or no rows, the comparisons below would hold
        // without showing much.
        ASSERT_GT(rows, 4);

        // A header changed meanwhile refuses the deletion: nothing of the order goes.
        const auto stale = headers;
        ASSERT_TRUE(save(DeltaBuilder(headers->layout).modify(*headers, row(headers, number), {{"NMCONTCLIENC", "Outro"}}).variant()).ok());
        const rpc::Answer refused = save(DeltaBuilder(stale->layout).remove(*stale, row(stale, number)).variant(), {}, {},
                                         {}, {}, {}, {}, "DELETE");
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(*refused.error, "Registro alterado por outro usuário.");
        std::int64_t still = 0;
        for (const char* table : tables)
            still += count(table, number);
        // The total over the seven tables is unchanged, so no dependent row was removed before the
        // header's conflict was noticed.
        EXPECT_EQ(still, rows);

        // The deletion must be built from the current header, otherwise it would be refused like
        // the stale one.
        reload();
        const rpc::Answer deleted = save(DeltaBuilder(headers->layout).remove(*headers, row(headers, number)).variant(),
                                         {}, {}, {}, {}, {}, {}, "DELETE");
        ASSERT_TRUE(deleted.ok()) << *deleted.error;
        // Checked table by table, so a failure names the table where rows stayed behind.
        for (const char* table : tables)
            EXPECT_EQ(count(table, number), 0) << table;
    }
}

TEST_P(OrderSaveTest, OrdersThatAreNotPendingAreNotDeleted)
{
    // The sequence is given because order 3 has child orders as well; this is its parent.
    const auto closed = row(headers, "0000000003", "00");
    const auto closedItem = *findRow(*items, {{"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", "00"}});
    // Branch 0002 has an order in every status that only work outside this screen sets.
    const auto other = loadOrders("0002", "12345678");
    // Each pair is one save: a header alone or an item alone. The second case shows that an item
    // of a closed order cannot be removed by leaving the header out of the call.
    for (const auto& [header, item] : std::vector<std::pair<rpc::Variant, rpc::Variant>>{
             {DeltaBuilder(headers->layout).remove(*headers, closed).variant(), {}},
             {{}, DeltaBuilder(items->layout).remove(*items, closedItem).variant()},
             {DeltaBuilder(other[0]->layout).remove(*other[0], *findRow(*other[0], {{"IDSITUORCEVE", "2"}})).variant(), {}},
             {DeltaBuilder(other[0]->layout).remove(*other[0], *findRow(*other[0], {{"IDSITUORCEVE", "8"}})).variant(), {}}}) {
        const rpc::Answer answer = save(header, item, {}, {}, {}, {}, {}, "DELETE");
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(*answer.error, "Encomenda não está pendente.");
    }
    reload();
    EXPECT_EQ(countRows(*headers, {{"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", "00"}}), 1u);
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", "00"}}), 2u);
    // Branch 0002 is loaded again and compared by row count, since the deletions in statuses 2 and
    // 8 were aimed at its orders.
    EXPECT_EQ(loadOrders("0002", "12345678")[0]->rowCount(), other[0]->rowCount());
}

TEST_P(OrderSaveTest, OnlyPendingOrdersAreWritten)
{
    const auto closed = row(headers, "0000000003", "00");
    const auto pending = row(headers, "0000000005");
    const auto closedItem = *findRow(*items, {{"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", "00"}});
    struct Case {
        const char* name;
        rpc::Variant header, items;
    };
    // The first two cases write to an order that is closed in the database. In the third the
    // stored order is pending and the new status is what makes it fail, so the check must cover
    // the values sent as well as those stored.
    const Case cases[] = {
        {"closed_header", DeltaBuilder(headers->layout).modify(*headers, closed, {{"NMCONTCLIENC", "X"}}).variant(), {}},
        {"closed_item", {}, DeltaBuilder(items->layout).modify(*items, closedItem, {{"QTITEMORCEVE", 1.0}}).variant()},
        {"status_set_by_hand", DeltaBuilder(headers->layout).modify(*headers, pending, {{"IDSITUORCEVE", "3"}}).variant(), {}},
    };
    for (const auto& c : cases) {
        const rpc::Answer answer = save(c.header, c.items);
        ASSERT_FALSE(answer.ok()) << c.name;
        EXPECT_EQ(*answer.error, "Encomenda não está pendente.") << c.name;
    }
    reload();
    // The status sent by hand was not kept; the order is still pending.
    EXPECT_EQ(textAt(*headers, row(headers, "0000000005"), "IDSITUORCEVE"), "1");
}

TEST_P(OrderSaveTest, MalformedCallsAreRefusedAndWriteNothing)
{
    const rpc::Variant newOrder = DeltaBuilder(headers->layout).insert(newHeader("0000000050", "00")).variant();
    // The layout has just a product, so nothing in the row tells which order the item belongs to.
    const auto itemWithoutKey = DeltaBuilder(data::makeLayout({data::textField("CDPRODUTO", 10)})).insert({{"CDPRODUTO", "1001"}}).variant();
    struct Case {
        const char* name;
        rpc::Array args;
    };
    // A call has eight positions with the operation in the fourth. The operation must match as a
    // whole: a text that merely begins with ALTERA is refused like an unknown one. The delta
    // positions take neither a plain packet nor a text.
    const Case cases[] = {
        {"unknown_operation", {newOrder, nullptr, nullptr, "UPDATE", nullptr, nullptr, nullptr, nullptr}},
        {"operation_as_sql", {newOrder, nullptr, nullptr, "ALTERA'; DELETE FROM ORCAEVENTO; --", nullptr, nullptr, nullptr, nullptr}},
        {"seven_arguments", {newOrder, nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr}},
        {"packet_for_a_delta", {rpc::Variant(*headers), nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr}},
        {"text_for_a_delta", {"ORCAEVENTO", nullptr, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr}},
        {"delta_without_order_key", {newOrder, itemWithoutKey, nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr}},
    };
    for (const auto& c : cases) {
        // Uses call and not save, because save builds a well-formed argument list and these lists
        // must arrive as they are.
        const rpc::Answer answer = call("SetEncomenda", c.args);
        EXPECT_FALSE(answer.ok()) << c.name;
        EXPECT_EQ(answer.httpStatus, 400) << c.name;
    }
    reload();
    EXPECT_EQ(countRows(*headers, {{"NRORCAEVENTO", "0000000050"}}), 0u);
}

TEST_P(OrderSaveTest, PaymentTermsSentAgainOrEmptyAreNotStored)
{
    const auto layout = data::makeLayout({data::textField("CDFILIAL", 4), data::textField("NRORCAEVENTO", 10),
                                          data::textField("NRSEQORCAEVE", 2), data::floatField("QTDIASPGTOREV"),
                                          data::floatField("VRPERCPGTOREV")});
    // The screen keeps its payment-term log after a save, so the same inserts may come twice.
    const auto terms = DeltaBuilder(layout)
                           .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000002"}, {"NRSEQORCAEVE", "00"},
                                    {"QTDIASPGTOREV", 15.0}, {"VRPERCPGTOREV", 100.0}})
                           .variant();
    // Both rounds must succeed: the repeated insert is passed over quietly instead of being
    // refused as an existing key.
    for (int time = 0; time < 2; ++time)
        ASSERT_TRUE(save({}, {}, {}, {}, {}, {}, terms).ok());
    EXPECT_EQ(result("GetPrazoPgto", {"0000000002", "0001", "00"}).asPacket().rowCount(), 1u);
    // An empty term row (no days, no percentage) holds nothing and is left out.
    const auto empty = DeltaBuilder(layout)
                           .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000002"}, {"NRSEQORCAEVE", "00"}})
                           .variant();
    // An empty term is no error. The save succeeds and the count below stays at the one term
    // stored before.
    ASSERT_TRUE(save({}, {}, {}, {}, {}, {}, empty).ok());
    EXPECT_EQ(result("GetPrazoPgto", {"0000000002", "0001", "00"}).asPacket().rowCount(), 1u);
}

TEST_P(OrderSaveTest, SetObservacoesAppliesBothObservationDeltas)
{
    const auto first = *findRow(*internal, {{"NRORCAEVENTO", "0000000001"}, {"CDDEPTO", "001"}});
    const auto outside = *findRow(*external, {{"NRORCAEVENTO", "0000000001"}});
    // Internal remarks come first and external ones second. Both are deletions here, so the reload
    // can tell whether either delta was ignored.
    const rpc::Answer answer = call("SetObservacoes", {DeltaBuilder(internal->layout).remove(*internal, first).variant(),
                                                       DeltaBuilder(external->layout).remove(*external, outside).variant()});
    ASSERT_TRUE(answer.ok()) << *answer.error;
    // Success carries no values, unlike SetEncomenda, which answers with number and sequence.
    EXPECT_TRUE(answer.result.asArray().empty());
    // The same deletion again, from a packet not reloaded since: the row is gone, so this call
    // meets the same conflict check as SetEncomenda.
    const auto stale = call("SetObservacoes", {DeltaBuilder(internal->layout).remove(*internal, first).variant(), nullptr});
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(*stale.error, "Registro alterado por outro usuário.");
    reload();
    EXPECT_EQ(countRows(*internal, {{"NRORCAEVENTO", "0000000001"}, {"CDDEPTO", "001"}}), 0u);
    EXPECT_EQ(countRows(*external, {{"NRORCAEVENTO", "0000000001"}}), 0u);
}

TEST_P(OrderSaveTest, SetObservacoesLeavesTheRemarksOfAClosedOrderAlone)
{
    // Order 3 is closed (status 3): neither its remarks' deletion nor a new one is taken.
    const auto internalRemark = *findRow(*internal, {{"NRORCAEVENTO", "0000000003"}, {"CDDEPTO", "003"}});
    const auto externalRemark = *findRow(*external, {{"NRORCAEVENTO", "0000000003"}});
    const rpc::Variant newRemark = DeltaBuilder(internal->layout)
                                       .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", "00"},
                                                {"CDDEPTO", "001"}, {"TXOBSINTOREV", "Acrescentada depois"}})
                                       .variant();
    // Each call fills one of the two positions, so neither delta can rely on the other being
    // refused.
    const rpc::Array refusedCalls[] = {
        {DeltaBuilder(internal->layout).remove(*internal, internalRemark).variant(), nullptr},
        {nullptr, DeltaBuilder(external->layout).remove(*external, externalRemark).variant()},
        {newRemark, nullptr},
    };
    for (const auto& args : refusedCalls) {
        const auto refused = call("SetObservacoes", args);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.httpStatus, 200);
        EXPECT_EQ(*refused.error, "Encomenda não está pendente.");
    }
    reload();
    // One internal remark means both that the old one was not deleted and that the new one for
    // department 001 was not added.
    EXPECT_EQ(countRows(*internal, {{"NRORCAEVENTO", "0000000003"}}), 1u);
    EXPECT_EQ(countRows(*external, {{"NRORCAEVENTO", "0000000003"}}), 1u);
}

TEST_P(OrderSaveTest, ATypicalNewOrderTakesNoMoreStatementsThanItsRowsPlusOne)
{
    // Done before counting starts, so the cost of reserving a block does not fall into the
    // measured span.
    result("GetPrxEncomenda", {"0001", "0001"});  // the server's block of numbers is reserved
    const auto termsLayout = data::makeLayout({data::textField("CDFILIAL", 4), data::textField("NRORCAEVENTO", 10),
                                               data::textField("NRSEQORCAEVE", 2), data::floatField("QTDIASPGTOREV"),
                                               data::floatField("VRPERCPGTOREV")});
    // Read before the number is asked for, so handing it out is counted together with the save.
    const std::uint64_t before = server().store().statementsRun();
    const std::string number = result("GetPrxEncomenda", {"0001", "0001"}).asText();
    Fields header = newHeader(number, "00");
    header.emplace_back("CDTPRECEOREV", "01");
    DeltaBuilder newItems(items->layout);
    const char* products[] = {"1001", "1002", "1003", "2001", "2002"};
    // Nine zeros and one digit make the ten-character item number, which holds for up to nine
    // items. The quantities run from 1 to 5.
    for (int i = 0; i < 5; ++i)
        newItems.insert(newItem(number, "00", "000000000" + std::to_string(i + 1), products[i], 1.0 + i));
    const rpc::Answer saved =
        save(DeltaBuilder(headers->layout).insert(header).variant(), newItems.variant(),
             DeltaBuilder(external->layout)
                 .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"}, {"TXOBSEXTOREV", "Entregar cedo"}})
                 .variant(),
             {}, {}, {},
             DeltaBuilder(termsLayout)
                 .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"}, {"QTDIASPGTOREV", 30.0}, {"VRPERCPGTOREV", 50.0}})
                 .insert({{"CDFILIAL", "0001"}, {"NRORCAEVENTO", number}, {"NRSEQORCAEVE", "00"}, {"QTDIASPGTOREV", 60.0}, {"VRPERCPGTOREV", 50.0}})
                 .variant());
    ASSERT_TRUE(saved.ok()) << *saved.error;
    // Taken before the reload, whose queries would otherwise be counted too.
    const std::uint64_t statements = server().store().statementsRun() - before;
    // Inserting the stored rows one by one: BEGIN, the header, five items, two terms, the remark,
    // COMMIT.
    constexpr std::uint64_t rowByRow = 11;
    EXPECT_LE(statements, rowByRow + 1);
    // Confirms that the five items, two terms and the remark were really stored, so the low count
    // does not come from rows left out.
    reload();
    EXPECT_EQ(countRows(*items, {{"NRORCAEVENTO", number}}), 5u);
    EXPECT_EQ(result("GetPrazoPgto", {number, "0001", "00"}).asPacket().rowCount(), 2u);
    EXPECT_EQ(countRows(*external, {{"NRORCAEVENTO", number}, {"TXOBSEXTOREV", "Entregar cedo"}}), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderSaveTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
