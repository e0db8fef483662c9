#include "round_trip_check.h"

// The first byte picks the encoding, the rest is the answer body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto encoding = data[0] & 1 ? rpc::Encoding::Json : rpc::Encoding::MessagePack;
    fuzzing::checkAnswer(fuzzing::asView(data + 1, size - 1), encoding);
    return 0;
}
