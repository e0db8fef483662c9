#pragma once
// Numbers, dates and times as the screen's users type and read them: decimal comma, thousands
// dot, dd/mm/yyyy. Formats are the old toolkit's patterns: "#,##0.00", "0.00", "#0.00 %",
// "#0.00", "#.00" ('0' a required digit, '#' an optional one, ',' thousands grouping, '.' the
// decimal point, anything else literal).

#include "value.h"

#include <optional>
#include <string>
#include <string_view>

namespace data {

/// 1234.5 with "#,##0.00" gives "1.234,50"; with "#0.00 %" gives "1234,50 %". Empty format:
/// shortest form with a decimal comma.
std::string formatNumber(double number, std::string_view format = {});
/// Reads "1.234,56", "1234,56", "-3", " 12 "; a '%' and blanks around are ignored. nullopt for
/// anything else. (A lone '.' with three digits after it is grouping, so "1.234" is 1234.)
std::optional<double> parseNumber(std::string_view text);

std::string formatDate(Date date);               ///< dd/mm/yyyy
std::string formatDateTime(DateTime moment);     ///< dd/mm/yyyy hh:nn:ss
std::string formatTime(DateTime moment);         ///< hh:nn
/// dd/mm/yyyy (two-digit years are 20yy); nullopt for an impossible date.
std::optional<Date> parseDate(std::string_view text);
/// dd/mm/yyyy hh:nn[:ss], or a date alone at midnight.
std::optional<DateTime> parseDateTime(std::string_view text);

}  // namespace data
