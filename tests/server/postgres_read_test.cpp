// Reading PostgreSQL rows into packets: each column type the schema and its queries yield, into
// each field type, odd values included (negative and NaN numbers, large scales, dates before 2000
// and after 9999, fractions of seconds); parameters of each type; a sink that gives up; failures
// inside a transaction and a connection lost under the rows. Each case runs outside and inside a
// read transaction, as the order list reads.

#include "server_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace server {
namespace {

using data::Value;

/// Same kind and value; a NaN equals a NaN, and -0 differs from 0.
bool same(const Value& a, const Value& b) {
    if (a.kind() == data::ValueKind::Float && b.kind() == data::ValueKind::Float)
        return std::bit_cast<std::uint64_t>(a.real()) == std::bit_cast<std::uint64_t>(b.real()) ||
               (std::isnan(a.real()) && std::isnan(b.real()));
    return a == b;
}

std::string shown(const Value& value) {
    return value.isNull() ? "null" : std::to_string(static_cast<int>(value.kind())) + ":" + value.toString();
}

Value day(int y, int m, int d) { return Value(*data::Date::fromYmd(y, m, d)); }
Value moment(int y, int m, int d, int h, int mi, int s) {
    return Value(*data::DateTime::fromParts(*data::Date::fromYmd(y, m, d), h, mi, s));
}

struct Cell {
    const char* name;
    const char* expression;  ///< a constant of one column type
    data::FieldDef field;
    Value expected;
};

enum class Reading { Alone, InTransaction };

const char* nameOf(Reading reading) { return reading == Reading::Alone ? "alone" : "in a transaction"; }

class PostgresReadTest : public testing::EngineTest {
protected:
    testing::Content content() const override { return testing::Content::Schema; }

    /// Runs `read` as `reading` says: on its own, or inside a read transaction that then commits.
    void as(Reading reading, const std::function<void()>& read) {
        if (reading == Reading::Alone) return read();
        Transaction transaction(store(), Transaction::Mode::Read);
        read();
        transaction.commit();
    }
    Value read(const Cell& cell, Reading reading) {
        data::DataPacket packet;
        as(reading, [&] { packet = store().select(std::string("SELECT ") + cell.expression + " AS F", {}, {cell.field}); });
        if (packet.rowCount() != 1) throw std::runtime_error("no row");
        return packet.value(0, "F");
    }
    void addDepartments(int count) {
        for (int i = 1; i <= count; ++i)
            store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES (:C, 'D')",
                              {{"C", Value(std::to_string(1000 + i).substr(1))}});
    }
};

constexpr Reading readings[] = {Reading::Alone, Reading::InTransaction};

