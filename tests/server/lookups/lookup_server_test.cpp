// suite.Lookup and the report calls through a real server on loopback, over the demo data, in
// both encodings.

#include "server_test_support.h"

#include "rpc/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls the suite service through a client and holds the answers against the database behind it.
// Lookup counts are compared with a direct COUNT(*) on the store, so the expected numbers follow
// the demo rows instead of being written here. Refusals come in three shapes: malformed arguments
// give HTTP 400, refusals by the application give 200 with an error text, and a call without a
// session throws. Client and store come from the base fixture, and the suite is run for each
// engine.
class LookupServerTest : public server::testing::ServerTest {
protected:
    // The table name is joined into the SQL text, so pass literals only. COUNT(*) yields a row
    // even for an empty table, which is why the result is dereferenced unchecked.
    std::int64_t count(const std::string& table)
    {
        return store().scalar("SELECT COUNT(*) FROM " + table)->toInteger();
    }
};

// Takes the first branch code from the full list and feeds it to the lookup by code. The two
// lookups must then agree on the branch's name, which checks content as well as row counts.
TEST_P(LookupServerTest, AnswersAPacketInEitherEncoding)
{
    for (const auto encoding : {rpc::Encoding::MessagePack, rpc::Encoding::Json}) {
        const rpc::Answer answer = client(encoding).call("suite", "Lookup", {"ORE00200.qryFilial", rpc::Object{}});
        ASSERT_TRUE(answer.ok()) << *answer.error;
        const data::DataPacket& branches = answer.result.asPacket();
        EXPECT_EQ(static_cast<std::int64_t>(branches.rowCount()), count("FILIAL"));
        // Stops here on an empty packet, because row 0 is read next.
        ASSERT_GT(branches.rowCount(), 0u);

        const std::string first = branches.value(0, "CDFILIAL").toString();
        const rpc::Answer one =
            client(encoding).call("suite", "Lookup", {"ORE00200.qryVdFilial", rpc::Object{{"P_CDFILIAL", first}}});
        ASSERT_TRUE(one.ok()) << *one.error;
        ASSERT_EQ(one.result.asPacket().rowCount(), 1u);
        EXPECT_EQ(one.result.asPacket().value(0, "NMFILIAL"), branches.value(0, "NMFILIAL"));
    }
}

TEST_P(LookupServerTest, ParameterlessLookupMayOmitTheParameters)
{
    // The argument array holds the name alone, without even an empty object in second place.
    const rpc::Answer answer = client().call("suite", "Lookup", {"ORE00200.qryDepartamento"});
    ASSERT_TRUE(answer.ok()) << *answer.error;
    EXPECT_EQ(static_cast<std::int64_t>(answer.result.asPacket().rowCount()), count("DEPARTAMENTO"));
}

TEST_P(LookupServerTest, BadCallsAreRefusedAs400)
{
    // Each entry breaks one rule of the call: the label names it and SCOPED_TRACE prints it, so a
    // failure in the shared loop can be told apart.
    const std::vector<std::pair<const char*, rpc::Array>> cases{
        {"unknownLookup", {"ORE00200.qryNada", rpc::Object{}}},
        {"unknownParameter", {"ORE00200.qryFilial", rpc::Object{{"P_X", "1"}}}},
        {"missingParameter", {"ORE00200.qryVdFilial", rpc::Object{}}},
        {"parametersNotAnObject", {"ORE00200.qryVdFilial", "P_CDFILIAL=0001"}},
        {"nameNotText", {42, rpc::Object{}}},
        {"noArguments", {}},
        {"tooManyArguments", {"ORE00200.qryFilial", rpc::Object{}, "x"}},
    };
    for (const auto& [label, args] : cases) {
        SCOPED_TRACE(label);
        const rpc::Answer answer = client(rpc::Encoding::Json).call("suite", "Lookup", args);
        EXPECT_FALSE(answer.ok());
        EXPECT_EQ(answer.httpStatus, 400);
    }
}

TEST_P(LookupServerTest, NeedsASession)
{
    // No token is set on this client. The refusal arrives as an exception, not as an Answer with
    // an error, so there is no status to compare.
    auto anonymous = newClient();
    EXPECT_THROW(anonymous->call("suite", "Lookup", {"ORE00200.qryFilial", rpc::Object{}}), rpc::SessionError);
}

