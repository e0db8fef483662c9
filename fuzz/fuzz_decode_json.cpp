/*
 * Feeds the whole fuzz input, even an empty one, to the JSON round-trip check.
 */
#include "round_trip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::checkVariant(fuzzing::asView(data, size), rpc::Encoding::Json);
    return 0;
}
