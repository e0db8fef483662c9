/*
 * Turns the rows of a delta into parameterized INSERT, UPDATE and DELETE statements for one table.
 * The constructor matches the delta's fields to the table's columns, and that column list then
 * drives every check, condition and value list, so names and values stay in the same order.
 * Inserts and changes pass through checkValues first; storedValue normalizes values both for
 * writing and for comparing. Conflicts are detected from the number of rows a statement affected,
 * not from database errors. Rows written before a failure stay in the caller's transaction, which
 * has to be rolled back.
 */
#include "server/methods/delta_writer.h"

#include "data/text_util.h"
#include "rpc/errors.h"
#include "server/methods/order_common.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace server::methods {

namespace {

/// Kinds of value a column stores, however a record set declares the field.
enum class Kind { Text, Number, Date };

Kind kindOf(data::FieldType type)
{
    // Integer and Float count as one kind, so a delta may declare an integer where the table has a
    // float; the same holds for Date and DateTime.
    switch (type) {
    case data::FieldType::Float:
    case data::FieldType::Integer: return Kind::Number;
    case data::FieldType::Date:
    case data::FieldType::DateTime: return Kind::Date;
    default: return Kind::Text;
    }
}

}  // namespace

// Walks the table's columns, not the delta's fields: the result follows the spec's order, and a
// delta field the spec does not list is ignored.
std::vector<DeltaWriter::Column> DeltaWriter::resolve(const TableSpec& table, const data::RowLayout& layout)
{
    std::vector<Column> columns;
    const data::RowLayout& own = *table.layout;
    for (const auto column : table.columns) {
        const int field = layout.indexOf(column);
        const bool key = std::find(table.keys.begin(), table.keys.end(), column) != table.keys.end();
        if (field < 0) {
            if (key)
                throw rpc::ArgumentError("alterações de " + std::string(table.table) + " sem o campo " +
                                         std::string(column));
            // A column the delta lacks is neither written nor compared, so a change leaves its
            // stored value alone.
            continue;
        }
        const data::FieldDef& def = layout.field(static_cast<std::size_t>(field));
        // Every column of the spec has to be present in the table's own layout, since its index is
        // used directly.
        const data::FieldDef& stored = own.field(static_cast<std::size_t>(own.indexOf(column)));
        if (kindOf(def.type) != kindOf(stored.type))
            throw rpc::ArgumentError("alterações de " + std::string(table.table) + ": campo " + std::string(column) +
                                     " do tipo " + std::string(data::fieldTypeName(def.type)) + ", esperado " +
                                     std::string(data::fieldTypeName(stored.type)));
        const auto reference = std::find_if(table.references.begin(), table.references.end(),
                                            [&](const Reference& r) { return r.column == column; });
        const bool insertOnly =
            std::find(table.insertOnly.begin(), table.insertOnly.end(), column) != table.insertOnly.end();
        // The size limit comes from the table's layout, not from the one the delta declares; a
        // memo gets 0, no limit. The reference is a pointer into the spec, and the result is
        // cached for the whole process, so the spec must live as long.
        columns.push_back({std::string(column), field, def.type, def.isText(), key, insertOnly,
                           stored.isText() && stored.type != data::FieldType::Memo ? stored.size : 0,
                           reference == table.references.end() ? nullptr : &*reference});
    }
    return columns;
}

std::shared_ptr<const std::vector<DeltaWriter::Column>> DeltaWriter::columnsOf(const TableSpec& table,
                                                                               const data::RowLayout& layout)
{
    // The layouts a client sends are few and the same call after call: each one is resolved once
    // (names found without regard to case, types checked), then found by its exact names and
    // types. A client inventing layouts only fills the cache up to its bound.
    std::string signature(table.table);
    // Field order is part of the signature because a Column holds the field's index: the same
    // fields in another order need their own entry. Declared sizes are left out, as resolve does
    // not use them.
    for (const auto& field : layout.fields()) {
        signature += '\x1f';
        signature += field.name;
        signature += static_cast<char>('0' + static_cast<int>(field.type));
    }
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const std::vector<Column>>> resolved;
    constexpr std::size_t manyLayouts = 256;
    {
        std::lock_guard lock(mutex);
        if (const auto found = resolved.find(signature); found != resolved.end())
            return found->second;
    }
    // Resolved outside the lock, so other threads are not held up. Two threads may resolve the
    // same layout at once; emplace keeps the first result and the other is equal to it. A layout
    // that is refused throws here and is never cached.
    auto columns = std::make_shared<const std::vector<Column>>(resolve(table, layout));
    std::lock_guard lock(mutex);
    // Emptying the cache does not disturb writers at work: each holds its own shared pointer to
    // its columns.
    if (resolved.size() >= manyLayouts)
        resolved.clear();
    resolved.emplace(std::move(signature), columns);
    return columns;
}

