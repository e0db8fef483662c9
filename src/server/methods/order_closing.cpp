// Closing a pending order (FechaEncomenda, CompEncomenda): in one transaction, check the
// branch's set-up, find products without the department that takes their orders and products
// already in production, then generate one sales order per department and department branch,
// set the order's status to "3" and answer the print locations of those departments.
//
// The answer has four elements, of which the first one present tells the screen what happened:
// 0 generation failures (table, error), 1 the order's products with their departments (some
// empty), 2 production orders in the way, 3 print locations after a successful close.
// A missing set-up is a business error whose text is the "N_PARAM_..." key, with "|" and the
// branch where the screen's message has a place for it.

#include "rpc/arg_reader.h"
#include "server/clock.h"
#include "rpc/errors.h"
#include "server/method_registry.h"
#include "server/methods/order_common.h"
#include "layouts/packets.h"
#include "server/methods/order_numbering.h"
#include "server/session.h"


#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace server::methods {
namespace {

// Selects the unit price written to the sales orders: the item's own VRITEMORCEVE, or VRITEPREBASE
// from a base price table.
enum class PriceSource { OrderValues, BasePriceTable };

// What one closing is asked to do. An empty priceDate or priceTable means "not given", and
// OrderClosing::run fills it from the order header. The field order matters, because both handlers
// initialize the struct by position.
struct ClosingRequest {
    OrderKey order;
    PriceSource prices = PriceSource::OrderValues;
    std::optional<data::Date> priceDate;  ///< base price table: values valid on this day
    std::string priceTable;
};


// Refuses a request whose operator argument is not the session's operator. Padding is removed and
// applied again before comparing, so a code sent with or without padding passes. The sales orders
// take their operator from the session, not from this argument.
void requireSessionOperator(const Call& call, std::string_view operatorCode)
{
    if (padOperatorCode(withoutPadding(operatorCode)) != call.operatorCode())
        throw rpc::BusinessError("Operador informado difere do operador da sessão.");
}

// A row that does not exist reads as empty text. checkSetUp relies on this: a branch without a
// PARAMORCAEVE row fails the same tests as one with empty fields.
std::string textOf(const data::DataPacket& packet, std::string_view field, std::size_t row = 0)
{
    return packet.rows.size() > row ? packet.value(row, field).toString() : std::string();
}

/// The branch's closing set-up, checked in the order the screen's messages list it.
struct SetUp {
    // These values are copied into each generated PEDIDO. checkSetUp fills them by position, so a
    // change of order here has to be made there too.
    std::string launchMode, paymentModality, operationType, series, receivableType;
};

// Stops at the first thing missing and throws its key, so the order of the tests decides which
// message the user sees when several are missing. The company comes from the order header, the
// rest is looked up by the order's branch.
SetUp checkSetUp(Store& store, const OrderKey& order, const std::string& company)
{
    const SqlParams branch{{"P_CDFILIAL", data::Value(order.branch)}};
    const auto sales = store.select("SELECT IDLANCPED, CDMODPGTO, IDTABPRECO FROM PARAMPEDIDO WHERE CDFILIAL = :P_CDFILIAL",
                                    branch,
                                    data::FieldDefs{data::textField("IDLANCPED", 1), data::textField("CDMODPGTO", 5),
                                                    data::textField("IDTABPRECO", 1)});
    // Appended to the keys of the PARAMPEDIDO tests; the later keys go out without a branch.
    const std::string withBranch = "|" + order.branch;
    if (sales.rows.empty())
        throw rpc::BusinessError("N_PARAM_PED" + withBranch);
    if (textOf(sales, "IDLANCPED").empty())
        throw rpc::BusinessError("N_PARAM_IDLANCPED" + withBranch);
    if (textOf(sales, "CDMODPGTO").empty())
        throw rpc::BusinessError("N_PARAM_CDMODPGTO" + withBranch);
    // IDTABPRECO has to be filled in, but its value is not carried into SetUp.
    if (textOf(sales, "IDTABPRECO").empty())
        throw rpc::BusinessError("N_PARAM_IDTABPRECO" + withBranch);

    const auto closing = store.select("SELECT CDTIPOOPER, CDSERIE, CDTPCTREC FROM PARAMORCAEVE WHERE CDFILIAL = :P_CDFILIAL",
                                      branch,
                                      data::FieldDefs{data::textField("CDTIPOOPER", 4), data::textField("CDSERIE", 3),
                                                      data::textField("CDTPCTREC", 3)});
    SetUp setUp{textOf(sales, "IDLANCPED"), textOf(sales, "CDMODPGTO"), textOf(closing, "CDTIPOOPER"),
                textOf(closing, "CDSERIE"), textOf(closing, "CDTPCTREC")};
    if (setUp.operationType.empty())
        throw rpc::BusinessError("N_PARAM_TIPOOPER");
    if (setUp.series.empty())
        throw rpc::BusinessError("N_PARAM_SERIE");
    if (setUp.receivableType.empty())
        throw rpc::BusinessError("N_PARAM_TPCTREC");

    // Tested before the query, so an order without a company gets its own message and not the one
    // for a missing relation between branch and company.
    if (company.empty())
        throw rpc::BusinessError("N_PARAM_CDEMPRESAORCA");
    // The branch's own NRINSCESTA wins. NULLIF turns an empty text into null, so COALESCE falls
    // back to the company's number for empty and null alike.
    const auto relation = store.select(
        "SELECT COALESCE(NULLIF(FE.NRINSCESTA, ''), E.NRINSCESTEMPR) AS NRINSCESTA FROM FILIEMPRESA FE"
        " JOIN EMPRESA E ON E.CDEMPRESA = FE.CDEMPRESA WHERE FE.CDFILIAL = :P_CDFILIAL AND FE.CDEMPRESA = :P_CDEMPRESA",
        {{"P_CDFILIAL", data::Value(order.branch)}, {"P_CDEMPRESA", data::Value(company)}},
        data::FieldDefs{data::textField("NRINSCESTA", 20)});
    // No row means the branch is not related to the company; a row with an empty number means that
    // neither of the two has one.
    if (relation.rows.empty())
        throw rpc::BusinessError("N_PARAM_EMPRESARELAC");
    if (textOf(relation, "NRINSCESTA").empty())
        throw rpc::BusinessError("N_PARAM_NRINSCESTA");
    return setUp;
}

// Describes the columns orderItems selects, in the same order; change both together. The layout is
// built on first use and shared by later calls.
const data::LayoutPtr& closingItemLayout()
{
    static const data::LayoutPtr layout = data::makeLayout(
        {data::textField("NRITEMORCEVE", 10), data::textField("CDPRODUTO", 10), data::textField("CDARVPROD", 20),
         data::textField("NMPRODUTO", 50), data::textField("CDDEPTPEDORC", 3), data::textField("CDFILIPEDORC", 4),
         data::floatField("QTITEMORCEVE"), data::floatField("VRITEMORCEVE"), data::floatField("VRDESCITOREV"),
         data::floatField("VRACREITOREV"), data::fixedField("IDAPRPROENTR", 1), data::floatField("VRITEPREBASE")});
    return layout;
}

// Carries out one closing, from the locked header to the commit. It keeps references to the call
// and its store, so it must not outlive them; both handlers use it as a temporary. run may
// complete request_, so an object serves a single run.
class OrderClosing {
public:
    OrderClosing(const Call& call, ClosingRequest request) : call_(call), store_(call.store), request_(std::move(request)) {}

