#include "round_trip_check.h"

#include <vector>

// A MessagePack answer decoded while it arrives must be the whole-body decode, or both fail. The
// first byte gives how many cuts (0 to 7), each next byte a piece's length (1 to 256); the rest
// is the answer body, fed in those pieces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cutCount = data[0] & 7;
    if (size < 1 + cutCount)
        return 0;
    std::vector<std::size_t> pieces;
    for (std::size_t i = 0; i < cutCount; ++i)
        pieces.push_back(std::size_t{data[1 + i]} + 1);
    const auto body = fuzzing::asView(data + 1 + cutCount, size - 1 - cutCount);
    fuzzing::checkSplitAnswer(body, pieces);
    return 0;
}
