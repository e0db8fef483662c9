#pragma once
// A packet's wire layout, defined once for the server and the screen: each field's name, type and
// size, and where the server keeps it. The server derives from it the layout of its answers and the
// table a save writes; the screen starts its record set from it and adds only its decorations.
//
// Storage facts, for a packet a save writes into a table (Packet::table):
// - stored:     a column of the table, written when a change sets it (the default);
// - joined:     travels in the packet but is read through a join (a name beside a code), never
//               written;
// - key:        part of the primary key that finds the row;
// - insertOnly: set when the row is inserted, kept when it changes;
// - reference:  a code that must name a row of another table.
// A packet no save writes (Packet::answer) has no stored field.

#include "data/field_def.h"
#include "data/row.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace layouts {

/// A code column that must name a row of another table: `table`.`key`.
struct Reference {
    std::string_view table;
    std::string_view key;
};

struct PacketField {
    data::FieldDef def;
    bool stored = true;
    bool key = false;
    bool insertOnly = false;
    Reference reference;  ///< empty table: none

    bool refers() const { return !reference.table.empty(); }
};

class Packet {
public:
    /// A packet a save writes into `table`.
    static Packet table(std::string_view table, std::initializer_list<PacketField> fields);
    /// A packet the server only answers with.
    static Packet answer(std::initializer_list<PacketField> fields);

    std::string_view tableName() const { return table_; }  ///< empty for an answer
    const std::vector<PacketField>& fields() const { return fields_; }
    /// The wire layout's definitions, in the packet's order.
    const data::FieldDefs& defs() const { return defs_; }
    /// The same, as the row layout answers are built on.
    const data::LayoutPtr& layout() const { return layout_; }

private:
    Packet(std::string_view table, std::vector<PacketField> fields);
    std::string_view table_;
    std::vector<PacketField> fields_;
    data::FieldDefs defs_;
    data::LayoutPtr layout_;
};

/// Whether `layout` is the layout of one of the packets (a read the drift check holds to it).
bool isPacketLayout(const data::RowLayout& layout);

// Builders that keep the packet tables short.
PacketField text(std::string_view name, int size);
PacketField fixed(std::string_view name, int size);
PacketField number(std::string_view name);
PacketField integer(std::string_view name);
PacketField date(std::string_view name);
PacketField dateTime(std::string_view name);
PacketField memo(std::string_view name);
PacketField key(PacketField field);
PacketField joined(PacketField field);
PacketField insertOnly(PacketField field);
PacketField refers(PacketField field, std::string_view table, std::string_view key);

}  // namespace layouts
