// A call's arguments as the server decodes them: a list longer than any method's is refused from
// its count, values beyond the limit from their counts where the body states them, and what the
// decoded values take is counted against a budget shared by every call under way.

#include "rpc/codec.h"
#include "rpc/errors.h"
#include "rpc/rpc_server.h"
#include "sample_values.h"

#include <gtest/gtest.h>

#include <optional>

namespace rpc {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

/// A MessagePack array32 header claiming `count` items, followed by `count` zeros (fixint 0).
std::string msgpackZeros(std::string prefix, std::uint32_t count)
{
    std::string body = std::move(prefix);
    body += '\xdd';
    for (int shift = 24; shift >= 0; shift -= 8)
        body += static_cast<char>((count >> shift) & 0xff);
    body.append(count, '\0');
    return body;
}

std::string jsonZeros(std::string prefix, std::size_t count, std::string suffix)
{
    std::string body = std::move(prefix) + "[";
    for (std::size_t i = 0; i < count; ++i)
        body += i ? ",0" : "0";
    return body + "]" + suffix;
}

DecodeLimits serverLimits()
{
    return ServerOptions{}.limits;
}

struct Refusal {
    const char* name;
    Encoding encoding;
    std::string body;
    bool tooLarge;           ///< TooLargeError (413); otherwise a plain CodecError (400)
    std::size_t maxLeased;   ///< the most the decoding may have counted before it stopped
    std::size_t maxValues = serverLimits().maxValues;
};

class RefusedArguments : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedArguments, StopBeforeTheValuesAreBuilt)
{
    const Refusal& refusal = GetParam();
    DecodeBudget budget(128 * MiB);
    std::optional<DecodeLease> lease(&budget);
    try {
        DecodeLimits limits = serverLimits();
        limits.maxValues = refusal.maxValues;
        decodeArguments(refusal.body, refusal.encoding, limits, 16, *lease);
        ADD_FAILURE() << "decoded";
    } catch (const TooLargeError& error) {
        EXPECT_TRUE(refusal.tooLarge) << error.what();
    } catch (const CodecError& error) {
        EXPECT_FALSE(refusal.tooLarge) << error.what();
    }
    EXPECT_LE(lease->bytes(), refusal.maxLeased);
    lease.reset();
    EXPECT_EQ(budget.inUse(), 0u);
}

std::vector<Refusal> refusals()
{
    const std::string packetHead = "\x91\x82\xa6" "fields" "\x91\x82\xa4" "name" "\xa1" "A" "\xa4" "type" "\xa7" "integer"
                                   "\xa4" "rows";
    return {
        // The probe's body: sixteen million arguments of one byte each.
        {"ArgumentsClaimedByTheCount", Encoding::MessagePack, msgpackZeros("", 0xfffff8), false, 0},
        {"ArgumentsOneByOne", Encoding::Json, jsonZeros("", 100000, ""), false, 4096},
        {"ValuesInsideOneArgument", Encoding::MessagePack, msgpackZeros("\x91", 0xfffff0), true, 4096},
        {"RowsOfAPacket", Encoding::MessagePack, msgpackZeros(packetHead, 0xfffff0), true, 4096},
        // JSON states no counts: the values are counted as they come, up to the limit.
        {"JsonValuesInsideOneArgument", Encoding::Json, jsonZeros("[", 200000, "]"), true, 10 * MiB, 100000},
    };
}

INSTANTIATE_TEST_SUITE_P(Decoding, RefusedArguments, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& p) { return p.param.name; });

TEST(CallArguments, DecodeAsAWholeArrayDoes)
{
    const Array args{test::itemPacket(), test::itemDelta(), Object{{"a", test::day(2026, 1, 2)}}, "Crú", 1.5, -3};
    for (const auto encoding : {Encoding::MessagePack, Encoding::Json}) {
        DecodeLease lease;
        const auto body = encode(args, encoding);
        EXPECT_TRUE(Variant(decodeArguments(body, encoding, serverLimits(), 16, lease)) == decode(body, encoding));
        EXPECT_GT(lease.bytes(), 0u);
    }
}

TEST(CallArguments, CallsUnderWayShareOneBudget)
{
    DecodeBudget budget(MiB);
    const std::string body = encode(Array{std::string(600 * 1024, 'x')}, Encoding::MessagePack);
    {
        DecodeLease first(&budget);
        decodeArguments(body, Encoding::MessagePack, serverLimits(), 16, first);
        EXPECT_GE(budget.inUse(), 600u * 1024);
        DecodeLease second(&budget);
        EXPECT_THROW(decodeArguments(body, Encoding::MessagePack, serverLimits(), 16, second), UnavailableError);
    }
    EXPECT_EQ(budget.inUse(), 0u);
    DecodeLease again(&budget);
    EXPECT_NO_THROW(decodeArguments(body, Encoding::MessagePack, serverLimits(), 16, again));
}

TEST(CallArguments, TheServerAnswersEachRefusalWithItsStatus)
{
    DecodeBudget budget(MiB);
    ServerOptions options;
    options.decodeBudget = &budget;
    RpcServer server(options);
    server.handle("suite", "Eco", [](const CallContext&, const Array& args) { return Variant(Array(args)); });
    server.exemptFromSession("suite", "Eco");
    CallContext context;
    context.object = "suite";
    context.method = "Eco";
    context.encoding = Encoding::MessagePack;
    const struct {
        std::string body;
        int status;
    } cases[] = {
        {encode(Array{"a", 1}, Encoding::MessagePack), 200},
        {msgpackZeros("", 0xfff0), 400},
        {msgpackZeros("\x91", 10000), 200},
        {msgpackZeros("\x91", 0x40fff0), 413},
        {encode(Array{std::string(2 * MiB, 'x')}, Encoding::MessagePack), 503},
    };
    for (const auto& call : cases) {
        const auto reply = server.dispatch(context, call.body);
        EXPECT_EQ(reply.status, call.status) << reply.body.substr(0, 200);
        EXPECT_EQ(budget.inUse(), 0u);
    }
}

}  // namespace
}  // namespace rpc