TEST_P(LookupServerTest, ReportCallsWorkEndToEnd)
{
    // The model is read before the save, so that the text saved below is the shipped one plus a
    // marker.
    const rpc::Answer model = client().call("suite", "ReportModel", {"ORE002"});
    ASSERT_TRUE(model.ok()) << *model.error;
    const std::string shipped = model.result.member("template")->asText();
    EXPECT_NE(shipped.find("{{#ITEMORCAEVEN}}"), std::string::npos);

    const rpc::Answer saved = client().call("suite", "SaveReportModel", {"ORE002", shipped + "<p>v1</p>"});
    ASSERT_TRUE(saved.ok()) << *saved.error;
    // Expects the first save to be numbered 1; an earlier save of ORE002 in the same store would
    // break this.
    EXPECT_EQ(saved.result.member("version")->asInteger(), 1);
    // Rereads in JSON what the default client saved, so the template must survive both the store
    // and a change of client.
    const rpc::Answer reread = client(rpc::Encoding::Json).call("suite", "ReportModel", {"ORE002"});
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.result.member("template")->asText(), shipped + "<p>v1</p>");
    EXPECT_EQ(reread.result.member("title")->asText(), "Encomenda");

    // The three key columns in ORDER BY make LIMIT 1 pick the same order on each engine.
    const auto order = store().select("SELECT CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE FROM ORCAEVENTO "
                                      "ORDER BY CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE LIMIT 1",
                                      {}, {data::textField("CDFILIAL", 4), data::textField("NRORCAEVENTO", 10),
                                           data::textField("NRSEQORCAEVE", 2)});
    ASSERT_EQ(order.rowCount(), 1u);
    const rpc::Answer report = client().call(
        "suite", "ReportData",
        {"ORE002", rpc::Object{{"P_CDFILIAL", order.value(0, "CDFILIAL").toString()},
                               {"P_NRORCAEVENTO", order.value(0, "NRORCAEVENTO").toString()},
                               {"P_NRSEQORCAEVE", order.value(0, "NRSEQORCAEVE").toString()}}});
    ASSERT_TRUE(report.ok()) << *report.error;
    // EXPECT keeps the loop going, so one run names each packet that is absent.
    for (const char* name : {"ORCAEVENTO", "ITEMORCAEVEN", "PRAZOPGTO", "OBSEXT", "OBSINT", "FILIAL", "EMPRESA"})
        EXPECT_NE(report.result.member(name), nullptr) << name;
    EXPECT_EQ(report.result.member("ORCAEVENTO")->asPacket().rowCount(), 1u);
    EXPECT_EQ(report.result.member("FILIAL")->asPacket().rowCount(), 1u);

    // A well-formed request for a model that does not exist is answered with 200 and a text, while
    // the undeclared parameter P_X below counts as a bad call and gets 400.
    const rpc::Answer unknownModel = client().call("suite", "ReportModel", {"XYZ"});
    EXPECT_EQ(unknownModel.httpStatus, 200);
    EXPECT_EQ(unknownModel.error, "Relatório não cadastrado: XYZ.");
    EXPECT_EQ(client().call("suite", "ReportData", {"ORE002", rpc::Object{{"P_X", "1"}}}).httpStatus, 400);
}

TEST_P(LookupServerTest, OnlyAnAdministratorSavesAReportModel)
{
    // Operator 2 is in no administrators' group: what it would make everyone print is refused.
    auto clerk = newClient();
    const rpc::Answer login = clerk->call("suite", "Login", {"2", server::testing::kDemoPassword});
    ASSERT_TRUE(login.ok()) << *login.error;
    // The token must be set before the next calls; without it they would fail for want of a
    // session, not for want of rights.
    clerk->setToken(login.result.member("token")->asText());
    const rpc::Answer refused = clerk->call("suite", "SaveReportModel", {"ORE002", "<h1>PAGUE NA CONTA 999-9</h1>"});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.httpStatus, 200);
    EXPECT_EQ(*refused.error, "Operação permitida só aos operadores do grupo 01 (administradores).");
    // Reading stays open to this operator. Version 0 and the empty MODELORELAT show that the
    // refused save stored nothing.
    const rpc::Answer model = clerk->call("suite", "ReportModel", {"ORE002"});
    ASSERT_TRUE(model.ok());
    EXPECT_EQ(model.result.member("version")->asInteger(), 0);
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM MODELORELAT")->toInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LookupServerTest, server::testing::forEachEngine(), server::testing::engineName);

}  // namespace
