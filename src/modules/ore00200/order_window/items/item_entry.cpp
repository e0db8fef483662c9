/*
 * Runs the item grid of an order: it numbers and fills new rows, checks product code, quantity,
 * discount and surcharge as their columns are left, and filters the keys of the number columns.
 * Leaving the code column looks the product up at the order's base price table, copies its data
 * and cost into the row, then holds the unit price against a floor. The lookup results stay in
 * record sets of the shared context, so a later step reads what an earlier one loaded. The values
 * a row had before its edit are kept, so that a changed product and the quantity already counted
 * can be told apart from what is typed now. A failed check moves the focus to the column to
 * correct and leaves by exception.
 */
#include "item_entry.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_filtro.h"
#include "order_window/items/item_fields.h"
#include "order_window/items/lead_time.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/number_format.h"
#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/lookup_query.h"
#include "host/messages.h"
#include "host/product_code.h"
#include "host/search/pesquisar.h"
#include "layouts/field_names.h"

#include <QApplication>
#include <QLineEdit>

#include <array>

namespace ore00200 {

using namespace layouts::names;

namespace {

// An empty string is stored as null, so a field set through here is either null or holds at least
// one character.
data::Value text(const QString& value) { return value.isEmpty() ? data::Value() : data::Value(value.toStdString()); }

/// The numeric columns: their keys pass the comma and magnitude filter.
constexpr std::array<const char*, 4> numericColumns = {"QTITEMORCEVE", "VRDESCITOREV", "VRACREITOREV", "VRITEMORCEVE"};

}  // namespace

// True only for a row still in insert whose typed fields are all blank. The branch, order and item
// numbers are not looked at, because the insert handlers fill them without the clerk. A new row
// with just a quantity of 2 already counts as touched, and a saved row never is untouched, even
// when blank. Repricing cancels a row for which this is true, so a new column the clerk can type
// into belongs in this list.
bool isUntouchedNewItem(const data::RecordSet& items) {
    if (items.state() != data::DataSetState::Insert) return false;
    for (const char* field : {"CDARVPROD", "CDPRODUTO", "QTITEMORCEVE", "VRITEMORCEVE", "VRDESCITOREV", "VRACREITOREV"})
        if (!trimmedText(items.field(field)).isEmpty()) return false;
    // The insert itself writes Preparado here, so that value says nothing about the clerk; any
    // other value was chosen and makes the row touched.
    const QString presentation = trimmedText(items.field(IDAPRPROENTR));
    return presentation.isEmpty() || presentation == QLatin1String(codes::Preparado.data(), qsizetype(codes::Preparado.size()));
}

// Hooks the object into the item record set and the grid. The callbacks capture this, which is why
// the destructor has to take them out again.
ItemEntry::ItemEntry(EncomendaContext& context, ScreenState& screenState, LeadTime& leadTime)
    : QObject(&context.window),
      ctx_(context),
      screenState_(screenState),
      leadTime_(leadTime),
      numbering_(context.cdsItemOrcaEven),
      qryProduto_(context.services.suite(), QStringLiteral("ORE00200.qryProduto"),
                  {QStringLiteral("P_CDPRECOBASE"), QStringLiteral("P_DTINIVALIPB")}) {
    data::FieldDefs produtos = {
        data::textField("CDPRODUTO", 10, {}, false),        data::textField("CDARVPROD", 20, "Código"),
        data::textField("NMPRODUTO", 50, "Nome"),           data::textField("SGUNIDADE", 10, "Sg"),
        data::floatField("VRITEPREBASE", "Valor"),
    };
    // Formats the last definition of the list, so VRITEPREBASE must stay last or the format lands
    // on another column.
    produtos.back().displayFormat = "#,##0.00";
    qryProduto_.recordSet().setFieldDefs(produtos);

    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    // These are single handler slots, not lists: assigning one replaces what was there. The
    // freight row relies on this, taking the insert handlers out and putting them back around its
    // own insert.
    items.beforeInsert = [this](data::RecordSet&) { cdsItemOrcaEvenBeforeInsert(); };
    items.afterInsert = [this](data::RecordSet&) { cdsItemOrcaEvenAfterInsert(); };
    items.beforeEdit = [this](data::RecordSet&) { cdsItemOrcaEvenBeforeEdit(); };
    host::DBGrid* grid = ctx_.ui.dbgItemOrca;
    grid->onKeyPress = [this](QChar& key) { dbgItemOrcaKeyPress(key); };
    // Connected without the guard used for the state change below, so that the exception of a
    // failed check travels back into the grid's column exit.
    connect(grid, &host::DBGrid::colExit, this, [this] { dbgItemOrcaColExit(); });
    connect(grid, &host::DBGrid::editButtonClick, this, [this] { dbgItemOrcaEditButtonClick(); });
    host::connectGuarded(ctx_.dtsItemOrcaEven, &host::DataSource::stateChanged, this, [this] { dtsItemOrcaEvenStateChange(); });
}

// The record set and grid handlers are plain callbacks, which do not end with this object as its
// Qt connections do. Left in place, they would be called on a destroyed object.
ItemEntry::~ItemEntry() {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    items.beforeInsert = nullptr;
    items.afterInsert = nullptr;
    items.beforeEdit = nullptr;
    ctx_.ui.dbgItemOrca->onKeyPress = nullptr;
}

// ---- a new row

void ItemEntry::cdsItemOrcaEvenBeforeInsert() {
    // The number is taken before the new row exists and waits in the shared state until the
    // after-insert handler writes it to the row.
    ctx_.state.stNrItem = shortText(numbering_.next());
    // Drops the values of the last edited row, which would otherwise be compared with the new one.
    beforeEdit_.reset();
    ctx_.ui.dbgItemOrca->setSelectedField(QStringLiteral("CDARVPROD"));
}

// Gives the new row its keys and defaults. It depends on the before-insert handler having just set
// stNrItem. Without a header record the order number and sequence stay unset, and isOrderItem does
// not accept the row.
void ItemEntry::cdsItemOrcaEvenAfterInsert() {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    items.field(CDFILIAL).setValue(text(ctx_.cdFilial()));
    if (header.active() && !header.isEmpty()) {
        items.field(NRORCAEVENTO).setValue(header.field(NRORCAEVENTO).value());
        items.field(NRSEQORCAEVE).setValue(header.field(NRSEQORCAEVE).value());
    }
    items.field(NRITEMORCEVE).setValue(text(ctx_.state.stNrItem));
    items.field(IDITOREVPROD).setValue(data::Value(std::string(codes::ItemNovo)));
    items.field(IDAPRPROENTR).setValue(data::Value(std::string(codes::Preparado)));
}

// Keeps the code, product and quantity the row had when its edit began. Vd_CdProduto compares the
// code to see a changed product, and quantityInOrder takes the old quantity out of the sum.
void ItemEntry::cdsItemOrcaEvenBeforeEdit() {
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    beforeEdit_ = Before{trimmedText(items.field(CDARVPROD)), trimmedText(items.field(CDPRODUTO)),
                         items.field(QTITEMORCEVE).asFloat()};
}

// ---- the current item

bool ItemEntry::isOrderItem() const {
    // The record set can hold rows of other sequences of the same order, so both number and
    // sequence must match the header. Checks and repricing use this to pass over rows that are not
    // part of the order shown.
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!items.active() || items.isEmpty() || !header.active() || header.isEmpty()) return false;
    return trimmedText(items.field(NRORCAEVENTO)) == trimmedText(header.field(NRORCAEVENTO)) &&
           trimmedText(items.field(NRSEQORCAEVE)) == trimmedText(header.field(NRSEQORCAEVE));
}

