#pragma once
// A screen's record set built on a packet: the packet's fields in its order, with what only the
// screen knows added by field name (labels, display and edit formats, shown flags, read-only
// fields, calculated fields). A name the packet lacks is a programming error: std::logic_error
// when the record set's fields are built, which the screens' layout tests build one by one.

#include "layouts/packet.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace layouts {

class ScreenFields {
public:
    explicit ScreenFields(const Packet& packet);

    ScreenFields& labels(std::initializer_list<std::pair<std::string_view, std::string_view>> labels);
    /// Shows these fields in grids and hides every other one.
    ScreenFields& shownOnly(std::initializer_list<std::string_view> fields);
    ScreenFields& hidden(std::initializer_list<std::string_view> fields);
    ScreenFields& format(std::initializer_list<std::string_view> fields, std::string_view display,
                         std::string_view edit = {});
    ScreenFields& readOnly(std::string_view field);
    /// Adds a field the screen computes (never stored nor sent) right after `field`.
    ScreenFields& calculatedAfter(std::string_view field, data::FieldDef calculated);

    operator data::FieldDefs() const { return fields_; }

private:
    data::FieldDef& at(std::string_view field);
    data::FieldDefs fields_;
};

}  // namespace layouts
