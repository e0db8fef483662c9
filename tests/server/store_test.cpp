/*
 * Runs the Store against real SQLite and PostgreSQL databases and expects the same results from
 * both. The tests cover how rows are laid out into packets, how values are bound and read back,
 * what state an error leaves behind, how transactions nest, and how threads compete for writes.
 * Each test gets its own migrated database holding a single department, '001', which is the
 * starting point for the row counts. Threads share the one Store of the fixture, and their
 * failures are collected as text and checked after the join.
 */
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <thread>

namespace server {
namespace {

using data::Value;
using testing::Content;
using testing::EngineTest;

// Starts from the migrated schema without demo data, so the tests can state exact counts. SetUp
// also opens the store, which matters to the threaded tests: TestDatabase::store() creates it on
// first call without a lock.
class StoreTest : public EngineTest {
protected:
    Content content() const override { return Content::Schema; }
    void SetUp() override {
        EngineTest::SetUp();
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('001', 'Confeitaria')");
    }
    // The table name is joined into the SQL, so pass only literal names. COUNT(*) always returns
    // one row, so the optional can be dereferenced.
    std::int64_t count(const std::string& table) { return store().scalar("SELECT COUNT(*) FROM " + table)->toInteger(); }
};

TEST_P(StoreTest, SelectLaysRowsOutAsTheFieldsDemand) {
    store().execCount("INSERT INTO PRECOBASE (CDPRECOBASE, DSPRECOBASE) VALUES ('01', 'Tabela')");
    store().execCount("INSERT INTO GRUPPROD (CDGRUPPROD, NMGRUPPROD) VALUES ('1', 'G')");
    store().execCount("INSERT INTO SUBGRPROD (CDGRUPPROD, CDSUBGRPROD, NMSUBGRPROD) VALUES ('1', '101', 'S')");
    store().execCount(
        "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE, CDGRUPPROD, CDSUBGRPROD)"
        " VALUES (:P, :A, :N, NULL, '1', '101')",
        {{"P", Value("1001")}, {"A", Value("1.01.001")}, {"N", Value("Bolo de maçã com crème brûlée")}});
    const auto day = *data::Date::fromYmd(2026, 2, 28);
    store().execCount("INSERT INTO ITEMPREBASE (CDPRECOBASE, CDPRODUTO, DTINIVALIPB, VRITEPREBASE) VALUES ('01', '1001', :D, :V)",
                      {{"D", Value(day)}, {"V", Value(-0.0)}});

    // The requested fields, not the columns, decide the layout. The fixed field pads "1001" with
    // two spaces to six, and the text field cuts at 12 characters, not bytes: "Bolo de maçã" is 12
    // characters but 14 bytes in UTF-8. SEMCOLUNA matches no column of the query and has to come
    // back null instead of failing.
    const data::DataPacket packet = store().select(
        "SELECT P.CDPRODUTO, P.NMPRODUTO, P.SGUNIDADE, I.DTINIVALIPB, I.VRITEPREBASE FROM PRODUTO P"
        " JOIN ITEMPREBASE I ON I.CDPRODUTO = P.CDPRODUTO WHERE P.CDPRODUTO = :P",
        {{"P", Value("1001")}},
        {data::fixedField("CDPRODUTO", 6), data::textField("NMPRODUTO", 12), data::textField("SGUNIDADE", 10),
         data::dateField("DTINIVALIPB"), data::floatField("VRITEPREBASE"), data::textField("SEMCOLUNA", 5)});
    ASSERT_EQ(packet.rowCount(), 1u);
    EXPECT_EQ(packet.value(0, "CDPRODUTO"), Value("1001  "));
    EXPECT_EQ(packet.value(0, "NMPRODUTO"), Value("Bolo de maçã"));
    EXPECT_TRUE(packet.value(0, "SGUNIDADE").isNull());
    EXPECT_EQ(packet.value(0, "DTINIVALIPB"), Value(day));
    // The stored number has no fraction, so this makes sure it is not handed back as an integer.
    EXPECT_EQ(packet.value(0, "VRITEPREBASE").kind(), data::ValueKind::Float);
    EXPECT_TRUE(packet.value(0, "SEMCOLUNA").isNull());
}

TEST_P(StoreTest, DateTimesRoundTripAndCompareInSql) {
    store().execCount("INSERT INTO CLIENTE (CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMFANTCLIE) VALUES ('F1', 'F', '1', 'A')");
    const auto day = *data::Date::fromYmd(2026, 12, 31);
    const auto late = *data::DateTime::fromParts(day, 23, 59, 58);
    const auto early = *data::DateTime::fromParts(day, 0, 0, 0);
    // The later moment goes in first, so the ordered read below cannot pass by insertion order
    // alone. Midnight checks that a zero time of day survives, and the filter at 12:00 must keep
    // only 23:59:58.
    for (const auto& moment : {late, early})
        store().execCount("INSERT INTO OBSCLIENTE (CDCLIENTE, DTHROBSCLIE, DSOBSERVCLIE) VALUES ('F1', :M, 'x')",
                          {{"M", Value(moment)}});
    const auto fields = data::FieldDefs{data::dateTimeField("DTHROBSCLIE")};
    const auto after = store().select("SELECT DTHROBSCLIE FROM OBSCLIENTE WHERE DTHROBSCLIE > :M ORDER BY DTHROBSCLIE",
                                      {{"M", Value(*data::DateTime::fromParts(day, 12, 0))}}, fields);
    ASSERT_EQ(after.rowCount(), 1u);
    EXPECT_EQ(after.value(0, "DTHROBSCLIE"), Value(late));
    const auto all = store().select("SELECT DTHROBSCLIE FROM OBSCLIENTE ORDER BY DTHROBSCLIE", {}, fields);
    ASSERT_EQ(all.rowCount(), 2u);
    EXPECT_EQ(all.value(0, "DTHROBSCLIE"), Value(early));
}

TEST_P(StoreTest, TextThatLooksLikeSqlIsStoredAsText) {
    const std::string hostile = "'; DROP TABLE DEPARTAMENTO; --";  // 30 characters, the column's size
    store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('002', :N)", {{"N", Value(hostile)}});
    EXPECT_EQ(count("DEPARTAMENTO"), 2);
    const auto name = store().scalar("SELECT NMDEPTO FROM DEPARTAMENTO WHERE CDDEPTO = :C", {{"C", Value("002")}});
    EXPECT_EQ(*name, Value(hostile));
    // Spliced into the statement, this text would make the condition true for both rows and count
    // 2. As a bound value it matches no code, hence 0.
    const auto none = store().scalar("SELECT COUNT(*) FROM DEPARTAMENTO WHERE CDDEPTO = :C", {{"C", Value("001' OR '1'='1")}});
    EXPECT_EQ(none->toInteger(), 0);
}

TEST_P(StoreTest, FailedStatementThrowsStoreError) {
    // '001' was inserted by SetUp, so this breaks the primary key.
    EXPECT_THROW(store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('001', 'repetido')"), StoreError);
    EXPECT_THROW(store().select("SELECT * FROM TABELA_QUE_NAO_EXISTE", {}, data::FieldDefs{}), StoreError);
    // The thread's connection stays usable after a failed statement.
    EXPECT_EQ(count("DEPARTAMENTO"), 1);
}

TEST_P(StoreTest, ASelectFailingAfterItsFirstRowsLeavesTheConnectionUsable) {
    // Adds the codes 002 to 999: adding 1000 and dropping the first digit pads with zeros, so 2
    // becomes "1002" and then "002". With '001' and 'X01' the table holds 1000 rows, and 'X01'
    // sorts last.
    for (int i = 2; i < 1000; ++i)
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES (:C, 'D')",
                          {{"C", Value(std::to_string(1000 + i).substr(1))}});
    store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('X01', 'D')");
    // The overflow strikes at the last row, after the engine has sent the earlier ones.
    const std::string overflowAt =
        "SELECT CDDEPTO, ABS(CASE WHEN CDDEPTO = :C THEN -9223372036854775807 - 1 ELSE 1 END) AS N"
        " FROM DEPARTAMENTO ORDER BY CDDEPTO";
    const data::FieldDefs fields{data::textField("CDDEPTO", 3), data::integerField("N")};
    // The lowest 64-bit integer has no positive counterpart in 64 bits, so ABS fails on the row
    // whose code equals :C. It is written as a subtraction because its digits alone, without the
    // sign, would not fit.
    EXPECT_THROW(store().select(overflowAt, {{"C", Value("X01")}}, fields), StoreError);
    // No row has the code '000', so the same statement now runs to its end.
    EXPECT_EQ(store().select(overflowAt, {{"C", Value("000")}}, fields).rowCount(), 1000u);
    {
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back. Leaving this block must do that, or the count below would fail.
        Transaction reading(store(), Transaction::Mode::Read);
        EXPECT_THROW(store().select(overflowAt, {{"C", Value("X01")}}, fields), StoreError);
    }
    EXPECT_EQ(count("DEPARTAMENTO"), 1000);
}

TEST_P(StoreTest, TransactionLeftWithoutCommitWritesNothing) {
    try {
        // The first insert is valid and the second repeats '001', so commit is not reached. The
        // guard's destructor has to undo the first insert too, leaving one row.
        Transaction transaction(store());
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('002', 'Cozinha')");
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('001', 'repetido')");
        transaction.commit();
        FAIL() << "a chave repetida deveria falhar";
    } catch (const StoreError&) {
    }
    EXPECT_EQ(count("DEPARTAMENTO"), 1);

    {
        Transaction transaction(store());
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('003', 'Eventos')");
        transaction.commit();
    }
    EXPECT_EQ(count("DEPARTAMENTO"), 2);
}

TEST_P(StoreTest, InnerGuardWithoutCommitRollsTheOuterBack) {
    {
        Transaction outer(store());
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('002', 'Cozinha')");
        try {
            // The inner guard is destroyed by the exception without a commit. Even though the
            // exception is swallowed, the outer transaction must remember it and refuse to commit,
            // or half-finished work would be saved.
            Transaction inner(store());
            throw std::runtime_error("falha interna engolida");
        } catch (const std::runtime_error&) {
        }
        EXPECT_THROW(outer.commit(), StoreError);
    }
    EXPECT_EQ(count("DEPARTAMENTO"), 1);
    {
        Transaction outer(store());
        {
            Transaction inner(store());
            store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('002', 'Cozinha')");
            // An inner commit does not spoil the outer one; the row is there once both have
            // committed.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count("DEPARTAMENTO"), 2);
}

TEST_P(StoreTest, ConcurrentCounterUpdatesNeverRepeatANumber) {
    store().execCount("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz')");
    store().execCount("INSERT INTO CONTADOR (CDFILIAL, NMCONTADOR, NRULTIMO) VALUES ('0001', 'TESTE', 0)");
    constexpr int kThreads = 6;
    constexpr int kEach = 25;
    // Sized before the threads start, and each thread touches only its own index, so neither
    // vector needs a lock.
    std::vector<std::vector<std::int64_t>> taken(kThreads);
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // An exception leaving a thread's function would terminate the whole process, so its
            // text is kept for the main thread to check.
            try {
                for (int i = 0; i < kEach; ++i) {
                    Transaction transaction(store());
                    // Incrementing and reading in one statement leaves no gap in which another
                    // thread could see the same number.
                    const auto number = store().scalar(
                        "UPDATE CONTADOR SET NRULTIMO = NRULTIMO + 1 WHERE CDFILIAL = :F AND NMCONTADOR = :N RETURNING NRULTIMO",
                        {{"F", Value("0001")}, {"N", Value("TESTE")}});
                    transaction.commit();
                    // Recorded after the commit, so a number from a transaction that failed is not
                    // counted as taken.
                    taken[t].push_back(number->toInteger());
                }
            } catch (const std::exception& error) {
                errors[t] = error.what();
            }
        });
    }
    // The results may be read only after every thread has finished.
    for (auto& thread : threads) thread.join();
    std::set<std::int64_t> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[t], "");
        all.insert(taken[t].begin(), taken[t].end());
    }
    // 6 threads times 25 gives 150 different numbers. Since the counter starts at 0, a highest
    // value of 150 also shows that none was skipped.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

