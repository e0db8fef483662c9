// The order list: GetEncomenda answers the headers of the branch that match the filter and,
// for exactly those orders, their items, external observations, item totals and internal
// observations, with the branch's screen parameters: six packets in the order the screen
// assigns them, streamed as they are read (a large branch's load is tens of megabytes).

#include "server/method_registry.h"
#include "server/methods/order_common.h"
#include "server/methods/order_filter.h"
#include "layouts/packets.h"
#include "server/methods/order_list_sql.h"

#include "rpc/packet_rows_thread.h"

#include <QString>

#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace server::methods {
namespace {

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

/// Whether a header's new-client name contains the text, ignoring case the Unicode way.
class NewClientName {
public:
    NewClientName(const data::LayoutPtr& headers, const std::string& wanted)
        : wanted_(QString::fromStdString(wanted)),
          field_(static_cast<std::size_t>(headers->indexOf("NMCLIEORCEVE")))
    {
    }
    bool matches(const data::RowLayout& layout, const data::Row& header) const
    {
        const auto text = header.text(layout, field_);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).contains(wanted_, Qt::CaseInsensitive);
    }

private:
    QString wanted_;
    std::size_t field_;
};

/// Each listed order's sums of rounded item totals, discounts and surcharges, gathered while its
/// items pass (they come grouped by order).
class ItemTotals {
public:
    explicit ItemTotals(const data::LayoutPtr& items)
        : layout_(*items),
          quantity_(static_cast<std::size_t>(items->indexOf("QTITEMORCEVE"))),
          value_(static_cast<std::size_t>(items->indexOf("VRITEMORCEVE"))),
          discount_(static_cast<std::size_t>(items->indexOf("VRDESCITOREV"))),
          surcharge_(static_cast<std::size_t>(items->indexOf("VRACREITOREV")))
    {
    }

    void add(const data::Row& row, OrderKey key)
    {
        if (!order_ || key != current_) {
            current_ = std::move(key);
            order_ = &sums_[current_];
        }
        const double d = row.real(layout_, discount_), s = row.real(layout_, surcharge_);
        order_->total += round2(round2(row.real(layout_, value_)) * row.real(layout_, quantity_) - d + s);
        order_->discount += d;
        order_->surcharge += s;
    }

    /// One row per listed order, in the headers' order.
    data::DataPacket packet(const std::vector<OrderKey>& orders) const
    {
        data::DataPacket totals(layouts::totalItem().layout());
        totals.rows.reserve(orders.size());
        for (const auto& key : orders) {
            const auto found = sums_.find(key);
            const Sums of = found != sums_.end() ? found->second : Sums{};
            totals.addRow({data::Value(key.branch), data::Value(key.number), data::Value(key.sequence),
                           data::Value(round2(of.total)), data::Value(of.discount), data::Value(of.surcharge)});
        }
        return totals;
    }

private:
    struct Sums {
        double total = 0, discount = 0, surcharge = 0;
    };
    const data::RowLayout& layout_;
    std::size_t quantity_, value_, discount_, surcharge_;
    std::unordered_map<OrderKey, Sums, OrderKeyHash> sums_;
    OrderKey current_;
    Sums* order_ = nullptr;
};

/// Streams the answer: each packet's rows are encoded and sent while the database still reads
/// the rest. The headers come first, so that the orders a new-client name keeps are known before
/// their items and observations pass.
void getEncomenda(const Call& call, const rpc::Array& args, rpc::AnswerStream& answer)
{
    const OrderFilter filter = OrderFilter::fromArguments(args);
    call.requireBranch(filter.branch);
    SqlParams params;
    const auto sql = order_list_sql::statements(filter.where(params), ":P_CDFILIAL");
    const bool byName = !filter.newClientName.empty();

    std::vector<OrderKey> listed;
    std::set<OrderKey> kept;
    const auto isKept = [&](const KeyReader& key, const data::Row& row) -> std::optional<OrderKey> {
        OrderKey order = key(row);
        if (byName && kept.count(order) == 0)
            return std::nullopt;
        return order;
    };
    // The rows are encoded on a thread of their own while the next ones are read.
    const auto streamPacket = [&](std::string_view select, const data::LayoutPtr& layout, auto&& onRow) {
        answer.beginPacket(layout);
        rpc::PacketRowsThread rows(answer);
        call.store.selectRows(select, params, layout, [&](data::Row&& row) {
            if (onRow(row))
                rows.add(std::move(row));
        });
        rows.finish();
        answer.endPacket();
    };

    Transaction snapshot(call.store, Transaction::Mode::Read);
    answer.beginArray(6);
    const auto headers = layouts::orcaEvento().layout();
    const KeyReader headerKey(headers);
    const NewClientName name(headers, filter.newClientName);
    streamPacket(sql.headers, headers, [&](const data::Row& row) {
        if (byName && !name.matches(*headers, row))
            return false;
        listed.push_back(headerKey(row));
        if (byName)
            kept.insert(listed.back());
        return true;
    });

    const auto items = layouts::itemOrcaEven().layout();
    const KeyReader itemKey(items);
    ItemTotals totals(items);
    streamPacket(sql.items, items, [&](const data::Row& row) {
        auto order = isKept(itemKey, row);
        if (order)
            totals.add(row, std::move(*order));
        return order.has_value();
    });

    const auto external = layouts::obsExtOrcaEv().layout();
    const KeyReader externalKey(external);
    streamPacket(sql.external, external,
                 [&](const data::Row& row) { return !byName || isKept(externalKey, row).has_value(); });

    answer.value(rpc::Variant(totals.packet(listed)));
    answer.value(rpc::Variant(call.store.select(sql.parameters, {{"P_CDFILIAL", data::Value(filter.branch)}},
                                                layouts::paramOrcaEve().layout())));

    const auto internal = layouts::obsInt().layout();
    const KeyReader internalKey(internal);
    streamPacket(sql.internal, internal,
                 [&](const data::Row& row) { return !byName || isKept(internalKey, row).has_value(); });
    answer.endArray();
    snapshot.commit();
}

const HandlerFamily family([](MethodRegistry& registry) {
    registry.addStreamed(std::string(orderObject), "GetEncomenda", getEncomenda);
});

}  // namespace
}  // namespace server::methods
