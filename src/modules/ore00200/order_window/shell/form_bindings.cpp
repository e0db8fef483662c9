/*
 * Connects the form's controls to their data sources, colours the edits and lays out the grids.
 * Binding and colouring are both driven by dynamic properties: the code walks the widgets below a
 * root and skips those without the property. The recorded colour is more than looks, since the
 * display-only test reads the same property. The grids are set up from column definitions and then
 * widened to fit measured texts, so the definitions have to be in place before the measuring.
 */
#include "form_bindings.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"

#include "ui_cli_ore00200.h"

#include "data/number_format.h"
#include "host/controls/bound_line_edit.h"
#include "host/controls/datasource.h"
#include "host/controls/dbcheckbox.h"
#include "host/controls/dbcombobox.h"
#include "host/controls/dbgrid.h"
#include "host/controls/dbmemo.h"
#include "host/controls/dbradiogroup.h"
#include "host/controls/dbrichmemo.h"
#include "host/controls/spinedit.h"
#include "host/messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace ore00200 {

namespace {

// Both names must match the form's property names exactly: a widget whose property is spelt
// otherwise reads as having none and is skipped without a message.
constexpr const char* dataLinkProperty = "dataLink";
constexpr const char* colourProperty = "fieldColour";

// A new data source needs its line here before the form can name it; an unlisted name gives null
// and stops a debug build in bindControls.
host::DataSource* sourceNamed(const QString& name, const EncomendaContext& context) {
    if (name == QLatin1String("dtsPadrao")) return context.dtsPadrao;
    if (name == QLatin1String("dtsItemOrcaEven")) return context.dtsItemOrcaEven;
    if (name == QLatin1String("dtsObsExtOrcaEv")) return context.dtsObsExtOrcaEv;
    if (name == QLatin1String("dtsObsInt")) return context.dtsObsInt;
    if (name == QLatin1String("dtsPrazoPgto")) return context.dtsPrazoPgto;
    if (name == QLatin1String("dtsEndeNovoClie")) return context.dtsEndeNovoClie;
    if (name == QLatin1String("dtsInteclieOrev")) return context.dtsInteclieOrev;
    return nullptr;
}

/// The bound controls share no base class: each kind is told its source the same way.
template <class Control>
bool bindAs(QWidget* widget, host::DataSource* source) {
    // The cast yields null for a widget of another kind, so false means "try the next kind", not a
    // failed binding.
    if (auto* control = qobject_cast<Control*>(widget)) {
        control->setDataSource(source);
        return true;
    }
    return false;
}

// Reads the application palette at each call instead of keeping colours, so applying the recorded
// colours again after a palette change gives the new shades. A name that is neither role falls
// back to the plain input colour.
QColor colourOf(const QString& name) {
    const QPalette palette = QApplication::palette();
    if (name == QLatin1String(CorObrigatoria)) return palette.color(QPalette::ToolTipBase);
    if (name == QLatin1String(CorSomenteLeitura)) return palette.color(QPalette::Button);
    return palette.color(QPalette::Base);
}

// A string_view need not end in a null character, so the size is passed along with the pointer.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

void bindControls(QWidget* root, const EncomendaContext& context) {
    // The search goes down through all levels but leaves out the root itself, so a property set on
    // the root has no effect.
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QVariant name = widget->property(dataLinkProperty);
        if (!name.isValid()) continue;
        host::DataSource* source = sourceNamed(name.toString(), context);
        Q_ASSERT_X(source, "bindControls", "the form names an unknown data source");
        // The chain stops at the first kind that fits. A control of a new kind must be added here;
        // otherwise it carries the property but stays unbound.
        bindAs<host::BoundLineEdit>(widget, source) || bindAs<host::DBMemo>(widget, source) ||
            bindAs<host::DBRichMemo>(widget, source) || bindAs<host::DBCheckBox>(widget, source) ||
            bindAs<host::DBRadioGroup>(widget, source) || bindAs<host::DBComboBox>(widget, source) ||
            bindAs<host::SpinEdit>(widget, source) || bindAs<host::DBGrid>(widget, source);
    }
}

// The name is recorded as well as applied because the palette alone could not tell the role later:
// two roles may share a shade in some themes.
void setFieldColour(QWidget* edit, const char* colour) {
    edit->setProperty(colourProperty, QString::fromLatin1(colour));
    QPalette palette = edit->palette();
    // Only the background role changes; the edit's other colours stay as they were.
    palette.setColor(QPalette::Base, colourOf(QString::fromLatin1(colour)));
    edit->setPalette(palette);
}

void applyFieldColours(QWidget* root) {
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QVariant colour = widget->property(colourProperty);
        // The temporary byte array lives until the call returns, long enough because
        // setFieldColour copies the name into a QString.
        if (colour.isValid()) setFieldColour(widget, colour.toString().toLatin1().constData());
    }
}

// An edit without the property gives an empty text here and so counts as a normal input.
bool isDisplayOnly(const QWidget* edit) {
    return edit->property(colourProperty).toString() == QLatin1String(CorSomenteLeitura);
}

