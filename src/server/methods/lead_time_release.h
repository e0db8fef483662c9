#pragma once
// Lead-time releases. A product with a lead time (PRODUTO.HRLIMPRODORE, whole hours) enters an
// order whose delivery is sooner than that only when an operator of the branch's group
// (PARAMORCAEVE.CDGROPEPROPRAZO) released it: suite.ConfirmOperator with the product checks the
// operator's password and records the release for the calling session (table LIBPRAZOPROD);
// SetEncomenda then accepts the item row only when its CDOPLIBPRORE names an operator of that
// group whom the same session had confirm that product within the last hour, and writes the
// release's date into DTLIBPRODORE itself. A client therefore cannot name a releaser of its own.

#include "data/value.h"
#include "server/method_registry.h"
#include "server/methods/delta_writer.h"
#include "server/methods/order_common.h"

#include <map>
#include <optional>
#include <string>

namespace server::methods {

/// How long a release counts, in seconds.
inline constexpr std::int64_t leadTimeReleaseSeconds = 3600;

/// Records that the session of `call` had operator `operatorCode` (padded) release `product` now.
void recordLeadTimeRelease(const Call& call, const std::string& operatorCode, const std::string& product);

/// The lead-time check of one SetEncomenda call, inside its transaction.
class LeadTimeReleases {
public:
    explicit LeadTimeReleases(const Call& call);

    /// The lead time of a product as PRODUTO.HRLIMPRODORE holds it, read ahead by the caller.
    void knowLeadTime(const std::string& product, const data::Value& hours);

    /// The delivery moment the call's header row gives an order (`moment` may be null).
    void setDelivery(const OrderKey& order, const data::Value& moment);

    /// Checks an item row of `order` that the call inserts (`old` null) or changes, laid out as
    /// `layout`, and writes its DTLIBPRODORE: the stored one when product and releaser did not
    /// change, the release's date for a verified release, none when nobody released it. Throws
    /// rpc::BusinessError with the lead-time text for a row inside its lead time without a
    /// release, or naming a releaser this session has no release of.
    void check(const OrderKey& order, const data::RowLayout& layout, DeltaValues& row, const DeltaValues* old);

private:
    bool insideLeadTime(const OrderKey& order, const std::string& product);
    std::optional<data::DateTime> delivery(const OrderKey& order);
    /// The moment of the latest release of `product` by `releaser` for this session and the
    /// order's branch group, within the last hour.
    std::optional<data::Date> releaseDate(const OrderKey& order, const std::string& releaser, const std::string& product);

    const Call& call_;
    std::string session_;
    std::map<OrderKey, std::optional<data::DateTime>> deliveries_;
    std::map<std::string, std::int64_t> leadHours_;  ///< by product, read once per call (0: none)
};

}  // namespace server::methods