TEST_P(PostgresReadTest, EveryColumnTypeFillsEveryFieldTypeAsItsTextReads) {
    using namespace data;
    const double nan = std::nan("");
    const Cell cells[] = {
        {"varchar cut", "CAST('Bolo de maçã com creme' AS VARCHAR(50))", textField("F", 12), Value("Bolo de maçã")},
        {"varchar padded", "CAST('01' AS VARCHAR(4))", fixedField("F", 4), Value("01  ")},
        {"bpchar keeps its blanks", "CAST('ab' AS CHAR(4))", textField("F", 10), Value("ab  ")},
        {"text as memo", "CAST('linha 1' || chr(10) || 'linha 2' AS TEXT)", memoField("F"), Value("linha 1\nlinha 2")},
        {"empty text", "CAST('' AS TEXT)", textField("F", 5), Value("")},
        {"text as float", "CAST('12.5' AS TEXT)", floatField("F"), Value(12.5)},
        {"text not a number", "CAST('abc' AS TEXT)", floatField("F"), Value()},
        {"text as date", "CAST('2026-03-01' AS VARCHAR(10))", dateField("F"), day(2026, 3, 1)},
        {"text as integer", "CAST('42' AS TEXT)", integerField("F"), Value(std::int64_t{42})},
        {"integer", "CAST(-7 AS INTEGER)", integerField("F"), Value(std::int64_t{-7})},
        {"integer as float", "CAST(3 AS INTEGER)", floatField("F"), Value(3.0)},
        {"integer as text", "CAST(-123 AS INTEGER)", textField("F", 10), Value("-123")},
        {"integer as date", "CAST(20260101 AS INTEGER)", dateField("F"), Value()},
        {"smallint", "CAST(-32768 AS SMALLINT)", integerField("F"), Value(std::int64_t{-32768})},
        {"bigint largest", "CAST(9223372036854775807 AS BIGINT)", integerField("F"), Value(std::int64_t{9223372036854775807})},
        {"bigint smallest as text", "CAST(-9223372036854775808 AS BIGINT)", textField("F", 20), Value("-9223372036854775808")},
        {"bigint as float", "CAST(9007199254740993 AS BIGINT)", floatField("F"), Value(9007199254740992.0)},
        {"count", "COUNT(*)", integerField("F"), Value(std::int64_t{1})},
        {"double", "CAST(10.5 AS DOUBLE PRECISION)", floatField("F"), Value(10.5)},
        {"double negative", "CAST(-0.1 AS DOUBLE PRECISION)", floatField("F"), Value(-0.1)},
        {"double negative zero", "CAST('-0' AS DOUBLE PRECISION)", floatField("F"), Value(-0.0)},
        {"double zero", "CAST(0 AS DOUBLE PRECISION)", floatField("F"), Value(0.0)},
        {"double tiny", "CAST(5e-324 AS DOUBLE PRECISION)", floatField("F"), Value(5e-324)},
        {"double huge", "CAST(1.7976931348623157e308 AS DOUBLE PRECISION)", floatField("F"), Value(1.7976931348623157e308)},
        {"double NaN", "CAST('NaN' AS DOUBLE PRECISION)", floatField("F"), Value(nan)},
        {"double infinity", "CAST('-Infinity' AS DOUBLE PRECISION)", floatField("F"), Value(-HUGE_VAL)},
        {"sum of doubles", "SUM(CAST(0.1 AS DOUBLE PRECISION)) + 0.2", floatField("F"), Value(0.1 + 0.2)},
        {"real", "CAST(0.1 AS REAL)", floatField("F"), Value(0.1)},
        {"numeric negative", "CAST(-1234.5678 AS NUMERIC(12, 4))", floatField("F"), Value(-1234.5678)},
        {"numeric zero with scale", "CAST(0 AS NUMERIC(10, 2))", textField("F", 10), Value("0.00")},
        {"numeric small", "CAST(0.00012 AS NUMERIC)", textField("F", 20), Value("0.00012")},
        {"numeric whole groups", "CAST(100000000 AS NUMERIC)", textField("F", 20), Value("100000000")},
        {"numeric large scale", "CAST('123456789.123456789012345678901' AS NUMERIC)", textField("F", 40),
         Value("123456789.123456789012345678901")},
        {"numeric scale beyond digits", "CAST(1.5 AS NUMERIC(20, 9))", textField("F", 20), Value("1.500000000")},
        {"numeric as float", "CAST(-0.5 AS NUMERIC)", floatField("F"), Value(-0.5)},
        {"numeric as integer", "CAST(12.7 AS NUMERIC)", integerField("F"), Value(std::int64_t{12})},
        {"numeric NaN", "CAST('NaN' AS NUMERIC)", floatField("F"), Value(nan)},
        {"numeric round", "ROUND(CAST(2.675 AS NUMERIC), 2)", floatField("F"), Value(2.68)},
        {"date", "DATE '2026-02-28'", dateField("F"), day(2026, 2, 28)},
        {"date before 2000", "DATE '1999-12-31'", dateField("F"), day(1999, 12, 31)},
        {"date before 1970", "DATE '1969-07-20'", dateField("F"), day(1969, 7, 20)},
        {"date first year", "DATE '0001-01-01'", dateField("F"), day(1, 1, 1)},
        {"date last year", "DATE '9999-12-31'", dateField("F"), day(9999, 12, 31)},
        {"date after 9999", "DATE '10000-01-01'", dateField("F"), Value()},
        {"date before Christ", "DATE '0044-03-15 BC'", dateField("F"), day(44, 3, 15)},
        {"date before Christ as date-time", "DATE '0044-03-15 BC'", dateTimeField("F"), Value()},
        {"date infinity", "DATE 'infinity'", dateField("F"), Value()},
        {"date as date-time", "DATE '2026-01-02'", dateTimeField("F"), moment(2026, 1, 2, 0, 0, 0)},
        {"timestamp", "TIMESTAMP '2026-01-01 18:00:00'", dateTimeField("F"), moment(2026, 1, 1, 18, 0, 0)},
        {"timestamp fraction", "TIMESTAMP '2026-05-05 10:11:12.999999'", dateTimeField("F"), moment(2026, 5, 5, 10, 11, 12)},
        {"timestamp fraction before 2000", "TIMESTAMP '1999-12-31 23:59:59.75'", dateTimeField("F"),
         moment(1999, 12, 31, 23, 59, 59)},
        {"timestamp before 1970", "TIMESTAMP '1900-03-01 00:00:00.5'", dateTimeField("F"), moment(1900, 3, 1, 0, 0, 0)},
        {"timestamp as date", "TIMESTAMP '1999-12-31 23:59:59'", dateField("F"), day(1999, 12, 31)},
        {"timestamp before Christ", "TIMESTAMP '0044-03-15 10:00:00 BC'", dateTimeField("F"), moment(44, 3, 15, 10, 0, 0)},
        {"timestamp after 9999", "TIMESTAMP '10000-01-01 00:00:00'", dateTimeField("F"), Value()},
        {"timestamp minus infinity", "TIMESTAMP '-infinity'", dateTimeField("F"), Value()},
        {"boolean as text", "TRUE", textField("F", 1), Value("t")},
        {"double as text", "CAST(1.5 AS DOUBLE PRECISION)", textField("F", 5), Value("1.5")},
        {"date as text", "DATE '2026-01-02'", textField("F", 10), Value("2026-01-02")},
        {"null", "CAST(NULL AS DOUBLE PRECISION)", floatField("F"), Value()},
    };
    for (const Reading reading : readings)
        for (const Cell& cell : cells) {
            SCOPED_TRACE(std::string(cell.name) + ", " + nameOf(reading));
            const Value value = read(cell, reading);
            EXPECT_TRUE(same(value, cell.expected)) << shown(value) << " expected " << shown(cell.expected);
        }
}