// A child order is told by its sequence alone: whatever differs from SeqPrincipal is a child, and
// only a child may hold quantities of zero or less.
bool ItemEntry::isChildOrder() const {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    return header.active() && !header.isEmpty() &&
           trimmedText(header.field(NRSEQORCAEVE)) != QLatin1String(codes::SeqPrincipal.data(), qsizetype(codes::SeqPrincipal.size()));
}

void ItemEntry::focusColumn(const char* field) {
    auto& ui = ctx_.ui;
    // The page comes to the front first, since a check may run while another page is shown.
    if (ctx_.window.pgcPadrao()->activePage() != ui.tshItens) ctx_.window.showPage(ui.tshItens);
    const QString name = QString::fromLatin1(field);
    // Inside a column exit that fails, the grid takes the clerk to this column.
    ui.dbgItemOrca->focusField(name);
}

// ---- product

void ItemEntry::Vd_CdProduto() {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    if (!items.editing()) return;
    auto& ui = ctx_.ui;
    // Remembered so that the catch below can tell whether a check moved the focus itself.
    QWidget* const focusBefore = QApplication::focusWidget();
    double cost = 0;
    try {
        const QString code = trimmedText(items.field(CDARVPROD));
        if (host::EmptyString(code)) ctx_.fail(nullptr, "PROD_N_INF");
        host::ValidEx(code, ctx_.services.DBPictObj(0));
        data::RecordSet& found = ctx_.cdsVdProduto;
        // The result stays in cdsVdProduto, where Vd_VrUnit later reads the base price from it.
        // The table is the code shown on the form, not the header's field.
        found.setData(ctx_.rdmEncomenda.GetVdProduto(code, ui.dbePrcBase->Text(), ctx_.today()).asPacket());
        if (found.isEmpty()) ctx_.fail(nullptr, "PROD_N_CAD");
        const QString product = trimmedText(found.field(CDPRODUTO));

        // Only a saved row being edited can have a changed product here, as a new row has no
        // earlier code to compare with.
        const bool changedProduct =
            items.state() == data::DataSetState::Edit && beforeEdit_ && beforeEdit_->cdArvProd != code;
        // The lead time is asked when the row carries no release yet, or when its product changed
        // and the old release no longer applies. It is asked before any field is written, so an
        // exception leaves the row's product data as it was.
        const bool leadTimeDue = trimmedText(items.field(CDOPLIBPRORE)).isEmpty() || changedProduct;
        const QString released = leadTimeDue ? leadTime_.confirmaPrazo(code, product) : QString();

        items.field(CDPRODUTO).setValue(found.field(CDPRODUTO).value());
        items.field(NMPRODUTO).setValue(found.field(NMPRODUTO).value());
        items.field(SGUNIDADE).setValue(found.field(SGUNIDADE).value());
        cost = Produto_Compra(ctx_.cdFilial(), product);
        items.field(VRCUSTOESTPROD).setValue(data::Value(cost));
        // The freight product takes its price from the neighbourhood's route. With no freight on
        // record the price is cleared instead of keeping that of an earlier product.
        if (product == parametro(ctx_, "CDPRODFRETE")) {
            const std::optional<double> freight = neighbourhoodFreight();
            items.field(VRITEMORCEVE).setValue(freight ? data::Value(*freight) : data::Value());
        }
        // An empty answer is written too, as null, so a release given for the previous product
        // does not survive the change.
        if (leadTimeDue) items.field(CDOPLIBPRORE).setValue(text(released));
    } catch (...) {
        // A check that took the focus to a field of the header leaves it there.
        QWidget* const focus = QApplication::focusWidget();
        // The code column gets the focus when it did not move, was lost or is still on the items
        // page.
        if (focus == focusBefore || !focus || ui.tshItens->isAncestorOf(focus)) focusColumn("CDARVPROD");
        throw;
    }
    // Stands outside the try because a price below the floor sends the focus to the price column,
    // which the catch above would move back to the code.
    Vd_VrUnit(cost);
}

