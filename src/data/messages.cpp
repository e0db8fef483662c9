/*
 * Builds complete Portuguese sentences around the values a caller passes in. The functions keep no
 * state and return a new string, so they can be called in any order; raising the error is left to
 * the caller, as RecordSet does by wrapping the text in a DataError. Names and typed text are put
 * in single quotes, and zero-based positions come out counted from one.
 */
#include "messages.h"

namespace data::messages {

namespace {
// Quotes inside the text are not doubled: O'Hara gives 'O'Hara', which is for reading and is no
// filter constant.
std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }
// The leading blank is part of the result, so an unnamed set leaves no gap: "O conjunto de dados
// está fechado."
std::string named(std::string_view recordSet) { return recordSet.empty() ? std::string() : " " + quoted(recordSet); }
}  // namespace

std::string notANumber(std::string_view text) { return quoted(text) + " não é um valor numérico válido."; }
std::string notAnInteger(std::string_view text) { return quoted(text) + " não é um valor inteiro válido."; }
std::string notADate(std::string_view text) { return quoted(text) + " não é uma data válida."; }
std::string notADateTime(std::string_view text) { return quoted(text) + " não é uma data e hora válida."; }
std::string unknownField(std::string_view name) { return "Campo " + quoted(name) + " não encontrado."; }

std::string badFilter(std::string_view filter, std::size_t position, std::string_view problem)
{
    // The problem text goes in as it is, without quotes; offset 0 reads "na posição 1".
    return "Filtro inválido " + quoted(filter) + ": " + std::string(problem) + " na posição " +
           std::to_string(position + 1) + ".";
}

std::string notEditing(std::string_view recordSet)
{
    return "O conjunto de dados" + named(recordSet) + " não está em edição nem em inclusão.";
}
std::string closed(std::string_view recordSet) { return "O conjunto de dados" + named(recordSet) + " está fechado."; }
std::string empty(std::string_view recordSet) { return "O conjunto de dados" + named(recordSet) + " está vazio."; }
std::string onlyCalculated(std::string_view field)
{
    return "O campo " + quoted(field) + " não pode ser alterado durante o cálculo dos campos calculados.";
}
std::string readOnlyField(std::string_view field) { return "O campo " + quoted(field) + " não pode ser alterado."; }
std::string notAllowedInactive(std::string_view recordSet)
{
    return "Operação não permitida com o conjunto de dados" + named(recordSet) + " aberto.";
}
std::string cellCount(std::size_t expected, std::size_t given)
{
    // The text names the given count first, against the parameter order: cellCount(5, 3) reads
    // "Linha com 3 valores onde se esperavam 5."
    return "Linha com " + std::to_string(given) + " valores onde se esperavam " + std::to_string(expected) + ".";
}
std::string rowTooLarge() { return "Linha grande demais para ser guardada."; }
std::string noFields(std::string_view recordSet)
{
    return "O conjunto de dados" + named(recordSet) + " não tem campos definidos.";
}
std::string noRow(std::string_view recordSet, int position)
{
    return "O conjunto de dados" + named(recordSet) + " não tem a linha " + std::to_string(position + 1) + ".";
}
std::string locateValues(std::string_view fieldNames, std::size_t fields, std::size_t values)
{
    return "Busca por " + quoted(fieldNames) + " com " + std::to_string(values) + " valores para " +
           std::to_string(fields) + " campos.";
}
std::string wrongKind(std::string_view field, std::string_view expected)
{
    return "O campo " + quoted(field) + " não aceita " + std::string(expected) + ".";
}

}  // namespace data::messages
