#pragma once
// The screens' read-only lookup statements, each under its screen-qualified name
// ("ORE00200.qryVdFilial", "ORE00201.qryProduto", "ORE00205.qryPesqOper", ...).
//
// A statement is fixed text with named placeholders (":P_CDFILIAL"); its parameters are exactly
// the placeholders it holds, found when the catalogue is built, so a caller can neither add SQL
// nor a parameter the statement does not use. Every value reaches SQL bound. The answer's
// layout is the screen's field list for the query, whatever the columns' types on the engine.

#include "data/field_def.h"

#include <string>
#include <string_view>
#include <vector>

namespace server::lookups {

/// How a parameter's value is bound: text as given, or a date in the engine's form.
enum class ParamKind { Text, Date };

struct LookupParam {
    std::string name;  ///< without the colon: "P_CDFILIAL"
    ParamKind kind = ParamKind::Text;
};

struct LookupStatement {
    std::string name;
    std::string sql;
    data::FieldDefs fields;
    std::vector<LookupParam> params;  ///< in order of first appearance in the SQL

    const LookupParam* param(std::string_view paramName) const;
};

/// The statement of that name, or nullptr.
const LookupStatement* findLookup(std::string_view name);
/// Every statement, in name order.
const std::vector<LookupStatement>& allLookups();

/// Names of the placeholders of a statement, in order of first appearance, each once; text
/// between single quotes is skipped ("WHERE A = ':X'" has none).
std::vector<std::string> placeholderNames(std::string_view sql);

}  // namespace server::lookups
