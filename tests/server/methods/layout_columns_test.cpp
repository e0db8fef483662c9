// The packets' one definition against the database on each engine: every stored field is a
// column of its table with the field's type and size, and the order list's statements return
// exactly their packets' fields in order. A layout that drifts from the schema or from its SQL
// fails here, not as a null on a clerk's screen.

#include "server_test_support.h"

#include "layouts/packets.h"
#include "server/methods/order_list_sql.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace server::testing {
namespace {

// Compares the packet layouts with what the database itself reports. One test reads each table's
// columns from the engine's catalogue into a map keyed by upper-case name, then looks up the
// stored fields and checks type and size. The other runs the order list's statements with a
// condition that matches nothing and compares the result's column names with the packet's. Names
// are brought to upper case on the database side, because engines differ in the case they report.
class LayoutColumnsTest : public EngineTest {
protected:
    // Both tests look at declarations and column names, so the tables need no rows.
    Content content() const override { return Content::Schema; }

    struct Column {
        std::string type;  ///< the declared type, upper case, without its size
        int size = 0;      ///< characters of a text column (0: none)
    };

    /// The columns of a table as the engine's catalogue declares them.
    std::map<std::string, Column> columnsOf(std::string_view table)
    {
        std::map<std::string, Column> columns;
        if (engine() == Engine::Sqlite) {
            QSqlQuery query = store().exec("SELECT name, type FROM pragma_table_info(:T)", {{"T", data::Value(std::string(table))}});
            while (query.next()) {
                std::string declared = query.value(1).toString().toUpper().toStdString();
                Column column;
                // SQLite gives type and size as one text. For VARCHAR(10) the bracket is at 7,
                // stoi reads "10)" as 10 and the type becomes VARCHAR. Without a bracket, find
                // gives npos, the size stays 0 and substr keeps the whole text.
                const auto open = declared.find('(');
                if (open != std::string::npos) column.size = std::stoi(declared.substr(open + 1));
                column.type = declared.substr(0, open);
                columns[query.value(0).toString().toUpper().toStdString()] = column;
            }
        } else {
            // Here type and length are separate columns. The name is searched in lower case, the
            // form in which PostgreSQL stores unquoted names.
            QSqlQuery query = store().exec(
                "SELECT column_name, data_type, character_maximum_length FROM information_schema.columns"
                " WHERE table_name = :T",
                {{"T", data::Value(lower(table))}});
            while (query.next()) {
                // The length is null for columns that are not text, and becomes 0.
                Column column{query.value(1).toString().toUpper().toStdString(),
                              query.value(2).isNull() ? 0 : query.value(2).toInt()};
                columns[query.value(0).toString().toUpper().toStdString()] = column;
            }
        }
        return columns;
    }

    static std::string lower(std::string_view text)
    {
        std::string out(text);
        // The unsigned char parameter matters: passing a negative char to tolower is undefined.
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    }

    /// Whether a column of this declared type holds the field's values.
    static bool holds(const Column& column, const data::FieldDef& field)
    {
        // Compares whole type names, so each engine's spelling has to be listed: VARCHAR and
        // CHARACTER VARYING are separate entries.
        const auto is = [&](std::initializer_list<const char*> names) {
            return std::any_of(names.begin(), names.end(), [&](const char* name) { return column.type == name; });
        };
        switch (field.type) {
        case data::FieldType::Text:
        case data::FieldType::FixedText:
            // The size must be equal, not merely sufficient: a field of 10 fails against a column
            // of 12 as well as one of 8.
            return is({"VARCHAR", "CHAR", "CHARACTER VARYING", "CHARACTER"}) && column.size == field.size;
        case data::FieldType::Memo: return is({"TEXT"});
        // A whole-number column can feed a Float field, so INTEGER is accepted. The reverse is
        // not: an Integer field refuses NUMERIC, which could carry decimals.
        case data::FieldType::Float: return is({"NUMERIC", "DOUBLE PRECISION", "REAL", "DOUBLE", "INTEGER"});
        case data::FieldType::Integer: return is({"INTEGER", "BIGINT", "SMALLINT"});
        // SQLite keeps dates as ISO text.
        case data::FieldType::Date: return is({"DATE", "TIMESTAMP", "TIMESTAMP WITHOUT TIME ZONE", "TEXT"});
        // DATE is missing on purpose of the check, since such a column would lose the time of day;
        // a Date field above does accept a TIMESTAMP.
        case data::FieldType::DateTime: return is({"TIMESTAMP", "TIMESTAMP WITHOUT TIME ZONE", "TEXT"});
        }
        return false;
    }

