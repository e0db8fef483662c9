// Report models and the order report's data sets on every engine, over lookup_fixture.cpp.

#include "lookup_fixture.h"
#include "server_test_support.h"

#include "rpc/errors.h"
#include "server/reports/report_data.h"
#include "server/reports/report_models.h"

#include <gtest/gtest.h>

// The library's inlined standard-container code trips GCC's -Wnull-dereference analysis.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <kainjow/mustache.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using server::reports::currentModel;
using server::reports::reportData;
using server::reports::saveModel;

// Calls the report functions directly on an engine's store, with no server between. The store
// starts from the schema alone and is filled by loadLookupFixture, so tests can state exact names,
// totals and counts. Data flows from reportData through set() and column() into comparisons, or
// through mustacheData() into a rendered page.
class ReportTest : public server::testing::EngineTest {
protected:
    server::testing::Content content() const override { return server::testing::Content::Schema; }
    void SetUp() override
    {
        // The base set-up comes first because the fixture rows are loaded into the store it
        // prepares.
        EngineTest::SetUp();
        server::testing::loadLookupFixture(store());
    }
    // Counts saved versions only: the shipped model is not a row here, so the count is 0 until the
    // first successful save.
    std::int64_t storedVersions() { return store().scalar("SELECT COUNT(*) FROM MODELORELAT")->toInteger(); }
    // Shares its name with the data namespace. That works because lookup of a name before ::
    // ignores functions, so data::Value still means the namespace inside the tests.
    rpc::Object data(const rpc::Object& params) { return reportData(store(), "ORE002", params); }
    // Searches the report by name and returns a reference into it, so keep the report in a local
    // variable for as long as the set is used. A missing set throws, which keeps it distinct from
    // a set that is present with no rows.
    static const data::DataPacket& set(const rpc::Object& report, std::string_view name)
    {
        for (const auto& [key, value] : report)
            if (key == name)
                return value.asPacket();
        throw std::runtime_error("no data set " + std::string(name));
    }
};

// The full key of one order: branch, number and sequence. Leaving one out could match more orders,
// as number 10 exists in two branches and also has a child sequence 01.
rpc::Object orderTen() { return {{"P_CDFILIAL", "0001"}, {"P_NRORCAEVENTO", "0000000010"}, {"P_NRSEQORCAEVE", "00"}}; }

std::vector<std::string> column(const data::DataPacket& packet, const std::string& field)
{
    // Values become text in row order, so a comparison checks the sorting as well, and a numeric
    // 30.0 is expected as "30".
    std::vector<std::string> values;
    for (std::size_t row = 0; row < packet.rowCount(); ++row)
        values.push_back(packet.value(row, field).toString());
    return values;
}

// What the client does before rendering: each data set a list of rows, each row its fields.
kainjow::mustache::data mustacheData(const rpc::Object& report)
{
    kainjow::mustache::data root;
    for (const auto& [name, value] : report) {
        const data::DataPacket& packet = value.asPacket();
        // A list even when there is one row: a Mustache section repeats its body per list element
        // and renders nothing for an empty list.
        kainjow::mustache::data rows{kainjow::mustache::data::type::list};
        for (std::size_t row = 0; row < packet.rowCount(); ++row) {
            kainjow::mustache::data fields;
            for (const auto& field : packet.fields())
                fields.set(field.name, packet.value(row, field.name).toString());
            rows.push_back(fields);
        }
        root.set(name, rows);
    }
    return root;
}