// Refuses a unit price below the floor, which is the cost when the parameter IDORIGPRUNITORE is C
// and the base price otherwise. The base price comes from cdsVdProduto, so the row's own product
// must have been loaded there first. With no product loaded that floor is 0.
void ItemEntry::Vd_VrUnit(double cost) {
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    if (!items.editing()) return;
    const bool byCost = parametro(ctx_, "IDORIGPRUNITORE") == QLatin1String("C");
    const data::RecordSet& found = ctx_.cdsVdProduto;
    const double basePrice = found.active() && !found.isEmpty() ? found.field(VRITEPREBASE).asFloat() : 0.0;
    const double floor = host::RoundDec(byCost ? cost : basePrice, 2);
    // Both sides are rounded to 2 places, so a price equal to the floor passes: with a floor of
    // 10.00, 10.00 is accepted and 9.99 refused.
    if (host::RoundDec(items.field(VRITEMORCEVE).asFloat(), 2) >= floor) return;
    focusColumn("VRITEMORCEVE");
    ctx_.fail(nullptr, byCost ? "PROD_CUST_MENOR" : "PROD_PBASE_MENOR");
}

// Gives the cost of one unit, or 0 when the product has no purchase record. The conversion factor
// applies only when PRODCOMPRA is S: a cost of 2.50 with a factor of 12 gives 30.00, and without
// the S it stays 2.50.
double ItemEntry::Produto_Compra(const QString& branch, const QString& product) {
    data::RecordSet& purchase = ctx_.cdsProdutoCompra;
    purchase.setData(ctx_.rdmOrcaFesta.getProdutoCompra(branch, product).asPacket());
    if (purchase.isEmpty()) return 0;
    const double cost = purchase.field(VRCOMPCUSTO).asFloat();
    return trimmedText(purchase.field(PRODCOMPRA)) == QLatin1String("S") ? cost * purchase.field(VRFATOCONV).asFloat()
                                                                          : cost;
}