TEST_P(StoreTest, ReadModifyWriteUnderALockNeverCollides) {
    constexpr int kThreads = 6;
    constexpr int kEach = 10;
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < kEach; ++i) {
                    Transaction transaction(store());
                    // Reading the maximum and inserting the next code are two statements, so two
                    // PostgreSQL transactions could otherwise compute the same code. This lock is
                    // released when the transaction ends. SQLite gets no extra lock here: the
                    // Transaction alone has to keep other writers out.
                    if (engine() == Engine::Postgres) store().exec("SELECT pg_advisory_xact_lock(4242)");
                    const auto highest = store().scalar("SELECT MAX(CAST(CDDEPTO AS INTEGER)) FROM DEPARTAMENTO");
                    const std::string next = std::to_string(highest->toInteger() + 1);
                    // Pads to three digits, so 2 becomes "002". The highest code reached is 1 + 6
                    // * 10 = 61, so the length subtracted stays below 3; raising the constants
                    // beyond 999 codes would make it wrap around.
                    store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES (:C, 'x')",
                                      {{"C", Value(std::string(3 - next.size(), '0') + next)}});
                    transaction.commit();
                }
            } catch (const std::exception& error) {
                errors[t] = error.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& error : errors) EXPECT_EQ(error, "");
    EXPECT_EQ(count("DEPARTAMENTO"), 1 + kThreads * kEach);
}

