// Saving orders: SetEncomenda (the seven record sets of one confirmation or deletion),
// SetObservacoes (observations deleted on their own) and GetPrxEncomenda (the next number).
//
// A call is one transaction. Header inserts and changes go first, so that the dependent rows
// find their order; header deletions go last, after the dependent rows the call deletes itself
// (the database takes the remaining ones with the header). A new order still without number
// takes it before that transaction begins (order_numbering.h: the counter is never locked
// across a save); a save that then fails leaves that number unused. A new order under a number
// the client chose must carry one GetPrxEncomenda handed to the same session.

#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "server/clock.h"
#include "server/method_registry.h"
#include "server/methods/lead_time_release.h"
#include "server/methods/order_common.h"
#include "server/methods/order_numbering.h"
#include "server/methods/order_tables.h"
#include "server/session.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace server::methods {
namespace {

// An insert fills only row, a deletion only old, a modification both. The side that is not filled
// stays empty, and reading a field from it gives empty text.
struct Change {
    data::ChangeOp op;
    DeltaValues old;
    DeltaValues row;
};

/// One record set's delta, its rows unpacked and the positions of the order key in them.
struct ChangeSet {
    // Points at the one static object each function of order_tables.cpp returns, so comparing
    // addresses is enough to tell which table a set belongs to.
    const TableSpec* tableSpec = nullptr;
    rpc::DeltaPtr delta;
    std::vector<Change> changes;
    int branch = -1, number = -1, sequence = -1;

    ChangeSet(const TableSpec& table, rpc::DeltaPtr changesOfRecordSet) : tableSpec(&table), delta(std::move(changesOfRecordSet))
    {
        // Reads the member, not the parameter, which has been moved from by now. A delta lacking
        // one of the three key columns is refused here, so the later code can use the positions
        // without testing them again.
        const auto& layout = *delta->layout;
        branch = layout.indexOf("CDFILIAL");
        number = layout.indexOf("NRORCAEVENTO");
        sequence = layout.indexOf("NRSEQORCAEVE");
        if (branch < 0 || number < 0 || sequence < 0)
            throw rpc::ArgumentError("alterações de " + std::string(table.table) + " sem a chave da encomenda");
        for (const auto& change : delta->changes) {
            Change unpacked{change.op, {}, {}};
            if (change.op != data::ChangeOp::Insert)
                unpacked.old = change.old.values(layout);
            if (change.op != data::ChangeOp::Delete)
                unpacked.row = change.row.values(layout);
            changes.push_back(std::move(unpacked));
        }
    }

    static std::string text(const DeltaValues& values, int field)
    {
        const auto index = static_cast<std::size_t>(field);
        return index < values.size() ? std::string(withoutPadding(values[index].toString())) : std::string();
    }
    static void set(DeltaValues& values, int field, data::Value value)
    {
        const auto index = static_cast<std::size_t>(field);
        if (field >= 0 && index < values.size())
            values[index] = std::move(value);
    }
    OrderKey key(const DeltaValues& values) const
    {
        return {text(values, branch), text(values, number), text(values, sequence)};
    }
    void apply(Store& store, bool deletions, KnownCodes& known) const
    {
        DeltaWriter writer(store, *tableSpec, *delta->layout, known);
        // Inserts in a row go to the database together, in their order among the changes.
        std::vector<const DeltaValues*> inserts;
        const auto flush = [&] {
            if (!inserts.empty())
                writer.insert(inserts);
            inserts.clear();
        };
        for (const auto& change : changes) {
            const bool deletion = change.op == data::ChangeOp::Delete;
            if (deletion != deletions)
                continue;
            switch (change.op) {
            case data::ChangeOp::Insert: inserts.push_back(&change.row); break;
            case data::ChangeOp::Modify: flush(); writer.modify(change.old, change.row); break;
            case data::ChangeOp::Delete: writer.remove(change.old); break;
            }
        }
        flush();
    }
};

class OrderSave {
public:
    OrderSave(const Call& call, rpc::DeltaPtr header, std::vector<ChangeSet> dependents)
        : call_(call), dependents_(std::move(dependents))
    {
        // A call may bring no header delta; header_ then stays empty and run() goes through the
        // dependent sets alone.
        if (header)
            header_.emplace(tables::orcaEvento(), std::move(header));
    }