    // The steps go from locking to checking to writing, so the common obstacles are reported
    // before a sales order is inserted. An early answer about departments or production returns
    // without a commit, with nothing written so far.
    rpc::Variant run()
    {
        // Held in an optional so that the failure path can end the transaction with reset() before
        // it builds its answer.
        std::optional<Transaction> transaction(std::in_place, store_);
        const auto header = lockPendingOrder();
        const SetUp setUp = checkSetUp(store_, request_.order, textOf(header, "CDEMPRESAORCA"));
        // A table named in the request wins over the one on the order header. This must happen
        // before orderItems, which binds it.
        if (request_.priceTable.empty())
            request_.priceTable = textOf(header, "CDPRECOBASE");
        // The price day is the requested one, otherwise the day of delivery; if the order has
        // neither, orderItems uses today. For a delivery on the 20th at 18:00 and no requested
        // day, prices valid on the 20th apply.
        if (const auto delivery = header.value(0, "DTHRENTROREV").toDateTime(); !request_.priceDate && delivery)
            request_.priceDate = delivery->date();

        const data::DataPacket items = orderItems();
        if (items.rows.empty())
            throw rpc::BusinessError("Encomenda sem itens não pode ser fechada.");
        // Without a department an item would belong to no sales order, so a single such product
        // stops the closing.
        if (auto withoutDepartment = productsWithoutDepartment(items))
            return answer({}, std::move(*withoutDepartment));
        data::DataPacket production = productionOrders();
        if (!production.rows.empty())
            return answer({}, {}, std::move(production));

        // Resolved once, before the loop, so the sales orders of one closing share the same
        // client.
        const std::string client = clientOfOrder(header);
        data::DataPacket failures(layouts::erro().layout());
        data::DataPacket locations(layouts::localImpre().layout());
        // Generates one sales order per group and stops at the first failure, so the failures
        // packet holds at most one row. Sales orders inserted for earlier groups are undone below.
        for (const auto& [department, rows] : groupsByDepartment(items)) {
            if (!generateSalesOrder(department, rows, items, header, setUp, client, failures))
                break;
            appendPrintLocations(department, locations);
        }
        if (!failures.rows.empty()) {
            transaction.reset();  // nothing of the closing stays
            return answer(std::move(failures));
        }
        // Written in the same transaction as the sales orders: either both are stored or the order
        // stays pending.
        markClosed(header, client);
        transaction->commit();
        return answer({}, {}, {}, std::move(locations));
    }

private:
    using Department = std::pair<std::string, std::string>;  ///< department, its branch

