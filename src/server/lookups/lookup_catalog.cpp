/*
 * Holds the fixed catalog of SQL lookups that the order screens may run, each found by its screen
 * prefix plus query name. The definitions table gives the SQL, the result fields and the names of
 * date parameters; build derives the parameter list from the placeholders in the SQL itself, so
 * the two cannot drift apart. The first call of allLookups builds and sorts the whole catalog, and
 * findLookup then does a binary search in it.
 */
#include "server/lookups/lookup_catalog.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace server::lookups {
namespace {

using data::floatField;
using data::textField;

// Screens that own lookups: the order window, its filter dialog, its operator confirmation.
constexpr std::string_view orderWindow = "ORE00200.";
constexpr std::string_view filterDialog = "ORE00201.";
constexpr std::string_view operatorDialog = "ORE00205.";

// A lookup as written in the table, before its placeholders are extracted. Names in dateParams
// must occur in the SQL as placeholders, without the colon; placeholders not named there become
// text parameters.
struct Definition {
    std::string sql;
    data::FieldDefs fields;
    std::vector<std::string> dateParams = {};
};

// Statements that more than one screen uses under its own name.
Definition sellerList()
{
    return {"SELECT CDVENDEDOR, NMFANVEN FROM VENDEDOR ORDER BY CDVENDEDOR",
            {textField("CDVENDEDOR", 4), textField("NMFANVEN", 50)}};
}

// Has no IDCLIEATIV condition, so a client listed here can still be missing from the result of
// qryVd_Cliente, which requires 'S'.
Definition clientList()
{
    return {"SELECT CDCLIENTE, NRINSJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, IDTPIJURCLIE FROM CLIENTE "
            "ORDER BY NMFANTCLIE",
            {textField("CDCLIENTE", 21), textField("NRINSJURCLIE", 20), textField("NMFANTCLIE", 50),
             textField("NMRAZSOCCLIE", 50), textField("IDTPIJURCLIE", 1)}};
}

Definition branchList()
{
    return {"SELECT CDFILIAL, NMFILIAL, CDEMPRESA FROM FILIAL ORDER BY CDFILIAL",
            {textField("CDFILIAL", 4), textField("NMFILIAL", 30), textField("CDEMPRESA", 2)}};
}

// Each entry lists its fields in the order of the SELECT columns, so a column added to one needs
// its field at the same place in the other. Entries may stand in any order because allLookups
// sorts them, but full names must be unique: findLookup would reach only one of two equal names.
std::vector<std::pair<std::string, Definition>> definitions()
{
    // The screen prefix, which already ends in a dot, keeps apart queries that share a name, such
    // as qryVendedor in the order window and in the filter dialog.
    const auto in = [](std::string_view screen, std::string_view query) {
        return std::string(screen) + std::string(query);
    };
    std::vector<std::pair<std::string, Definition>> all;
    const auto add = [&all](std::string name, Definition definition) {
        all.emplace_back(std::move(name), std::move(definition));
    };

    // Branch panel and header code fields.
    add(in(orderWindow, "qryFilial"), branchList());
    add(in(orderWindow, "qryVdFilial"),
        {"SELECT CDFILIAL, NMFILIAL, CDEMPRESA FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL",
         {textField("CDFILIAL", 4), textField("NMFILIAL", 30), textField("CDEMPRESA", 2)}});
    add(in(orderWindow, "qryEmpRelac"),
        {"SELECT F.CDEMPRESA, E.NMEMPRESA FROM FILIAL F, EMPRESA E "
         "WHERE F.CDEMPRESA = E.CDEMPRESA AND F.CDFILIAL = :P_CDFILIAL",
         {textField("CDEMPRESA", 2), textField("NMEMPRESA", 40)}});
    add(in(orderWindow, "qryVendedor"), sellerList());
    add(in(orderWindow, "qryVdVend"),
        {"SELECT CDVENDEDOR, NMFANVEN FROM VENDEDOR WHERE CDVENDEDOR = :P_CDVENDEDOR",
         {textField("CDVENDEDOR", 4), textField("NMFANVEN", 50)}});
    // Passing 'T' in P_TCDEMPRESA makes the condition hold for every row, so one statement gives
    // either the full list or the single company in P_CDEMPRESA.
    add(in(orderWindow, "qryEmpresa"),
        {"SELECT CDEMPRESA, NMEMPRESA, IDTPIJUREMPR, NRINSJUREMPR, NMRAZSOCEMPR FROM EMPRESA "
         "WHERE (CDEMPRESA = :P_CDEMPRESA OR :P_TCDEMPRESA = 'T') ORDER BY CDEMPRESA",
         {textField("CDEMPRESA", 2), textField("NMEMPRESA", 40), textField("IDTPIJUREMPR", 1),
          textField("NRINSJUREMPR", 20), textField("NMRAZSOCEMPR", 80)}});

    // Client selection: the validation runs the active-client form of the statement, with the
    // client's payment modality and seller.
    add(in(orderWindow, "qryCliente"), clientList());
    // AND binds tighter than OR: the client code matches alone, while the registration number
    // counts only together with its kind. The outer parentheses make the IDCLIEATIV condition
    // apply to both ways. The left joins keep a client who has no payment modality or seller, with
    // those columns null.
    add(in(orderWindow, "qryVd_Cliente"),
        {"SELECT CL.IDTPIJURCLIE, CL.NRINSJURCLIE, CL.CDCLIENTE, CL.NMFANTCLIE, CL.NMRAZSOCCLIE, "
         "MP.CDMODPGTO, MP.DSMODPGTO, V.CDVENDEDOR, V.NMFANVEN, V.VRPECOMVEN FROM CLIENTE CL "
         "LEFT JOIN MODPGTO MP ON (MP.CDMODPGTO = CL.CDMODPGTO) "
         "LEFT JOIN VENDEDOR V ON (CL.CDVENDEDOR = V.CDVENDEDOR) "
         "WHERE ((CL.CDCLIENTE = :P_CDCLIENTE) OR (CL.NRINSJURCLIE = :P_NRINSJURCLIE) AND "
         "(CL.IDTPIJURCLIE = :P_IDTPIJURCLIE)) AND (CL.IDCLIEATIV = 'S' )",
         {textField("IDTPIJURCLIE", 1), textField("NRINSJURCLIE", 20), textField("CDCLIENTE", 21),
          textField("NMFANTCLIE", 50), textField("NMRAZSOCCLIE", 50), textField("CDMODPGTO", 5),
          textField("DSMODPGTO", 100), textField("CDVENDEDOR", 4), textField("NMFANVEN", 50),
          floatField("VRPECOMVEN")}});

    // Address codes: the search lists narrow by the codes above them; the checks do not.
    add(in(orderWindow, "qryPais"),
        {"SELECT CDPAIS, NMPAIS FROM PAIS ORDER BY CDPAIS",
         {textField("CDPAIS", 4), textField("NMPAIS", 30)}});
    add(in(orderWindow, "qryEstado"),
        {"SELECT SGESTADO, NMESTADO FROM ESTADO WHERE CDPAIS = :P_CDPAIS ORDER BY SGESTADO",
         {textField("SGESTADO", 2), textField("NMESTADO", 30)}});
    add(in(orderWindow, "qryMunicipio"),
        {"SELECT CDMUNICIPIO, NMMUNICIPIO FROM MUNICIPIO WHERE CDPAIS = :P_CDPAIS AND "
         "SGESTADO = :P_SGESTADO ORDER BY CDMUNICIPIO",
         {textField("CDMUNICIPIO", 4), textField("NMMUNICIPIO", 30)}});
    add(in(orderWindow, "qryVd_Pais"),
        {"SELECT CDPAIS, NMPAIS FROM PAIS WHERE CDPAIS = :P_CDPAIS",
         {textField("CDPAIS", 4), textField("NMPAIS", 30)}});
    add(in(orderWindow, "qryVd_Estado"),
        {"SELECT SGESTADO, NMESTADO FROM ESTADO WHERE SGESTADO = :P_SGESTADO",
         {textField("SGESTADO", 2), textField("NMESTADO", 30)}});
    add(in(orderWindow, "qryVd_Municipio"),
        {"SELECT CDMUNICIPIO, NMMUNICIPIO FROM MUNICIPIO WHERE SGESTADO = :P_SGESTADO AND "
         "CDMUNICIPIO = :P_CDMUNICIPIO",
         {textField("CDMUNICIPIO", 4), textField("NMMUNICIPIO", 30)}});
    // All four codes must match, so an equal CDBAIRRO under another municipality is not returned.
    add(in(orderWindow, "qryVd_Bairro"),
        {"SELECT CDBAIRRO, NMBAIRRO FROM BAIRRO WHERE CDPAIS = :P_CDPAIS AND "
         "SGESTADO = :P_SGESTADO AND CDMUNICIPIO = :P_CDMUNICIPIO AND CDBAIRRO = :P_CDBAIRRO "
         "ORDER BY NMBAIRRO, CDBAIRRO",
         {textField("CDBAIRRO", 10), textField("NMBAIRRO", 50)}});

    // Item entry. A product appears once, at the value of its latest validity start not after
    // the date, as GetVdProduto prices a typed code: listing every past validity would offer
    // outdated values beside the current one.
    add(in(orderWindow, "qryProduto"),
        {"SELECT PR.CDPRODUTO, PR.CDARVPROD, PR.NMPRODUTO, PR.SGUNIDADE, IT.VRITEPREBASE "
         "FROM ITEMPREBASE IT, PRODUTO PR WHERE PR.CDPRODUTO = IT.CDPRODUTO AND "
         "IT.CDPRECOBASE = :P_CDPRECOBASE AND IT.DTINIVALIPB = (SELECT MAX(IV.DTINIVALIPB) "
         "FROM ITEMPREBASE IV WHERE IV.CDPRECOBASE = IT.CDPRECOBASE AND "
         "IV.CDPRODUTO = IT.CDPRODUTO AND IV.DTINIVALIPB <= :P_DTINIVALIPB) AND "
         "PR.IDPRODATIVPR = 'S' ORDER BY PR.CDARVPROD",
         {textField("CDPRODUTO", 10), textField("CDARVPROD", 20), textField("NMPRODUTO", 50),
          textField("SGUNIDADE", 10), floatField("VRITEPREBASE")},
         {"P_DTINIVALIPB"}});

    // Base price table and freight.
    add(in(orderWindow, "qryPrecoBase"),
        {"SELECT CDPRECOBASE, DSPRECOBASE FROM PRECOBASE ORDER BY CDPRECOBASE",
         {textField("CDPRECOBASE", 2), textField("DSPRECOBASE", 30)}});
    add(in(orderWindow, "qryVd_PrcBase"),
        {"SELECT CDPRECOBASE, DSPRECOBASE FROM PRECOBASE WHERE CDPRECOBASE = :P_CDPRECOBASE",
         {textField("CDPRECOBASE", 2), textField("DSPRECOBASE", 30)}});
    add(in(orderWindow, "qryProdFrete"),
        {"SELECT NMPRODUTO, CDPRODUTO, CDARVPROD, SGUNIDADE FROM PRODUTO "
         "WHERE CDPRODUTO = :P_CDPRODUTO",
         {textField("NMPRODUTO", 50), textField("CDPRODUTO", 10), textField("CDARVPROD", 20),
          textField("SGUNIDADE", 10)}});

    // Payment terms and observations.
    add(in(orderWindow, "qryFormPgto"),
        {"SELECT CDFORMPGTO, NMFORMPGTO FROM FORMPGTO WHERE (CDFORMPGTO = :P_CDFORMPGTO OR "
         ":P_TCDFORMPGTO = 'T') ORDER BY CDFORMPGTO",
         {textField("CDFORMPGTO", 2), textField("NMFORMPGTO", 30)}});
    add(in(orderWindow, "qryDepartamento"),
        {"SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO ORDER BY CDDEPTO, NMDEPTO",
         {textField("CDDEPTO", 3), textField("NMDEPTO", 30)}});
    add(in(orderWindow, "qryVdDepto"),
        {"SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO WHERE CDDEPTO = :P_CDDEPTO",
         {textField("CDDEPTO", 3), textField("NMDEPTO", 30)}});

    // The order filter's multi-choice lists.
    add(in(filterDialog, "qryVendedor"), sellerList());
    add(in(filterDialog, "qryCliente"), clientList());
    // Unlike the order window's qryProduto, this needs no price table or date and does not look at
    // IDPRODATIVPR, so unpriced and inactive products can be chosen in the filter too.
    add(in(filterDialog, "qryProduto"),
        {"SELECT CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE FROM PRODUTO ORDER BY CDARVPROD",
         {textField("CDPRODUTO", 10), textField("CDARVPROD", 20), textField("NMPRODUTO", 50),
          textField("SGUNIDADE", 10)}});

    // Operator confirmation. The stored password hash never leaves the server: the password is
    // checked by suite.ConfirmOperator, so the operator lookup gives code and name only.
    add(in(operatorDialog, "qryOperador"),
        {"SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = :P_CDOPERADOR",
         {textField("CDOPERADOR", 12), textField("NMOPERADOR", 40)}});
    // Goes through OPERGRUPOP, so only operators linked to the given group are offered.
    add(in(operatorDialog, "qryPesqOper"),
        {"SELECT OP.CDOPERADOR, OP.NMOPERADOR FROM OPERGRUPOP OG, OPERADOR OP "
         "WHERE OG.CDGRUPOPER = :P_CDGRUPOPER AND OP.CDOPERADOR = OG.CDOPERADOR",
         {textField("CDOPERADOR", 12), textField("NMOPERADOR", 40)}});
    return all;
}

// Parameters come out in the order their placeholders first appear. For the order window's
// qryProduto that is P_CDPRECOBASE as Text, then P_DTINIVALIPB as Date.
LookupStatement build(std::string name, Definition definition)
{
    LookupStatement statement{std::move(name), std::move(definition.sql), std::move(definition.fields), {}};
    // Reads statement.sql because definition.sql has already been moved from; dateParams is still
    // intact.
    for (auto& placeholder : placeholderNames(statement.sql)) {
        // Must be worked out before the next line moves the placeholder name away.
        const bool isDate = std::ranges::find(definition.dateParams, placeholder) != definition.dateParams.end();
        statement.params.push_back({std::move(placeholder), isDate ? ParamKind::Date : ParamKind::Text});
    }
    // A misspelt date name would otherwise leave the real placeholder bound as text without
    // notice. The throw surfaces at the first use of the catalog.
    for (const auto& dateParam : definition.dateParams)
        if (!statement.param(dateParam))
            throw std::logic_error("lookup " + statement.name + ": no placeholder " + dateParam);
    return statement;
}

// The cast matters because std::isalpha is undefined for negative char values, which bytes of
// accented letters can be. Digits are refused as a first character, so ":30" is not taken for a
// placeholder.
bool isNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

// The match is case-sensitive and the name comes without its colon. The pointer refers into
// params, so it is valid only while that vector stays unchanged; null means there is no such
// parameter.
const LookupParam* LookupStatement::param(std::string_view paramName) const
{
    const auto found = std::ranges::find(params, paramName, &LookupParam::name);
    return found == params.end() ? nullptr : &*found;
}

// Walks the SQL once, skipping string literals, and gives each name once in order of first
// appearance. "A = :P_X OR B = ':P_Y' OR C = :P_X" yields just P_X. SQL comments and double-quoted
// identifiers get no special treatment, so a colon followed by a name there would count.
std::vector<std::string> placeholderNames(std::string_view sql)
{
    std::vector<std::string> names;
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            quoted = !quoted;  // a doubled quote inside a literal toggles twice
            continue;
        }
        // The length test comes before sql[i + 1] is read, so a colon at the very end is skipped.
        if (quoted || c != ':' || i + 1 >= sql.size() || !isNameStart(sql[i + 1]))
            continue;
        // In "X::TEXT" the first colon already fails the test above, as no name start follows it;
        // this one rejects the second.
        if (i > 0 && sql[i - 1] == ':')  // a "::" cast, not a placeholder
            continue;
        std::size_t end = i + 1;
        while (end < sql.size() && isNameChar(sql[end]))
            ++end;
        std::string name(sql.substr(i + 1, end - i - 1));
        if (std::ranges::find(names, name) == names.end())
            names.push_back(std::move(name));
        // Leaves i on the last character of the name, so the loop's increment goes on with the
        // character right after it, which may open a literal.
        i = end - 1;
    }
    return names;
}

const std::vector<LookupStatement>& allLookups()
{
    // Initialised once, even when threads arrive together, and unchanged afterwards, so references
    // and pointers into it hold until the program ends. If build throws, nothing is kept and the
    // next call tries again.
    static const std::vector<LookupStatement> statements = [] {
        std::vector<LookupStatement> built;
        for (auto& [name, definition] : definitions())
            built.push_back(build(std::move(name), std::move(definition)));
        // findLookup's binary search depends on this order by name.
        std::ranges::sort(built, {}, &LookupStatement::name);
        return built;
    }();
    return statements;
}

// Expects the full name with its prefix, such as "ORE00205.qryOperador", in exact case, and gives
// null for an unknown one.
const LookupStatement* findLookup(std::string_view name)
{
    const auto& statements = allLookups();
    const auto found = std::ranges::lower_bound(statements, name, {}, &LookupStatement::name);
    // lower_bound gives the first name not less than the one sought, which may be a different one
    // or the end, hence both tests.
    return found != statements.end() && found->name == name ? &*found : nullptr;
}

}  // namespace server::lookups