    /// Numbers the new parent orders still without number, from the session's numbers; outside
    /// the save's transaction.
    void numberNewOrders()
    {
        if (!header_)
            return;
        ChangeSet& set = *header_;
        const int changeCode = set.delta->layout->indexOf("CDALTEORCEVE");
        std::set<std::string> numbered;
        for (auto& change : set.changes) {
            if (change.op != data::ChangeOp::Insert || !ChangeSet::text(change.row, set.number).empty() ||
                ChangeSet::text(change.row, set.sequence) != "00")
                continue;
            const std::string branch = ChangeSet::text(change.row, set.branch);
            if (branch.empty())
                continue;  // refused with the header's other checks
            call_.requireBranch(branch);
            requireBranchExists(branch);
            if (!numbered.insert(branch).second)
                throw rpc::ArgumentError("alterações de ORCAEVENTO: mais de uma encomenda nova na mesma filial");
            const std::string number = handOutOrderNumber(call_.store, branch, session());
            numberedHere_.insert({branch, number});
            ChangeSet::set(change.row, set.number, data::Value(number));
            if (ChangeSet::text(change.row, changeCode).empty())
                ChangeSet::set(change.row, changeCode, data::Value(number));
        }
    }

    rpc::Variant run()
    {
        LeadTimeReleases releases(call_);
        readAheadOfTheChecks(releases);
        if (header_)
            prepareHeader();
        for (auto& set : dependents_)
            stampDependents(set);
        checkBranches();
        checkItemValues();
        checkOrdersTouched();
        checkLeadTimes(releases);
        if (header_) {
            header_->apply(call_.store, false, known_);
            checkCompanies();
        }
        for (const auto& set : dependents_)
            set.apply(call_.store, false, known_);
        for (const auto& set : dependents_)
            set.apply(call_.store, true, known_);
        if (header_)
            header_->apply(call_.store, true, known_);
        return rpc::Array{rpc::Variant(answer_.number), rpc::Variant(answer_.sequence)};
    }

private:
    const Call& call_;
    std::optional<ChangeSet> header_;
    std::vector<ChangeSet> dependents_;
    std::map<OrderKey, std::string> childSequences_;  ///< (branch, number, "*") -> sequence given
    std::map<std::string, std::string> newParentNumbers_;  ///< branch -> number of its new parent order
    std::set<OrderKey> insertedHeaders_, deletedHeaders_;
    std::set<std::string> branchesFound_;  ///< branches whose row this call has found
    std::set<std::pair<std::string, std::string>> numberedHere_;  ///< (branch, number) this call gave
    std::set<std::pair<std::string, std::string>> handedToSession_;  ///< (branch, number) found bound to it
    std::set<std::string> companiesOfOperator_;  ///< companies found related to the operator
    KnownCodes known_;
    std::string session_;  ///< the session's token digest, once asked
    OrderKey answer_;

