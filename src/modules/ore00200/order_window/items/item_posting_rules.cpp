/*
 * Hooks the post of the item record set, so that a row goes through the checks and the automatic
 * discounts before it is written. Both hooks work on the current item row and read the header, the
 * window's edits and the server's answers as they stand at that moment. The steps depend on their
 * order: the discounts multiply a quantity and a unit value that the checks have already let pass,
 * and the product's discount looks at whether the discount field is still null after the client's.
 * A refusal leaves the chain at once, so no later step sees a row that failed.
 */
#include "item_posting_rules.h"

#include "order_window/encomenda_context.h"
#include "order_window/items/item_entry.h"
#include "order_window/items/item_fields.h"
#include "order_window/items/item_totals.h"

#include "ui_cli_ore00200.h"

#include "data/number_format.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <cmath>
#include <optional>

namespace ore00200 {

using namespace layouts::names;

namespace {

/// The first of `rules` (client discount parameters, in the server's order) that covers a row of
/// product `cdArvProd` in presentation `presentation`: its percentage. `bySubgroup` rules name a
/// subgroup and, optionally, one product; the others name neither. Either may be limited to one
/// presentation.
std::optional<double> firstRule(const data::RecordSet& rules, bool bySubgroup, const QString& cdArvProd,
                                const QString& presentation) {
    // Rules are tried in row order and the first match ends the search, so a general rule placed
    // ahead of a narrower one wins: one without presentation in row 0 hides one for "P" in row 1.
    for (int row = 0, rows = rules.recordCount(); row < rows; ++row) {
        if (bySubgroup) {
            if (trimmedAt(rules, row, "CDSUBGRPROD").isEmpty()) continue;
            const QString product = trimmedAt(rules, row, "CDARVPROD");
            if (!product.isEmpty() && product != cdArvProd) continue;
        }
        const QString rulePresentation = trimmedAt(rules, row, "IDPADESCAPRE");
        if (!rulePresentation.isEmpty() && rulePresentation != presentation) continue;
        // A matching rule of 0 percent is still a match: the caller then writes a discount of 0
        // instead of leaving the field alone.
        return rules.valueAt(row, rules.field(VRPEPADESORE).index()).toDouble();
    }
    // No value means that no rule covers the row, which the caller must keep apart from a
    // percentage of 0.
    return std::nullopt;
}

// Shows a text with OK as its one button and default answer. Nothing is returned, so the caller
// carries on afterwards; it suits notices that do not stop the post.
void showInformation(const QString& text) {
    host::DialogHook::message(host::MsgType::Information, text, {{host::hostMessages().Msg(QStringLiteral("BTN_OK")), host::mrOk}},
                              host::mrOk);
}

}  // namespace

// The hooks hold this object's address, so they must not outlive it; the destructor takes them off
// again.
ItemPostingRules::ItemPostingRules(EncomendaContext& context, ItemEntry& entry) : ctx_(context), entry_(entry) {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    items.beforePost = [this](data::RecordSet&) { cdsItemOrcaEvenBeforePost(); };
    items.afterPost = [this](data::RecordSet&) { cdsItemOrcaEvenAfterPost(); };
}

// Clears the hooks so that a later post does not call into a destroyed object. The context's
// record set must still exist at this point.
ItemPostingRules::~ItemPostingRules() {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    items.beforePost = nullptr;
    items.afterPost = nullptr;
}

// Quantity is required here, so a row cannot be posted without one. The automatic discounts come
// last because they are computed from the row's quantity and unit value and may replace the
// discount that was typed.
void ItemPostingRules::cdsItemOrcaEvenBeforePost() {
    entry_.Vd_CdProduto();
    entry_.Vd_Quantidade(true);
    capDiscount();
    checkStockBalance();
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const QString column = ctx_.ui.dbgItemOrca->selectedField();
    // The focus moves before the failure is raised, since nothing after fail runs; the clerk is
    // left in the cell to correct.
    if (column == QLatin1String("VRDESCITOREV") && items.field(VRDESCITOREV).asFloat() < 0) {
        entry_.focusColumn("VRDESCITOREV");
        ctx_.fail(nullptr, "DESC_NEGAT");
    }
    if (column == QLatin1String("VRACREITOREV") && items.field(VRACREITOREV).asFloat() < 0) {
        entry_.focusColumn("VRACREITOREV");
        ctx_.fail(nullptr, "ACRE_NEGAT");
    }
    clientDiscount();
    productDiscount();
}

// Runs after the write because the sum is taken over the rows as the record set then holds them,
// with a discount the chain may just have set.
void ItemPostingRules::cdsItemOrcaEvenAfterPost() { Vd_TotalItens(ctx_); }

void ItemPostingRules::capDiscount() {
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    // A child order's reduction (a negative quantity) is held to the same ceiling: its discount
    // cannot pass the value of the quantity it takes away.
    const double total = shownItemTotal(items.field(VRITEMORCEVE).asFloat(), std::abs(items.field(QTITEMORCEVE).asFloat()),
                                        items.field(VRDESCITOREV).asFloat(), items.field(VRACREITOREV).asFloat());
    // Zero is still allowed. With 3 units at 10.00, a discount of 30 gives 0 and passes, while 35
    // gives -5 and is refused; a surcharge of 5 raises the ceiling, so 35 would then pass.
    if (total >= 0) return;
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (header.state() == data::DataSetState::Browse) header.edit();
    entry_.focusColumn("VRDESCITOREV");
    ctx_.fail(nullptr, "DESC_MAIOR");
}

// Asks the server for the balance of the product on the delivery day, sending the row's quantity
// along. Only a negative figure leads to a message, and the second element of the answer selects
// which one.
void ItemPostingRules::checkStockBalance() {
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    auto& ui = ctx_.ui;
    // The day the order will be saved with is the one its date edit shows now.
    const std::optional<data::Date> day = ui.depEntrega->isEmpty() ? std::nullopt : ui.depEntrega->GetDate();
    // The day is dereferenced further down, so a missing date has to end the method here, before
    // the server is called.
    if (!day) ctx_.fail(ui.depEntrega, "DTENT_N_INF");
    const double quantity = items.field(QTITEMORCEVE).asFloat();
    const rpc::Variant answer = ctx_.rdmEncomenda.GetParamOre(
        trimmedText(items.field(CDPRODUTO)), trimmedText(items.field(CDFILIAL)), day,
        trimmedText(header.field(IDTPORCAEVEN)), quantity, trimmedText(header.field(NRORCAEVENTO)),
        trimmedText(header.field(NRSEQORCAEVE)), trimmedText(items.field(CDSUBGRPRODREL)),
        trimmedText(items.field(CDGRUPPRODREL)));
    const rpc::Array& elements = answer.asArray();
    if (elements.empty()) ctx_.fail(nullptr, "RESP_INCOMPLETA");
    // A null figure means there is nothing to hold the row to, and exactly 0 means that the
    // quantity just fits; both let the row pass.
    if (elements[0].isNull() || elements[0].asDouble() >= 0) return;
    // The message shows the server's figure with the row's quantity added back: for a quantity of
    // 10 and an answer of -4 it shows 6.
    const QStringList args = {QString::fromStdString(data::formatDate(*day)),
                              QString::fromStdString(data::formatNumber(elements[0].asDouble() + quantity, "#.00"))};
    // The second element may be absent or not a text, so both are tested before it is read. The
    // mode is then empty, neither message is shown and the row goes on.
    const bool hasMode = elements.size() > 1 && elements[1].kind() == rpc::VariantKind::Text;
    const std::string mode = hasMode ? elements[1].asText() : std::string();
    if (mode == "MENS_BLOQ") host::MensErro(host::formatText(ctx_.Msg("qta_ins_canc"), args), true);
    if (mode == "MENS_AVISO") showInformation(host::formatText(ctx_.Msg("qta_ins"), args));
}

// Applies the client's discount parameters to the row. A matching rule overwrites the discount
// field, even one the clerk typed; without a match the field stays as it was.
void ItemPostingRules::clientDiscount() {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const QString client = trimmedText(ctx_.cdsOrcaEvento.field(CDCLIENTE));
    const QString cdArvProd = trimmedText(items.field(CDARVPROD));
    const QString presentation = trimmedText(items.field(IDAPRPROENTR));
    const rpc::Variant answer = ctx_.rdmEncomenda.GetDesconto(client, cdArvProd);
    const rpc::Array& packets = answer.asArray();
    // Both packets are demanded up front, although the second is read only when the first holds no
    // rules.
    if (packets.size() < 2) ctx_.fail(nullptr, "RESP_INCOMPLETA");
    ctx_.cdsDesconto.setData(packets[0].asPacket());
    std::optional<double> percentage;
    if (!ctx_.cdsDesconto.isEmpty()) {
        percentage = firstRule(ctx_.cdsDesconto, true, cdArvProd, presentation);
    } else {
        // The rules without subgroup count only for a client without subgroup rules.
        ctx_.cdsDescSemGrupo.setData(packets[1].asPacket());
        percentage = firstRule(ctx_.cdsDescSemGrupo, false, cdArvProd, presentation);
    }
    // Leaving the field untouched matters to productDiscount, which acts only when it finds it
    // null.
    if (!percentage) return;
    const double quantity = items.field(QTITEMORCEVE).asFloat();
    // The percentage is taken of the unit value and multiplied by the quantity: 4 units at 25.00
    // with 10 percent give 4 x 2.50 = 10.00. The result is stored unrounded.
    items.field(VRDESCITOREV).setValue(data::Value(quantity * (*percentage * items.field(VRITEMORCEVE).asFloat() / 100)));
}

// Fills in the product's own discount when nothing else has set one. The test is for null and not
// for zero, so a typed 0 or a client rule of 0 percent also keeps this discount away.
void ItemPostingRules::productDiscount() {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    if (!items.field(VRDESCITOREV).isNull()) return;
    const rpc::Variant answer =
        ctx_.rdmEncomenda.GetDescProd(trimmedText(ctx_.cdsOrcaEvento.field(CDCLIENTE)), trimmedText(items.field(IDAPRPROENTR)),
                                      trimmedText(items.field(CDARVPROD)));
    const rpc::Array& elements = answer.asArray();
    // An empty answer simply means no discount here, unlike in the two other server calls of the
    // chain, where it is a failure.
    if (elements.empty() || elements[0].isNull()) return;
    const double percentage = elements[0].asDouble();
    // For zero or a negative percentage the field stays null instead of receiving a 0.
    if (percentage <= 0) return;
    items.field(VRDESCITOREV)
        .setValue(data::Value(items.field(QTITEMORCEVE).asFloat() * items.field(VRITEMORCEVE).asFloat() * percentage / 100));
}

}  // namespace ore00200