// The spec and the known codes are kept by reference and must outlive the writer. columns_ refers
// into what resolved_ owns, so resolved_ has to stay declared before it.
DeltaWriter::DeltaWriter(Store& store, const TableSpec& table, const data::RowLayout& layout, KnownCodes& known)
    : store_(store), spec_(table), known_(known), resolved_(columnsOf(table, layout)), columns_(*resolved_)
{
}

void DeltaWriter::refuse(const Column& column, const std::string& what) const
{
    throw rpc::ArgumentError("alterações de " + std::string(spec_.table) + ": campo " + column.name + " " + what);
}

// Tests each value on its own, then looks up the codes not yet known in one query. Null values
// pass every check, references included.
void DeltaWriter::checkValues(const DeltaValues& row, const DeltaValues* old)
{
    std::vector<std::pair<const Column*, std::string>> unknown;  ///< codes to look up
    for (const auto& column : columns_) {
        const data::Value value = storedValue(row, column);
        if (value.isNull())
            continue;
        if (column.text) {
            const std::string text = value.toString();
            // Counts characters, not bytes: "São" takes 3 of the size, though it is 4 bytes in
            // UTF-8. Padding is already gone, so it does not count either.
            if (column.size > 0 && data::text_util::codePoints(text) > static_cast<std::size_t>(column.size))
                refuse(column, "com mais de " + std::to_string(column.size) + " caracteres");
        } else if (kindOf(column.type) == Kind::Number) {
            const double number = value.toDouble();
            // Has to come before the range test: a NaN compares false with any limit and would
            // pass it.
            if (!std::isfinite(number))
                refuse(column, "com número não finito");
            if (std::fabs(number) > maxAmount)
                refuse(column, "fora do intervalo (até 999.999.999.999,99)");
        }
        // A code a change leaves as it was is the stored one (the optimistic check sees to it).
        if (!column.reference || (old && storedValue(*old, column) == value))
            continue;
        std::string code = value.toString();
        if (!known_.count({column.reference->table, code}))
            unknown.emplace_back(&column, std::move(code));
    }
    if (unknown.empty())
        return;
    // One statement for all the row's codes. Table and column names are this server's
    // constants, never a caller's text.
    std::string sql = "SELECT ";
    SqlParams params;
    // Two codes give "SELECT (SELECT COUNT(*) ... = :R0) AS R0, (SELECT COUNT(*) ... = :R1) AS
    // R1": one row whose column i answers for unknown[i].
    for (const auto& [column, code] : unknown) {
        const std::string name = "R" + std::to_string(params.size());
        sql += (params.empty() ? "" : ", ") + std::string("(SELECT COUNT(*) FROM ") +
               std::string(column->reference->table) + " WHERE " + std::string(column->reference->key) + " = :" +
               name + ") AS " + name;
        params.emplace_back(name, data::Value(code));
    }
    const auto counts = store_.firstRow(sql, params);
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        const auto& [column, code] = unknown[i];
        if (!counts || i >= counts->size() || (*counts)[i].toInteger() == 0)
            refuse(*column, "com código " + code + " não cadastrado");
        // Only codes that were found are remembered, so later rows and other writers sharing the
        // set skip their lookup. The set keeps a view of the table name, whose text must outlive
        // it.
        known_.insert({column->reference->table, code});
    }
}