    /// Reads in two statements what the checks below would otherwise ask one by one: the
    /// branches of new orders, their numbers bound to this session, every code the rows refer
    /// to, the header's companies related to the operator; and every product of the items with
    /// its lead time. A check then finds its answer read; what was not found is asked again at
    /// the check, which refuses it as before.
    void readAheadOfTheChecks(LeadTimeReleases& releases)
    {
        // One count per question; table and column names are this server's constants, every
        // value a bound parameter.
        std::string sql;
        SqlParams params;
        std::vector<std::function<void()>> whenFound;
        const auto ask = [&](std::string_view table, std::initializer_list<std::pair<std::string, data::Value>> conditions,
                             std::function<void()> found) {
            std::string question = "(SELECT COUNT(*) FROM " + std::string(table) + " WHERE ";
            bool first = true;
            for (const auto& [comparison, value] : conditions) {
                const std::string name = "A" + std::to_string(params.size());
                question += (first ? "" : " AND ") + comparison + " :" + name;
                params.emplace_back(name, value);
                first = false;
            }
            sql += (sql.empty() ? "SELECT " : ", ") + question + ") AS C" + std::to_string(whenFound.size());
            whenFound.push_back(std::move(found));
        };
        std::set<std::string> products;
        const auto askReferences = [&](const ChangeSet& set, const DeltaValues& row) {
            for (const Reference& reference : set.tableSpec->references) {
                const int field = set.delta->layout->indexOf(reference.column);
                const std::string code = field < 0 ? std::string() : ChangeSet::text(row, field);
                if (code.empty())
                    continue;
                if (reference.table == "PRODUTO") {
                    products.insert(code);
                    continue;
                }
                ask(reference.table, {{std::string(reference.key) + " =", data::Value(code)}},
                    [this, table = reference.table, code] { known_.insert({table, code}); });
            }
        };
        if (header_) {
            const ChangeSet& set = *header_;
            const int company = set.delta->layout->indexOf("CDEMPRESAORCA");
            for (const auto& change : set.changes) {
                if (change.op == data::ChangeOp::Delete)
                    continue;
                const OrderKey key = set.key(change.row);
                if (change.op == data::ChangeOp::Insert && !key.branch.empty()) {
                    ask("FILIAL", {{"CDFILIAL =", data::Value(key.branch)}},
                        [this, branch = key.branch] { branchesFound_.insert(branch); });
                    if (key.sequence == "00" && key.number.size() == widths::number && isDigits(key.number) &&
                        !numberedHere_.count({key.branch, key.number})) {
                        const data::Value number(static_cast<std::int64_t>(std::stoll(key.number)));
                        ask("NUMENCSESSAO",
                            {{"CDFILIAL =", data::Value(key.branch)}, {"CDTOKENHASH =", data::Value(session())},
                             {"NRINICIAL <=", number}, {"NRFINAL >=", number}},
                            [this, bound = std::pair(key.branch, key.number)] { handedToSession_.insert(bound); });
                    }
                }
                askReferences(set, change.row);
                const std::string code = company < 0 ? std::string() : ChangeSet::text(change.row, company);
                if (!code.empty())
                    ask("OPEREMPRESA", {{"CDOPERADOR =", data::Value(call_.operatorCode())}, {"CDEMPRESA =", data::Value(code)}},
                        [this, code] { companiesOfOperator_.insert(code); });
            }
        }
        for (const auto& set : dependents_)
            for (const auto& change : set.changes)
                if (change.op != data::ChangeOp::Delete)
                    askReferences(set, change.row);
        if (!sql.empty()) {
            const auto counts = call_.store.firstRow(sql, params);
            for (std::size_t i = 0; counts && i < counts->size() && i < whenFound.size(); ++i)
                if ((*counts)[i].toInteger() > 0)
                    whenFound[i]();
        }
        if (!products.empty())
            readProducts(products, releases);
    }

    /// The items' products that exist, with their lead times, in statements of a few dozen.
    void readProducts(const std::set<std::string>& products, LeadTimeReleases& releases)
    {
        static const data::LayoutPtr layout =
            data::makeLayout({data::textField("CDPRODUTO", static_cast<int>(widths::product)), data::textField("HRLIMPRODORE", 5)});
        constexpr std::size_t perStatement = 32;
        auto next = products.begin();
        while (next != products.end()) {
            std::string list;
            SqlParams params;
            for (; next != products.end() && params.size() < perStatement; ++next) {
                const std::string name = "P" + std::to_string(params.size());
                list += (list.empty() ? ":" : ", :") + name;
                params.emplace_back(name, data::Value(*next));
            }
            call_.store.selectRows("SELECT CDPRODUTO, HRLIMPRODORE FROM PRODUTO WHERE CDPRODUTO IN (" + list + ")", params,
                                   layout, [&](data::Row&& row) {
                                       const std::string code(withoutPadding(row.value(*layout, 0).toString()));
                                       known_.insert({"PRODUTO", code});
                                       releases.knowLeadTime(code, row.value(*layout, 1));
                                   });
        }
    }

