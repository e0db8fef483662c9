#pragma once
// The list of chosen codes that the multi-choice search returns and GetEncomenda takes: the codes
// in the order chosen, separated by commas, without quotes or blanks ("0001,0002,0015").
// The screen cuts each list to 255 characters before sending; a code cut in half matches nothing.

#include <string>
#include <string_view>
#include <vector>

namespace rpc {

std::string joinCodeList(const std::vector<std::string>& codes);
/// Splits on commas, trims blanks, drops empty entries.
std::vector<std::string> splitCodeList(std::string_view list);

}  // namespace rpc