// Looks up the address as the form shows it now. No row and a null value both come back as
// nullopt, which callers must keep apart from a freight of 0.
std::optional<double> ItemEntry::neighbourhoodFreight() {
    auto& ui = ctx_.ui;
    data::RecordSet& freight = ctx_.cdsVrFreteBairro;
    freight.setData(ctx_.rdmEncomenda
                        .GetVrFreteBairro(ui.dbePais->Text(), ui.dbeEstado->Text(), ui.dbeCdMuni->Text(), ui.dbeCdBairro->Text())
                        .asPacket());
    if (freight.isEmpty() || freight.field(VRFRETEROTA).isNull()) return std::nullopt;
    return freight.field(VRFRETEROTA).asFloat();
}

// ---- quantity

double ItemEntry::quantityInOrder(const QString& product) {
    // Adds up what the whole order holds of a product: the server's sum, corrected by the unsent
    // changes in memory. Neither the query nor the matching below looks at the sequence, so parent
    // and child rows count together; that is what lets a child's negative quantity be weighed
    // against its parent.
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const QString headerBranch = trimmedText(header.field(CDFILIAL));
    const QString branch = headerBranch.isEmpty() ? ctx_.cdFilial() : headerBranch;
    const QString number = trimmedText(header.field(NRORCAEVENTO));
    data::RecordSet& saved = ctx_.cdsProdOrca;
    saved.setData(ctx_.rdmEncomenda.GetProdOrca(branch, number, product).asPacket());
    double held = saved.isEmpty() ? 0.0 : saved.field(QTITEMORCEVE).asFloat();

    // The rows in memory whose changes are not sent yet move that sum to what they hold now.
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    if (items.changeCount() > 0) {
        const data::Delta log = items.delta();
        const data::RowLayout& layout = *log.layout;
        const auto column = [&layout](const char* name) { return static_cast<std::size_t>(layout.indexOf(name)); };
        const std::size_t fBranch = column("CDFILIAL"), fNumber = column("NRORCAEVENTO"), fProduct = column("CDPRODUTO"),
                          fQuantity = column("QTITEMORCEVE");
        const auto same = [&layout](const data::Row& row, std::size_t field, const QString& value) {
            return QString::fromStdString(std::string(data::text_util::trimmed(row.text(layout, field)))) == value;
        };
        // Old and new content are tested separately, so a row whose product was changed leaves the
        // sum of the old product and joins that of the new one.
        const auto quantityOf = [&](const data::Row& row) {
            const bool counts = same(row, fBranch, branch) && same(row, fNumber, number) && same(row, fProduct, product);
            return counts ? row.value(layout, fQuantity).toDouble() : 0.0;
        };
        // An insert only adds, a delete only subtracts, an edit does both. With 10 on the server,
        // a row changed from 4 to 6 gives 10 + 6 - 4 = 12, and deleting a row of 3 then gives 9.
        for (const data::Change& change : log.changes) {
            if (change.op != data::ChangeOp::Delete) held += quantityOf(change.row);
            if (change.op != data::ChangeOp::Insert) held -= quantityOf(change.old);
        }
    }
    // The item being edited counts with what is typed now, not with what it held before.
    if (items.state() == data::DataSetState::Edit && beforeEdit_ && beforeEdit_->cdProduto == product)
        held -= beforeEdit_->quantity;
    return held;
}

