// Lead-time releases: SetEncomenda accepts an item inside its product's lead time only with a
// release that suite.ConfirmOperator recorded for the same session, product and an operator of the
// branch's group within the hour, and writes DTLIBPRODORE itself; confirmations are throttled per
// operator and per peer.

#include "order_test_support.h"

#include "server/clock.h"
#include "server/methods/lead_time_release.h"
#include "server/session.h"

#include <chrono>
#include <thread>

namespace server::testing {
namespace {

constexpr const char* kLeadTimeText =
    "Produto fora do prazo de lançamento. Para confirmar o lançamento será nescessário informar a senha.";

class LeadTimeReleaseTest : public OrderServerTest {
protected:
    void SetUp() override
    {
        OrderServerTest::SetUp();
        const auto packets = loadOrders("0001");
        headers = packets[0];
        items = packets[1];
    }
    /// A new order of branch 0001 delivering at `delivery`, with one item of `product` (1001: a
    /// lead time of 48 hours) named released by `releaser`, the client's DTLIBPRODORE `claimedDate`.
    rpc::Answer saveNewOrder(const data::DateTime& delivery, const std::string& releaser, const data::Value& claimedDate = {},
                             const std::string& product = "1001", rpc::RpcClient* by = nullptr)
    {
        const Fields header = {{"CDFILIAL", "0001"},       {"NRORCAEVENTO", ""},        {"NRSEQORCAEVE", "00"},
                               {"DTHRENTROREV", delivery}, {"IDSITUORCEVE", "1"},       {"IDTPORCAEVEN", "E"},
                               {"CDVENDEDOR", "0001"},     {"CDCLIENTE", "J11222333000181"}, {"IDSITCLIOREV", "C"},
                               {"CDEMPRESAORCA", "01"},    {"IDENDENTOREV", "P"},       {"CDPRECOBASE", "01"}};
        Fields item = {{"CDFILIAL", "0001"},   {"NRORCAEVENTO", ""},   {"NRSEQORCAEVE", "00"}, {"NRITEMORCEVE", "0000000001"},
                       {"CDPRODUTO", product}, {"QTITEMORCEVE", 1.0},  {"VRITEMORCEVE", 65.0}, {"IDAPRPROENTR", "P"},
                       {"DTLIBPRODORE", claimedDate}};
        if (!releaser.empty()) item.emplace_back("CDOPLIBPRORE", releaser);
        const rpc::Array args = {DeltaBuilder(headers->layout).insert(header).variant(),
                                 DeltaBuilder(items->layout).insert(item).variant(),
                                 nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr};
        return by ? by->call("ORE00200.rdmEncomenda", "SetEncomenda", args) : call("SetEncomenda", args);
    }
    rpc::Answer confirm(const std::string& group, const std::string& operatorCode, const std::string& password,
                        const std::string& product, rpc::RpcClient* by = nullptr)
    {
        rpc::RpcClient& client = by ? *by : this->client();
        return client.call("suite", "ConfirmOperator", {group, operatorCode, password, product});
    }
    std::unique_ptr<rpc::RpcClient> secondSession()
    {
        auto other = newClient(rpc::Encoding::MessagePack);
        const rpc::Answer login = other->call("suite", "Login", {"2", kDemoPassword});
        EXPECT_TRUE(login.ok());
        other->setToken(login.result.member("token")->asText());
        return other;
    }
    /// The stored item of a saved order: its releaser and release date.
    std::pair<std::string, data::Value> storedRelease(const rpc::Answer& saved)
    {
        const auto reloaded = loadOrders("0001")[1];
        const auto row = findRow(*reloaded, {{"NRORCAEVENTO", saved.result.asArray().at(0).asText()}});
        EXPECT_TRUE(row);
        if (!row) return {};
        return {textAt(*reloaded, *row, "CDOPLIBPRORE"), reloaded->value(*row, "DTLIBPRODORE")};
    }
    std::size_t storedOrders() { return loadOrders("0001")[0]->rowCount(); }
    static data::Value today() { return data::Value(localNow().date()); }

