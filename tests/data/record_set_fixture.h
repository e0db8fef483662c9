#pragma once
// A small item record set shared by the record-set tests: order key, item number, product,
// quantity and value, and a calculated total.

#include "data/record_set.h"

#include <string>
#include <vector>

namespace data::testing_support {

inline FieldDefs itemFields()
{
    FieldDef total = floatField("VRTOTALITEM");
    total.calculated = true;
    total.displayFormat = "#,##0.00";
    FieldDef quantity = floatField("QTITEMORCEVE");
    quantity.displayFormat = "#,##0.00";
    quantity.editFormat = "0.00";
    return {textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2), textField("NRITEMORCEVE", 10),
            textField("NMPRODUTO", 20),   quantity,                        floatField("VRITEMORCEVE"),
            total};
}

/// Rows: (order, sequence, item, product, quantity, value).
struct ItemRow {
    std::string order, sequence, item, product;
    double quantity, value;
};

inline DataPacket itemPacket(const std::vector<ItemRow>& rows)
{
    FieldDefs stored = itemFields();
    stored.pop_back();
    DataPacket packet(stored);
    for (const auto& r : rows)
        packet.addRow({Value(r.order), Value(r.sequence), Value(r.item), Value(r.product), Value(r.quantity), Value(r.value)});
    return packet;
}

inline std::vector<ItemRow> sampleItems()
{
    return {
        {"0000000001", "00", "0000000001", "Bolo", 2, 10},
        {"0000000001", "00", "0000000002", "Torta", 1, 30},
        {"0000000002", "00", "0000000003", "Crú", 5, 1.5},
        {"0000000002", "01", "0000000004", "Salgado", 100, 0.5},
        {"0000000003", "00", "0000000005", "Doce", 50, 1},
    };
}

/// The item numbers of the visible rows, in order.
inline std::vector<std::string> visibleItems(const RecordSet& rs)
{
    std::vector<std::string> items;
    const std::size_t field = rs.field("NRITEMORCEVE").index();
    for (int i = 0; i < rs.recordCount(); ++i)
        items.push_back(rs.valueAt(i, field).toString());
    return items;
}

}  // namespace data::testing_support
