/*
 * Turns a lookup call into one bound select. The name picks the catalogue statement, one pass over
 * the caller's entries converts each into a bound value, and a second pass over the statement's
 * own parameters finds those left out. The store is reached last, so a rejected call costs no
 * database work. Nothing is kept between calls.
 */
#include "server/lookups/lookup_service.h"

#include "data/text_util.h"
#include "rpc/errors.h"
#include "server/lookups/lookup_catalog.h"

#include <algorithm>
#include <string>

namespace server::lookups {
namespace {

/// The screens' lookup parameters are codes and parts of names, all within the suite's short
/// texts: a longer one can match nothing and only costs.
constexpr std::size_t maxParamLength = 255;

// Shared tail of the error messages; for param "P_CDFILIAL" it gives "parâmetro P_CDFILIAL da
// consulta " plus the statement's name, and callers supply the article.
std::string where(const LookupStatement& statement, std::string_view param)
{
    return "parâmetro " + std::string(param) + " da consulta " + statement.name;
}

data::Value dateValue(const LookupStatement& statement, const LookupParam& param, const rpc::Variant& value)
{
    switch (value.kind()) {
    case rpc::VariantKind::Date:
        return *value.asDate();
    case rpc::VariantKind::DateTime:
        return value.asDateTime()->date();
    case rpc::VariantKind::Text:
        // Empty text counts as no date and becomes null instead of an error.
        if (value.asText().empty())
            return {};
        if (const auto date = data::Date::parseIso(value.asText()))
            return *date;
        break;
    default:
        break;
    }
    throw rpc::ArgumentError("Valor inválido no " + where(statement, param.name) +
                             ": esperada uma data (AAAA-MM-DD).");
}

data::Value boundValue(const LookupStatement& statement, const LookupParam& param, const rpc::Variant& value)
{
    // Tested before either kind, since the type checks below would refuse a null.
    if (value.isNull())
        return {};
    if (param.kind == ParamKind::Date)
        return dateValue(statement, param, value);
    if (value.kind() != rpc::VariantKind::Text)
        throw rpc::ArgumentError("Valor inválido no " + where(statement, param.name) + ": esperado texto.");
    // The byte count is a cheap first test: 200 letters "ã" take 400 bytes in UTF-8 but are 200
    // code points, so they pass.
    if (value.asText().size() > maxParamLength && data::text_util::codePoints(value.asText()) > maxParamLength)
        throw rpc::ArgumentError("Valor inválido no " + where(statement, param.name) + ": texto com mais de " +
                                 std::to_string(maxParamLength) + " caracteres.");
    return value.asText();
}

}  // namespace

data::DataPacket runLookup(Store& store, std::string_view name, const rpc::Object& params)
{
    const LookupStatement* statement = findLookup(name);
    if (!statement)
        throw rpc::ArgumentError("Consulta desconhecida: " + std::string(name) + ".");

    SqlParams bound;
    for (const auto& [key, value] : params) {
        const LookupParam* param = statement->param(key);
        if (!param)
            throw rpc::ArgumentError("A consulta " + statement->name + " não tem o parâmetro " + key + ".");
        if (std::ranges::find(bound, key, &SqlParams::value_type::first) != bound.end())
            throw rpc::ArgumentError("O " + where(*statement, key) + " foi informado mais de uma vez.");
        bound.emplace_back(key, boundValue(*statement, *param, value));
    }
    // A parameter sent as null still has an entry in bound, so only a name absent from the call
    // fails here.
    for (const auto& param : statement->params)
        if (std::ranges::find(bound, param.name, &SqlParams::value_type::first) == bound.end())
            throw rpc::ArgumentError("O " + where(*statement, param.name) + " não foi informado.");

    return store.select(statement->sql, bound, statement->fields);
}

}  // namespace server::lookups
