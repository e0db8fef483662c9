/*
 * Checks that migrations can be repeated, that they create the tables and columns listed here,
 * that deleting an ORCAEVENTO row removes its dependent rows, and that two stores can migrate one
 * new database together. The first fixture receives a schema already migrated, while the second
 * receives a database with no table, so its threads do the first migration themselves. Both suites
 * run on each engine, and the rows for version 1 in SCHEMAVERSAO are counted to show that the
 * migration was recorded once.
 */
#include "server_test_support.h"

#include "server/demo_data.h"

#include <gtest/gtest.h>

#include <thread>

namespace server {
namespace {

using testing::Content;
using testing::EngineTest;

class MigrationsTest : public EngineTest {
protected:
    Content content() const override { return Content::Schema; }
};

TEST_P(MigrationsTest, MigratingAgainChangesNothing) {
    const int version = store().schemaVersion();
    EXPECT_GE(version, 1);
    // The fixture's database is copied from a migrated template, so this call is already a second
    // run over existing tables.
    store().migrate();
    EXPECT_EQ(store().schemaVersion(), version);
    // The version number alone would not reveal a second row for version 1, so the rows are
    // counted too.
    const auto records = store().scalar("SELECT COUNT(*) FROM SCHEMAVERSAO WHERE NRVERSAO = 1");
    EXPECT_EQ(records->toInteger(), 1);
}

TEST_P(MigrationsTest, SchemaHoldsTheTablesAndColumnsTheScreensRead) {
    // One statement per table naming the documented columns: a missing one fails here.
    const char* statements[] = {
        "SELECT CDFILIAL, NMFILIAL, CDEMPRESA FROM FILIAL",
        "SELECT CDEMPRESA, NMEMPRESA, IDTPIJUREMPR, NRINSJUREMPR, NMRAZSOCEMPR FROM EMPRESA",
        "SELECT CDVENDEDOR, NMFANVEN, VRPECOMVEN FROM VENDEDOR",
        "SELECT CDCLIENTE, NRINSJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, IDTPIJURCLIE, CDMODPGTO, CDVENDEDOR, IDCLIEATIV FROM CLIENTE",
        "SELECT CDMODPGTO, DSMODPGTO FROM MODPGTO",
        "SELECT CDPAIS, NMPAIS FROM PAIS",
        "SELECT CDPAIS, SGESTADO, NMESTADO FROM ESTADO",
        "SELECT CDPAIS, SGESTADO, CDMUNICIPIO, NMMUNICIPIO FROM MUNICIPIO",
        "SELECT CDPAIS, SGESTADO, CDMUNICIPIO, CDBAIRRO, NMBAIRRO FROM BAIRRO",
        "SELECT CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE, IDPRODATIVPR FROM PRODUTO",
        "SELECT CDPRECOBASE, CDPRODUTO, DTINIVALIPB, VRITEPREBASE FROM ITEMPREBASE",
        "SELECT CDPRECOBASE, DSPRECOBASE FROM PRECOBASE",
        "SELECT CDFORMPGTO, NMFORMPGTO FROM FORMPGTO",
        "SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO",
        "SELECT CDOPERADOR, NMOPERADOR, CDSENHOPER FROM OPERADOR",
        "SELECT CDGRUPOPER, CDOPERADOR FROM OPERGRUPOP",
        "SELECT CDOPERADOR, CDEMPRESA FROM OPEREMPRESA",
        "SELECT CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, IDSITUORCEVE, DTHRENTROREV FROM ORCAEVENTO",
        "SELECT CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO FROM ITEMORCAEVEN",
    };
    // EXPECT_NO_THROW goes on after a failure, so one run reports each statement that fails, with
    // its SQL.
    for (const char* sql : statements) EXPECT_NO_THROW(store().select(sql, {}, data::FieldDefs{})) << sql;
}

TEST_P(MigrationsTest, DeletingAHeaderTakesItsDependentRows) {
    loadDemoData(store());
    // Counts cannot be negative, so a sum of 0 means that all three tables hold nothing for this
    // header.
    auto dependents = [&] {
        return store()
            .scalar("SELECT (SELECT COUNT(*) FROM ITEMORCAEVEN WHERE NRORCAEVENTO = '0000000001' AND CDFILIAL = '0001')"
                    " + (SELECT COUNT(*) FROM OBSINTORCAEV WHERE NRORCAEVENTO = '0000000001' AND CDFILIAL = '0001')"
                    " + (SELECT COUNT(*) FROM OBSEXTORCAEV WHERE NRORCAEVENTO = '0000000001' AND CDFILIAL = '0001')")
            ->toInteger();
    };
    EXPECT_GT(dependents(), 0);
    // Only the header is named here; the dependent rows have to go through the schema's own rules.
    store().execCount("DELETE FROM ORCAEVENTO WHERE CDFILIAL = '0001' AND NRORCAEVENTO = '0000000001'");
    EXPECT_EQ(dependents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, MigrationsTest, testing::forEachEngine(), testing::engineName);

// Two server processes starting at once on one new database: both start, each migration once.
class ConcurrentMigrationTest : public EngineTest {
protected:
    Content content() const override { return Content::Empty; }
};

TEST_P(ConcurrentMigrationTest, TwoStoresMigratingTogetherBothSucceed) {
    std::string errors[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            // An exception that leaves a thread function ends the process, so its text is kept for
            // the main thread. Each thread writes only its own element, which needs no lock.
            try {
                Store other(database().url());
                other.migrate();
            } catch (const std::exception& error) {
                errors[i] = error.what();
            }
        });
    // Joining comes before reading the errors, and before the locals captured by reference go out
    // of scope.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM SCHEMAVERSAO WHERE NRVERSAO = 1")->toInteger(), 1);
    // This needs the table to exist, and shows that migrating alone puts no rows in it.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM FILIAL")->toInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentMigrationTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