TEST_P(StoreTest, SelectWorksWhileAnotherQueryIsStillBeingRead) {
    store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES ('002', 'Cozinha')");
    // This query is deliberately left half read. The select in between must neither fail nor
    // disturb it, which the second next() confirms by delivering '002'.
    QSqlQuery open = store().exec("SELECT CDDEPTO FROM DEPARTAMENTO ORDER BY CDDEPTO");
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.value(0).toString(), "001");
    const auto packet = store().select("SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO WHERE CDDEPTO = :C", {{"C", Value("002")}},
                                       {data::textField("CDDEPTO", 3), data::textField("NMDEPTO", 30)});
    ASSERT_EQ(packet.rowCount(), 1u);
    EXPECT_EQ(packet.value(0, "NMDEPTO"), Value("Cozinha"));
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.value(0).toString(), "002");
}

TEST_P(StoreTest, PingAnswersWhileTheDatabaseDoes) { EXPECT_TRUE(store().ping()); }

TEST_P(StoreTest, ErrorsNameTheStatementByAShortPrefixAndNeverItsValues) {
    std::string sum = "SELECT 1";
    // Repeats ten parameters 300 times each, which makes a statement of over 18,000 characters.
    // The missing table comes at its very end, so a message under 600 characters that quotes only
    // the beginning cannot contain the table's name.
    for (int i = 0; i < 3000; ++i) sum += " + :P" + std::to_string(i % 10);
    SqlParams params;
    for (int i = 0; i < 10; ++i) params.emplace_back("P" + std::to_string(i), Value(std::int64_t{i}));
    try {
        store().scalar(sum + " FROM TABELA_QUE_NAO_EXISTE", params);
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_LT(std::string(error.what()).size(), 600u) << error.what();
        EXPECT_EQ(std::string(error.what()).find("TABELA_QUE_NAO_EXISTE"), std::string::npos);
    }
    store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES (:C, 'Segredo')", {{"C", Value("Z9Q")}});
    try {
        // The key is repeated on purpose. PostgreSQL puts the offending key value in the detail of
        // such an error, and it must not reach the exception's text.
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES (:C, 'Segredo')", {{"C", Value("Z9Q")}});
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_EQ(std::string(error.what()).find("Z9Q"), std::string::npos) << error.what();
    }
}

