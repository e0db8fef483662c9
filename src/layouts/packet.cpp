/*
 * Builds packets from lists of fields and remembers the row layout of each one, so that a layout
 * can later be recognised by its address. The builders take a field by value and return it
 * changed, so calls nest freely. The constructor then settles and checks the storage marks, makes
 * the layout and registers it under a mutex.
 */
#include "layouts/packet.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace layouts {

namespace {

struct PacketLayouts {
    std::mutex mutex;
    std::set<const data::RowLayout*> all;
};

PacketLayouts& packetLayouts()
{
    // Built on first use, so a packet made during the static initialisation of another source file
    // still finds the registry ready.
    static PacketLayouts registry;
    return registry;
}

}  // namespace

bool isPacketLayout(const data::RowLayout& layout)
{
    PacketLayouts& registry = packetLayouts();
    std::lock_guard lock(registry.mutex);
    return registry.all.count(&layout) > 0;
}

Packet::Packet(std::string_view table, std::vector<PacketField> fields) : table_(table), fields_(std::move(fields))
{
    defs_.reserve(fields_.size());
    for (PacketField& field : fields_) {
        // Must come before the check below: an answer's fields start out as stored, and clearing
        // that here makes a key(), insertOnly() or refers() inside Packet::answer throw.
        if (table_.empty()) field.stored = false;
        // Looks at the finished field, so the nesting order is irrelevant: joined(key(f)) and
        // key(joined(f)) both throw.
        if ((field.key || field.insertOnly || field.refers()) && !field.stored)
            throw std::logic_error("layouts: " + field.def.name + " is a storage fact of a field not stored");
        defs_.push_back(field.def);
    }
    layout_ = data::makeLayout(defs_);
    PacketLayouts& registry = packetLayouts();
    std::lock_guard lock(registry.mutex);
    registry.all.insert(layout_.get());
}

Packet Packet::table(std::string_view table, std::initializer_list<PacketField> fields)
{
    return Packet(table, fields);
}

Packet Packet::answer(std::initializer_list<PacketField> fields)
{
    return Packet({}, fields);
}

namespace {

PacketField field(data::FieldDef def)
{
    PacketField made;
    made.def = std::move(def);
    return made;
}

}  // namespace

PacketField text(std::string_view name, int size) { return field(data::textField(std::string(name), size)); }
PacketField fixed(std::string_view name, int size) { return field(data::fixedField(std::string(name), size)); }
PacketField number(std::string_view name) { return field(data::floatField(std::string(name))); }
PacketField integer(std::string_view name) { return field(data::integerField(std::string(name))); }
PacketField date(std::string_view name) { return field(data::dateField(std::string(name))); }
PacketField dateTime(std::string_view name) { return field(data::dateTimeField(std::string(name))); }
PacketField memo(std::string_view name) { return field(data::memoField(std::string(name))); }

PacketField key(PacketField field)
{
    field.key = true;
    return field;
}

PacketField joined(PacketField field)
{
    field.stored = false;
    return field;
}

PacketField insertOnly(PacketField field)
{
    field.insertOnly = true;
    return field;
}

PacketField refers(PacketField field, std::string_view table, std::string_view key)
{
    // Only views are kept, as in table_, so the characters must outlive the packet; string
    // literals do.
    field.reference = {table, key};
    return field;
}

}  // namespace layouts
