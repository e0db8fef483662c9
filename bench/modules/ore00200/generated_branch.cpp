/*
 * Generates the reply that a loopback server gives for a branch: order headers, their items and
 * four further packets that carry a layout but no rows. Cells are set by field name through the
 * packet's own layout, so the order of the field definitions does not matter here. Apart from the
 * order and item numbers, the rows are all alike, and no random values are involved.
 */
#include "generated_branch.h"

#include "order_window/encomenda_record_sets.h"

#include <cstdio>

namespace ore00200::bench {

rpc::Variant generatedBranch(int orders, int itemsPerOrder) {
    namespace rs = record_sets;
    const auto stored = [](data::FieldDefs fields) {
        std::erase_if(fields, [](const data::FieldDef& f) { return f.calculated; });
        return fields;
    };
    data::DataPacket headers(stored(rs::cdsOrcaEvento()));
    data::DataPacket items(stored(rs::cdsItemOrcaEven()));
    const auto fieldIndex = [](const data::DataPacket& packet, const char* name) {
        return static_cast<std::size_t>(packet.layout->indexOf(name));
    };
    const auto delivery = *data::DateTime::fromParts(*data::Date::fromYmd(2026, 12, 24), 10, 0);
    // Both rows are reused for each addRow(), so fields not named below stay null throughout, and
    // the constant ones are merely written again.
    std::vector<data::Value> header(headers.fields().size());
    std::vector<data::Value> item(items.fields().size());
    // Continues from one order to the next, which keeps item numbers unique across the branch.
    int itemNumber = 0;
    for (int o = 1; o <= orders; ++o) {
        char number[16];
        std::snprintf(number, sizeof number, "%010d", o);
        header[fieldIndex(headers, "CDFILIAL")] = "0001";
        header[fieldIndex(headers, "NRORCAEVENTO")] = number;
        header[fieldIndex(headers, "NRSEQORCAEVE")] = "00";
        header[fieldIndex(headers, "IDSITUORCEVE")] = "1";
        header[fieldIndex(headers, "IDSITCLIOREV")] = "C";
        header[fieldIndex(headers, "NMFANTCLIE")] = "CLIENTE DE TESTE";
        header[fieldIndex(headers, "DTHRENTROREV")] = delivery;
        headers.addRow(std::span<const data::Value>(header));
        for (int i = 0; i < itemsPerOrder; ++i) {
            char itemText[16];
            std::snprintf(itemText, sizeof itemText, "%010d", ++itemNumber);
            item[fieldIndex(items, "CDFILIAL")] = "0001";
            item[fieldIndex(items, "NRORCAEVENTO")] = number;
            item[fieldIndex(items, "NRSEQORCAEVE")] = "00";
            item[fieldIndex(items, "NRITEMORCEVE")] = itemText;
            item[fieldIndex(items, "CDARVPROD")] = "1.01.001";
            item[fieldIndex(items, "NMPRODUTO")] = "PRODUTO";
            item[fieldIndex(items, "QTITEMORCEVE")] = 2.0;
            item[fieldIndex(items, "VRITEMORCEVE")] = 12.5;
            items.addRow(std::span<const data::Value>(item));
        }
    }
    // Readers pick the packets by position, with headers at 0 and items at 1, so this order must
    // not change.
    return rpc::Array{std::move(headers), std::move(items), data::DataPacket(stored(rs::cdsObsExtOrcaEv())),
                      data::DataPacket(stored(rs::cdsTotalItem())), data::DataPacket(stored(rs::cdsParamOrcaEve())),
                      data::DataPacket(stored(rs::cdsObsInt()))};
}

}  // namespace ore00200::bench
