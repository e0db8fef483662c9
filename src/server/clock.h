#pragma once
// The server's local clock, in the two forms the server writes: a record-set date-time for
// order and report rows, and the "yyyy-MM-dd HH:mm:ss" text of sessions, migrations and the log.

#include "data/value.h"

#include <cstdint>
#include <string>

namespace server {

data::DateTime localNow();
/// Now, or `secondsEarlier` seconds before now, as "yyyy-MM-dd HH:mm:ss".
std::string localNowText(std::int64_t secondsEarlier = 0);

}  // namespace server