    const Call& call_;
    Store& store_;
    ClosingRequest request_;

    // Builds the four-element answer. An argument left out, or passed as {}, is an empty optional
    // and becomes null in its position, so callers name just the part they have.
    static rpc::Variant answer(std::optional<data::DataPacket> failures = {},
                               std::optional<data::DataPacket> products = {},
                               std::optional<data::DataPacket> production = {},
                               std::optional<data::DataPacket> locations = {})
    {
        // Moves the packet out of its optional, which is fine because answer owns its parameters.
        const auto element = [](std::optional<data::DataPacket>& packet) {
            return packet ? rpc::Variant(std::move(*packet)) : rpc::Variant();
        };
        return rpc::Array{element(failures), element(products), element(production), element(locations)};
    }

    // Reads the header columns the later steps use and refuses an order that is missing or not
    // pending. It has to be the first query of the transaction, since the checks that follow rely
    // on the row staying as read.
    data::DataPacket lockPendingOrder()
    {
        // Locking the header first makes a second closing, or a save of the same order, wait
        // for this one and then see "3".
        auto header = store_.select(
            "SELECT IDSITUORCEVE, CDEMPRESAORCA, CDCLIENTE, IDSITCLIOREV, CDVENDEDOR, DTHRENTROREV, CDPRECOBASE"
            " FROM ORCAEVENTO WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO"
            " AND NRSEQORCAEVE = :P_NRSEQORCAEVE" + std::string(rowLockClause(store_)),
            request_.order.params(),
            data::FieldDefs{data::textField("IDSITUORCEVE", 1), data::textField("CDEMPRESAORCA", 2),
                            data::textField("CDCLIENTE", 21), data::textField("IDSITCLIOREV", 1),
                            data::textField("CDVENDEDOR", 4), data::dateTimeField("DTHRENTROREV"),
                            data::textField("CDPRECOBASE", 2)});
        if (header.rows.empty())
            throw rpc::BusinessError(std::string(texts::orderNotFound));
        // "1" is the one status that can be closed, so an order already set to "3" by another
        // closing is refused here and gets no second set of sales orders.
        if (textOf(header, "IDSITUORCEVE") != "1")
            throw rpc::BusinessError(std::string(texts::notPending));
        return header;
    }