TEST_P(StoreTest, ValuesOfEveryKindAreWrittenAndReadBackEqual) {
    store().execCount("CREATE TABLE VALORES_TESTE (CHAVE VARCHAR(4) PRIMARY KEY, TEXTO VARCHAR(40), INTEIRO BIGINT,"
                      " VALOR DOUBLE PRECISION, DIA DATE, MOMENTO TIMESTAMP)");
    const auto day = *data::Date::fromYmd(2026, 2, 28);
    struct Case {
        const char* column;
        Value value;
        data::FieldDef field;
    };
    // The text holds quotes, a comment mark and ":X", which must not be taken for a parameter.
    // 9999999999 does not fit 32 bits, and the empty Value() cases check that null comes back as
    // null.
    const Case cases[] = {
        {"TEXTO", Value("Pão d'água — maçã; '--' :X"), data::textField("TEXTO", 40)},
        {"TEXTO", Value(), data::textField("TEXTO", 40)},
        {"INTEIRO", Value(std::int64_t{9999999999}), data::integerField("INTEIRO")},
        {"INTEIRO", Value(std::int64_t{-42}), data::integerField("INTEIRO")},
        {"VALOR", Value(0.1), data::floatField("VALOR")},
        {"VALOR", Value(-123456789012.25), data::floatField("VALOR")},
        {"VALOR", Value(1e-9), data::floatField("VALOR")},
        {"DIA", Value(day), data::dateField("DIA")},
        {"MOMENTO", Value(*data::DateTime::fromParts(day, 23, 59, 58)), data::dateTimeField("MOMENTO")},
        {"MOMENTO", Value(), data::dateTimeField("MOMENTO")},
    };
    // Each case writes one row with a single column filled, so key ends at 10. The UPDATE after
    // the loop must report the same 10: TEXTO is null in all rows but the first, whose text is not
    // "x".
    int key = 0;
    for (const auto& c : cases) {
        const Value name(std::to_string(++key));
        EXPECT_EQ(store().execCount("INSERT INTO VALORES_TESTE (CHAVE, " + std::string(c.column) + ") VALUES (:K, :V)",
                                    {{"K", name}, {"V", c.value}}),
                  1);
        const data::DataPacket back = store().select(
            "SELECT " + std::string(c.column) + " FROM VALORES_TESTE WHERE CHAVE = :K", {{"K", name}}, {c.field});
        ASSERT_EQ(back.rowCount(), 1u);
        EXPECT_EQ(back.value(0, c.column), c.value) << c.column << " " << c.value.toString();
        // scalar is given no field layout that would mark a column as a date, so dates and
        // date-times are compared only through select.
        if (c.field.type != data::FieldType::Date && c.field.type != data::FieldType::DateTime)
            EXPECT_EQ(store().scalar("SELECT " + std::string(c.column) + " FROM VALORES_TESTE WHERE CHAVE = :K", {{"K", name}}),
                      c.value)
                << c.column << " " << c.value.toString();
    }
    // One parameter in two places, and the count of rows a change touched.
    EXPECT_EQ(store().execCount("UPDATE VALORES_TESTE SET TEXTO = :T WHERE TEXTO IS NULL OR TEXTO <> :T", {{"T", Value("x")}}),
              key);
    // Matching no row is a count of 0, not an error.
    EXPECT_EQ(store().execCount("DELETE FROM VALORES_TESTE WHERE CHAVE = :K", {{"K", Value("none")}}), 0);
    // No row gives nullopt, whereas a row holding null gave a null Value in the loop above.
    EXPECT_EQ(store().scalar("SELECT CHAVE FROM VALORES_TESTE WHERE CHAVE = :K", {{"K", Value("none")}}), std::nullopt);
}

// Runs each test once per engine; without this line GoogleTest has no parameters to run the suite
// with.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
