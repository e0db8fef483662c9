#pragma once
// The user texts of this layer's errors, in one place.

#include <string>
#include <string_view>

namespace data::messages {

std::string notANumber(std::string_view text);       ///< "'abc' não é um valor numérico válido."
std::string notAnInteger(std::string_view text);
std::string notADate(std::string_view text);         ///< "'32/13/2026' não é uma data válida."
std::string notADateTime(std::string_view text);
std::string unknownField(std::string_view name);
std::string badFilter(std::string_view filter, std::size_t position, std::string_view problem);
std::string notEditing(std::string_view recordSet);
std::string closed(std::string_view recordSet);
std::string empty(std::string_view recordSet);
std::string onlyCalculated(std::string_view field);
std::string readOnlyField(std::string_view field);
std::string notAllowedInactive(std::string_view recordSet);
std::string cellCount(std::size_t expected, std::size_t given);
std::string rowTooLarge();
std::string noFields(std::string_view recordSet);
std::string noRow(std::string_view recordSet, int position);
std::string locateValues(std::string_view fieldNames, std::size_t fields, std::size_t values);
std::string wrongKind(std::string_view field, std::string_view expected);

}  // namespace data::messages
