#pragma once
// The definition of one record-set field, as the screen lays it out and as packets carry it.

#include <string>
#include <string_view>
#include <vector>

namespace data {

/// The wire names are "text", "fixedtext", "float", "integer", "date", "datetime", "memo".
enum class FieldType { Text, FixedText, Float, Integer, Date, DateTime, Memo };

std::string_view fieldTypeName(FieldType type);
/// False when the name is not one of the wire names.
bool parseFieldType(std::string_view name, FieldType& type);

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;  ///< maximum length in characters for text types; 0 otherwise
    std::string label;
    bool shown = true;       ///< appears in grids bound to the record set
    bool calculated = false; ///< filled by the calculated-fields event, never stored nor sent
    bool readOnly = false;
    std::string displayFormat;  ///< "#,##0.00", "#0.00 %", ...: see number_format.h
    std::string editFormat;
    std::string editMask;       ///< in the old toolkit's syntax ("99:99;0; "): see the host library

    bool fixed() const { return type == FieldType::FixedText; }
    bool isText() const { return type == FieldType::Text || type == FieldType::FixedText || type == FieldType::Memo; }
    bool isNumber() const { return type == FieldType::Float || type == FieldType::Integer; }

    bool operator==(const FieldDef&) const = default;
};

using FieldDefs = std::vector<FieldDef>;

/// Builders that keep the screen's record-set tables short and readable.
FieldDef textField(std::string name, int size, std::string label = {}, bool shown = true);
FieldDef fixedField(std::string name, int size, std::string label = {}, bool shown = true);
FieldDef floatField(std::string name, std::string label = {}, bool shown = true);
FieldDef integerField(std::string name, std::string label = {}, bool shown = true);
FieldDef dateField(std::string name, std::string label = {}, bool shown = true);
FieldDef dateTimeField(std::string name, std::string label = {}, bool shown = true);
FieldDef memoField(std::string name, std::string label = {}, bool shown = true);

}  // namespace data
