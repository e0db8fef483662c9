/*
 * Creates the first company, branch, administrator and group of a migrated database, or throws
 * InitDbRefused with the reason. The given values are checked before the database is touched, and
 * the password is hashed before the transaction opens. Inside the transaction the check for
 * existing operators and branches runs ahead of the seven inserts, which are committed together.
 */
#include "server/init_db.h"

#include "server/session.h"

#include <QString>

namespace server {
namespace {

/// Length in characters, as the columns count it.
qsizetype characters(const std::string& text) {
    // Counts UTF-16 units after decoding, not bytes: "Gerência" takes 9 bytes in UTF-8 but counts
    // as 8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size();
}

void requireText(const std::string& value, qsizetype columnSize, const std::string& what) {
    // Covers the empty text too, since the search gives npos for it just as for a run of spaces.
    if (value.find_first_not_of(' ') == std::string::npos)
        throw InitDbRefused(what + " não pode ser vazio.");
    if (characters(value) > columnSize)
        throw InitDbRefused(what + " tem mais de " + std::to_string(columnSize) + " caracteres.");
}

std::int64_t count(Store& store, const char* sql) {
    const auto value = store.scalar(sql);
    // A query that gives no value counts as zero rows.
    return value ? value->toInteger() : 0;
}

}  // namespace

void checkInitialAdministrator(const InitialAdministrator& administrator) {
    requireText(administrator.code, 12, "O código do administrador");
    // requireText refuses only a code made of nothing but spaces; this also refuses one inside or
    // beside the digits, such as "1 2".
    if (administrator.code.find(' ') != std::string::npos)
        throw InitDbRefused("O código do administrador não pode ter espaços.");
    requireText(administrator.name, 40, "O nome do administrador");
    requireText(administrator.companyName, 40, "O nome da empresa");
    requireText(administrator.branchName, 30, "O nome da filial");
}

void requireNoOperators(Store& store) {
    if (count(store, "SELECT COUNT(*) FROM OPERADOR") > 0)
        throw InitDbRefused("O banco " + store.url().redacted() +
                            " já tem operadores; nenhum administrador foi criado.");
    if (count(store, "SELECT COUNT(*) FROM FILIAL") > 0)
        throw InitDbRefused("O banco " + store.url().redacted() +
                            " já tem filiais; nenhum administrador foi criado.");
}

void initializeDatabase(Store& store, const InitialAdministrator& administrator) {
    checkInitialAdministrator(administrator);
    if (administrator.password.empty()) throw InitDbRefused("A senha do administrador não pode ser vazia.");
    // A longer one would be stored, and no login could ever give it.
    if (administrator.password.size() > kMaxPasswordBytes)
        throw InitDbRefused("A senha do administrador é longa demais: até " + std::to_string(kMaxPasswordBytes) + " bytes.");
    // Hashed before the transaction opens, so that the work does not lengthen the time other
    // writers are kept waiting.
    const std::string hash = hashPassword(administrator.password);
    // The operator's row and its company and group rows must all carry this same padded form.
    const std::string code = padOperatorCode(administrator.code);
    using data::Value;
    Transaction transaction(store);
    // Checked again here because the caller may have looked long before, ahead of a password
    // prompt, and another run may have filled the database since.
    requireNoOperators(store);
    // Each row goes in after the rows whose codes it names: company, then branch, then operator,
    // and the group before its membership.
    store.execCount("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES (:CDEMPRESA, :NMEMPRESA)",
                    {{"CDEMPRESA", Value(kInitialCompany)}, {"NMEMPRESA", Value(administrator.companyName)}});
    store.execCount("INSERT INTO FILIAL (CDFILIAL, NMFILIAL, CDEMPRESA) VALUES (:CDFILIAL, :NMFILIAL, :CDEMPRESA)",
                    {{"CDFILIAL", Value(kInitialBranch)}, {"NMFILIAL", Value(administrator.branchName)},
                     {"CDEMPRESA", Value(kInitialCompany)}});
    store.execCount("INSERT INTO FILIEMPRESA (CDFILIAL, CDEMPRESA) VALUES (:CDFILIAL, :CDEMPRESA)",
                    {{"CDFILIAL", Value(kInitialBranch)}, {"CDEMPRESA", Value(kInitialCompany)}});
    store.execCount("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, CDFILIAL, IDMODUFILI, IDOPERATIVO)"
                    " VALUES (:CDOPERADOR, :NMOPERADOR, :CDSENHOPER, :CDFILIAL, 'N', 'S')",
                    {{"CDOPERADOR", Value(code)}, {"NMOPERADOR", Value(administrator.name)},
                     {"CDSENHOPER", Value(hash)}, {"CDFILIAL", Value(kInitialBranch)}});
    store.execCount("INSERT INTO OPEREMPRESA (CDOPERADOR, CDEMPRESA) VALUES (:CDOPERADOR, :CDEMPRESA)",
                    {{"CDOPERADOR", Value(code)}, {"CDEMPRESA", Value(kInitialCompany)}});
    store.execCount("INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER) VALUES (:CDGRUPOPER, :NMGRUPOPER)",
                    {{"CDGRUPOPER", Value(kInitialGroup)}, {"NMGRUPOPER", Value("Gerência")}});
    store.execCount("INSERT INTO OPERGRUPOP (CDGRUPOPER, CDOPERADOR) VALUES (:CDGRUPOPER, :CDOPERADOR)",
                    {{"CDGRUPOPER", Value(kInitialGroup)}, {"CDOPERADOR", Value(code)}});
    transaction.commit();
}

}  // namespace server
