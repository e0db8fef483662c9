#include "server/methods/delta_writer.h"

#include "rpc/errors.h"
#include "server/methods/order_common.h"

#include <algorithm>

namespace server::methods {

DeltaWriter::DeltaWriter(Store& store, const TableSpec& table, const data::RowLayout& layout)
    : store_(store), spec_(table)
{
    for (const auto column : table.columns) {
        const int field = layout.indexOf(column);
        const bool key = std::find(table.keys.begin(), table.keys.end(), column) != table.keys.end();
        if (field < 0) {
            if (key)
                throw rpc::ArgumentError("alterações de " + std::string(table.table) + " sem o campo " +
                                         std::string(column));
            continue;
        }
        const data::FieldDef& def = layout.field(static_cast<std::size_t>(field));
        columns_.push_back({std::string(column), field, def.type, def.isText(), key});
    }
}

data::Value DeltaWriter::storedValue(const DeltaValues& row, const Column& column) const
{
    const auto index = static_cast<std::size_t>(column.field);
    if (index >= row.size() || row[index].isNull())
        return {};
    const data::Value& value = row[index];
    if (!column.text)
        return value;
    const std::string text = value.toString();
    const std::string_view kept = withoutPadding(text);
    return kept.empty() ? data::Value{} : data::Value(kept);
}

std::string DeltaWriter::keyCondition(const DeltaValues& old, SqlParams& params) const
{
    std::string condition;
    for (const auto& column : columns_) {
        if (!column.key)
            continue;
        const std::string name = "K" + std::to_string(params.size());
        if (!condition.empty())
            condition += " AND ";
        condition += column.name + " = :" + name;
        params.emplace_back(name, keyValue(old, column));
    }
    return condition;
}

data::Value DeltaWriter::keyValue(const DeltaValues& row, const Column& column) const
{
    data::Value value = storedValue(row, column);
    if (value.isNull())
        throw rpc::ArgumentError("alterações de " + std::string(spec_.table) + " com o campo " + column.name +
                                 " vazio");
    return value;
}

std::string DeltaWriter::oldValuesCondition(const DeltaValues& old, SqlParams& params) const
{
    const std::string_view nullSafeEqual = store_.engine() == Engine::Sqlite ? " IS " : " IS NOT DISTINCT FROM ";
    std::string condition;
    for (const auto& column : columns_) {
        if (column.key)
            continue;
        const std::string name = "O" + std::to_string(params.size());
        const data::Value value = storedValue(old, column);
        if (column.text) {
            condition += " AND COALESCE(" + column.name + ", '') = :" + name;
            params.emplace_back(name, value.isNull() ? data::Value(std::string()) : value);
        } else if (store_.engine() == Engine::Sqlite && column.type == data::FieldType::DateTime) {
            // SQLite keeps moments as text: compare them in one spelling.
            condition += " AND datetime(" + column.name + ") IS datetime(:" + name + ")";
            params.emplace_back(name, value);
        } else if (store_.engine() == Engine::Sqlite && column.type == data::FieldType::Date) {
            condition += " AND date(" + column.name + ") IS date(:" + name + ")";
            params.emplace_back(name, value);
        } else {
            condition += " AND " + column.name + std::string(nullSafeEqual) + ":" + name;
            params.emplace_back(name, value);
        }
    }
    return condition;
}

void DeltaWriter::insert(const DeltaValues& row)
{
    if (spec_.tolerant) {
        upsert(row);
        return;
    }
    std::string names, values;
    SqlParams params;
    for (const auto& column : columns_) {
        const std::string name = "V" + std::to_string(params.size());
        names += (names.empty() ? "" : ", ") + column.name;
        values += (values.empty() ? ":" : ", :") + name;
        params.emplace_back(name, column.key ? keyValue(row, column) : storedValue(row, column));
    }
    const std::string sql = "INSERT INTO " + std::string(spec_.table) + " (" + names + ") VALUES (" + values +
                            ") ON CONFLICT DO NOTHING";
    if (store_.execCount(sql, params) == 0)
        conflict();
}

void DeltaWriter::upsert(const DeltaValues& row)
{
    std::string names, values, keys, updates;
    SqlParams params;
    for (const auto& column : columns_) {
        const std::string name = "V" + std::to_string(params.size());
        names += (names.empty() ? "" : ", ") + column.name;
        values += (values.empty() ? ":" : ", :") + name;
        params.emplace_back(name, column.key ? keyValue(row, column) : storedValue(row, column));
        if (column.key)
            keys += (keys.empty() ? "" : ", ") + column.name;
        else
            updates += (updates.empty() ? "" : ", ") + column.name + " = excluded." + column.name;
    }
    std::string sql = "INSERT INTO " + std::string(spec_.table) + " (" + names + ") VALUES (" + values +
                      ") ON CONFLICT (" + keys + ") DO ";
    sql += updates.empty() ? "NOTHING" : "UPDATE SET " + updates;
    store_.execCount(sql, params);
}

void DeltaWriter::modify(const DeltaValues& old, const DeltaValues& row)
{
    std::string assignments;
    SqlParams params;
    for (const auto& column : columns_) {
        const std::string name = "V" + std::to_string(params.size());
        assignments += (assignments.empty() ? "" : ", ") + column.name + " = :" + name;
        params.emplace_back(name, column.key ? keyValue(row, column) : storedValue(row, column));
    }
    std::string sql = "UPDATE " + std::string(spec_.table) + " SET " + assignments + " WHERE " +
                      keyCondition(old, params);
    if (!spec_.tolerant)
        sql += oldValuesCondition(old, params);
    if (store_.execCount(sql, params) == 0) {
        if (!spec_.tolerant)
            conflict();
        upsert(row);
    }
}

void DeltaWriter::remove(const DeltaValues& old)
{
    SqlParams params;
    std::string sql = "DELETE FROM " + std::string(spec_.table) + " WHERE " + keyCondition(old, params);
    if (!spec_.tolerant)
        sql += oldValuesCondition(old, params);
    if (store_.execCount(sql, params) == 0 && !spec_.tolerant)
        conflict();
}

void DeltaWriter::conflict()
{
    throw rpc::BusinessError(std::string(texts::conflict));
}

}  // namespace server::methods