    rpc::PacketPtr headers, items;
};

TEST_P(LeadTimeReleaseTest, TheLeadTimeEndsAtTheCurrentMinutePlusItsHours)
{
    // Far enough from the next minute that the server reads the same one.
    data::DateTime now = localNow();
    while (now.second() >= 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        now = localNow();
    }
    const std::int64_t limit = now.seconds / 60 * 60 + 48 * 3600;
    const rpc::Answer atTheLimit = saveNewOrder(data::DateTime{limit}, "");
    EXPECT_TRUE(atTheLimit.ok()) << atTheLimit.error.value_or("");
    const rpc::Answer aMinuteEarlier = saveNewOrder(data::DateTime{limit - 60}, "");
    ASSERT_FALSE(aMinuteEarlier.ok());
    EXPECT_EQ(*aMinuteEarlier.error, kLeadTimeText);
}

TEST_P(LeadTimeReleaseTest, AnItemInsideItsLeadTimeNeedsAReleaseThisSessionRecorded)
{
    const data::DateTime soon = momentFromToday(1, 23);  // always less than 48 hours ahead
    const std::size_t before = storedOrders();
    auto other = secondSession();
    ASSERT_TRUE(confirm("02", "1", kDemoPassword, "1003").ok());         // another product
    ASSERT_TRUE(confirm("02", "2", kDemoPassword, "1001", other.get()).ok());  // another session
    // Operator 3 confirmed in a group of its own, which is not the branch's.
    store().execCount("INSERT INTO OPERGRUPOP (CDGRUPOPER, CDOPERADOR) VALUES ('01', '000000000003')");
    ASSERT_TRUE(confirm("01", "3", kDemoPassword, "1001").ok());
    // A release of more than an hour ago.
    store().execCount(
        "INSERT INTO LIBPRAZOPROD (CDTOKENHASH, CDOPERADOR, CDPRODUTO, DTHRLIBERACAO) VALUES (:H, '000000000001', '1001', :T)",
        {{"H", data::Value(tokenDigest(token()))}, {"T", data::Value(localNowText(methods::leadTimeReleaseSeconds + 60))}});

    struct Case {
        const char* name;
        const char* releaser;
    };
    for (const Case& c : {Case{"nobody", ""}, Case{"forged_operator_never_confirmed", "000000000002"},
                          Case{"released_for_another_product_or_too_long_ago", "000000000001"}, Case{"outside_the_branch_group", "000000000003"}}) {
        const rpc::Answer saved = saveNewOrder(soon, c.releaser);
        ASSERT_FALSE(saved.ok()) << c.name;
        EXPECT_EQ(*saved.error, kLeadTimeText) << c.name;
        EXPECT_EQ(saved.httpStatus, 200) << c.name;
    }
    EXPECT_EQ(storedOrders(), before) << "a refused save leaves nothing behind";
    // Operator 2's release belongs to the other session, which may use it.
    EXPECT_FALSE(saveNewOrder(soon, "000000000002").ok());
    EXPECT_TRUE(saveNewOrder(soon, "000000000002", {}, "1001", other.get()).ok());
}

TEST_P(LeadTimeReleaseTest, AVerifiedReleaseIsSavedWithTheServersDate)
{
    ASSERT_TRUE(confirm("02", "2", "encomenda", "1001").ok());
    const data::Value forgedDate(*data::Date::fromYmd(2001, 1, 1));
    const rpc::Answer saved = saveNewOrder(momentFromToday(1, 23), "2", forgedDate);
    ASSERT_TRUE(saved.ok()) << *saved.error;
    const auto [releaser, date] = storedRelease(saved);
    EXPECT_EQ(releaser, "000000000002") << "the operator's code as stored";
    EXPECT_EQ(date.toDate(), today().toDate());
}

TEST_P(LeadTimeReleaseTest, OutsideTheLeadTimeNoReleaseIsNeededAndNoDateIsKept)
{
    const rpc::Answer saved = saveNewOrder(momentFromToday(3, 0), "", data::Value(*data::Date::fromYmd(2001, 1, 1)));
    ASSERT_TRUE(saved.ok()) << *saved.error;
    EXPECT_TRUE(storedRelease(saved).second.isNull());
    // A product without lead time, delivered soon.
    EXPECT_TRUE(saveNewOrder(momentFromToday(1, 23), "", {}, "1002").ok());
}

TEST_P(LeadTimeReleaseTest, AChangeThatKeepsProductAndReleaserKeepsTheStoredRelease)
{
    ASSERT_TRUE(confirm("02", "2", kDemoPassword, "1001").ok());
    const rpc::Answer saved = saveNewOrder(momentFromToday(1, 23), "000000000002");
    ASSERT_TRUE(saved.ok()) << *saved.error;
    const auto reloaded = loadOrders("0001")[1];
    const auto row = findRow(*reloaded, {{"NRORCAEVENTO", saved.result.asArray().at(0).asText()}});
    ASSERT_TRUE(row);
    // A later session changes the quantity and claims another date: the release stands as stored.
    auto other = secondSession();
    const rpc::Answer changed = other->call(
        "ORE00200.rdmEncomenda", "SetEncomenda",
        {nullptr,
         DeltaBuilder(reloaded->layout).modify(*reloaded, *row, {{"QTITEMORCEVE", 3.0}, {"DTLIBPRODORE", data::Value(*data::Date::fromYmd(2001, 1, 1))}}).variant(),
         nullptr, "ALTERA", nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(changed.ok()) << *changed.error;
    const auto [releaser, date] = storedRelease(saved);
    EXPECT_EQ(releaser, "000000000002");
    EXPECT_EQ(date.toDate(), today().toDate());
    // Naming another releaser is a new release, which that session has not got.
    const auto again = loadOrders("0001")[1];
    const auto same = findRow(*again, {{"NRORCAEVENTO", saved.result.asArray().at(0).asText()}});
    const rpc::Answer renamed = other->call(
        "ORE00200.rdmEncomenda", "SetEncomenda",
        {nullptr, DeltaBuilder(again->layout).modify(*again, *same, {{"CDOPLIBPRORE", "000000000001"}}).variant(), nullptr,
         "ALTERA", nullptr, nullptr, nullptr, nullptr});
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(*renamed.error, kLeadTimeText);
}

TEST_P(LeadTimeReleaseTest, OnlyASuccessfulConfirmationRecordsARelease)
{
    const rpc::Answer refused = confirm("02", "2", "ERRADA", "1001");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(*refused.error, "Sen_Inv");
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM LIBPRAZOPROD")->toInteger(), 0);
    EXPECT_FALSE(saveNewOrder(momentFromToday(1, 23), "000000000002").ok());
    const rpc::Answer tooLong = confirm("02", "2", kDemoPassword, "12345678901");
    EXPECT_EQ(tooLong.httpStatus, 400);
}

TEST_P(LeadTimeReleaseTest, RepeatedWrongConfirmationsAreThrottledLikeLogins)
{
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(confirm("02", "2", "ERRADA", "1001").ok());
    // Right after the guesses even the right password waits its back-off, and is told so: no
    // release is recorded.
    const rpc::Answer answer = confirm("02", "2", kDemoPassword, "1001");
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(answer.error->starts_with("Muitas tentativas; aguarde ")) << *answer.error;
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM LIBPRAZOPROD")->toInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LeadTimeReleaseTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