TEST_P(ReportTest, ShippedModelIsCurrentUntilOneIsSaved)
{
    const auto shipped = currentModel(store(), "ORE002");
    ASSERT_TRUE(shipped);
    // Version 0 stands for the shipped model; saved ones count from 1.
    EXPECT_EQ(shipped->version, 0);
    EXPECT_EQ(shipped->title, "Encomenda");
    EXPECT_TRUE(kainjow::mustache::mustache(shipped->templateText).is_valid());

    // saveModel returns the number it assigned, so two saves in a row must give 1 and then 2.
    EXPECT_EQ(saveModel(store(), "ORE002", "<p>{{#ORCAEVENTO}}{{NRORCAEVENTO}}{{/ORCAEVENTO}}</p>", "000000000001"), 1);
    EXPECT_EQ(saveModel(store(), "ORE002", "<h1>Segunda</h1>", "000000000002"), 2);
    const auto current = currentModel(store(), "ORE002");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->version, 2);
    EXPECT_EQ(current->templateText, "<h1>Segunda</h1>");
    EXPECT_EQ(current->title, "Encomenda");
    EXPECT_EQ(storedVersions(), 2);  // the first version is kept
}

// Six threads save the same report through one store. Reading the highest version and writing the
// next must act as one step, or two savers would get the same number.
TEST_P(ReportTest, ConcurrentSavesEachGetTheirOwnVersion)
{
    constexpr int savers = 6;
    // Sized before the threads start and not resized after, so each thread can write its own
    // element without a lock.
    std::vector<int> versions(savers);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. The vector is captured
    // by reference, which holds because the threads are joined before it goes out of scope.
    for (int i = 0; i < savers; ++i)
        threads.emplace_back([this, i, &versions] {
            // An exception leaving a thread function would end the whole test program through
            // std::terminate, so it is turned into a test failure here.
            try {
                versions[static_cast<std::size_t>(i)] =
                    saveModel(store(), "ORE002", "<p>versão " + std::to_string(i) + "</p>", "000000000001");
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Threads finish in no fixed order. Sorted, the numbers must be exactly 1 to 6, which rules
    // out both duplicates and gaps.
    std::ranges::sort(versions);
    EXPECT_EQ(versions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(storedVersions(), savers);
}

TEST_P(ReportTest, RefusesABadModelAndStoresNothing)
{
    // In order: a section left open, a tag left open, only white space, a text of 1,048,577 bytes
    // (one more than 1 << 20), and a valid text for an unknown report.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ORE002", "<p>{{#ITEMORCAEVEN}}{{NMPRODUTO}}</p>"},
        {"ORE002", "<p>{{NMPRODUTO</p>"},
        {"ORE002", " \n "},
        {"ORE002", std::string((1 << 20) + 1, 'x')},
        {"XYZ", "<p>ok</p>"},
    };
    for (const auto& [code, text] : cases) {
        // Cut to 40 bytes, since the oversized text would otherwise flood the failure output.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW(saveModel(store(), code, text, "000000000001"), rpc::BusinessError);
    }
    // Checked once after the loop, so a row left by any of the refused saves would show.
    EXPECT_EQ(storedVersions(), 0);
    EXPECT_FALSE(currentModel(store(), "XYZ"));
}

TEST_P(ReportTest, OrderReportHoldsTheOrderWithNamesAndTotals)
{
    const rpc::Object report = data(orderTen());
    const auto& header = set(report, "ORCAEVENTO");
    ASSERT_EQ(header.rowCount(), 1u);
    // The descriptions and names in this header are text for printing, worked out by the report,
    // so that the template needs no code tables of its own.
    EXPECT_EQ(header.value(0, "DSSITUORCEVE"), data::Value("Pendente"));
    EXPECT_EQ(header.value(0, "DSTPENTREGA"), data::Value("Entrega no Cliente"));
    EXPECT_EQ(header.value(0, "DSTPFORMPGTO"), data::Value("Pela Forma de Pagamento"));
    EXPECT_EQ(header.value(0, "NMCLIENTE"), data::Value("Buffet Alegria"));
    EXPECT_EQ(header.value(0, "NMFANVEN"), data::Value("Ana"));
    EXPECT_EQ(header.value(0, "NMOPERADOR"), data::Value("Operador Um"));
    EXPECT_EQ(header.value(0, "NMMUNICIPIO"), data::Value("São Paulo"));
    EXPECT_EQ(header.value(0, "NMFORMPGTO"), data::Value("Cartão"));
    EXPECT_EQ(header.value(0, "DTHRENTROREV"), data::Value(*data::DateTime::parseIso("2026-12-20T18:30:00")));
    // 10.004 x 3 and 10.00 x 1 - 0.004 + 0.008: the order total rounds discount and surcharge
    // one by one (40.01), the grid rounds each item's result (30.00 + 10.00).
    EXPECT_DOUBLE_EQ(header.value(0, "VRTOTALORCA").toDouble(), 40.01);

    const auto& items = set(report, "ITEMORCAEVEN");
    EXPECT_EQ(column(items, "NMPRODUTO"), (std::vector<std::string>{"Bolo de Chocolate", "Torta de Limão"}));
    EXPECT_EQ(column(items, "VRTOTALITEM"), (std::vector<std::string>{"30", "10"}));
    EXPECT_EQ(column(items, "DSAPRPROENTR"), (std::vector<std::string>{"Preparado", "Crú"}));
    EXPECT_EQ(column(set(report, "PRAZOPGTO"), "QTDIASPGTOREV"), (std::vector<std::string>{"30", "60"}));
    // The stored markup comes back unchanged. Escaping is left to the rendering, which the last
    // test covers.
    EXPECT_EQ(column(set(report, "OBSEXT"), "TXOBSEXTOREV"),
              (std::vector<std::string>{"Entrar pela <b>porta lateral</b>"}));
    EXPECT_EQ(column(set(report, "OBSINT"), "NMDEPTO"), (std::vector<std::string>{"Confeitaria"}));
    EXPECT_EQ(column(set(report, "FILIAL"), "NMFILIAL"), (std::vector<std::string>{"Matriz"}));
    EXPECT_EQ(column(set(report, "EMPRESA"), "NRINSCESTEMPR"), (std::vector<std::string>{"110042490114"}));
}

TEST_P(ReportTest, NewClientOrderShowsTheTypedName)
{
    const auto report = data({{"P_CDFILIAL", "0001"}, {"P_NRORCAEVENTO", "0000000011"}, {"P_NRSEQORCAEVE", "00"}});
    const auto& header = set(report, "ORCAEVENTO");
    ASSERT_EQ(header.rowCount(), 1u);
    EXPECT_EQ(header.value(0, "NMCLIENTE"), data::Value("Maria Nova"));
    EXPECT_EQ(header.value(0, "DSSITUORCEVE"), data::Value("Fechado"));
    EXPECT_EQ(header.value(0, "DSTPENTREGA"), data::Value("Entrega no Buffet"));
    EXPECT_EQ(header.value(0, "DSTPFORMPGTO"), data::Value("Pagamento Fixo no Dia"));
    // An order without items totals zero, not null, and its item set is still present but empty;
    // set() would throw if it were absent.
    EXPECT_DOUBLE_EQ(header.value(0, "VRTOTALORCA").toDouble(), 0.0);
    EXPECT_EQ(set(report, "ITEMORCAEVEN").rowCount(), 0u);
}

TEST_P(ReportTest, EachGivenParameterNarrowsTheOrders)
{
    struct Case {
        const char* label;
        rpc::Object params;
        // Parts are joined without separators: branch 0001, number 0000000010 and sequence 00 give
        // "0001000000001000".
        std::vector<std::string> orders;  ///< branch + number + sequence
        // Items of all selected orders together. Branch 0001 has 2 for order 10, 1 for its child
        // 01 and none for order 11, hence 3; the order of branch 0002 adds the fourth.
        std::size_t items;
        // Branches and companies are listed once however many orders share them: three orders of
        // branch 0001 still give one of each.
        std::size_t branches;
        std::size_t companies;
    };
    // Given parameters are combined with AND, and no parameters at all select every order. A null
    // counts as not given, so that case is narrowed by branch alone. The value with quotes in it
    // is compared as plain text and matches no branch.
    const std::vector<Case> cases{
        {"none", {}, {"0001000000001000", "0001000000001001", "0001000000001100", "0002000000001000"}, 4, 2, 2},
        {"branch", {{"P_CDFILIAL", "0001"}}, {"0001000000001000", "0001000000001001", "0001000000001100"}, 3, 1, 1},
        {"number", {{"P_NRORCAEVENTO", "0000000010"}}, {"0001000000001000", "0001000000001001", "0002000000001000"}, 4, 2, 2},
        {"branchAndNumber", {{"P_CDFILIAL", "0001"}, {"P_NRORCAEVENTO", "0000000010"}},
         {"0001000000001000", "0001000000001001"}, 3, 1, 1},
        {"childSequence", {{"P_NRSEQORCAEVE", "01"}}, {"0001000000001001"}, 1, 1, 1},
        {"nullIsNotGiven", {{"P_CDFILIAL", "0002"}, {"P_NRSEQORCAEVE", nullptr}}, {"0002000000001000"}, 1, 1, 1},
        {"sqlShapedValue", {{"P_CDFILIAL", "0001' OR '1'='1"}}, {}, 0, 0, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        const auto report = data(testCase.params);
        const auto& headers = set(report, "ORCAEVENTO");
        std::vector<std::string> orders;
        for (std::size_t row = 0; row < headers.rowCount(); ++row)
            orders.push_back(headers.value(row, "CDFILIAL").toString() + headers.value(row, "NRORCAEVENTO").toString() +
                             headers.value(row, "NRSEQORCAEVE").toString());
        EXPECT_EQ(orders, testCase.orders);
        EXPECT_EQ(set(report, "ITEMORCAEVEN").rowCount(), testCase.items);
        EXPECT_EQ(set(report, "FILIAL").rowCount(), testCase.branches);
        EXPECT_EQ(set(report, "EMPRESA").rowCount(), testCase.companies);
    }
    // All four fixture orders are still there after the case with SQL in its value.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger(), 4);
}

TEST_P(ReportTest, RefusesUnknownReportsAndParameters)
{
    // Wrong calls raise ArgumentError, as opposed to the BusinessError of a refused model.
    EXPECT_THROW(reportData(store(), "XYZ", {}), rpc::ArgumentError);
    EXPECT_THROW(data({{"P_CDCLIENTE", "J11222333000181"}}), rpc::ArgumentError);
    // A number is refused for a text parameter instead of being converted, since 1 is not the code
    // "0001".
    EXPECT_THROW(data({{"P_CDFILIAL", 1}}), rpc::ArgumentError);
    // rpc::Object can hold the same name twice. The call is refused, so neither value silently
    // wins.
    EXPECT_THROW(data({{"P_CDFILIAL", "0001"}, {"P_CDFILIAL", "0002"}}), rpc::ArgumentError);
}

TEST_P(ReportTest, ShippedModelRendersTheOrderWithStoredTextEscaped)
{
    kainjow::mustache::mustache model(currentModel(store(), "ORE002")->templateText);
    // The whole path in one line: the order's data sets are turned into Mustache lists, then
    // rendered with the shipped template.
    const std::string page = model.render(mustacheData(data(orderTen())));
    // Asserted before the page is searched, so a broken template is reported with the library's
    // message and not as a row of missing texts.
    ASSERT_TRUE(model.is_valid()) << model.error_message();
    for (const char* expected : {"Encomenda 0000000010/00", "Buffet Alegria", "Bolo de Chocolate", "Torta de Limão",
                                 "Total: 40.01", "Doces Finos Ltda", "Confeitaria", "Sem açúcar"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    // The pair belongs together: the first check shows the remark was printed at all, the second
    // that its markup did not reach the page as markup.
    EXPECT_NE(page.find("&lt;b&gt;porta lateral&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>porta lateral"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportTest, server::testing::forEachEngine(), server::testing::engineName);

}  // namespace