    const std::string& session()
    {
        if (session_.empty())
            session_ = tokenDigest(call_.rpc.token);
        return session_;
    }

    void prepareHeader()
    {
        ChangeSet& set = *header_;
        const int status = set.delta->layout->indexOf("IDSITUORCEVE");
        const int inclusionOperator = set.delta->layout->indexOf("CDOPEINCOREV");
        const int inclusionMoment = set.delta->layout->indexOf("DTINCLORCEVE");
        const int lastOperator = set.delta->layout->indexOf("CDOPEJUSTORC");
        bool answered = false;
        for (auto& change : set.changes) {
            if (change.op == data::ChangeOp::Insert)
                numberNewHeader(set, change.row);
            if (change.op != data::ChangeOp::Delete) {
                // This screen writes pending orders only; statuses beyond "1" come from closing.
                if (status < 0 || ChangeSet::text(change.row, status) != "1")
                    throw rpc::BusinessError(std::string(texts::notPending));
                if (change.op == data::ChangeOp::Modify && set.key(change.old) != set.key(change.row))
                    throw rpc::ArgumentError("alterações de ORCAEVENTO: a chave da encomenda não pode mudar");
                // Who entered an order and when is the server's to say; a change keeps the stored
                // values (the table's insert-only columns).
                ChangeSet::set(change.row, lastOperator, data::Value(call_.operatorCode()));
                if (change.op == data::ChangeOp::Insert) {
                    ChangeSet::set(change.row, inclusionOperator, data::Value(call_.operatorCode()));
                    ChangeSet::set(change.row, inclusionMoment, data::Value(localNow()));
                }
            }
            const OrderKey key = set.key(change.op == data::ChangeOp::Delete ? change.old : change.row);
            if (change.op == data::ChangeOp::Insert)
                insertedHeaders_.insert(key);
            if (change.op == data::ChangeOp::Delete)
                deletedHeaders_.insert(key);
            if (!answered) {
                answer_ = key;
                answered = true;
            }
        }
    }

    void requireBranchExists(const std::string& branch)
    {
        if (!branchesFound_.insert(branch).second)
            return;
        if (call_.store.scalar("SELECT 1 FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL",
                               {{"P_CDFILIAL", data::Value(branch)}}) == std::nullopt)
            throw rpc::BusinessError(std::string(texts::branchNotFound));
    }

    void numberNewHeader(ChangeSet& set, DeltaValues& row)
    {
        const std::string branch = ChangeSet::text(row, set.branch);
        const std::string number = ChangeSet::text(row, set.number);
        const std::string sequence = ChangeSet::text(row, set.sequence);
        if (branch.empty() || sequence.empty())
            throw rpc::ArgumentError("alterações de ORCAEVENTO: encomenda nova sem filial ou sequência");
        call_.requireBranch(branch);
        requireBranchExists(branch);
        if (sequence == "*") {
            if (number.size() != 10 || !isDigits(number))
                throw rpc::ArgumentError("alterações de ORCAEVENTO: encomenda filha sem o número da principal");
            const std::string child = nextChildSequence(call_.store, branch, number);
            childSequences_[{branch, number, "*"}] = child;
            ChangeSet::set(row, set.sequence, data::Value(child));
            return;
        }
        if (sequence != "00")
            throw rpc::ArgumentError("alterações de ORCAEVENTO: encomenda nova com a sequência " + sequence +
                                     " (esperada \"00\" ou \"*\")");
        const bool handedOut = numberedHere_.count({branch, number}) ||
                               (handedToSession_.count({branch, number}) ? !heldBack(call_.store, branch, number, session())
                                                                         : handedOutTo(call_.store, branch, number, session()));
        if (!handedOut) {
            throw rpc::ArgumentError("alterações de ORCAEVENTO: o número de encomenda " + number +
                                     " não foi dado pelo servidor a esta sessão");
        }
        ChangeSet::set(row, set.number, data::Value(number));
        if (newParentNumbers_.count(branch))
            throw rpc::ArgumentError("alterações de ORCAEVENTO: mais de uma encomenda nova na mesma filial");
        newParentNumbers_[branch] = number;
    }