    // Reads the items with their department and base price in one query. The left joins keep an
    // item whose product has no department, which productsWithoutDepartment then has to find. The
    // price is fetched in both modes, but generateSalesOrder uses it for
    // PriceSource::BasePriceTable alone.
    data::DataPacket orderItems()
    {
        SqlParams params = request_.order.params();
        params.emplace_back("P_CDPRECOBASE", data::Value(request_.priceTable));
        params.emplace_back("P_DTVALIDADE", data::Value(request_.priceDate.value_or(localNow().date())));
        return store_.select(
            "SELECT I.NRITEMORCEVE, I.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, D.CDDEPTPEDORC, D.CDFILIPEDORC,"
            " I.QTITEMORCEVE, I.VRITEMORCEVE, I.VRDESCITOREV, I.VRACREITOREV, I.IDAPRPROENTR, IT.VRITEPREBASE"
            " FROM ITEMORCAEVEN I LEFT JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
            " LEFT JOIN PRODDEPTOFIL D ON D.CDFILIAL = I.CDFILIAL AND D.CDPRODUTO = I.CDPRODUTO" +
                validBasePriceJoin("I.CDPRODUTO") +
                " WHERE I.CDFILIAL = :P_CDFILIAL AND I.NRORCAEVENTO = :P_NRORCAEVENTO"
                " AND I.NRSEQORCAEVE = :P_NRSEQORCAEVE ORDER BY I.NRITEMORCEVE",
            params, closingItemLayout());
    }

    /// All the order's products with their departments, when any has none.
    static std::optional<data::DataPacket> productsWithoutDepartment(const data::DataPacket& items)
    {
        // The first pass only asks whether a department is missing, so the usual case returns
        // without building a packet.
        bool missing = false;
        for (std::size_t i = 0; i < items.rows.size(); ++i)
            missing = missing || textOf(items, "CDDEPTPEDORC", i).empty();
        if (!missing)
            return std::nullopt;
        data::DataPacket products(layouts::prodSemDep().layout());
        std::set<std::string> listed;
        for (std::size_t i = 0; i < items.rows.size(); ++i) {
            const std::string product = textOf(items, "CDPRODUTO", i);
            // A product that occurs in several items is listed once, at its first appearance.
            // Products that do have a department are listed as well, so the screen receives the
            // whole set.
            if (!listed.insert(product).second)
                continue;
            products.addRow({data::Value(product), items.value(i, "CDARVPROD"), items.value(i, "NMPRODUTO"),
                             items.value(i, "CDDEPTPEDORC"), items.value(i, "CDFILIPEDORC")});
        }
        return products;
    }

    // The subquery limits this to products the order still contains: a production order for an
    // item since removed does not block the closing.
    data::DataPacket productionOrders()
    {
        return store_.select(
            "SELECT OP.NRORDPROD, P.CDARVPROD, P.NMPRODUTO, OP.NRPEDIDO, OP.CDPRODUTO, OP.NRSUBORDPROD, OP.CDFILIAL"
            " FROM ORDPROD OP LEFT JOIN PRODUTO P ON P.CDPRODUTO = OP.CDPRODUTO"
            " WHERE OP.CDFILIORCA = :P_CDFILIAL AND OP.NRORCAEVENTO = :P_NRORCAEVENTO"
            " AND OP.NRSEQORCAEVE = :P_NRSEQORCAEVE AND OP.CDPRODUTO IN (SELECT I.CDPRODUTO FROM ITEMORCAEVEN I"
            " WHERE I.CDFILIAL = :P_CDFILIAL AND I.NRORCAEVENTO = :P_NRORCAEVENTO AND I.NRSEQORCAEVE = :P_NRSEQORCAEVE)"
            " ORDER BY OP.NRORDPROD, OP.NRSUBORDPROD",
            request_.order.params(), layouts::pedidoOp().layout());
    }

