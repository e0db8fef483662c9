#include "base_price.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_filtro.h"
#include "order_window/items/item_entry.h"
#include "order_window/items/item_fields.h"
#include "order_window/items/item_totals.h"
#include "order_window/shell/key_filters.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "host/consiste.h"
#include "host/controls/busyindicator.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/plugin.h"
#include "layouts/field_names.h"

#include <QApplication>
#include <QTimer>

#include <map>
#include <utility>

namespace ore00200 {

using namespace layouts::names;

namespace {

/// Holds back the item chain (numbering, defaults, posting rules, total) while it lives.
class DetachedItemHandlers {
public:
    // std::exchange takes each handler and leaves null in one step. beforeEdit is not held back,
    // so an edit made meanwhile would still reach it.
    explicit DetachedItemHandlers(data::RecordSet& items)
        : items_(items),
          beforeInsert_(std::exchange(items.beforeInsert, nullptr)),
          afterInsert_(std::exchange(items.afterInsert, nullptr)),
          beforePost_(std::exchange(items.beforePost, nullptr)),
          afterPost_(std::exchange(items.afterPost, nullptr)) {}
    // Running in the destructor puts the handlers back even when a field or the post throws.
    // Without that, later rows would get no number, defaults or checks.
    ~DetachedItemHandlers() {
        items_.beforeInsert = std::move(beforeInsert_);
        items_.afterInsert = std::move(afterInsert_);
        items_.beforePost = std::move(beforePost_);
        items_.afterPost = std::move(afterPost_);
    }
    // A copy would put the handlers back when the first of the two objects ends, while the other
    // still counts on them being off.
    DetachedItemHandlers(const DetachedItemHandlers&) = delete;
    DetachedItemHandlers& operator=(const DetachedItemHandlers&) = delete;

private:
    data::RecordSet& items_;
    data::RecordSet::Event beforeInsert_, afterInsert_, beforePost_, afterPost_;
};

/// The grid does not follow the item record set while this lives; it is laid out once at the end.
class SuspendedDisplay {
public:
    // The pair disableControls and enableControls is bound to the scope, so a row that fails in
    // the middle of a walk still gives the grid its display back.
    explicit SuspendedDisplay(data::RecordSet& rows) : rows_(rows) { rows_.disableControls(); }
    ~SuspendedDisplay() { rows_.enableControls(); }
    SuspendedDisplay(const SuspendedDisplay&) = delete;
    SuspendedDisplay& operator=(const SuspendedDisplay&) = delete;

private:
    data::RecordSet& rows_;
};

}  // namespace

BasePrice::BasePrice(EncomendaContext& context, ItemEntry& entry, ScreenState& screenState)
    : QObject(&context.window),
      ctx_(context),
      entry_(entry),
      screenState_(screenState),
      qryPrecoBase_(context.services.suite(), QStringLiteral("ORE00200.qryPrecoBase")),
      qryVd_PrcBase_(context.services.suite(), QStringLiteral("ORE00200.qryVd_PrcBase"), {QStringLiteral("P_CDPRECOBASE")}),
      qryProdFrete_(context.services.suite(), QStringLiteral("ORE00200.qryProdFrete"), {QStringLiteral("P_CDPRODUTO")}) {
    const data::FieldDefs tables = {data::textField("CDPRECOBASE", 2, "Código"), data::textField("DSPRECOBASE", 30, "Nome")};
    qryPrecoBase_.recordSet().setFieldDefs(tables);
    qryVd_PrcBase_.recordSet().setFieldDefs(tables);
    qryProdFrete_.recordSet().setFieldDefs({data::textField("NMPRODUTO", 50), data::textField("CDPRODUTO", 10),
                                            data::textField("CDARVPROD", 20), data::textField("SGUNIDADE", 10)});

    auto& ui = ctx_.ui;
    Vd_Numericos(ui.dbePrcBase);
    // dbePrcBaseEnter: the code as it was, to tell on leaving whether it changed.
    host::connectGuarded(ui.dbePrcBase, &host::BoundLineEdit::enter, this, [this] { ctx_.state.stPrecoBase = shortText(ctx_.ui.dbePrcBase->Text()); });
    // dbePrcBaseChange: a code being typed has no description yet.
    host::connectGuarded(ui.dbePrcBase, &QLineEdit::textEdited, this, [this] {
        data::RecordSet& header = ctx_.cdsOrcaEvento;
        if (header.editing())
            header.field(DSPRECOBASE).clear();
        else
            ctx_.ui.edtPrcBase->clear();
    });
    // The exit validator runs inside the control's exit: a failure returns the focus to it.
    connect(ui.dbePrcBase, &host::BoundLineEdit::exit, this, [this] { dbePrcBaseExit(); });
    ui.btnPrcBase->setLookup(&qryPrecoBase_);
    connect(ui.btnPrcBase, &host::BtnPesquisa::afterPesq, this, [this] { btnPrcBaseAfterPesq(); });
    // panItemPrecoExit: the focus moved from the price panel to another control of the window
    // (heard once the focus has settled: a code that failed its check takes the focus back).
    host::connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        QWidget* panel = ctx_.ui.panItemPreco;
        if (!from || !to || !panel->isAncestorOf(from) || panel->isAncestorOf(to) || !ctx_.window.isAncestorOf(to)) return;
        panItemPrecoExit();
    });
}

