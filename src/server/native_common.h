#pragma once
// What the store's native reads (native_select.cpp) and writes (native_statement.cpp) share:
// reaching the engines' own handles behind QtSql's connections, and binding named parameters.
// Private to the store.

#include "server/store.h"

#include <QSqlDatabase>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace server::native {

/// The connection's handle, or nullptr when the driver is another one.
sqlite3* sqliteHandle(QSqlDatabase& database);
pg_conn* postgresHandle(QSqlDatabase& database);

/// Names compared ignoring ASCII case, as SQL compares identifiers.
bool sameName(std::string_view a, std::string_view b);

/// The parameter of that name, or nullptr. Callers mostly list parameters in the order of
/// their placeholders, so the one at `expected` is tried first (a statement of many rows binds
/// hundreds).
const data::Value* paramNamed(const SqlParams& params, std::string_view name, std::size_t expected = SIZE_MAX);

/// A value as the engines take it in text: dates "YYYY-MM-DD", moments "YYYY-MM-DD HH:MM:SS",
/// numbers in their shortest exact spelling.
std::string textToBind(const data::Value& value);

/// ":NAME" placeholders as "$n" (one number per name, the names in `names`), skipping quoted
/// text and "::" casts.
std::string positional(std::string_view sql, std::vector<std::string>& names);

/// Prepares a statement kept for reuse on the connection and gives the name behind each of its
/// placeholders, in number order (without the ':'). Throws StoreError; nothing is left prepared then.
sqlite3_stmt* prepareSqlite(sqlite3* db, std::string_view sql, std::vector<std::string>& parameters);
/// Binds placeholder `index` (from 1) to the value, null when there is none. Throws StoreError.
void bindSqlite(sqlite3* db, sqlite3_stmt* statement, int index, const data::Value* value, std::string_view sql);

/// A PostgreSQL failure's first line only: the DETAIL lines after it may quote values.
std::string resultError(pg_conn* connection, pg_result* result);

}  // namespace server::native
