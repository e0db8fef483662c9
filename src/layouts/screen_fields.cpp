/*
 * Copies a packet's definitions and changes the copy by field name through chained calls, leaving
 * the shared packet untouched. Each name is looked up by at(), which throws on one the packet
 * lacks.
 */
#include "layouts/screen_fields.h"

#include <algorithm>
#include <stdexcept>

namespace layouts {

ScreenFields::ScreenFields(const Packet& packet) : fields_(packet.defs()) {}

data::FieldDef& ScreenFields::at(std::string_view field)
{
    const auto found = std::find_if(fields_.begin(), fields_.end(), [&](const data::FieldDef& f) { return f.name == field; });
    if (found == fields_.end()) throw std::logic_error("layouts: no field " + std::string(field) + " to decorate");
    return *found;
}

ScreenFields& ScreenFields::labels(std::initializer_list<std::pair<std::string_view, std::string_view>> labels)
{
    for (const auto& [field, label] : labels) at(field).label = label;
    return *this;
}

ScreenFields& ScreenFields::shownOnly(std::initializer_list<std::string_view> fields)
{
    // Hiding everything first discards earlier hidden() and shownOnly() calls; a hidden() made
    // afterwards still counts.
    for (data::FieldDef& field : fields_) field.shown = false;
    for (const std::string_view field : fields) at(field).shown = true;
    return *this;
}

ScreenFields& ScreenFields::hidden(std::initializer_list<std::string_view> fields)
{
    for (const std::string_view field : fields) at(field).shown = false;
    return *this;
}

ScreenFields& ScreenFields::format(std::initializer_list<std::string_view> fields, std::string_view display,
                                   std::string_view edit)
{
    for (const std::string_view field : fields) {
        data::FieldDef& def = at(field);
        def.displayFormat = display;
        // Replaced even when the caller omits it, so a second call can clear an earlier edit
        // format.
        def.editFormat = edit;
    }
    return *this;
}

ScreenFields& ScreenFields::readOnly(std::string_view field)
{
    at(field).readOnly = true;
    return *this;
}

ScreenFields& ScreenFields::calculatedAfter(std::string_view field, data::FieldDef calculated)
{
    // The address difference is the field's index, so a field at 2 puts the new one at 3. A second
    // call for the same field lands before the first one's. Inserting can move the definitions, so
    // no reference from at() may be kept across it.
    const auto position = fields_.begin() + (&at(field) - fields_.data()) + 1;
    calculated.calculated = true;
    fields_.insert(position, std::move(calculated));
    return *this;
}

}  // namespace layouts
