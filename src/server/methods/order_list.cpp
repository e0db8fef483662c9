// The order list: GetEncomenda answers the headers of the branch that match the filter and,
// for exactly those orders, their items, external observations, item totals and internal
// observations, with the branch's screen parameters: six packets in the order the screen
// assigns them.

#include "server/method_registry.h"
#include "server/methods/order_common.h"
#include "server/methods/order_filter.h"
#include "server/methods/order_layouts.h"

#include <QString>

#include <cmath>
#include <unordered_map>
#include <set>

namespace server::methods {
namespace {

// Ends before the WHERE so that the filter's text can follow. The lookups are LEFT JOINs: an order
// without a registered client or with an unknown code stays in the list, with nulls for the names.
// A city needs country, state and code together, since its code alone isn't what the join relies
// on.
constexpr std::string_view headerSelect =
    "SELECT O.NRORCAEVENTO, O.NRSEQORCAEVE, CL.NMFANTCLIE, O.DTHRENTROREV, O.IDENDENTOREV, O.IDSITUORCEVE,"
    " O.DSENDENTOREV, O.CDFILIAL, O.CDALTEORCEVE, O.DTINCLORCEVE, O.CDOPEINCOREV, O.CDVENDEDOR, O.CDCLIENTE,"
    " O.NMCLIEORCEVE, O.IDSITCLIOREV, O.CDPAIS, O.SGESTADO, O.CDMUNICIPIO, O.CDBAIRRO, O.NMBAIENTOREV,"
    " O.CDPRECOBASE, O.IDTPORCAEVEN, CL.NRINSJURCLIE, CL.IDTPIJURCLIE, CL.NMRAZSOCCLIE, V.NMFANVEN,"
    " OP.NMOPERADOR, PA.NMPAIS, MU.NMMUNICIPIO, PB.DSPRECOBASE, O.IDTPPGTOOREV, O.CDFILDESTENC,"
    " O.NMCONTFILENC, O.DSREFENDOREV, O.VRPEACREOREV, FD.NMFILIAL, O.CDOPEJUSTORC, O.NMCONTCLIENC,"
    " O.CDTPRECEOREV, TR.NMTPRECEOREV, O.IDTPFORMPGTOREV, O.NRDIAPGTOREV, O.IDMESINIPGTOREV,"
    " O.QTPARCPGTOREV, O.CDFORMPGTO, O.DSCOMPENDORCEVE, FP.NMFORMPGTO, O.CDEMPRESAORCA, E.NMEMPRESA"
    " FROM ORCAEVENTO O"
    " LEFT JOIN CLIENTE CL ON CL.CDCLIENTE = O.CDCLIENTE"
    " LEFT JOIN VENDEDOR V ON V.CDVENDEDOR = O.CDVENDEDOR"
    " LEFT JOIN OPERADOR OP ON OP.CDOPERADOR = O.CDOPEINCOREV"
    " LEFT JOIN PAIS PA ON PA.CDPAIS = O.CDPAIS"
    " LEFT JOIN MUNICIPIO MU ON MU.CDPAIS = O.CDPAIS AND MU.SGESTADO = O.SGESTADO"
    " AND MU.CDMUNICIPIO = O.CDMUNICIPIO"
    " LEFT JOIN PRECOBASE PB ON PB.CDPRECOBASE = O.CDPRECOBASE"
    " LEFT JOIN FILIAL FD ON FD.CDFILIAL = O.CDFILDESTENC"
    " LEFT JOIN TIPORECE TR ON TR.CDTPRECEOREV = O.CDTPRECEOREV"
    " LEFT JOIN FORMPGTO FP ON FP.CDFORMPGTO = O.CDFORMPGTO"
    " LEFT JOIN EMPRESA E ON E.CDEMPRESA = O.CDEMPRESAORCA";

// Starts from the header alias O so that the same WHERE picks the same orders. The inner join
// gives no row for an order without items; the LEFT JOIN keeps an item whose product is missing.
constexpr std::string_view itemSelect =
    "SELECT I.CDFILIAL, I.NRORCAEVENTO, I.NRSEQORCAEVE, I.NRITEMORCEVE, I.CDPRODUTO, I.QTITEMORCEVE,"
    " I.VRITEMORCEVE, I.IDITOREVPROD, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE, I.IDAPRPROENTR,"
    " I.VRDESCITOREV, I.CDOPLIBPRORE, I.DTLIBPRODORE, I.VRACREITOREV, I.VRTOTALOREV, I.CDGRUPPRODREL,"
    " I.CDSUBGRPRODREL, I.VRCUSTOESTPROD"
    " FROM ORCAEVENTO O"
    " JOIN ITEMORCAEVEN I ON I.CDFILIAL = O.CDFILIAL AND I.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND I.NRSEQORCAEVE = O.NRSEQORCAEVE"
    " LEFT JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO";

// O adds no column to the result; it is there for the shared WHERE and ORDER BY.
constexpr std::string_view externalSelect =
    "SELECT X.CDFILIAL, X.NRORCAEVENTO, X.NRSEQORCAEVE, X.TXOBSEXTOREV"
    " FROM ORCAEVENTO O"
    " JOIN OBSEXTORCAEV X ON X.CDFILIAL = O.CDFILIAL AND X.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND X.NRSEQORCAEVE = O.NRSEQORCAEVE";

constexpr std::string_view internalSelect =
    "SELECT N.CDDEPTO, D.NMDEPTO, N.CDFILIAL, N.NRORCAEVENTO, N.TXOBSINTOREV, N.NRSEQORCAEVE"
    " FROM ORCAEVENTO O"
    " JOIN OBSINTORCAEV N ON N.CDFILIAL = O.CDFILIAL AND N.NRORCAEVENTO = O.NRORCAEVENTO"
    " AND N.NRSEQORCAEVE = O.NRSEQORCAEVE"
    " LEFT JOIN DEPARTAMENTO D ON D.CDDEPTO = N.CDDEPTO";

// Has no O alias, so it can't take the shared WHERE and binds the branch under its own name.
constexpr std::string_view parametersSelect =
    "SELECT P.IDTPPRODPEDOREV, P.IDETAPENDCLIINF, P.CDGROPEPROPRAZO, P.CDPRODFRETE, P.CDPRECOBASE,"
    " PB.DSPRECOBASE, P.IDETAPENDENTINF, P.IDORIGPRUNITORE"
    " FROM PARAMORCAEVE P LEFT JOIN PRECOBASE PB ON PB.CDPRECOBASE = P.CDPRECOBASE"
    " WHERE P.CDFILIAL = :P_CDFILIAL";

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The shifts keep equal texts in two parts from cancelling out in the XOR. Collisions are
// harmless, as the map still compares whole keys.
struct OrderKeyHash {
    std::size_t operator()(const OrderKey& key) const
    {
        const std::hash<std::string> hash;
        return hash(key.number) ^ (hash(key.sequence) << 1) ^ (hash(key.branch) << 2);
    }
};

/// Reads the order key of a packet row without building values.
struct KeyReader {
    // A reference, not a copy, so the packet's layout must outlive the reader.
    const data::RowLayout& layout;
    std::size_t branch, number, sequence;

