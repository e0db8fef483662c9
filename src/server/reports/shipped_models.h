#pragma once
// The report models the server ships, as compiled-in text.

#include <string_view>

namespace server::reports {

/// "ORE002": the order, over the data sets of report_data.h.
std::string_view orderReportTemplate();

}  // namespace server::reports
