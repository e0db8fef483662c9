/*
 * Collects the data of the order report: one packet per data set, returned under the names its
 * template uses. `reportData` accepts the report code and passes on to orderReportData, which
 * checks the parameters in an OrderSelection and then runs seven queries in one read transaction,
 * all narrowed by the same conditions and bound values. Layout fields that no SELECT column
 * supplies, such as totals and the texts of codes, are written into the packets afterwards. Items
 * are completed before headers, because an order's total is the sum of its items. A wrong code or
 * parameter ends in an rpc::ArgumentError before any query runs.
 */
#include "server/reports/report_data.h"

#include "rpc/errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace server::reports {
namespace {

using data::dateTimeField;
using data::fixedField;
using data::floatField;
using data::memoField;
using data::textField;

constexpr std::string_view orderReport = "ORE002";

/// The order report's parameters and the key column each one selects.
using KeyParam = std::pair<std::string_view, std::string_view>;
// This is also the full list of accepted names, matched with their exact case. Only entries from
// here reach the SQL text; the values are bound.
constexpr std::array<KeyParam, 3> orderKeyParams{{
    {"P_CDFILIAL", "CDFILIAL"},
    {"P_NRORCAEVENTO", "NRORCAEVENTO"},
    {"P_NRSEQORCAEVE", "NRSEQORCAEVE"},
}};

/// The orders a report asks for: the given key parameters, bound.
class OrderSelection {
public:
    // Each key is optional, and the fewer are given, the wider the report: P_CDFILIAL alone
    // selects every order of that branch, and no key at all selects every order.
    explicit OrderSelection(const rpc::Object& params)
    {
        for (const auto& [name, value] : params) {
            const auto known = std::ranges::find(orderKeyParams, name, &KeyParam::first);
            if (known == orderKeyParams.end())
                throw rpc::ArgumentError("O relatório " + std::string(orderReport) + " não tem o parâmetro " + name +
                                         ".");
            // The parameters are a list of pairs, so a name can occur twice. Both conditions would
            // then use the same placeholder, and only one of the values could be bound to it.
            if (std::ranges::find(params_, name, &SqlParams::value_type::first) != params_.end())
                throw rpc::ArgumentError("O parâmetro " + name + " foi informado mais de uma vez.");
            // A null key is left out instead of being compared, since "= NULL" matches no row.
            if (value.isNull())
                continue;
            // The key fields are text in every layout, so a number is refused: 1 is not the same
            // key as "01".
            if (value.kind() != rpc::VariantKind::Text)
                throw rpc::ArgumentError("Valor inválido no parâmetro " + name + ": esperado texto.");
            // The two lists grow together; where() relies on entry i of one belonging to entry i
            // of the other.
            params_.emplace_back(name, value.asText());
            columns_.emplace_back(known->second);
        }
    }

    const SqlParams& params() const { return params_; }