TEST_P(PostgresReadTest, ARowOfEverySchemaTypeReadsThroughTheStore) {
    store().execCount("INSERT INTO CONTADOR (CDFILIAL, NMCONTADOR, NRULTIMO) VALUES ('0001', 'PEDIDO', :N)",
                      {{"N", Value(std::int64_t{9000000000})}});
    store().execCount("INSERT INTO MODELORELAT (CDRELATORIO, NRVERSAO, DSTITULO, TXMODELO, DTHRGRAVACAO)"
                      " VALUES ('ORE002', 3, 'Encomenda', :T, :M)",
                      {{"T", Value("<p>{{NRORCAEVENTO}}</p>")}, {"M", moment(1999, 12, 31, 23, 59, 59)}});
    store().execCount("INSERT INTO PRECOBASE (CDPRECOBASE, DSPRECOBASE) VALUES ('01', 'Tabela')");
    store().execCount("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO) VALUES ('1001', '1.01', 'Bolo')");
    store().execCount("INSERT INTO ITEMPREBASE (CDPRECOBASE, CDPRODUTO, DTINIVALIPB, VRITEPREBASE)"
                      " VALUES ('01', '1001', :D, :V)",
                      {{"D", day(1969, 7, 20)}, {"V", Value(-12.345)}});
    const std::string sql =
        "SELECT C.NRULTIMO, C.NMCONTADOR, M.NRVERSAO, M.TXMODELO, M.DTHRGRAVACAO, I.DTINIVALIPB, I.VRITEPREBASE,"
        " I.DTINIVALIPB AS DTHRINICIO, NULL AS NADA"
        " FROM CONTADOR C, MODELORELAT M, ITEMPREBASE I WHERE C.CDFILIAL = :F";
    const data::FieldDefs fields{data::integerField("NRULTIMO"),     data::fixedField("NMCONTADOR", 8),
                                 data::floatField("NRVERSAO"),       data::memoField("TXMODELO"),
                                 data::dateTimeField("DTHRGRAVACAO"), data::dateField("DTINIVALIPB"),
                                 data::floatField("VRITEPREBASE"),   data::dateTimeField("DTHRINICIO"),
                                 data::textField("NADA", 3),         data::textField("SEMCOLUNA", 3)};
    // Twice each way: the second read runs on what the first kept of the statement.
    for (const Reading reading : {Reading::Alone, Reading::Alone, Reading::InTransaction, Reading::InTransaction}) {
        SCOPED_TRACE(nameOf(reading));
        data::DataPacket packet;
        as(reading, [&] { packet = store().select(sql, {{"F", Value("0001")}}, fields); });
        ASSERT_EQ(packet.rowCount(), 1u);
        EXPECT_EQ(packet.value(0, "NRULTIMO"), Value(std::int64_t{9000000000}));
        EXPECT_EQ(packet.value(0, "NMCONTADOR"), Value("PEDIDO  "));
        EXPECT_EQ(packet.value(0, "NRVERSAO"), Value(3.0));
        EXPECT_EQ(packet.value(0, "TXMODELO"), Value("<p>{{NRORCAEVENTO}}</p>"));
        EXPECT_EQ(packet.value(0, "DTHRGRAVACAO"), moment(1999, 12, 31, 23, 59, 59));
        EXPECT_EQ(packet.value(0, "DTINIVALIPB"), day(1969, 7, 20));
        EXPECT_EQ(packet.value(0, "VRITEPREBASE"), Value(-12.345));
        EXPECT_EQ(packet.value(0, "DTHRINICIO"), moment(1969, 7, 20, 0, 0, 0));
        EXPECT_TRUE(packet.value(0, "NADA").isNull());
        EXPECT_TRUE(packet.value(0, "SEMCOLUNA").isNull());
    }
}