// An empty quantity passes while the clerk moves through the grid and fails only when the caller
// requires one. Positive values need no lookup; zero or less is refused outright on the main order
// and weighed against the order's total on a child.
void ItemEntry::Vd_Quantidade(bool required) {
    if (!isOrderItem()) return;
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const data::Field& quantity = items.field(QTITEMORCEVE);
    try {
        if (quantity.isNull()) {
            if (required) ctx_.fail(nullptr, "QT_NULO");
            return;
        }
        const double typed = quantity.asFloat();
        if (typed > 0) return;
        if (!isChildOrder()) ctx_.fail(nullptr, "QTITEM");
        const double held = quantityInOrder(trimmedText(items.field(CDPRODUTO)));
        // The typed value is negative or zero, so it is added: with 10 held, -10 leaves 0 and
        // passes, while -11 would leave -1 and brings the message.
        if (held + typed < 0)
            host::MensErro(host::formatText(ctx_.Msg("QTITEM_NEGA"), {QString::fromStdString(data::formatNumber(held)),
                                                                      QString::fromStdString(quantity.displayText())}),
                           true);
    } catch (...) {
        focusColumn("QTITEMORCEVE");
        throw;
    }
}

// ---- the grid

void ItemEntry::dbgItemOrcaColExit() {
    // The selected field is still the column being left when this runs, so it picks the check.
    const QString field = ctx_.ui.dbgItemOrca->selectedField();
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    if (field == QLatin1String("CDARVPROD")) Vd_CdProduto();
    if (field == QLatin1String("QTITEMORCEVE")) Vd_Quantidade(false);
    if (field == QLatin1String("VRDESCITOREV") && items.active() && !items.isEmpty() &&
        items.field(VRDESCITOREV).asFloat() < 0) {
        focusColumn("VRDESCITOREV");
        ctx_.fail(nullptr, "DESC_NEGAT");
    }
    if (field == QLatin1String("VRACREITOREV") && items.active() && !items.isEmpty() &&
        items.field(VRACREITOREV).asFloat() < 0) {
        focusColumn("VRACREITOREV");
        ctx_.fail(nullptr, "ACRE_NEGAT");
    }
}

// A key is swallowed by setting it to a null QChar. Columns outside the numeric list pass
// unfiltered.
void ItemEntry::dbgItemOrcaKeyPress(QChar& key) {
    const host::DBGrid& grid = *ctx_.ui.dbgItemOrca;
    const QString field = grid.selectedField();
    bool numeric = false;
    for (const char* name : numericColumns) numeric = numeric || field == QLatin1String(name);
    if (!numeric) return;
    // A number's keys only: digits, its comma and, where it may be, a minus.
    if (!key.isDigit() && key != QLatin1Char(',') && key != QLatin1Char('-')) key = QChar();
    // A child order may reduce what its parent holds: its quantity may start with a minus.
    if (key == QLatin1Char('-')) {
        const bool reduction = field == QLatin1String("QTITEMORCEVE") && isChildOrder() &&
                               host::GridText(grid, field, 1).isEmpty();
        if (!reduction) key = QChar();
    }
    if (!key.isNull()) Vd_Virgula(grid, field, key);
}

