#include "server/methods/order_tables.h"

#include "layouts/packets.h"

namespace server::methods::tables {
namespace {

/// The table a packet's stored fields make up.
TableSpec specOf(const layouts::Packet& packet, bool tolerant = false)
{
    TableSpec tableSpec{.table = packet.tableName(), .keys = {}, .columns = {}, .layout = packet.layout(),
                        .tolerant = tolerant};
    for (const layouts::PacketField& field : packet.fields()) {
        if (!field.stored) continue;
        const std::string_view name = field.def.name;
        tableSpec.columns.push_back(name);
        if (field.key) tableSpec.keys.push_back(name);
        if (field.insertOnly) tableSpec.insertOnly.push_back(name);
        if (field.refers()) tableSpec.references.push_back({name, field.reference.table, field.reference.key});
    }
    return tableSpec;
}

}  // namespace

const TableSpec& orcaEvento()
{
    static const TableSpec tableSpec = specOf(layouts::orcaEvento());
    return tableSpec;
}

const TableSpec& itemOrcaEven()
{
    static const TableSpec tableSpec = specOf(layouts::itemOrcaEven());
    return tableSpec;
}

const TableSpec& obsExtOrcaEv()
{
    static const TableSpec tableSpec = specOf(layouts::obsExtOrcaEv());
    return tableSpec;
}

const TableSpec& obsIntOrcaEv()
{
    static const TableSpec tableSpec = specOf(layouts::obsInt());
    return tableSpec;
}

const TableSpec& endeNovoClie()
{
    static const TableSpec tableSpec = specOf(layouts::endeNovoClie());
    return tableSpec;
}

const TableSpec& inteclieOrev()
{
    static const TableSpec tableSpec = specOf(layouts::inteclieOrev());
    return tableSpec;
}

const TableSpec& prazoPgtoRev()
{
    static const TableSpec tableSpec = specOf(layouts::prazoPgto(), /*tolerant=*/true);
    return tableSpec;
}

}  // namespace server::methods::tables