namespace {

/// Widens each column of `grid` to show its title and the widest of `samples` (per column, may
/// be empty) in the grid's font: the given widths were measured for a narrower font.
void fitColumns(host::DBGrid* grid, const std::vector<QStringList>& samples = {}) {
    // Titles and cells are measured separately, as the header may use another font than the body.
    const QFontMetrics body(grid->font());
    const QFontMetrics title(grid->horizontalHeader()->font());
    constexpr int margin = 14;
    for (int column = 0, count = grid->columnCount(); column < count; ++column) {
        // The title sets the minimum. A title 60 pixels wide asks for 74, and longer samples can
        // only raise that.
        int wanted = title.horizontalAdvance(grid->model()->headerData(column, Qt::Horizontal).toString()) + margin;
        // A pick list's cell opens a drop-down: its arrow takes room beside the text.
        const int arrow = grid->column(column).pickList.isEmpty() ? 0 : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The sample list may be shorter than the column list: the columns beyond its end are
        // fitted to their titles alone.
        if (column < static_cast<int>(samples.size()))
            for (const QString& text : samples[static_cast<std::size_t>(column)])
                wanted = std::max(wanted, body.horizontalAdvance(text) + margin + arrow);
        // The grid lays its columns out again from their definitions whenever its data change.
        if (grid->columnWidth(column) < wanted) grid->column(column).width = wanted;
    }
    // The new widths stand only in the column definitions until this call makes the grid lay
    // itself out from them.
    grid->refreshColumns();
}

}  // namespace

// For each grid the columns are set first and fitted afterwards. Samples are matched to columns by
// position, not by field name, so inserting or moving a column means moving its sample as well.
void setupGrids(EncomendaContext& context) {
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    context.window.dbgPadrao()->setColumns({
        {QStringLiteral("NRORCAEVENTO"), QStringLiteral("Nr. Encomenda"), -1, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("NRSEQORCAEVE"), QStringLiteral("Seq."), -1, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("NMCLIENTE"), QStringLiteral("Cliente"), -1, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("DTHRENTROREV"), QStringLiteral("Data da Entrega"), -1, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("IDENDENTOREV"), QStringLiteral("Tipo da Entrega"), -1, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("IDSITUORCEVE"), QStringLiteral("Situação"), -1, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
    });
    context.window.dbgPadrao()->setReadOnly(true);
    // The list's codes show as their texts: room for the longest of them.
    QStringList situacoes, tiposEntrega;
    // The texts are measured rather than the codes, so the message source has to be usable by the
    // time this runs.
    for (auto code : codes::situacoes) situacoes << context.msgPadrao().Msg(qtext(code));
    // The combo box must already hold its entries here; with none, the delivery type column gets
    // only its title's width.
    for (int position = 0; position < context.ui.cbbTpEntrega->count(); ++position)
        tiposEntrega << context.ui.cbbTpEntrega->itemText(position);
    // A fixed valid date, so both results can be dereferenced. Day, month, hour and minute all
    // have two digits, which keeps the sample from being shorter than a real moment.
    const auto moment = data::DateTime::fromParts(*data::Date::fromYmd(2000, 12, 28), 23, 58);
    const QString entrega = QString::fromStdString(data::formatDateTime(*moment));
    // Ten zeros make room for a ten-digit order number. The empty lists leave the sequence and
    // client columns at their title's width or more.
    fitColumns(context.window.dbgPadrao(), {{QStringLiteral("0000000000")}, {}, {}, {entrega}, tiposEntrega, situacoes});

    QStringList apresentacoes;
    // Used twice below: as the choices of the last item column and as the samples for its width.
    for (auto code : codes::apresentacoesPickList) apresentacoes << context.msgPadrao().Msg(qtext(code));
    context.ui.dbgItemOrca->setColumns({
        {QStringLiteral("CDARVPROD"), QStringLiteral("Código"), 105, Qt::AlignLeft | Qt::AlignVCenter, false, {}, false},
        {QStringLiteral("NMPRODUTO"), QStringLiteral("Nome do Produto"), 250, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("QTITEMORCEVE"), QStringLiteral("Qtde"), 70, right, false, {}, false},
        {QStringLiteral("SGUNIDADE"), QStringLiteral("Un."), 30, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("VRITEMORCEVE"), QStringLiteral("Preço Unitário"), 74, right, false, {}, false},
        {QStringLiteral("VRDESCITOREV"), QString(), -1, right, false, {}, false},
        {QStringLiteral("VRACREITOREV"), QString(), -1, right, false, {}, false},
        {QStringLiteral("VRTOTALITEM"), QStringLiteral("Vr. Total"), 70, Qt::AlignLeft | Qt::AlignVCenter, true, {}, false},
        {QStringLiteral("IDAPRPROENTR"), QStringLiteral("Apresentação"), 75, Qt::AlignLeft | Qt::AlignVCenter, false, apresentacoes, false},
    });

    // Eight empty lists lead to the ninth column, the one with the pick list. If its longest text
    // takes 90 pixels and the arrow 16, it wants 90 + 14 + 16 = 120 and grows from 75 to 120.
    fitColumns(context.ui.dbgItemOrca, {{}, {}, {}, {}, {}, {}, {}, {}, apresentacoes});

    context.ui.dbgPrazoPgClie->setColumns({
        {QStringLiteral("QTDIASPGTOREV"), QString(), -1, Qt::AlignLeft | Qt::AlignVCenter, false, {}, false},
        {QStringLiteral("VRPERCPGTOREV"), QString(), -1, Qt::AlignLeft | Qt::AlignVCenter, false, {}, false},
    });
    context.ui.dbgPrazoPgClie->confirmDelete = false;
    fitColumns(context.ui.dbgPrazoPgClie);

    context.ui.dbgObsInt->setColumns({
        {QStringLiteral("CDDEPTO"), QString(), -1, Qt::AlignLeft | Qt::AlignVCenter, false, {}, true},
        {QStringLiteral("NMDEPTO"), QString(), -1, Qt::AlignLeft | Qt::AlignVCenter, false, {}, false},
    });
    fitColumns(context.ui.dbgObsInt);
}

}  // namespace ore00200