void ItemEntry::Vd_Virgula(const host::DBGrid& grid, const QString& fieldName, QChar& key) const {
    if (grid.selectedField().compare(fieldName, Qt::CaseInsensitive) != 0) return;
    // A comma needs something before it and may appear once: it is refused in an empty cell and in
    // one showing 1,5.
    if (key == QLatin1Char(',')) {
        const QString whole = host::GridText(grid, fieldName, 0);
        if (whole.isEmpty() || whole.contains(QLatin1Char(','))) {
            key = QChar();
            return;
        }
    }
    if (!key.isDigit()) return;
    // Tests the number as it would read with the new digit: 999999999 is accepted, and a further 0
    // after it is dropped. Text that does not parse lets the digit through.
    const std::optional<double> value = data::parseNumber((host::GridText(grid, fieldName, 1) + key).toStdString());
    if (value && *value > 999999999) key = QChar();
}

void ItemEntry::dbgItemOrcaEditButtonClick() {
    auto& ui = ctx_.ui;
    qryProduto_.Close();
    qryProduto_.ParamByName(QStringLiteral("P_CDPRECOBASE")) = ui.dbePrcBase->Text();
    qryProduto_.ParamByName(QStringLiteral("P_DTINIVALIPB")).setAsDate(ctx_.today());
    qryProduto_.Open();
    // An empty list only shows a message, and a search closed without a choice returns below; both
    // happen before the row is put into edit, so it stays unchanged.
    if (qryProduto_.IsEmpty()) {
        host::MensErro(host::hostMessages().Msg(QStringLiteral("PESQ_VAZIA")), false);
        return;
    }
    if (!host::Pesquisar(qryProduto_, ctx_.Msg("PRODUTO"), false, true, &ctx_.window)) return;

    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    // Must come before the picked values are written: starting the edit records the old code, by
    // which the column's exit then sees that the product changed and asks for the lead time.
    if (!items.editing()) items.edit();
    const auto picked = [this](const char* name) { return qryProduto_.FieldByName(QString::fromLatin1(name)).value(); };
    for (const char* name : {"CDARVPROD", "CDPRODUTO", "NMPRODUTO", "SGUNIDADE"}) items.field(name).setValue(picked(name));
    const double cost = Produto_Compra(ctx_.cdFilial(), trimmedText(items.field(CDPRODUTO)));
    items.field(VRCUSTOESTPROD).setValue(data::Value(cost));
    const bool byCost = parametro(ctx_, "IDORIGPRUNITORE") == QLatin1String("C");
    // Proposes as price the very value Vd_VrUnit uses as floor, cost or base price, so an
    // unchanged proposal is not refused as too low.
    items.field(VRITEMORCEVE).setValue(byCost ? data::Value(cost) : picked("VRITEPREBASE"));
    // The code's open cell shows the product picked, so that leaving it keeps that code.
    host::DBGrid& grid = *ui.dbgItemOrca;
    if (QLineEdit* editor = grid.cellEditor(); editor && grid.selectedField() == QLatin1String("CDARVPROD"))
        editor->setText(trimmedText(items.field(CDARVPROD)));
}

void ItemEntry::dtsItemOrcaEvenStateChange() {
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    host::DBGrid& grid = *ctx_.ui.dbgItemOrca;
    const int code = host::IndiceCol(grid, QStringLiteral("CDARVPROD"));
    // The search button of the code column shows only while a row is being edited; the column may
    // be absent, hence the index check.
    if (code >= 0) grid.column(code).ellipsis = items.editing();
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    // Working on an item opens the header too, which the base price steps need, as they do nothing
    // unless it is being edited. A header already in insert or edit is left alone. Habilita
    // follows so that the screen reflects the new state.
    if (items.editing() && header.state() == data::DataSetState::Browse) header.edit();
    screenState_.Habilita();
}

}  // namespace ore00200