BasePrice::~BasePrice() = default;

void BasePrice::Vd_PrecoBase(bool required) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!header.editing()) return;
    auto& ui = ctx_.ui;
    try {
        const QString typed = ui.dbePrcBase->Text();
        const QString code = host::Ajusta(typed, 2);
        header.field(CDPRECOBASE).setValue(code.isEmpty() ? data::Value() : data::Value(code.toStdString()));
        if (required && typed.isEmpty()) ctx_.fail(nullptr, "Pre_Inf");
        if (typed.isEmpty()) return;
        qryVd_PrcBase_.Close();
        qryVd_PrcBase_.ParamByName(QStringLiteral("P_CDPRECOBASE")) = trimmedText(header.field(CDPRECOBASE));
        qryVd_PrcBase_.Open();
        if (qryVd_PrcBase_.IsEmpty()) ctx_.fail(nullptr, "Prc_Nao_Cad");
        header.field(DSPRECOBASE).setValue(qryVd_PrcBase_.FieldByName(QStringLiteral("DSPRECOBASE")).value());
        header.field(CDPRECOBASE).setValue(qryVd_PrcBase_.FieldByName(QStringLiteral("CDPRECOBASE")).value());
    } catch (...) {
        ctx_.window.focusControl(ui.dbePrcBase);
        throw;
    }
}

void BasePrice::dbePrcBaseExit() {
    Vd_PrecoBase(true);
    // The remembered text is padded like the stored code before they are compared. A one-digit
    // code left as it was therefore equals its two-digit form in the header and reprices nothing.
    repricesFrom(host::Ajusta(ctx_.state.stPrecoBase, 2));
}

void BasePrice::btnPrcBaseAfterPesq() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (header.state() == data::DataSetState::Browse) header.edit();
    const QString before = trimmedText(header.field(CDPRECOBASE));
    header.field(CDPRECOBASE).setValue(qryPrecoBase_.FieldByName(QStringLiteral("CDPRECOBASE")).value());
    header.field(DSPRECOBASE).setValue(qryPrecoBase_.FieldByName(QStringLiteral("DSPRECOBASE")).value());
    // A table picked in the search prices the order as a typed one does.
    repricesFrom(before);
}

void BasePrice::repricesFrom(const QString& before) {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const QString now = trimmedText(header.field(CDPRECOBASE));
    if (!header.editing() || now == before) return;
    ctx_.state.stPrecoBase = shortText(now);
    reprecifica();
}