    /// Rows of a new parent order still without number get the header's; rows of a new child
    /// order carrying "*" get the sequence the server gave it.
    void stampDependents(ChangeSet& set)
    {
        for (auto& change : set.changes) {
            // A deletion names a row already stored, whose key is complete, so there is nothing to
            // fill in.
            if (change.op == data::ChangeOp::Delete)
                continue;
            DeltaValues& row = change.row;
            const std::string branch = ChangeSet::text(row, set.branch);
            const std::string sequence = ChangeSet::text(row, set.sequence);
            // A row that already has a number is left alone. A blank one is filled only if this
            // call creates a parent in the same branch and the row does not ask for another
            // sequence.
            if (ChangeSet::text(row, set.number).empty()) {
                const auto parent = newParentNumbers_.find(branch);
                if (parent != newParentNumbers_.end() && (sequence.empty() || sequence == "00"))
                    ChangeSet::set(row, set.number, data::Value(parent->second));
            }
            if (sequence == "*") {
                // The recorded child keys hold ten-character numbers, so the row's number is
                // padded to the same width before the lookup. A "*" that matches no new child of
                // this call is refused, since nothing could say which order the row belongs to.
                const std::string number = padCode(ChangeSet::text(row, set.number), 10);
                const auto child = childSequences_.find({branch, number, "*"});
                if (child == childSequences_.end())
                    throw rpc::ArgumentError("alterações de " + std::string(set.tableSpec->table) +
                                             ": sequência \"*\" sem encomenda filha nova");
                ChangeSet::set(row, set.number, data::Value(number));
                ChangeSet::set(row, set.sequence, data::Value(child->second));
            }
        }
    }

    /// Every row the call writes or deletes belongs to a branch the session works in.
    void checkBranches() const
    {
        // A modification is tested on both sides, so a row can be moved neither out of nor into a
        // branch the session does not work in.
        const auto check = [&](const ChangeSet& set) {
            for (const auto& change : set.changes) {
                if (change.op != data::ChangeOp::Insert)
                    call_.requireBranch(set.key(change.old).branch);
                if (change.op != data::ChangeOp::Delete)
                    call_.requireBranch(set.key(change.row).branch);
            }
        };
        if (header_)
            check(*header_);
        for (const auto& set : dependents_)
            check(set);
    }

    /// A header inserted or changed is billed under a company its operator may work for.
    void checkCompanies() const
    {
        const int company = header_->delta->layout->indexOf("CDEMPRESAORCA");
        for (const auto& change : header_->changes) {
            if (change.op == data::ChangeOp::Delete)
                continue;
            const std::string code = ChangeSet::text(change.row, company);
            if (!code.empty() && !companiesOfOperator_.count(code) && !call_.mayUseCompany(code))
                throw rpc::BusinessError(std::string(texts::companyNotRelated));
        }
    }