    // Finds the positions once, so that reading a key costs no name lookup per row. The layout
    // must contain all three fields, because the results are used as indexes directly.
    explicit KeyReader(const data::LayoutPtr& l)
        : layout(*l),
          branch(static_cast<std::size_t>(l->indexOf("CDFILIAL"))),
          number(static_cast<std::size_t>(l->indexOf("NRORCAEVENTO"))),
          sequence(static_cast<std::size_t>(l->indexOf("NRSEQORCAEVE")))
    {
    }
    OrderKey operator()(const data::Row& row) const
    {
        // The sequence loses its padding because some layouts hold it as a fixed field and others
        // as text; without this, an external observation would not match its header. The texts are
        // copied, so a key stays usable after its row is erased.
        return {std::string(row.text(layout, branch)), std::string(row.text(layout, number)),
                std::string(withoutPadding(row.text(layout, sequence)))};
    }
};

/// The headers whose new-client name contains the text, ignoring case the Unicode way.
std::set<OrderKey> matchingNewClientName(const data::DataPacket& headers, const std::string& name)
{
    const QString wanted = QString::fromStdString(name);
    const KeyReader key(headers.layout);
    const auto nameField = static_cast<std::size_t>(headers.layout->indexOf("NMCLIEORCEVE"));
    std::set<OrderKey> kept;
    for (const auto& row : headers.rows) {
        const auto text = row.text(*headers.layout, nameField);
        // Matching is done here and not in SQL so that accented letters fold too: "pão" finds "PÃO
        // DOCE".
        if (QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).contains(wanted, Qt::CaseInsensitive))
            kept.insert(key(row));
    }
    return kept;
}

// Works on any packet whose layout has the order key, and keeps the remaining rows in their order.
void keepOnly(data::DataPacket& packet, const std::set<OrderKey>& orders)
{
    const KeyReader key(packet.layout);
    std::erase_if(packet.rows, [&](const data::Row& row) { return orders.count(key(row)) == 0; });
}

/// One row per listed order: the sum of its rounded item totals, discounts and surcharges.
/// The items come grouped by order, so each order's sums are gathered in one pass.
data::DataPacket itemTotals(const data::DataPacket& headers, const data::DataPacket& items)
{
    const auto& layout = *items.layout;
    const auto quantity = static_cast<std::size_t>(layout.indexOf("QTITEMORCEVE"));
    const auto value = static_cast<std::size_t>(layout.indexOf("VRITEMORCEVE"));
    const auto discount = static_cast<std::size_t>(layout.indexOf("VRDESCITOREV"));
    const auto surcharge = static_cast<std::size_t>(layout.indexOf("VRACREITOREV"));
    struct Sums {
        double total = 0, discount = 0, surcharge = 0;
    };
    // Pointers to the elements of an unordered_map survive a rehash, so order stays valid while
    // new orders are inserted.
    std::unordered_map<OrderKey, Sums, OrderKeyHash> sums;
    const KeyReader itemKey(items.layout);
    OrderKey current;
    Sums* order = nullptr;
    for (const auto& row : items.rows) {
        OrderKey key = itemKey(row);
        // The map is searched only when the key changes. Ungrouped items would still add up
        // correctly, just with more lookups.
        if (!order || key != current) {
            current = std::move(key);
            order = &sums[current];
        }
        const double d = row.real(layout, discount), s = row.real(layout, surcharge);
        // The unit value is rounded before it is multiplied, and discount and surcharge apply once
        // per line, not per unit. Value 1.234, quantity 3, discount 0.50 and surcharge 0.20 give
        // 1.23 * 3 - 0.50 + 0.20 = 3.39; without the first rounding it would be 3.40.
        order->total += round2(round2(row.real(layout, value)) * row.real(layout, quantity) - d + s);
        order->discount += d;
        order->surcharge += s;
    }
    data::DataPacket totals(layouts::totalItem());
    totals.rows.reserve(headers.rows.size());
    const KeyReader headerKey(headers.layout);
    for (const auto& row : headers.rows) {
        const OrderKey key = headerKey(row);
        const auto found = sums.find(key);
        // An order without items still gets its row, with zeros. Rows follow the headers' order.
        const Sums of = found != sums.end() ? found->second : Sums{};
        totals.addRow({data::Value(key.branch), data::Value(key.number), data::Value(key.sequence),
                       data::Value(round2(of.total)), data::Value(of.discount), data::Value(of.surcharge)});
    }
    return totals;
}

// The branch check comes before the first query, so a refused call reads nothing. The WHERE text
// and its parameters are built once and reused by four queries, which therefore select the same
// orders.
rpc::Variant getEncomenda(const Call& call, const rpc::Array& args)
{
    const OrderFilter filter = OrderFilter::fromArguments(args);
    call.requireBranch(filter.branch);
    SqlParams params;
    const std::string where = filter.where(params);
    // The filter fixes a single branch, so number and sequence are enough to bring an order's rows
    // together, as itemTotals expects.
    const std::string byOrder = " ORDER BY O.NRORCAEVENTO, O.NRSEQORCAEVE";

    // All five queries run in one read transaction, so that the lists describe the same orders; it
    // ends before the in-memory work.
    Transaction snapshot(call.store, Transaction::Mode::Read);
    data::DataPacket headers = call.store.select(std::string(headerSelect) + where + byOrder, params, layouts::orcaEvento());
    data::DataPacket items = call.store.select(std::string(itemSelect) + where + byOrder + ", I.NRITEMORCEVE", params,
                                               layouts::itemOrcaEven());
    data::DataPacket external = call.store.select(std::string(externalSelect) + where + byOrder, params,
                                                  layouts::obsExtOrcaEv());
    data::DataPacket internal = call.store.select(std::string(internalSelect) + where + byOrder + ", N.CDDEPTO",
                                                  params, layouts::obsInt());
    data::DataPacket parameters = call.store.select(parametersSelect, {{"P_CDFILIAL", data::Value(filter.branch)}},
                                                    layouts::paramOrcaEve());
    snapshot.commit();

    // SQL has only required a name to be present, so the text match must now cut the headers and,
    // by the same keys, the three lists that depend on them. The parameters belong to the branch
    // and stay whole.
    if (!filter.newClientName.empty()) {
        const auto kept = matchingNewClientName(headers, filter.newClientName);
        keepOnly(headers, kept);
        keepOnly(items, kept);
        keepOnly(external, kept);
        keepOnly(internal, kept);
    }
    // Must follow the cut, or dropped orders would be totalled, and must precede the moves below,
    // which give the packets away.
    data::DataPacket totals = itemTotals(headers, items);
    // The receiver tells the packets apart by position: internal observations are read fourth but
    // sent last, after the totals and parameters.
    return rpc::Array{rpc::Variant(std::move(headers)), rpc::Variant(std::move(items)), rpc::Variant(std::move(external)),
                      rpc::Variant(std::move(totals)), rpc::Variant(std::move(parameters)),
                      rpc::Variant(std::move(internal))};
}

// Constructed during static initialisation; the handler is added when the lambda is called with a
// registry.
const HandlerFamily family([](MethodRegistry& registry) {
    registry.add(std::string(orderObject), "GetEncomenda", getEncomenda);
});

}  // namespace
}  // namespace server::methods