void BasePrice::reprecifica() {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const QString table = trimmedText(header.field(CDPRECOBASE));
    // A new row nothing was typed into is no row; a row being typed is repriced with the others.
    if (isUntouchedNewItem(items)) items.cancel();

    // The new value of each product of the order: the server's for the saved rows, and the
    // table's value of today for a product that only rows not saved yet carry (0: none).
    std::map<QString, double> prices;
    {
        host::BusyGuard busy(ctx_.services.mainWindow(), 6);
        data::RecordSet& saved = ctx_.cdsItemPrecoBase;
        saved.setData(ctx_.rdmEncomenda
                          .GetPrecoBase(ctx_.cdFilial(), trimmedText(header.field(NRORCAEVENTO)),
                                        trimmedText(header.field(NRSEQORCAEVE)), table, ctx_.today())
                          .asPacket());
        for (int row = 0, rows = saved.recordCount(); row < rows; ++row) {
            prices.emplace(trimmedAt(saved, row, "CDPRODUTO").toUpper(), saved.valueAt(row, saved.field(VRITEMORCEVE).index()).toDouble());
        }
        data::RecordSet& zero = ctx_.cdsPrecoZero;
        if (!zero.active()) zero.createDataSet();
        zero.emptyDataSet();
        const QString number = trimmedText(header.field(NRORCAEVENTO));
        const QString sequence = trimmedText(header.field(NRSEQORCAEVE));
        for (int row = 0, rows = items.recordCount(); row < rows; ++row) {
            const auto cell = [&](const char* field) { return trimmedAt(items, row, field); };
            if (cell("NRORCAEVENTO") != number || cell("NRSEQORCAEVE") != sequence) continue;
            const QString product = cell("CDPRODUTO").toUpper();
            auto price = prices.find(product);
            if (price == prices.end()) {
                data::RecordSet& found = ctx_.cdsVdProduto;
                found.setData(ctx_.rdmEncomenda.GetVdProduto(cell("CDARVPROD"), table, ctx_.today()).asPacket());
                price = prices.emplace(product, found.isEmpty() ? 0.0 : found.field(VRITEPREBASE).asFloat()).first;
            }
            if (price->second != 0) continue;
            zero.append();
            zero.field(CDARVPROD).setValue(data::Value(cell("CDARVPROD").toStdString()));
            zero.field(NMPRODUTO).setValue(data::Value(cell("NMPRODUTO").toStdString()));
            zero.post();
        }
    }
    if (!ctx_.cdsPrecoZero.isEmpty())
        ctx_.services.LoadBPL(QStringLiteral("ORE00610"), {host::moduleRef(&ctx_.cdsPrecoZero), ctx_.Msg("PRECO_ZERO")});
    ctx_.cdsPrecoZero.emptyDataSet();

    // Each row goes through the whole item chain at its new value, the row being typed first with
    // what was typed; a row that fails stops the walk being edited, the rows before it keep their
    // new values. The total follows the rows shown however the walk ends.
    const auto reprice = [&] {
        if (!entry_.isOrderItem()) return;
        const auto price = prices.find(trimmedText(items.field(CDPRODUTO)).toUpper());
        if (!items.editing()) items.edit();
        items.field(VRITEMORCEVE).setValue(data::Value(price == prices.end() ? 0.0 : price->second));
        items.post();
    };
    try {
        host::BusyGuard busy(ctx_.services.mainWindow(), 6);
        SuspendedDisplay suspended(items);
        const int typed = items.editing() ? items.recNo() : -1;
        if (typed >= 0) reprice();
        for (items.first(); !items.eof(); items.next())
            if (items.recNo() != typed) reprice();
    } catch (...) {
        Vd_TotalItens(ctx_);
        screenState_.Habilita();
        throw;
    }
    Vd_TotalItens(ctx_);
    screenState_.Habilita();
}

void BasePrice::panItemPrecoExit() {
    auto& ui = ctx_.ui;
    std::optional<double> freight;
    {
        host::BusyGuard busy(ctx_.services.mainWindow(), 6);
        freight = entry_.neighbourhoodFreight();
    }
    const data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const bool noItem = items.active() && (items.isEmpty() || (items.recordCount() == 1 && isUntouchedNewItem(items)));
    if (ui.cbbTpEntrega->currentIndex() != codes::tipoEntregaPosicao(codes::EntregaCliente) || ui.dbeCdBairro->Text().isEmpty() ||
        !ctx_.cdsOrcaEvento.editing() || !noItem || !freight)
        return;
    insereFrete(*freight);
}

void BasePrice::insereFrete(double freight) {
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    host::BusyGuard busy(ctx_.services.mainWindow(), 6);
    qryProdFrete_.Close();
    qryProdFrete_.ParamByName(QStringLiteral("P_CDPRODUTO")) = parametro(ctx_, "CDPRODFRETE");
    qryProdFrete_.Open();
    if (qryProdFrete_.IsEmpty()) return;
    {
        SuspendedDisplay suspended(items);
        DetachedItemHandlers detached(items);
        if (items.state() == data::DataSetState::Browse) items.insert();
        const auto product = [this](const char* field) { return qryProdFrete_.FieldByName(QString::fromLatin1(field)).value(); };
        items.field(CDFILIAL).setValue(data::Value(ctx_.cdFilial().toStdString()));
        items.field(NRORCAEVENTO).setValue(header.field(NRORCAEVENTO).value());
        items.field(NRSEQORCAEVE).setValue(header.field(NRSEQORCAEVE).value());
        items.field(NRITEMORCEVE).setValue(data::Value(std::string("0000000001")));
        for (const char* field : {"CDPRODUTO", "CDARVPROD", "NMPRODUTO", "SGUNIDADE"}) items.field(field).setValue(product(field));
        items.field(QTITEMORCEVE).setValue(data::Value(1.0));
        items.field(VRITEMORCEVE).setValue(data::Value(freight));
        items.field(IDITOREVPROD).setValue(data::Value(std::string(codes::ItemNovo)));
        items.field(IDAPRPROENTR).setValue(data::Value(std::string(codes::Preparado)));
        items.post();
    }
    // The freight row is part of the total the page shows.
    Vd_TotalItens(ctx_);
    screenState_.Habilita();
}

}  // namespace ore00200
