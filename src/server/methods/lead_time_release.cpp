/*
 * Keeps the releases that let a product enter an order after its lead time, and decides for each
 * item row whether it may be saved. A release is written to LIBPRAZOPROD under a digest of the
 * session token; a later save builds a LeadTimeReleases, feeds it what the caller already knows
 * through knowLeadTime and setDelivery, and then calls check for its rows. Both feeds must come
 * before the check that needs them, because otherwise the stored values are read and cached. The
 * cached values live as long as the object, which belongs to one call.
 */
#include "server/methods/lead_time_release.h"

#include "rpc/errors.h"
#include "server/clock.h"
#include "server/session.h"
#include "server/store.h"

#include <charconv>

namespace server::methods {
namespace {

/// The order screen's text for a product entered after its lead time.
constexpr std::string_view outsideLeadTime =
    "Produto fora do prazo de lançamento. Para confirmar o lançamento será nescessário informar a senha.";

// Reads a field by name without its padding, so padded and unpadded codes compare equal in check.
// A field the layout lacks, or a row too short to hold it, reads as empty text.
std::string textAt(const data::RowLayout& layout, const DeltaValues& row, std::string_view field) {
    const int index = layout.indexOf(field);
    if (index < 0 || static_cast<std::size_t>(index) >= row.size()) return {};
    return std::string(withoutPadding(row[static_cast<std::size_t>(index)].toString()));
}

/// Whole hours of a lead time as stored (text); 0 for none or anything else.
std::int64_t leadHoursOf(const data::Value& stored) {
    // The whole text must be a positive number. "48" gives 48, while "48h", "-5", an empty text
    // and a number too large for 64 bits give 0, which insideLeadTime takes as no lead time.
    const std::string hours(withoutPadding(stored.toString()));
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(hours.data(), hours.data() + hours.size(), parsed);
    const bool valid = !hours.empty() && error == std::errc() && end == hours.data() + hours.size() && parsed > 0;
    return valid ? parsed : 0;
}

}  // namespace

// Stores a release for the calling session. The operator and product codes are written as passed
// and releaseDate compares them for equality, so callers must pass them in the form used there.
void recordLeadTimeRelease(const Call& call, const std::string& operatorCode, const std::string& product) {
    Transaction transaction(call.store);
    // Clears out expired releases of all sessions first, which keeps the table small. The limit is
    // the same one releaseDate uses, so no release that still counts is deleted.
    call.store.execCount("DELETE FROM LIBPRAZOPROD WHERE DTHRLIBERACAO < :LIMITE",
                         {{"LIMITE", data::Value(localNowText(leadTimeReleaseSeconds))}});
    call.store.execCount(
        "INSERT INTO LIBPRAZOPROD (CDTOKENHASH, CDOPERADOR, CDPRODUTO, DTHRLIBERACAO)"
        " VALUES (:HASH, :CDOPERADOR, :CDPRODUTO, :AGORA)",
        {{"HASH", data::Value(tokenDigest(call.rpc.token))}, {"CDOPERADOR", data::Value(operatorCode)},
         {"CDPRODUTO", data::Value(product)}, {"AGORA", data::Value(localNowText())}});
    transaction.commit();
}

LeadTimeReleases::LeadTimeReleases(const Call& call) : call_(call), session_(tokenDigest(call.rpc.token)) {}

// Product must be spelled as check reads it, without padding; otherwise the entry is not found and
// insideLeadTime queries the table.
void LeadTimeReleases::knowLeadTime(const std::string& product, const data::Value& hours) {
    leadHours_[product] = leadHoursOf(hours);
}

// Takes precedence over the stored header, so the rows are checked against the delivery being
// saved. A null moment is recorded as "no delivery", not as unknown.
void LeadTimeReleases::setDelivery(const OrderKey& order, const data::Value& moment) {
    deliveries_[order] = moment.toDateTime();
}

// Reads the stored header at most once per order: a missing delivery is cached too, as an empty
// optional.
std::optional<data::DateTime> LeadTimeReleases::delivery(const OrderKey& order) {
    const auto known = deliveries_.find(order);
    if (known != deliveries_.end()) return known->second;
    const auto stored = call_.store.scalar(
        "SELECT DTHRENTROREV FROM ORCAEVENTO WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO"
        " AND NRSEQORCAEVE = :P_NRSEQORCAEVE",
        order.params());
    return deliveries_[order] = stored ? stored->toDateTime() : std::nullopt;
}

// True when the product may not enter without a release. A product without a lead time answers
// false before the delivery is looked at.
bool LeadTimeReleases::insideLeadTime(const OrderKey& order, const std::string& product) {
    auto known = leadHours_.find(product);
    if (known == leadHours_.end()) {
        const auto hours = call_.store.scalar("SELECT HRLIMPRODORE FROM PRODUTO WHERE CDPRODUTO = :P_CDPRODUTO",
                                              {{"P_CDPRODUTO", data::Value(product)}});
        known = leadHours_.emplace(product, hours ? leadHoursOf(*hours) : 0).first;
    }
    const std::int64_t leadHours = known->second;
    if (leadHours <= 0) return false;
    // Without a delivery moment the order is as late as it can be.
    const std::optional<data::DateTime> moment = delivery(order);
    if (!moment) return true;
    // The screen's rule, to the minute: today at the current hour and minute, plus the lead time.
    const std::int64_t thisMinute = localNow().seconds / 60 * 60;
    // With a lead time of 24 hours at 10:30:45, the limit is 10:30:00 tomorrow. A delivery at
    // 10:29 tomorrow is inside the lead time; one at exactly 10:30 is not.
    return moment->seconds < thisMinute + leadHours * 3600;
}

std::optional<data::Date> LeadTimeReleases::releaseDate(const OrderKey& order, const std::string& releaser,
                                                        const std::string& product) {
    // The join on OPERGRUPOP requires the operator to be in the branch's group now, not just when
    // the release was recorded. MAX gives one row even when nothing matches, so "no release"
    // arrives as a null value.
    const auto latest = call_.store.scalar(
        "SELECT MAX(L.DTHRLIBERACAO) FROM LIBPRAZOPROD L"
        " JOIN PARAMORCAEVE P ON P.CDFILIAL = :P_CDFILIAL"
        " JOIN OPERGRUPOP G ON G.CDGRUPOPER = P.CDGROPEPROPRAZO AND G.CDOPERADOR = L.CDOPERADOR"
        " WHERE L.CDTOKENHASH = :HASH AND L.CDOPERADOR = :CDOPERADOR AND L.CDPRODUTO = :CDPRODUTO"
        " AND L.DTHRLIBERACAO >= :LIMITE",
        {{"P_CDFILIAL", data::Value(order.branch)},
         {"HASH", data::Value(session_)},
         {"CDOPERADOR", data::Value(padOperatorCode(releaser))},
         {"CDPRODUTO", data::Value(product)},
         {"LIMITE", data::Value(localNowText(leadTimeReleaseSeconds))}});
    return latest ? latest->toDate() : std::nullopt;
}

// Settles one item row in three cases: product and releaser unchanged, no releaser named, or a
// releaser to verify. Whatever date the client sent in DTLIBPRODORE is overwritten in the cases
// that return normally.
void LeadTimeReleases::check(const OrderKey& order, const data::RowLayout& layout, DeltaValues& row, const DeltaValues* old) {
    const int dateField = layout.indexOf("DTLIBPRODORE");
    const auto writeDate = [&](const data::Value& value) {
        if (dateField >= 0 && static_cast<std::size_t>(dateField) < row.size()) row[static_cast<std::size_t>(dateField)] = value;
    };
    const std::string product = textAt(layout, row, "CDPRODUTO");
    const std::string releaser = textAt(layout, row, "CDOPLIBPRORE");
    if (old && textAt(layout, *old, "CDPRODUTO") == product && textAt(layout, *old, "CDOPLIBPRORE") == releaser) {
        // The release (or its absence) stands as stored: the old values are the stored ones, or
        // the save is refused as a conflict.
        writeDate(dateField >= 0 && static_cast<std::size_t>(dateField) < old->size() ? (*old)[static_cast<std::size_t>(dateField)]
                                                                                      : data::Value());
        return;
    }
    if (releaser.empty()) {
        if (insideLeadTime(order, product)) throw rpc::BusinessError(std::string(outsideLeadTime));
        writeDate(data::Value());
        return;
    }
    const std::optional<data::Date> released = releaseDate(order, releaser, product);
    if (!released) throw rpc::BusinessError(std::string(outsideLeadTime));
    // A non-empty releaser was read through textAt, so the field exists in both layout and row and
    // the index needs no further test. The code is stored padded, as releaseDate looked it up.
    const int releaserField = layout.indexOf("CDOPLIBPRORE");
    row[static_cast<std::size_t>(releaserField)] = data::Value(padOperatorCode(releaser));
    writeDate(data::Value(*released));
}

}  // namespace server::methods