TEST_P(PostgresReadTest, ParametersKeepTheTypesOfTheirPlaceholders) {
    store().execCount("INSERT INTO PRECOBASE (CDPRECOBASE, DSPRECOBASE) VALUES ('01', 'A'), ('02', 'B')");
    store().execCount("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO) VALUES ('1001', '1.01', 'Bolo'),"
                      " ('20', '1.02', 'Torta')");
    store().execCount("INSERT INTO ITEMPREBASE (CDPRECOBASE, CDPRODUTO, DTINIVALIPB, VRITEPREBASE) VALUES"
                      " ('01', '1001', DATE '2026-01-01', 10.5), ('02', '1001', DATE '2026-03-01', 11),"
                      " ('02', '20', DATE '1999-12-31', 0.25)");
    const std::string sql =
        "SELECT I.CDPRECOBASE, I.CDPRODUTO FROM ITEMPREBASE I WHERE I.DTINIVALIPB <= :D AND I.VRITEPREBASE > :V"
        " AND LENGTH(I.CDPRODUTO) = :L AND I.CDPRECOBASE IN (:T1, :T2)"
        " AND (CAST(:SO AS VARCHAR(2)) IS NULL OR I.CDPRECOBASE = :SO) ORDER BY I.CDPRECOBASE, I.CDPRODUTO";
    const data::FieldDefs fields{data::textField("CDPRECOBASE", 2), data::textField("CDPRODUTO", 10)};
    auto keys = [&](const Value& until, const Value& only) {
        std::vector<std::string> found;
        const auto packet = store().select(sql,
                                           {{"D", until}, {"V", Value(0.25)}, {"L", Value(std::int64_t{4})},
                                            {"T1", Value("01")}, {"T2", Value("02")}, {"SO", only}},
                                           fields);
        for (std::size_t row = 0; row < packet.rowCount(); ++row)
            found.push_back(packet.value(row, "CDPRECOBASE").toString() + "/" + packet.value(row, "CDPRODUTO").toString());
        return found;
    };
    using Keys = std::vector<std::string>;
    const struct {
        const char* name;
        Value until, only;
        Keys expected;
    } cases[] = {
        {"date, no sequence", day(2026, 3, 1), Value(), {"01/1001", "02/1001"}},
        {"earlier date", day(2026, 2, 28), Value(), {"01/1001"}},
        {"one sequence", day(2026, 3, 1), Value("02"), {"02/1001"}},
        {"date-time", moment(2026, 3, 1, 0, 0, 0), Value("01"), {"01/1001"}},
        {"no date", Value(), Value(), {}},
    };
    for (const Reading reading : readings)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(reading));
            Keys found;
            as(reading, [&] { found = keys(c.until, c.only); });
            EXPECT_EQ(found, c.expected);
        }
}