    /// An item's money values as the item grid holds them: unit value, discount and surcharge
    /// never below zero, and a discount within the item's value. A child order's reduction (a
    /// negative quantity) is held to the same ceiling: its discount cannot pass the value of the
    /// quantity it takes away.
    void checkItemValues() const
    {
        for (const auto& set : dependents_) {
            if (set.tableSpec != &tables::itemOrcaEven())
                continue;
            const auto& layout = *set.delta->layout;
            const int unit = layout.indexOf("VRITEMORCEVE"), quantity = layout.indexOf("QTITEMORCEVE");
            const int discount = layout.indexOf("VRDESCITOREV"), surcharge = layout.indexOf("VRACREITOREV");
            const auto number = [](const DeltaValues& row, int field) {
                const auto index = static_cast<std::size_t>(field);
                return field >= 0 && index < row.size() ? row[index].toDouble() : 0.0;
            };
            for (const auto& change : set.changes) {
                if (change.op == data::ChangeOp::Delete)
                    continue;
                const DeltaValues& row = change.row;
                if (number(row, unit) < 0)
                    throw rpc::BusinessError(std::string(texts::negativeUnitValue));
                if (number(row, discount) < 0)
                    throw rpc::BusinessError(std::string(texts::negativeDiscount));
                if (number(row, surcharge) < 0)
                    throw rpc::BusinessError(std::string(texts::negativeSurcharge));
                if (itemTotal(number(row, unit), std::abs(number(row, quantity)), number(row, discount),
                              number(row, surcharge)) < 0)
                    throw rpc::BusinessError(std::string(texts::discountAboveItem));
            }
        }
    }

    /// Items inside their product's lead time need a release this session can show.
    void checkLeadTimes(LeadTimeReleases& releases)
    {
        const int delivery = header_ ? header_->delta->layout->indexOf("DTHRENTROREV") : -1;
        if (header_ && delivery >= 0)
            for (const auto& change : header_->changes)
                if (change.op != data::ChangeOp::Delete)
                    releases.setDelivery(header_->key(change.row), change.row.at(static_cast<std::size_t>(delivery)));
        for (auto& set : dependents_)
            if (set.tableSpec == &tables::itemOrcaEven())
                for (auto& change : set.changes)
                    if (change.op != data::ChangeOp::Delete)
                        releases.check(set.key(change.row), *set.delta->layout, change.row,
                                       change.op == data::ChangeOp::Modify ? &change.old : nullptr);
    }

