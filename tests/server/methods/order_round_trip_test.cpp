// The whole road of an order's changes: packets of GetEncomenda loaded into record sets, rows
// edited, inserted and deleted there, the record sets' deltas sent with SetEncomenda, and a reload
// that finds exactly the record sets' state, in MessagePack and in JSON.

#include "order_test_support.h"

#include "data/record_set.h"

#include <algorithm>

namespace server::testing {
namespace {

// Takes the order screen's part with real record sets: load, edit, send the deltas, reload, and
// compare the reloaded rows with what the sets hold. The loop does this once for each encoding on
// the same database, so the second pass starts from the orders as the first one left them. Order 5
// receives all the changes, and the comparison covers every order loaded.
class OrderRoundTripTest : public OrderServerTest {};

/// Every row as its values' texts, sorted: two packets with the same rows compare equal.
std::vector<std::vector<std::string>> rowTexts(const data::DataPacket& packet)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : packet.rows) {
        std::vector<std::string> texts;
        // Values are read through the packet's layout, so the comparison covers all its fields and
        // also depends on their order.
        for (const auto& value : row.values(*packet.layout)) {
            std::string text = value.toString();
            // Trailing blanks are cut so that a fixed-width text padded by one side still equals
            // the same text without padding.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            texts.push_back(text);
        }
        rows.push_back(std::move(texts));
    }
    // Sorting removes the row order from the comparison, since rows appended in a record set need
    // not stand where a reload puts them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A set without changes is sent as null, which stands for no delta in that argument.
rpc::Variant deltaOf(const data::RecordSet& set)
{
    return set.changeCount() > 0 ? rpc::Variant(set.delta()) : rpc::Variant();
}

TEST_P(OrderRoundTripTest, ReloadFindsExactlyTheChangesOfTheRecordSets)
{
    // What is written differs between the passes (reference text, item number 40 or 41, department
    // 002 or 003), so the JSON pass neither repeats a key nor passes on rows left by the first.
    for (const auto encoding : {rpc::Encoding::MessagePack, rpc::Encoding::Json}) {
        const bool json = encoding == rpc::Encoding::Json;
        const auto packets = loadOrders("0001", "1");
        data::RecordSet header("cdsOrcaEvento"), items("cdsItemOrcaEven"), internal("cdsObsInt");
        header.setData(*packets[0]);
        items.setData(*packets[1]);
        internal.setData(*packets[5]);

        ASSERT_TRUE(header.locate("CDFILIAL;NRORCAEVENTO;NRSEQORCAEVE", {"0001", "0000000005", "00"}));
        header.edit();
        header["DSREFENDOREV"].setValue(json ? "Portaria (JSON)" : "Portaria");
        header["QTPARCPGTOREV"].setValue(3.0);
        header.post();

        // Without the filter, first() and last() could land on an item of another order. The count
        // of 2 holds in both passes, because each removes one item and adds one.
        items.setFilter("NRORCAEVENTO = '0000000005' AND NRSEQORCAEVE = '00'");
        items.setFiltered(true);
        ASSERT_EQ(items.recordCount(), 2);
        items.first();
        items.edit();
        items["QTITEMORCEVE"].setValue(items["QTITEMORCEVE"].asFloat() + 1.5);
        items.post();
        items.last();
        items.remove();
        const std::string number = json ? "0000000041" : "0000000040";
        items.append();
        // The descriptive fields have to be filled with what the server will answer, such as the
        // product name for 1001, because the final comparison looks at every field.
        for (const auto& [field, value] :
             Fields{{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"},
                    {"NRITEMORCEVE", number}, {"CDPRODUTO", "1001"}, {"CDARVPROD", "1.01.001"},
                    {"NMPRODUTO", "Bolo de chocolate"}, {"SGUNIDADE", "KG"}, {"QTITEMORCEVE", 2.0},
                    {"VRITEMORCEVE", 65.0}, {"IDITOREVPROD", "N"}, {"IDAPRPROENTR", "C"}, {"VRDESCITOREV", 0.0}})
            items[field].setValue(value);
        items.post();

        internal.append();
        for (const auto& [field, value] :
             Fields{{"CDDEPTO", json ? "003" : "002"}, {"NMDEPTO", json ? "Eventos" : "Cozinha"}, {"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"},
                    {"NRSEQORCAEVE", "00"}, {"TXOBSINTOREV", "<b>Sem glúten</b>"}})
            internal[field].setValue(value);
        internal.post();

        const rpc::Array args{deltaOf(header), deltaOf(items), nullptr, "ALTERA", nullptr, deltaOf(internal), nullptr, nullptr};
        const rpc::Answer saved = client(encoding).call("ORE00200.rdmEncomenda", "SetEncomenda", args);
        ASSERT_TRUE(saved.ok()) << *saved.error;
        // The logs are merged only once the save has succeeded; the deltas had to be taken from
        // them before that.
        header.mergeChangeLog();
        items.mergeChangeLog();
        internal.mergeChangeLog();

        const auto reloaded = loadOrders("0001", "1");
        // All pending orders of the branch are compared, so a save that touched an order other
        // than 5 would fail here too.
        EXPECT_EQ(rowTexts(*reloaded[0]), rowTexts(header.data()));
        EXPECT_EQ(rowTexts(*reloaded[1]), rowTexts(items.data()));
        EXPECT_EQ(rowTexts(*reloaded[5]), rowTexts(internal.data()));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderRoundTripTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
