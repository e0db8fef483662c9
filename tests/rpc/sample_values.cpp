/*
 * Builds the dates, packets, deltas and arrays that the codec and transport tests send and
 * compare. The larger values grow out of the smaller ones: the delta takes its rows and layout
 * from the item packet, and the answer array holds that packet beside empty ones. Each call builds
 * new values, so tests share no state.
 */
#include "sample_values.h"

namespace rpc::test {

data::Date day(int year, int month, int dayOfMonth)
{
    // Dereferenced without a check, so the date must exist: 2000-02-29 does, 2026-02-29 does not.
    return *data::Date::fromYmd(year, month, dayOfMonth);
}

data::DateTime moment(int year, int month, int dayOfMonth, int hour, int minute, int second)
{
    return *data::DateTime::fromParts(day(year, month, dayOfMonth), hour, minute, second);
}

namespace {

data::FieldDefs itemFields()
{
    return {data::textField("CDFILIAL", 4),   data::fixedField("NRSEQORCAEVE", 2),
            data::textField("NMPRODUTO", 50), data::floatField("QTITEMORCEVE"),
            data::integerField("NRORDEM"),    data::dateField("DTLIBPRODORE"),
            data::dateTimeField("DTHRENTROREV"), data::memoField("TXOBSEXTOREV")};
}

}  // namespace

data::DataPacket itemPacket()
{
    data::DataPacket packet(itemFields());
    packet.addRow({"0001", "00", "Bolo Crú", 2.0, 7, day(2026, 12, 18), moment(2026, 12, 18, 14, 30, 5),
                   "linha 1\nlinha 2 \"aspas\" \\ \t fim"});
    // Empty texts here and nulls in the next row, so that a codec cannot merge the two.
    packet.addRow({"0002", "1", "", -0.0, -1, day(1970, 1, 1), moment(1899, 12, 30, 0, 0, 0), ""});
    packet.addRow({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an integer sent through a float
    // would change. The 300 letters exceed the 255 bytes of MessagePack's one-byte string length.
    packet.addRow({"0003", "*", "Pão de mel 🍯", 0.1 + 0.2, std::int64_t{9007199254740993}, day(2000, 2, 29),
                   moment(2026, 1, 1, 23, 59, 59), std::string(300, 'x')});
    return packet;
}

data::Delta itemDelta()
{
    const auto packet = itemPacket();
    data::Delta delta(packet.layout);
    delta.changes.push_back({data::ChangeOp::Insert, {}, packet.rows[0]});
    delta.changes.push_back({data::ChangeOp::Modify, packet.rows[1], packet.rows[3]});
    // The deleted row is the one made of nulls.
    delta.changes.push_back({data::ChangeOp::Delete, packet.rows[2], {}});
    return delta;
}

Variant loadAnswer()
{
    data::DataPacket empty({data::textField("NRORCAEVENTO", 10), data::floatField("VRTOTAL")});
    data::DataPacket noFields{data::FieldDefs{}};
    return Array{itemPacket(), empty, noFields, Variant(), Array{"0000000001", "01"}, 12.5};
}

}  // namespace rpc::test