    /// The registered client of the order: its own code, or the code its new client was
    /// registered under. Sales orders are never generated for an unregistered client.
    std::string clientOfOrder(const data::DataPacket& header)
    {
        std::string client = textOf(header, "CDCLIENTE");
        // For an order marked "N", the code linked by RegistraCliente replaces the one on the
        // header. If no link is stored, the header's code is kept and has to pass the test below
        // like any other.
        if (client.empty() || textOf(header, "IDSITCLIOREV") == "N") {
            const auto registered = store_.scalar(
                "SELECT CDCLIENTE FROM ENDENOVOCLIE WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO"
                " AND NRSEQORCAEVE = :P_NRSEQORCAEVE",
                request_.order.params());
            if (registered && !registered->isNull())
                client = registered->toString();
        }
        // The code must exist in CLIENTE, whichever way it was found, so a stale code on the
        // header is refused too.
        if (client.empty() ||
            !store_.scalar("SELECT 1 FROM CLIENTE WHERE CDCLIENTE = :P_CDCLIENTE", {{"P_CDCLIENTE", data::Value(client)}}))
            throw rpc::BusinessError("Cliente da encomenda não está cadastrado.");
        return client;
    }

    // Groups row indexes by department and branch in order of first appearance, which keeps the
    // sales orders in the order of the items. Rows with departments A, B, A give A with rows 0 and
    // 2, and B with row 1. The same department code in two branches makes two groups.
    static std::vector<std::pair<Department, std::vector<std::size_t>>> groupsByDepartment(const data::DataPacket& items)
    {
        std::vector<std::pair<Department, std::vector<std::size_t>>> groups;
        for (std::size_t i = 0; i < items.rows.size(); ++i) {
            const Department department{textOf(items, "CDDEPTPEDORC", i), textOf(items, "CDFILIPEDORC", i)};
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == department; });
            // insert returns the position of the new group. The old iterator could not be used,
            // because inserting may move the vector's storage.
            if (group == groups.end())
                group = groups.insert(groups.end(), {department, {}});
            group->second.push_back(i);
        }
        return groups;
    }

    /// False (with a row in `failures`) when the group cannot be generated.
    bool generateSalesOrder(const Department& department, const std::vector<std::size_t>& rows,
                            const data::DataPacket& items, const data::DataPacket& header, const SetUp& setUp,
                            const std::string& client, data::DataPacket& failures)
    {
        // Filled in step with rows: values[i] is the unit price of items row rows[i]. The item
        // inserts below depend on that.
        std::vector<double> values;
        double total = 0;
        for (const auto row : rows) {
            data::Value value = request_.prices == PriceSource::OrderValues ? items.value(row, "VRITEMORCEVE")
                                                                            : items.value(row, "VRITEPREBASE");
            // A product without a valid price in the requested table fails the whole closing
            // instead of being sold at 0. The message names the table, which run has already
            // filled in.
            if (value.isNull() && request_.prices == PriceSource::BasePriceTable) {
                failures.addRow({data::Value("ITEMPREBASE"),
                                 data::Value("Produto " + textOf(items, "CDARVPROD", row) +
                                             " sem preço válido na tabela " + request_.priceTable +
                                             " na data de entrega.")});
                return false;
            }
            values.push_back(value.toDouble());
            // Line totals are added as itemTotal returns them, with discount and surcharge taken
            // into account; the sum is rounded to cents when it is stored.
            total += itemTotal(value.toDouble(), items.value(row, "QTITEMORCEVE").toDouble(),
                               items.value(row, "VRDESCITOREV").toDouble(), items.value(row, "VRACREITOREV").toDouble());
        }
        const auto& [departmentCode, departmentBranch] = department;
        // Asked for after the prices of the group are known, so a group that fails on a price
        // draws no number. The number belongs to the department's branch, not to the order's.
        const std::string number = nextSalesOrderNumber(store_, departmentBranch);
        // CDFILIAL is the branch of the department that does the work, while CDFILIORCA,
        // NRORCAEVENTO and NRSEQORCAEVE lead back to the closed order. The two branches can
        // differ.
        store_.execCount(
            "INSERT INTO PEDIDO (CDFILIAL, NRPEDIDO, CDDEPTO, CDFILIORCA, NRORCAEVENTO, NRSEQORCAEVE, CDCLIENTE,"
            " CDEMPRESA, CDVENDEDOR, CDTIPOOPER, CDSERIE, CDTPCTREC, CDMODPGTO, IDLANCPED, DTHREMISPED, DTHRENTRPED,"
            " CDOPERADOR, VRTOTALPED) VALUES (:P_CDFILIAL, :P_NRPEDIDO, :P_CDDEPTO, :P_CDFILIORCA, :P_NRORCAEVENTO,"
            " :P_NRSEQORCAEVE, :P_CDCLIENTE, :P_CDEMPRESA, :P_CDVENDEDOR, :P_CDTIPOOPER, :P_CDSERIE, :P_CDTPCTREC,"
            " :P_CDMODPGTO, :P_IDLANCPED, :P_DTHREMISPED, :P_DTHRENTRPED, :P_CDOPERADOR, :P_VRTOTALPED)",
            {{"P_CDFILIAL", data::Value(departmentBranch)},
             {"P_NRPEDIDO", data::Value(number)},
             {"P_CDDEPTO", data::Value(departmentCode)},
             {"P_CDFILIORCA", data::Value(request_.order.branch)},
             {"P_NRORCAEVENTO", data::Value(request_.order.number)},
             {"P_NRSEQORCAEVE", data::Value(request_.order.sequence)},
             {"P_CDCLIENTE", data::Value(client)},
             {"P_CDEMPRESA", header.value(0, "CDEMPRESAORCA")},
             {"P_CDVENDEDOR", header.value(0, "CDVENDEDOR")},
             {"P_CDTIPOOPER", data::Value(setUp.operationType)},
             {"P_CDSERIE", data::Value(setUp.series)},
             {"P_CDTPCTREC", data::Value(setUp.receivableType)},
             {"P_CDMODPGTO", data::Value(setUp.paymentModality)},
             {"P_IDLANCPED", data::Value(setUp.launchMode)},
             {"P_DTHREMISPED", data::Value(localNow())},
             {"P_DTHRENTRPED", header.value(0, "DTHRENTROREV")},
             {"P_CDOPERADOR", data::Value(call_.operatorCode())},
             {"P_VRTOTALPED", data::Value(roundToCents(total))}});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t row = rows[i];
            // Items are numbered from 1 within each sales order, so the number usually differs
            // from the order's own item number; NRITEMORCEVE keeps the connection. For a group
            // with rows 0 and 2, row 2 becomes item 2.
            const std::string itemNumber = padCode(std::to_string(i + 1), 10);
            // Discount and surcharge come from the order item in both price modes; just the unit
            // price changes. IDAPRPROENTR is read as a fixed-width field, so its padding is
            // removed before it is stored.
            store_.execCount("INSERT INTO ITEMPEDIDO (CDFILIAL, NRPEDIDO, NRITEMPEDIDO, CDPRODUTO, NRITEMORCEVE,"
                             " QTITEMPEDIDO, VRITEMPEDIDO, VRDESCITEMPED, VRACREITEMPED, IDAPRPROENTR)"
                             " VALUES (:P_CDFILIAL, :P_NRPEDIDO, :P_NRITEMPEDIDO, :P_CDPRODUTO, :P_NRITEMORCEVE,"
                             " :P_QTITEMPEDIDO, :P_VRITEMPEDIDO, :P_VRDESCITEMPED, :P_VRACREITEMPED, :P_IDAPRPROENTR)",
                             {{"P_CDFILIAL", data::Value(departmentBranch)},
                              {"P_NRPEDIDO", data::Value(number)},
                              {"P_NRITEMPEDIDO", data::Value(itemNumber)},
                              {"P_CDPRODUTO", items.value(row, "CDPRODUTO")},
                              {"P_NRITEMORCEVE", items.value(row, "NRITEMORCEVE")},
                              {"P_QTITEMPEDIDO", data::Value(items.value(row, "QTITEMORCEVE").toDouble())},
                              {"P_VRITEMPEDIDO", data::Value(values[i])},
                              {"P_VRDESCITEMPED", items.value(row, "VRDESCITOREV")},
                              {"P_VRACREITEMPED", items.value(row, "VRACREITOREV")},
                              {"P_IDAPRPROENTR", data::Value(std::string(withoutPadding(textOf(items, "IDAPRPROENTR", row))))}});
        }
        return true;
    }

    // Adds the department's locations to the common packet. The rows can be appended as they are
    // because both packets use the localImpre layout. A department without locations adds nothing
    // and does not stop the closing.
    void appendPrintLocations(const Department& department, data::DataPacket& locations)
    {
        const auto found = store_.select("SELECT DSLOCALIMPRE, CDTELAIMPRE, NRCOPIASLOC1, NRCOPIASLOC2, NRCOPIASLOC3"
                                         " FROM LOCALIMPRE WHERE CDFILIAL = :P_CDFILIAL AND CDDEPTO = :P_CDDEPTO",
                                         {{"P_CDFILIAL", data::Value(department.second)},
                                          {"P_CDDEPTO", data::Value(department.first)}},
                                         layouts::localImpre().layout());
        for (const auto& row : found.rows)
            locations.rows.push_back(row);
    }

    /// Status "3"; an order for a new client now names the client it was registered as.
    void markClosed(const data::DataPacket& header, const std::string& client)
    {
        // The updates do not test the status again: lockPendingOrder checked it in this same
        // transaction.
        SqlParams params = request_.order.params();
        // An order marked "N" also gets the client code and the mark 'C', so it no longer counts
        // as one for a new client. For other orders the client columns are left alone.
        if (textOf(header, "IDSITCLIOREV") == "N") {
            params.emplace_back("P_CDCLIENTE", data::Value(client));
            store_.execCount("UPDATE ORCAEVENTO SET IDSITUORCEVE = '3', CDCLIENTE = :P_CDCLIENTE, IDSITCLIOREV = 'C'"
                             " WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO"
                             " AND NRSEQORCAEVE = :P_NRSEQORCAEVE",
                             params);
            return;
        }
        store_.execCount("UPDATE ORCAEVENTO SET IDSITUORCEVE = '3' WHERE CDFILIAL = :P_CDFILIAL"
                         " AND NRORCAEVENTO = :P_NRORCAEVENTO AND NRSEQORCAEVE = :P_NRSEQORCAEVE",
                         params);
    }
};