TEST_P(PostgresReadTest, ASinkThatThrowsEndsTheReadAndLeavesTheConnectionUsable) {
    addDepartments(300);
    const auto layout = data::makeLayout({data::textField("CDDEPTO", 3)});
    for (const Reading reading : readings) {
        SCOPED_TRACE(nameOf(reading));
        int seen = 0;
        as(reading, [&] {
            EXPECT_THROW(store().selectRows("SELECT CDDEPTO FROM DEPARTAMENTO WHERE NMDEPTO = :N ORDER BY CDDEPTO",
                                            {{"N", Value("D")}}, layout,
                                            [&](data::Row&&) {
                                                if (++seen == 10) throw std::logic_error("cheio");
                                            }),
                         std::logic_error);
            EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM DEPARTAMENTO")->toInteger(), 300);
        });
        EXPECT_EQ(seen, 10);
    }
}

TEST_P(PostgresReadTest, AFailedReadInsideATransactionLeavesTheConnectionUsable) {
    addDepartments(300);
    const auto layout = data::makeLayout({data::integerField("F")});
    const struct {
        const char* name;
        const char* sql;
    } failures[] = {
        {"fails on a row", "SELECT 1000 / (CAST(CDDEPTO AS INTEGER) - :AT) AS F FROM DEPARTAMENTO ORDER BY CDDEPTO"},
        {"fails as it starts", "SELECT CAST(NMDEPTO AS INTEGER) + :AT AS F FROM DEPARTAMENTO"},
        {"no such column", "SELECT NADA + :AT AS F FROM DEPARTAMENTO"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        int seen = 0;
        {
            Transaction reading(store(), Transaction::Mode::Read);
            EXPECT_THROW(store().selectRows(failure.sql, {{"AT", Value(std::int64_t{250})}}, layout, [&](data::Row&&) { ++seen; }),
                         StoreError);
        }
        EXPECT_LT(seen, 250);
        // The guard rolled the failed transaction back: the connection reads again, in one and out.
        as(Reading::InTransaction, [&] { EXPECT_EQ(store().select("SELECT CDDEPTO AS F FROM DEPARTAMENTO", {}, layout).rowCount(), 300u); });
        EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM DEPARTAMENTO")->toInteger(), 300);
    }
}

TEST_P(PostgresReadTest, AConnectionLostUnderTheRowsIsLost) {
    const auto pid = store().scalar("SELECT pg_backend_pid()")->toInteger();
    const auto layout = data::makeLayout({data::integerField("F")});
    Store admin(database().url());
    std::int64_t seen = 0;
    try {
        Transaction reading(store(), Transaction::Mode::Read);
        store().selectRows("SELECT I AS F FROM generate_series(1, CAST(:N AS INTEGER)) AS I", {{"N", Value(std::int64_t{20000000})}},
                           layout, [&](data::Row&&) {
                               if (++seen == 1) admin.scalar("SELECT pg_terminate_backend(:PID)", {{"PID", Value(pid)}});
                           });
        ADD_FAILURE() << "the read ended after " << seen << " rows";
    } catch (const ConnectionLostError&) {
    }
    EXPECT_LT(seen, 20000000);
    // The next call gets a new connection.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM DEPARTAMENTO")->toInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, PostgresReadTest, ::testing::Values(Engine::Postgres), testing::engineName);

}  // namespace
}  // namespace server