    /// " WHERE ..." over the key columns of `alias`; the text is built from constants only.
    std::string where(std::string_view alias) const
    {
        // The constant condition lets each real one start with " AND ". With the first two keys
        // and the alias O the result is " WHERE 1 = 1 AND O.CDFILIAL = :P_CDFILIAL AND
        // O.NRORCAEVENTO = :P_NRORCAEVENTO". The leading blank separates it from the SQL before
        // it.
        std::string clause = " WHERE 1 = 1";
        for (std::size_t i = 0; i < params_.size(); ++i)
            clause += " AND " + std::string(alias) + "." + columns_[i] + " = :" + params_[i].first;
        return clause;
    }

private:
    SqlParams params_;
    std::vector<std::string> columns_;
};

/// Two decimals, halves away from zero, as the screen's totals round.
double roundDec(double value)
{
    // For example 0.125 becomes 12.5, then 13, then 0.13; -0.125 becomes -0.13.
    return std::round(value * 100.0) / 100.0;
}

using CodeTexts = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The list of pairs lives only for the call, but the views in it point to string literals, so the
// returned text remains valid. An unknown code gives `otherwise`, which is empty unless the caller
// passes one.
std::string_view textOf(std::string_view code, CodeTexts texts, std::string_view otherwise = {})
{
    for (const auto& [key, text] : texts)
        if (key == code)
            return text;
    return otherwise;
}

std::string_view statusText(std::string_view code)
{
    return textOf(code, {{"1", "Pendente"},
                         {"2", "Aprovado"},
                         {"3", "Fechado"},
                         {"4", "Executado pela Produção"},
                         {"5", "Executado por Materiais"},
                         {"6", "Executado Totalmente"},
                         {"7", "Encerrado"},
                         {"8", "Cancelado"}});
}

std::string_view deliveryText(std::string_view code)
{
    // An empty code means the same as "P", so it has its own entry; any other unknown code gives
    // an empty text.
    return textOf(code, {{"P", "Entrega no Buffet"}, {"", "Entrega no Buffet"}, {"C", "Entrega no Cliente"},
                         {"D", "Entrega em outra Filial"}});
}

std::string_view paymentKindText(std::string_view code)
{
    // The last text stands for every code other than F and V, an empty one included.
    return textOf(code, {{"F", "Pagamento Fixo no Dia"}, {"V", "Pela Forma de Pagamento"}},
                  "Sem Forma de Pagamento (Vencimento na data do evento)");
}

std::string_view presentationText(std::string_view code)
{
    return textOf(code, {{"C", "Crú"}, {"P", "Preparado"}, {"D", "Desmontado"}});
}

using OrderKey = std::tuple<std::string, std::string, std::string>;

// Joins items to their header in memory. Both packets declare these three fields with the same
// types and sizes, which keeps the text forms comparable; change them in both layouts together.
OrderKey keyOf(const data::DataPacket& packet, std::size_t row)
{
    return {packet.value(row, "CDFILIAL").toString(), packet.value(row, "NRORCAEVENTO").toString(),
            packet.value(row, "NRSEQORCAEVE").toString()};
}

void setValue(data::DataPacket& packet, std::size_t row, std::string_view field, const data::Value& value)
{
    // The field must exist in the layout, as the index is used without a check.
    const int index = packet.layout->indexOf(field);
    // `with` gives a changed row, which has to be put back in place of the old one.
    packet.rows[row] = packet.rows[row].with(*packet.layout, static_cast<std::size_t>(index), value);
}

/// Writes into `descriptionField` the text of the code that `codeField` holds.
void describeCode(data::DataPacket& packet, std::size_t row, std::string_view codeField,
                  std::string_view descriptionField, std::string_view (*text)(std::string_view))
{
    // The text function must return views of lasting text, because the code string passed to it is
    // a temporary.
    setValue(packet, row, descriptionField, std::string(text(packet.value(row, codeField).toString())));
}

/// Fills each item's total as the item grid shows it; gives each order's total as the items
/// page sums it (discount and surcharge rounded one by one, each row rounded when added).
std::map<OrderKey, double> fillItemTotals(data::DataPacket& items)
{
    std::map<OrderKey, double> orderTotals;
    for (std::size_t row = 0; row < items.rowCount(); ++row) {
        // The unit price is rounded before it is multiplied: 8 units at 0.125 make 8 * 0.13 =
        // 1.04, not 1.00.
        const double unit = roundDec(items.value(row, "VRITEMORCEVE").toDouble());
        const double quantity = items.value(row, "QTITEMORCEVE").toDouble();
        const double discount = items.value(row, "VRDESCITOREV").toDouble();
        const double surcharge = items.value(row, "VRACREITOREV").toDouble();
        // Here the discount and the surcharge go in unrounded and only the result is rounded. With
        // price 10, quantity 1, discount 0.125 and surcharge 0.25 the row shows 10.125 rounded to
        // 10.13.
        setValue(items, row, "VRTOTALITEM", roundDec(unit * quantity - discount + surcharge));
        describeCode(items, row, "IDAPRPROENTR", "DSAPRPROENTR", presentationText);
        // The same row adds 10 - 0.13 + 0.25 = 10.12 to the order, so the order's total can differ
        // by a cent from the sum of the printed rows. Merging the two formulas would change one of
        // them. A key seen for the first time starts at zero.
        orderTotals[keyOf(items, row)] += roundDec(unit * quantity - roundDec(discount) + roundDec(surcharge));
    }
    return orderTotals;
}

void fillHeaderTexts(data::DataPacket& headers, const std::map<OrderKey, double>& orderTotals)
{
    for (std::size_t row = 0; row < headers.rowCount(); ++row) {
        describeCode(headers, row, "IDSITUORCEVE", "DSSITUORCEVE", statusText);
        describeCode(headers, row, "IDENDENTOREV", "DSTPENTREGA", deliveryText);
        describeCode(headers, row, "IDTPFORMPGTOREV", "DSTPFORMPGTO", paymentKindText);
        // With "C" the name comes from the joined customer record; with any other value it is the
        // name written on the order itself.
        const bool registered = headers.value(row, "IDSITCLIOREV").toString() == "C";
        setValue(headers, row, "NMCLIENTE", headers.value(row, registered ? "NMFANTCLIE" : "NMCLIEORCEVE"));
        const auto total = orderTotals.find(keyOf(headers, row));
        // An order without items has no entry in the map and gets 0.0, not an empty total.
        setValue(headers, row, "VRTOTALORCA", total == orderTotals.end() ? 0.0 : total->second);
    }
}

data::DataPacket orderHeaders(Store& store, const OrderSelection& selection)
{
    // The LEFT JOINs keep an order in the report even when a code is empty or has no match; an
    // inner join would drop the whole order. Columns find their fields by name, which is why the
    // destination branch's name needs its alias: it would otherwise arrive as NMFILIAL.
    // DSSITUORCEVE, DSTPENTREGA, NMCLIENTE, DSTPFORMPGTO and VRTOTALORCA are in the layout only,
    // as places for fillHeaderTexts to write to.
    return store.select(
        "SELECT O.CDFILIAL, O.NRORCAEVENTO, O.NRSEQORCAEVE, O.DTINCLORCEVE, O.DTHRENTROREV, O.IDSITUORCEVE, "
        "O.IDENDENTOREV, O.IDSITCLIOREV, O.CDCLIENTE, CL.IDTPIJURCLIE, CL.NRINSJURCLIE, CL.NMFANTCLIE, "
        "CL.NMRAZSOCCLIE, O.NMCLIEORCEVE, O.CDVENDEDOR, V.NMFANVEN, O.CDOPEINCOREV, OP.NMOPERADOR, "
        "O.DSENDENTOREV, O.DSCOMPENDORCEVE, O.CDBAIRRO, O.NMBAIENTOREV, O.CDMUNICIPIO, M.NMMUNICIPIO, "
        "O.SGESTADO, O.CDPAIS, P.NMPAIS, O.DSREFENDOREV, O.NMCONTCLIENC, O.CDFILDESTENC, "
        "FD.NMFILIAL AS NMFILDESTENC, O.NMCONTFILENC, O.CDPRECOBASE, PB.DSPRECOBASE, O.CDTPRECEOREV, "
        "TR.NMTPRECEOREV, O.IDTPFORMPGTOREV, O.NRDIAPGTOREV, O.QTPARCPGTOREV, O.IDMESINIPGTOREV, "
        "O.CDFORMPGTO, FP.NMFORMPGTO, O.CDEMPRESAORCA "
        "FROM ORCAEVENTO O "
        "LEFT JOIN CLIENTE CL ON CL.CDCLIENTE = O.CDCLIENTE "
        "LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = O.CDVENDEDOR "
        "LEFT JOIN OPERADOR OP ON OP.CDOPERADOR = O.CDOPEINCOREV "
        "LEFT JOIN MUNICIPIO M ON M.CDPAIS = O.CDPAIS AND M.SGESTADO = O.SGESTADO AND M.CDMUNICIPIO = O.CDMUNICIPIO "
        "LEFT JOIN PAIS P ON P.CDPAIS = O.CDPAIS "
        "LEFT JOIN FILIAL FD ON FD.CDFILIAL = O.CDFILDESTENC "
        "LEFT JOIN PRECOBASE PB ON PB.CDPRECOBASE = O.CDPRECOBASE "
        "LEFT JOIN TIPORECE TR ON TR.CDTPRECEOREV = O.CDTPRECEOREV "
        "LEFT JOIN FORMPGTO FP ON FP.CDFORMPGTO = O.CDFORMPGTO" +
            selection.where("O") + " ORDER BY O.CDFILIAL, O.NRORCAEVENTO, O.NRSEQORCAEVE",
        selection.params(),
        {textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
         dateTimeField("DTINCLORCEVE"), dateTimeField("DTHRENTROREV"), textField("IDSITUORCEVE", 1),
         textField("DSSITUORCEVE", 30), textField("IDENDENTOREV", 1), textField("DSTPENTREGA", 30),
         textField("IDSITCLIOREV", 1), textField("CDCLIENTE", 21), textField("IDTPIJURCLIE", 1),
         textField("NRINSJURCLIE", 20), textField("NMFANTCLIE", 50), textField("NMRAZSOCCLIE", 50),
         textField("NMCLIEORCEVE", 50), textField("NMCLIENTE", 100), textField("CDVENDEDOR", 4),
         textField("NMFANVEN", 50), textField("CDOPEINCOREV", 12), textField("NMOPERADOR", 40),
         textField("DSENDENTOREV", 50), textField("DSCOMPENDORCEVE", 200), textField("CDBAIRRO", 10),
         textField("NMBAIENTOREV", 30), textField("CDMUNICIPIO", 4), textField("NMMUNICIPIO", 30),
         textField("SGESTADO", 2), textField("CDPAIS", 4), textField("NMPAIS", 30), textField("DSREFENDOREV", 50),
         textField("NMCONTCLIENC", 50), textField("CDFILDESTENC", 4), textField("NMFILDESTENC", 30),
         textField("NMCONTFILENC", 50), textField("CDPRECOBASE", 2), textField("DSPRECOBASE", 30),
         textField("CDTPRECEOREV", 50), textField("NMTPRECEOREV", 50), textField("IDTPFORMPGTOREV", 1),
         textField("DSTPFORMPGTO", 60), floatField("NRDIAPGTOREV"), floatField("QTPARCPGTOREV"),
         textField("IDMESINIPGTOREV", 1),
         textField("CDFORMPGTO", 2), textField("NMFORMPGTO", 30), textField("CDEMPRESAORCA", 2),
         floatField("VRTOTALORCA")});
}

data::DataPacket orderItems(Store& store, const OrderSelection& selection)
{
    // DSAPRPROENTR and VRTOTALITEM are not selected; fillItemTotals needs them in the layout to
    // have somewhere to write. An item whose product is no longer found still comes out, without
    // the product's name and unit, and still counts in the total.
    return store.select(
        "SELECT I.CDFILIAL, I.NRORCAEVENTO, I.NRSEQORCAEVE, I.NRITEMORCEVE, I.CDPRODUTO, PR.CDARVPROD, "
        "PR.NMPRODUTO, PR.SGUNIDADE, I.QTITEMORCEVE, I.VRITEMORCEVE, I.VRDESCITOREV, I.VRACREITOREV, "
        "I.IDAPRPROENTR FROM ITEMORCAEVEN I LEFT JOIN PRODUTO PR ON PR.CDPRODUTO = I.CDPRODUTO" +
            selection.where("I") + " ORDER BY I.CDFILIAL, I.NRORCAEVENTO, I.NRSEQORCAEVE, I.NRITEMORCEVE",
        selection.params(),
        {textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
         textField("NRITEMORCEVE", 10), textField("CDPRODUTO", 10), textField("CDARVPROD", 20),
         textField("NMPRODUTO", 50), textField("SGUNIDADE", 10), floatField("QTITEMORCEVE"),
         floatField("VRITEMORCEVE"), floatField("VRDESCITOREV"), floatField("VRACREITOREV"),
         fixedField("IDAPRPROENTR", 1), textField("DSAPRPROENTR", 20), floatField("VRTOTALITEM")});
}

data::DataPacket paymentTerms(Store& store, const OrderSelection& selection)
{
    // An order without terms simply gives no rows, and the template then prints its sentence for
    // that case.
    return store.select(
        "SELECT T.CDFILIAL, T.NRORCAEVENTO, T.NRSEQORCAEVE, T.QTDIASPGTOREV, T.VRPERCPGTOREV FROM PRAZOPGTOREV T" +
            selection.where("T") + " ORDER BY T.CDFILIAL, T.NRORCAEVENTO, T.NRSEQORCAEVE, T.QTDIASPGTOREV",
        selection.params(),
        {textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
         floatField("QTDIASPGTOREV"), floatField("VRPERCPGTOREV")});
}

data::DataPacket externalObservations(Store& store, const OrderSelection& selection)
{
    return store.select(
        "SELECT X.CDFILIAL, X.NRORCAEVENTO, X.NRSEQORCAEVE, X.TXOBSEXTOREV FROM OBSEXTORCAEV X" +
            selection.where("X") + " ORDER BY X.CDFILIAL, X.NRORCAEVENTO, X.NRSEQORCAEVE",
        selection.params(),
        {textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
         memoField("TXOBSEXTOREV")});
}

data::DataPacket internalObservations(Store& store, const OrderSelection& selection)
{
    // One row per note and department. The LEFT JOIN keeps a note whose department is not found,
    // only without the name.
    return store.select(
        "SELECT N.CDFILIAL, N.NRORCAEVENTO, N.NRSEQORCAEVE, N.CDDEPTO, D.NMDEPTO, N.TXOBSINTOREV "
        "FROM OBSINTORCAEV N LEFT JOIN DEPARTAMENTO D ON D.CDDEPTO = N.CDDEPTO" +
            selection.where("N") + " ORDER BY N.CDFILIAL, N.NRORCAEVENTO, N.NRSEQORCAEVE, N.CDDEPTO",
        selection.params(),
        {textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
         textField("CDDEPTO", 3), textField("NMDEPTO", 30), memoField("TXOBSINTOREV")});
}

data::DataPacket branches(Store& store, const OrderSelection& selection)
{
    // The orders are looked up in a subquery, not joined, so a branch comes once however many of
    // its orders are selected. The selection applies inside it, hence the alias O and the closing
    // parenthesis after the conditions.
    return store.select(
        "SELECT F.CDFILIAL, F.NMFILIAL, F.CDEMPRESA, F.DSENDEFILI, F.DSCOMPENDFIL, F.NMBAIRFILI, F.NRCEPFILI, "
        "M.NMMUNICIPIO, F.SGESTADO, F.NRTELEFILI, F.NRFAXFILI, F.DSEMAILFILI FROM FILIAL F "
        "LEFT JOIN MUNICIPIO M ON M.CDPAIS = F.CDPAIS AND M.SGESTADO = F.SGESTADO AND M.CDMUNICIPIO = F.CDMUNICIPIO "
        "WHERE F.CDFILIAL IN (SELECT O.CDFILIAL FROM ORCAEVENTO O" +
            selection.where("O") + ") ORDER BY F.CDFILIAL",
        selection.params(),
        {textField("CDFILIAL", 4), textField("NMFILIAL", 30), textField("CDEMPRESA", 2),
         textField("DSENDEFILI", 50), textField("DSCOMPENDFIL", 200), textField("NMBAIRFILI", 30),
         textField("NRCEPFILI", 15), textField("NMMUNICIPIO", 30), textField("SGESTADO", 2),
         textField("NRTELEFILI", 25), textField("NRFAXFILI", 25), textField("DSEMAILFILI", 40)});
}

data::DataPacket companies(Store& store, const OrderSelection& selection)
{
    // Takes the company recorded on the order, not the one of its branch, and lists each company
    // once by the same kind of subquery.
    return store.select(
        "SELECT E.CDEMPRESA, E.NMEMPRESA, E.NMRAZSOCEMPR, E.IDTPIJUREMPR, E.NRINSJUREMPR, E.NRINSCESTEMPR "
        "FROM EMPRESA E WHERE E.CDEMPRESA IN (SELECT O.CDEMPRESAORCA FROM ORCAEVENTO O" +
            selection.where("O") + ") ORDER BY E.CDEMPRESA",
        selection.params(),
        {textField("CDEMPRESA", 2), textField("NMEMPRESA", 40), textField("NMRAZSOCEMPR", 80),
         textField("IDTPIJUREMPR", 1), textField("NRINSJUREMPR", 20), textField("NRINSCESTEMPR", 20)});
}

rpc::Object orderReportData(Store& store, const rpc::Object& params)
{
    // Built before the transaction starts, so bad parameters are refused without touching the
    // database.
    const OrderSelection selection(params);
    // One read transaction, so every data set sees the same moment of the order.
    Transaction transaction(store, Transaction::Mode::Read);
    data::DataPacket headers = orderHeaders(store, selection);
    data::DataPacket items = orderItems(store, selection);
    // The argument is evaluated first: the items are completed and summed, then the headers take
    // the totals. Both packets must be finished here, as they are moved away in the next
    // statement.
    fillHeaderTexts(headers, fillItemTotals(items));
    rpc::Object answer{{"ORCAEVENTO", std::move(headers)},
                       {"ITEMORCAEVEN", std::move(items)},
                       {"PRAZOPGTO", paymentTerms(store, selection)},
                       {"OBSEXT", externalObservations(store, selection)},
                       {"OBSINT", internalObservations(store, selection)},
                       {"FILIAL", branches(store, selection)},
                       {"EMPRESA", companies(store, selection)}};
    // The last five queries run while `answer` is being built, so the commit has to follow it for
    // them to share the transaction.
    transaction.commit();
    return answer;
}

}  // namespace

rpc::Object reportData(Store& store, std::string_view code, const rpc::Object& params)
{
    // A report with data of its own needs a branch here; any other code is refused by name.
    if (code == orderReport)
        return orderReportData(store, params);
    throw rpc::ArgumentError("O relatório " + std::string(code) + " não tem dados definidos no servidor.");
}

}  // namespace server::reports