    std::vector<std::string> resultColumns(const std::string& sql)
    {
        // A result describes its columns even when it has no rows, so names can be read without
        // fetching.
        const QSqlRecord record = store().exec(sql).record();
        std::vector<std::string> names;
        for (int i = 0; i < record.count(); ++i) names.push_back(record.fieldName(i).toUpper().toStdString());
        return names;
    }
};

// Keeps the packet's field order, which the comparison with the statements relies on.
std::vector<std::string> namesOf(const layouts::Packet& packet)
{
    std::vector<std::string> names;
    for (const auto& field : packet.defs()) names.push_back(field.name);
    return names;
}

TEST_P(LayoutColumnsTest, EveryStoredFieldIsAColumnOfItsTableWithItsTypeAndSize)
{
    const layouts::Packet* tables[] = {&layouts::orcaEvento(),   &layouts::itemOrcaEven(), &layouts::obsExtOrcaEv(),
                                       &layouts::obsInt(),       &layouts::endeNovoClie(), &layouts::inteclieOrev(),
                                       &layouts::prazoPgto()};
    for (const layouts::Packet* packet : tables) {
        const auto columns = columnsOf(packet->tableName());
        // An unknown table gives an empty map and no error, so this reports the table's name
        // instead of blaming its first column.
        ASSERT_FALSE(columns.empty()) << packet->tableName();
        for (const layouts::PacketField& field : packet->fields()) {
            // Fields not marked as stored have no column in the packet's own table to compare
            // with.
            if (!field.stored) continue;
            const auto column = columns.find(field.def.name);
            // Ends the test before the iterator is dereferenced. The type check after it is an
            // EXPECT, so one run lists several mismatches.
            ASSERT_NE(column, columns.end()) << packet->tableName() << "." << field.def.name;
            EXPECT_TRUE(holds(column->second, field.def))
                << packet->tableName() << "." << field.def.name << " is " << column->second.type << "("
                << column->second.size << "), the packet says " << data::fieldTypeName(field.def.type) << "("
                << field.def.size << ")";
        }
    }
}

TEST_P(LayoutColumnsTest, TheOrderListsStatementsReturnExactlyTheirPacketsFields)
{
    // The first argument is an SQL fragment with its own leading space, the second a literal
    // already in quotes. 1 = 0 keeps the result empty on any data.
    const auto sql = methods::order_list_sql::statements(" WHERE 1 = 0", "'0001'");
    // Comparing vectors catches a missing, extra or renamed column, and also two columns that
    // changed places.
    EXPECT_EQ(resultColumns(sql.headers), namesOf(layouts::orcaEvento()));
    EXPECT_EQ(resultColumns(sql.items), namesOf(layouts::itemOrcaEven()));
    EXPECT_EQ(resultColumns(sql.external), namesOf(layouts::obsExtOrcaEv()));
    EXPECT_EQ(resultColumns(sql.internal), namesOf(layouts::obsInt()));
    EXPECT_EQ(resultColumns(sql.parameters), namesOf(layouts::paramOrcaEve()));
}

// Each engine gets its own run, which is what exercises both branches of columnsOf.
INSTANTIATE_TEST_SUITE_P(Engines, LayoutColumnsTest, forEachEngine(), engineName);

}  // namespace
}  // namespace server::testing