data::Value DeltaWriter::storedValue(const DeltaValues& row, const Column& column) const
{
    const auto index = static_cast<std::size_t>(column.field);
    // A row shorter than the layout reads as null in the fields it lacks.
    if (index >= row.size() || row[index].isNull())
        return {};
    const data::Value& value = row[index];
    if (!column.text)
        return value;
    const std::string text = value.toString();
    const std::string_view kept = withoutPadding(text);
    return kept.empty() ? data::Value{} : data::Value(kept);
}

// Matches on the old key values, so a row whose key changes is still found under its former key.
// Parameter numbers continue from those already bound: after V0 to V2, the first key is K3.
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
    // In SQL "= NULL" is never true, so an empty key would find no row and look like a conflict;
    // it is refused as a bad argument instead.
    if (value.isNull())
        throw rpc::ArgumentError("alterações de " + std::string(spec_.table) + " com o campo " + column.name +
                                 " vazio");
    return value;
}

// Each term begins with " AND ", so the text can only follow a keyCondition. Insert-only columns
// are compared too, although modify does not write them.
std::string DeltaWriter::oldValuesCondition(const DeltaValues& old, SqlParams& params) const
{
    // Plain "=" gives NULL when both sides are NULL, and an untouched empty column would then look
    // changed.
    const std::string_view nullSafeEqual = store_.engine() == Engine::Sqlite ? " IS " : " IS NOT DISTINCT FROM ";
    std::string condition;
    for (const auto& column : columns_) {
        if (column.key)
            continue;
        const std::string name = "O" + std::to_string(params.size());
        const data::Value value = storedValue(old, column);
        if (column.text) {
            // A stored NULL and a stored empty text both compare as '', which is also what a null
            // old value is bound as.
            condition += " AND COALESCE(" + column.name + ", '') = :" + name;
            params.emplace_back(name, value.isNull() ? data::Value(std::string()) : value);
        } else if (store_.engine() == Engine::Sqlite && column.type == data::FieldType::DateTime) {
            // SQLite keeps moments as text: compare them in one spelling.
            condition += " AND datetime(" + column.name + ") IS datetime(:" + name + ")";
            params.emplace_back(name, value);
        } else if (store_.engine() == Engine::Sqlite && column.type == data::FieldType::Date) {
            // date() drops any time part from the stored text, so only the day is compared.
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
    insert(std::vector<const DeltaValues*>{&row});
}

namespace {

/// At most this many rows to a statement: few distinct texts to prepare, far below the engines'
/// limits on parameters.
constexpr std::size_t rowsPerStatement = 32;

}  // namespace

// Two rows of two columns give "(:V0, :V1), (:V2, :V3)". Values follow the order of columns_,
// which the callers' column names must follow as well.
std::string DeltaWriter::valueTuples(const std::vector<const DeltaValues*>& rows, std::size_t first, std::size_t count,
                                     SqlParams& params) const
{
    std::string values;
    for (std::size_t i = first; i < first + count; ++i) {
        std::string tuple;
        for (const auto& column : columns_) {
            const std::string name = "V" + std::to_string(params.size());
            tuple += (tuple.empty() ? ":" : ", :") + name;
            params.emplace_back(name, column.key ? keyValue(*rows[i], column) : storedValue(*rows[i], column));
        }
        values += (values.empty() ? "(" : ", (") + tuple + ")";
    }
    return values;
}

void DeltaWriter::insert(const std::vector<const DeltaValues*>& rows)
{
    // All rows are checked before the first is written, so a bad value in the last one stops the
    // call before any statement.
    for (const DeltaValues* row : rows)
        checkValues(*row);
    if (spec_.tolerant) {
        // One statement cannot replace a row twice: of rows with one key, the last one stands.
        std::vector<const DeltaValues*> lastOfKey;
        std::set<std::string> keys;
        // Goes from the end, keeping the first row met for each key, and puts it in front to
        // restore the order: A1, B, A2 becomes B, A2.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            std::string key;
            for (const auto& column : columns_)
                if (column.key)
                    key += keyValue(**row, column).toString() + '\x1f';
            if (keys.insert(std::move(key)).second)
                lastOfKey.insert(lastOfKey.begin(), *row);
        }
        upsert(lastOfKey);
        return;
    }
    std::string names;
    for (const auto& column : columns_)
        names += (names.empty() ? "" : ", ") + column.name;
    // 70 rows go out as statements of 32, 32 and 6; an empty list sends none.
    for (std::size_t first = 0; first < rows.size(); first += rowsPerStatement) {
        const std::size_t count = std::min(rowsPerStatement, rows.size() - first);
        SqlParams params;
        const std::string values = valueTuples(rows, first, count, params);
        // DO NOTHING turns a taken key into a lower row count instead of a database error, which
        // on PostgreSQL would also abort the transaction.
        const std::string sql =
            "INSERT INTO " + std::string(spec_.table) + " (" + names + ") VALUES " + values + " ON CONFLICT DO NOTHING";
        // A row whose key is taken (stored already, or twice in the call) is not written.
        if (store_.execCount(sql, params) != static_cast<int>(count))
            conflict();
    }
}

// ON CONFLICT needs a unique constraint on exactly the spec's key columns. The row count is not
// checked, because an existing row is no conflict here.
void DeltaWriter::upsert(const std::vector<const DeltaValues*>& rows)
{
    std::string names, keys, updates;
    for (const auto& column : columns_) {
        names += (names.empty() ? "" : ", ") + column.name;
        if (column.key)
            keys += (keys.empty() ? "" : ", ") + column.name;
        else
            updates += (updates.empty() ? "" : ", ") + column.name + " = excluded." + column.name;
    }
    for (std::size_t first = 0; first < rows.size(); first += rowsPerStatement) {
        const std::size_t count = std::min(rowsPerStatement, rows.size() - first);
        SqlParams params;
        const std::string values = valueTuples(rows, first, count, params);
        std::string sql = "INSERT INTO " + std::string(spec_.table) + " (" + names + ") VALUES " + values +
                          " ON CONFLICT (" + keys + ") DO ";
        // A delta that carries only key columns has nothing to set, and an empty SET is not valid
        // SQL.
        sql += updates.empty() ? "NOTHING" : "UPDATE SET " + updates;
        store_.execCount(sql, params);
    }
}

// Binds the new values first, then the old key, then, unless the table is tolerant, the other old
// values. Key columns are in the SET list too, which is how a changed key gets stored.
void DeltaWriter::modify(const DeltaValues& old, const DeltaValues& row)
{
    checkValues(row, &old);
    std::string assignments;
    SqlParams params;
    for (const auto& column : columns_) {
        if (column.insertOnly)
            continue;
        const std::string name = "V" + std::to_string(params.size());
        assignments += (assignments.empty() ? "" : ", ") + column.name + " = :" + name;
        params.emplace_back(name, column.key ? keyValue(row, column) : storedValue(row, column));
    }
    std::string sql = "UPDATE " + std::string(spec_.table) + " SET " + assignments + " WHERE " +
                      keyCondition(old, params);
    if (!spec_.tolerant)
        sql += oldValuesCondition(old, params);
    // No row matched: for a strict table it was changed or deleted since it was loaded; for a
    // tolerant one it is missing, and the new values are inserted.
    if (store_.execCount(sql, params) == 0) {
        if (!spec_.tolerant)
            conflict();
        upsert({&row});
    }
}

// Nothing new is stored, so checkValues is not called; an empty key is still refused, by
// keyCondition.
void DeltaWriter::remove(const DeltaValues& old)
{
    SqlParams params;
    std::string sql = "DELETE FROM " + std::string(spec_.table) + " WHERE " + keyCondition(old, params);
    if (!spec_.tolerant)
        sql += oldValuesCondition(old, params);
    if (store_.execCount(sql, params) == 0 && !spec_.tolerant)
        conflict();
}

// A BusinessError, unlike the ArgumentError of refuse: the delta is well formed, but the stored
// data no longer agrees with it.
void DeltaWriter::conflict()
{
    throw rpc::BusinessError(std::string(texts::conflict));
}

}  // namespace server::methods
