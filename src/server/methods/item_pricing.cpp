// The order screen's read methods about items: the product of a typed code with its base
// price, its lead time, quantities already ordered, the daily capacity balance, the client's
// discount parameters, re-pricing against another base price table, and the product's cost
// (the party-quote object's only method).

#include "rpc/arg_reader.h"
#include "server/method_registry.h"
#include "server/methods/order_common.h"
#include "layouts/packets.h"
#include "server/methods/product_capacity.h"

#include <QDate>

namespace server::methods {
namespace {

// The server's local calendar day, used as the default validity date when a caller sends none.
// Date::fromYmd returns an optional; it is dereferenced without a test because the current date
// from Qt is a real calendar date.
data::Date today()
{
    const QDate now = QDate::currentDate();
    return *data::Date::fromYmd(now.year(), now.month(), now.day());
}

// Looks the product up by its typed code and joins the base price valid on the given day, or today
// when the day argument is empty. An unknown code, an inactive product and a product without a
// price in the table on that day give the same result: a packet without rows.
rpc::Variant getVdProduto(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetVdProduto", args);
    in.expectCount(3);
    const SqlParams params{{"P_CDARVPROD", data::Value(codeArgument(in, 0, widths::productTree))},
                           {"P_CDPRECOBASE", data::Value(codeArgument(in, 1, widths::priceTable))},
                           {"P_DTVALIDADE", data::Value(dayArgument(in, 2).value_or(today()))}};
    // The IT alias comes from the fragment validBasePriceJoin returns. The price table and day
    // bound above do not appear in the text written here, so keep their parameter names in step
    // with that fragment.
    return call.store.select("SELECT PR.CDPRODUTO, PR.CDARVPROD, PR.NMPRODUTO, PR.SGUNIDADE, IT.VRITEPREBASE"
                             " FROM PRODUTO PR" +
                                 validBasePriceJoin("PR.CDPRODUTO") +
                                 " WHERE PR.CDARVPROD = :P_CDARVPROD AND PR.IDPRODATIVPR = 'S'"
                                 " AND IT.VRITEPREBASE IS NOT NULL",
                             params, layouts::vdProduto().layout());
}

// Answers the lead time as PRODUTO stores it, without parsing it. Unlike GetVdProduto it does not
// filter on IDPRODATIVPR, so an inactive product still gives its row.
rpc::Variant getPrazoProd(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetPrazoProd", args);
    in.expectCount(1);
    return call.store.select("SELECT HRLIMPRODORE FROM PRODUTO WHERE CDARVPROD = :P_CDARVPROD",
                             {{"P_CDARVPROD", data::Value(codeArgument(in, 0, widths::productTree))}},
                             layouts::prazoProd().layout());
}

// Adds up one product's quantities under an order number. The condition leaves out NRSEQORCAEVE,
// so items of different sequences of that number count together. SUM without GROUP BY gives one
// row even when nothing matches, with a null quantity.
rpc::Variant getProdOrca(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetProdOrca", args);
    in.expectCount(3);
    return call.store.select("SELECT SUM(QTITEMORCEVE) AS QTITEMORCEVE FROM ITEMORCAEVEN"
                             " WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO"
                             " AND CDPRODUTO = :P_CDPRODUTO",
                             {{"P_CDFILIAL", data::Value(branchArgument(call, in, 0))},
                              {"P_NRORCAEVENTO", data::Value(codeArgument(in, 1, widths::number))},
                              {"P_CDPRODUTO", data::Value(codeArgument(in, 2, widths::product))}},
                             layouts::prodOrca().layout());
}

// Turns a product's stored mode into the key the screen expects. A missing row, or a code other
// than "B" and "A", gives empty text. The returned view points at string literals, so it stays
// valid after the local string is gone.
std::string_view messageMode(const std::optional<data::Value>& mode)
{
    const std::string code = mode ? mode->toString() : std::string();
    if (code == "B")
        return "MENS_BLOQ";
    if (code == "A")
        return "MENS_AVISO";
    return "";
}

// Answers two elements: the capacity left on the delivery day after this quantity, and the message
// mode. The balance may be negative; this method refuses nothing and leaves the reaction to the
// caller, guided by the mode.
rpc::Variant getParamOre(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetParamOre", args);
    in.expectCount(9);
    const std::string product = codeArgument(in, 0, widths::product);
    const auto delivery = dayArgument(in, 2);
    in.text(3, widths::orderKind);  // the order kind does not change the balance
    const double quantity = in.number(4);
    // The key is gathered from positions 1, 5 and 6, not from neighbouring arguments. Its branch
    // also selects the capacity that is read below.
    const OrderKey order = orderKeyArguments(call, in, 1, 5, 6);
    const std::string& branch = order.branch;
    in.text(7, widths::productGroup);  // subgroup and group: the capacity is the product's own
    in.text(8, widths::productGroup);

    const rpc::Variant mode(messageMode(call.store.scalar(
        "SELECT IDMENSCAPPROD FROM PRODUTO WHERE CDPRODUTO = :P_CDPRODUTO", {{"P_CDPRODUTO", data::Value(product)}})));
    const auto capacity = capacity::dailyCapacity(call.store, branch, product);
    // Without a daily capacity or a delivery day there is no balance to compute, so the first
    // element is null, which differs from a balance of 0. The mode is still sent.
    if (!capacity || !delivery)
        return rpc::Array{rpc::Variant(), mode};
    // The same day is passed as start and end, so the first entry of the result is that day's
    // booking.
    const double booked = capacity::bookedPerDay(call.store, branch, product, *delivery, *delivery, order).front();
    // With a capacity of 100, 70 booked and 40 asked for, the balance is 100 - 70 - 40 = -10.
    const double balance = *capacity - booked - quantity;
    return rpc::Array{rpc::Variant(balance), mode};
}

// Common start of both discount queries. It ends inside an open WHERE, so callers append " AND
// ..." and their ORDER BY, and must bind P_CDCLIENTE and P_CDPRODUTO. A discount row with no
// product of its own applies whatever the product; the left joins keep such rows, with null names.
constexpr std::string_view discountSelect =
    "SELECT PD.CDCLIENTE, CL.NRINSJURCLIE, CL.IDTPIJURCLIE, CL.NMFANTCLIE, PD.CDGRUPPROD, PD.CDSUBGRPROD,"
    " PD.IDPADESCAPRE, PD.VRPEPADESORE, SG.NMSUBGRPROD, PD.CDPADESCOREV, PD.CDPRODUTO, PR.CDARVPROD, PR.NMPRODUTO"
    " FROM PARADESCORE PD LEFT JOIN CLIENTE CL ON CL.CDCLIENTE = PD.CDCLIENTE"
    " LEFT JOIN SUBGRPROD SG ON SG.CDGRUPPROD = PD.CDGRUPPROD AND SG.CDSUBGRPROD = PD.CDSUBGRPROD"
    " LEFT JOIN PRODUTO PR ON PR.CDPRODUTO = PD.CDPRODUTO"
    " WHERE PD.CDCLIENTE = :P_CDCLIENTE AND (PD.CDPRODUTO IS NULL OR PD.CDPRODUTO = :P_CDPRODUTO)";

// Finds the product's group and subgroup from its typed code, then answers two packets in fixed
// positions: discounts for that subgroup, and discounts that name no subgroup. For an unknown
// product the codes stay empty, the first packet has no rows and the second query still runs.
rpc::Variant getDesconto(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetDesconto", args);
    in.expectCount(2);
    const std::string client = codeArgument(in, 0, widths::client);
    auto product = call.store.select("SELECT CDPRODUTO, CDGRUPPROD, CDSUBGRPROD FROM PRODUTO WHERE CDARVPROD = :P_CDARVPROD",
                                     {{"P_CDARVPROD", data::Value(codeArgument(in, 1, widths::productTree))}},
                                     data::FieldDefs{data::textField("CDPRODUTO", 10), data::textField("CDGRUPPROD", 10),
                                                     data::textField("CDSUBGRPROD", 10)});
    const bool known = !product.rows.empty();
    const std::string productCode = known ? product.value(0, "CDPRODUTO").toString() : std::string();
    const std::string group = known ? product.value(0, "CDGRUPPROD").toString() : std::string();
    const std::string subgroup = known ? product.value(0, "CDSUBGRPROD").toString() : std::string();

    // Starts as an empty packet with the full layout, so the caller receives the same columns even
    // when the subgroup query is skipped.
    data::DataPacket bySubgroup(layouts::desconto().layout());
    // A discount row that names the subgroup but no group also matches; one that names a different
    // group does not.
    if (!subgroup.empty())
        bySubgroup = call.store.select(std::string(discountSelect) +
                                           " AND PD.CDSUBGRPROD = :P_CDSUBGRPROD"
                                           " AND (PD.CDGRUPPROD IS NULL OR PD.CDGRUPPROD = :P_CDGRUPPROD)"
                                           " ORDER BY PD.CDPADESCOREV",
                                       {{"P_CDCLIENTE", data::Value(client)},
                                        {"P_CDPRODUTO", data::Value(productCode)},
                                        {"P_CDSUBGRPROD", data::Value(subgroup)},
                                        {"P_CDGRUPPROD", data::Value(group)}},
                                       layouts::desconto().layout());
    // Both null and empty text count as "no subgroup" here, since the column may hold either.
    auto withoutSubgroup = call.store.select(std::string(discountSelect) +
                                                 " AND (PD.CDSUBGRPROD IS NULL OR PD.CDSUBGRPROD = '')"
                                                 " ORDER BY PD.CDPADESCOREV",
                                             {{"P_CDCLIENTE", data::Value(client)},
                                              {"P_CDPRODUTO", data::Value(productCode)}},
                                             layouts::desconto().layout());
    return rpc::Array{rpc::Variant(std::move(bySubgroup)), rpc::Variant(std::move(withoutSubgroup))};
}

// Answers the client's discount percentage for one product in one presentation, as a one-element
// array.
rpc::Variant getDescProd(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetDescProd", args);
    in.expectCount(3);
    const auto percentage = call.store.scalar(
        "SELECT D.VRPERDESCPROD FROM DESCPRODCLIE D JOIN PRODUTO P ON P.CDPRODUTO = D.CDPRODUTO"
        " WHERE D.CDCLIENTE = :P_CDCLIENTE AND D.IDAPRPROENTR = :P_IDAPRPROENTR AND P.CDARVPROD = :P_CDARVPROD",
        {{"P_CDCLIENTE", data::Value(codeArgument(in, 0, widths::client))},
         {"P_IDAPRPROENTR", data::Value(codeArgument(in, 1, widths::presentation))},
         {"P_CDARVPROD", data::Value(codeArgument(in, 2, widths::productTree))}});
    // A missing row and a stored null both become 0.0, so the caller can calculate with the result
    // directly.
    return rpc::Array{rpc::Variant(percentage && !percentage->isNull() ? percentage->toDouble() : 0.0)};
}

// Reads the order's items again with VRITEMORCEVE replaced by the price from the given table.
// Quantity, discount and surcharge remain as stored on the item, and nothing is written back.
rpc::Variant getPrecoBase(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetPrecoBase", args);
    in.expectCount(5);
    SqlParams params = orderKeyArguments(call, in, 0, 1, 2).params();
    params.emplace_back("P_CDPRECOBASE", data::Value(codeArgument(in, 3, widths::priceTable)));
    params.emplace_back("P_DTVALIDADE", data::Value(dayArgument(in, 4).value_or(today())));
    // An item whose product has no valid price is kept with the value 0, where GetVdProduto would
    // leave the product out. The alias VRITEMORCEVE puts the table price in the item's usual value
    // column.
    return call.store.select(
        "SELECT I.CDFILIAL, I.NRORCAEVENTO, I.NRITEMORCEVE, I.CDPRODUTO, I.QTITEMORCEVE,"
        " COALESCE(IT.VRITEPREBASE, 0) AS VRITEMORCEVE, I.VRDESCITOREV, I.IDITOREVPROD, I.NROPCAITOREV,"
        " I.CDGRTOTAPROD, I.NRSEQORCAEVE, I.CDFORNECED, I.QTADICORCEVE, I.VRACREITOREV, I.CDGRUPPRODREL,"
        " I.CDSUBGRPRODREL, I.CDOPLIBPRORE, I.DTLIBPRODORE, I.VRPGFORNOREV, I.DTPGFORNOREV, P.CDARVPROD, P.NMPRODUTO"
        " FROM ITEMORCAEVEN I LEFT JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO" +
            validBasePriceJoin("I.CDPRODUTO") +
            " WHERE I.CDFILIAL = :P_CDFILIAL AND I.NRORCAEVENTO = :P_NRORCAEVENTO"
            " AND I.NRSEQORCAEVE = :P_NRSEQORCAEVE ORDER BY I.NRITEMORCEVE",
        params, layouts::itemPrecoBase().layout());
}

// Cost data is kept per branch, so the same product can give different rows for different
// branches. IDPRODCOMPRA is renamed to PRODCOMPRA for the packet layout.
rpc::Variant getProdutoCompra(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("getProdutoCompra", args);
    in.expectCount(2);
    return call.store.select("SELECT CDPRODUTO, CDPRODESTO, VRFATOCONV, VRCOMPCUSTO, IDPRODCOMPRA AS PRODCOMPRA"
                             " FROM CUSTOPRODFIL WHERE CDFILIAL = :P_CDFILIAL AND CDPRODUTO = :P_CDPRODUTO",
                             {{"P_CDFILIAL", data::Value(branchArgument(call, in, 0))},
                              {"P_CDPRODUTO", data::Value(codeArgument(in, 1, widths::product))}},
                             layouts::produtoCompra().layout());
}

// Constructing this namespace-scope object hands the registration function to HandlerFamily, so
// the object must stay even though nothing refers to it by name. The method names are what clients
// send, including the lower-case "g" of getProdutoCompra.
const HandlerFamily family([](MethodRegistry& registry) {
    const std::string object(orderObject);
    registry.add(object, "GetVdProduto", getVdProduto);
    registry.add(object, "GetPrazoProd", getPrazoProd);
    registry.add(object, "GetProdOrca", getProdOrca);
    registry.add(object, "GetParamOre", getParamOre);
    registry.add(object, "GetDesconto", getDesconto);
    registry.add(object, "GetDescProd", getDescProd);
    registry.add(object, "GetPrecoBase", getPrecoBase);
    registry.add(std::string(partyQuoteObject), "getProdutoCompra", getProdutoCompra);
});

}  // namespace
}  // namespace server::methods
