/*
 * Maps field types to their wire names and back, and builds field definitions. Both lookups scan
 * one table, so the two directions cannot disagree. The builders go through make(), which leaves
 * the remaining members at their defaults.
 */
#include "field_def.h"

#include <array>
#include <utility>

namespace data {

namespace {

// A new FieldType needs a row here and a larger array size; without the row it has no name and
// cannot be parsed. The order of rows does not matter.
constexpr std::array<std::pair<FieldType, std::string_view>, 7> typeNames{{
    {FieldType::Text, "text"},
    {FieldType::FixedText, "fixedtext"},
    {FieldType::Float, "float"},
    {FieldType::Integer, "integer"},
    {FieldType::Date, "date"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Memo, "memo"},
}};

FieldDef make(std::string name, FieldType type, int size, std::string label, bool shown)
{
    FieldDef def;
    def.name = std::move(name);
    def.type = type;
    def.size = size;
    def.label = std::move(label);
    def.shown = shown;
    return def;
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run; a type not in the
// table gives an empty view.
std::string_view fieldTypeName(FieldType type)
{
    for (const auto& [t, name] : typeNames)
        if (t == type)
            return name;
    return {};
}

// The match is exact and case-sensitive: "Text" is refused. On failure the caller's type is left
// as it was.
bool parseFieldType(std::string_view name, FieldType& type)
{
    for (const auto& [t, n] : typeNames)
        if (n == name) {
            type = t;
            return true;
        }
    return false;
}

FieldDef textField(std::string name, int size, std::string label, bool shown)
{
    return make(std::move(name), FieldType::Text, size, std::move(label), shown);
}
FieldDef fixedField(std::string name, int size, std::string label, bool shown)
{
    return make(std::move(name), FieldType::FixedText, size, std::move(label), shown);
}
FieldDef floatField(std::string name, std::string label, bool shown)
{
    return make(std::move(name), FieldType::Float, 0, std::move(label), shown);
}
FieldDef integerField(std::string name, std::string label, bool shown)
{
    return make(std::move(name), FieldType::Integer, 0, std::move(label), shown);
}
FieldDef dateField(std::string name, std::string label, bool shown)
{
    return make(std::move(name), FieldType::Date, 0, std::move(label), shown);
}
FieldDef dateTimeField(std::string name, std::string label, bool shown)
{
    return make(std::move(name), FieldType::DateTime, 0, std::move(label), shown);
}
// A memo counts as text in isText() but carries size 0, as the numbers and dates do.
FieldDef memoField(std::string name, std::string label, bool shown)
{
    return make(std::move(name), FieldType::Memo, 0, std::move(label), shown);
}

}  // namespace data
