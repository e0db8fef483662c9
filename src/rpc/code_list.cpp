/*
 * Turns a vector of codes into one comma-separated text and back, keeping order and repeated codes
 * both ways.
 */
#include "rpc/code_list.h"

namespace rpc {

std::string joinCodeList(const std::vector<std::string>& codes)
{
    std::string list;
    for (const auto& code : codes) {
        if (!list.empty())
            list += ',';
        list += code;
    }
    return list;
}

std::vector<std::string> splitCodeList(std::string_view list)
{
    std::vector<std::string> codes;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view code = list.substr(0, comma);
        // Without a comma the entry above took all the remaining text, and the empty view set here
        // ends the loop.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!code.empty() && code.front() == ' ')
            code.remove_prefix(1);
        while (!code.empty() && code.back() == ' ')
            code.remove_suffix(1);
        if (!code.empty())
            codes.emplace_back(code);
    }
    return codes;
}

}  // namespace rpc
