/*
 * Recognises a full disk by searching the error's text for three case-sensitive fragments; an
 * error with none gives false.
 */
#include "server/disk_full.h"

#include <string_view>

namespace server {

bool isDiskFull(const StoreError& error) {
    const std::string_view text = error.what();
    for (const std::string_view sign : {"database or disk is full", "No space left on device", "could not extend file"})
        if (text.find(sign) != std::string_view::npos) return true;
    return false;
}

}  // namespace server