    /// Every order the call changes must exist and be pending; a new header is checked by its
    /// own insert. Each header is locked before its status is read, in key order (as every save
    /// takes them, so two saves never wait for each other in a circle): a close of the same order
    /// then waits for this save, or this save for the close, and sees its result.
    void checkOrdersTouched()
    {
        std::set<OrderKey> touched;
        if (header_)
            for (const auto& change : header_->changes)
                if (change.op != data::ChangeOp::Insert)
                    touched.insert(header_->key(change.old));
        for (const auto& set : dependents_)
            for (const auto& change : set.changes) {
                if (change.op != data::ChangeOp::Insert)
                    touched.insert(set.key(change.old));
                if (change.op != data::ChangeOp::Delete)
                    touched.insert(set.key(change.row));
            }
        for (const auto& key : touched) {
            if (insertedHeaders_.count(key))
                continue;
            const std::string status = lockedOrderStatus(call_.store, key);
            if (status.empty())
                throw rpc::BusinessError(std::string(texts::conflict));
            if (status != "1")
                throw rpc::BusinessError(std::string(texts::notPending));
        }
    }
};

/// A new payment term without days and percentage holds nothing to store (the screen posts one
/// when the payment kind leaves "V" after its form code was cleared); it is left out.
void dropEmptyTerms(ChangeSet& terms)
{
    const int days = terms.delta->layout->indexOf("QTDIASPGTOREV");
    const int percentage = terms.delta->layout->indexOf("VRPERCPGTOREV");
    // A column missing from the layout counts as empty, like a null value.
    const auto empty = [](const DeltaValues& row, int field) {
        return field < 0 || static_cast<std::size_t>(field) >= row.size() || row[static_cast<std::size_t>(field)].isNull();
    };
    // Both fields must be empty: a new term of 30 days without percentage is kept, and so are
    // modifications and deletions whatever they hold. Only the unpacked changes are thinned out,
    // which are the ones apply() writes.
    std::erase_if(terms.changes, [&](const Change& change) {
        return change.op == data::ChangeOp::Insert && empty(change.row, days) && empty(change.row, percentage);
    });
}

rpc::Variant setEncomenda(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("SetEncomenda", args);
    in.expectCount(8);
    const std::string& operation = in.text(3, 6);
    if (operation != "ALTERA" && operation != "DELETE")
        throw rpc::ArgumentError("argumento 4 de SetEncomenda: esperado \"ALTERA\" ou \"DELETE\"");
    auto header = in.delta(0);
    std::vector<ChangeSet> dependents;
    const std::pair<std::size_t, const TableSpec*> order[] = {
        {1, &tables::itemOrcaEven()}, {2, &tables::obsExtOrcaEv()}, {5, &tables::obsIntOrcaEv()},
        {4, &tables::endeNovoClie()}, {6, &tables::inteclieOrev()}, {7, &tables::prazoPgtoRev()}};
    for (const auto& [index, tableSpec] : order)
        if (auto delta = in.delta(index))
            dependents.emplace_back(*tableSpec, std::move(delta));
    for (auto& set : dependents)
        if (set.tableSpec == &tables::prazoPgtoRev())
            dropEmptyTerms(set);

    OrderSave save(call, std::move(header), std::move(dependents));
    save.numberNewOrders();
    Transaction transaction(call.store);
    rpc::Variant answer = save.run();
    transaction.commit();
    return answer;
}

rpc::Variant setObservacoes(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("SetObservacoes", args);
    in.expectCount(2);
    std::vector<ChangeSet> sets;
    if (auto internal = in.delta(0))
        sets.emplace_back(tables::obsIntOrcaEv(), std::move(internal));
    if (auto external = in.delta(1))
        sets.emplace_back(tables::obsExtOrcaEv(), std::move(external));

    Transaction transaction(call.store);
    std::set<OrderKey> checked;
    for (const auto& set : sets)
        for (const auto& change : set.changes) {
            const OrderKey key = set.key(change.op == data::ChangeOp::Delete ? change.old : change.row);
            call.requireBranch(key.branch);
            if (change.op == data::ChangeOp::Modify)
                call.requireBranch(set.key(change.old).branch);
            if (!checked.insert(key).second)
                continue;
            // Remarks belong to the order as entered: a closed order keeps them as they were.
            const std::string status = orderStatus(call.store, key);
            if (status.empty())
                throw rpc::BusinessError(std::string(texts::conflict));
            if (status != "1")
                throw rpc::BusinessError(std::string(texts::notPending));
        }
    KnownCodes known;
    for (const auto& set : sets)
        set.apply(call.store, false, known);
    for (const auto& set : sets)
        set.apply(call.store, true, known);
    transaction.commit();
    return rpc::Array{};
}

rpc::Variant getPrxEncomenda(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetPrxEncomenda", args);
    in.expectCount(2);
    const std::string branch = branchArgument(call, in, 0);
    in.text(1, widths::seller);  // the seller takes no part in the numbering
    if (call.store.scalar("SELECT 1 FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL", {{"P_CDFILIAL", data::Value(branch)}}) ==
        std::nullopt)
        throw rpc::BusinessError(std::string(texts::branchNotFound));
    return rpc::Variant(handOutOrderNumber(call.store, branch, tokenDigest(call.rpc.token)));
}

// The handlers are local to this file, so callers reach them only through the names registered
// here. Renaming a string changes what clients must call.
const HandlerFamily family([](MethodRegistry& registry) {
    registry.add(std::string(orderObject), "SetEncomenda", setEncomenda);
    registry.add(std::string(orderObject), "SetObservacoes", setObservacoes);
    registry.add(std::string(orderObject), "GetPrxEncomenda", getPrxEncomenda);
});

}  // namespace
}  // namespace server::methods