// Closes an order at the prices stored in its items. Price day and table are left empty and come
// from the header; the base prices read with them do not reach the sales orders in this mode.
rpc::Variant fechaEncomenda(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("FechaEncomenda", args);
    in.expectCount(5);
    requireSessionOperator(call, in.text(3, widths::operatorCode));
    in.text(4, widths::branch);  // the host's branch: the order's own branch decides
    return OrderClosing(call, {orderKeyArguments(call, in, 0, 1, 2),
                               PriceSource::OrderValues,
                               std::nullopt,
                               {}})
        .run();
}

// Closes an order at the prices of a base price table. An empty day argument falls back to the
// delivery day, and an empty table to the one on the order header.
rpc::Variant compEncomenda(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("CompEncomenda", args);
    in.expectCount(7);
    in.text(3, widths::branch);
    // The operator is at position 4 here and at 3 in FechaEncomenda, because the branch comes
    // first in this method.
    requireSessionOperator(call, in.text(4, widths::operatorCode));
    return OrderClosing(call, {orderKeyArguments(call, in, 0, 1, 2),
                               PriceSource::BasePriceTable,
                               dayArgument(in, 5),
                               codeArgument(in, 6, widths::priceTable)})
        .run();
}

// Both closings belong to the order object and share OrderClosing, so a change to run affects the
// two methods alike.
const HandlerFamily family([](MethodRegistry& registry) {
    registry.add(std::string(orderObject), "FechaEncomenda", fechaEncomenda);
    registry.add(std::string(orderObject), "CompEncomenda", compEncomenda);
});

}  // namespace
}  // namespace server::methods
