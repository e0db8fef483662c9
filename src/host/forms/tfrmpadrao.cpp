/*
 * Builds the common frame of a record-set screen and routes its commands to the record set behind
 * one data source. A toolbar button and its menu item share one virtual command, which changes the
 * record set or brings a page forward; the data source's signals then come back here to recompute
 * which commands are usable. Commands check their own preconditions and leave by throwing
 * AbortError, which the guarded connections turn into a message. Questions, saving and printing go
 * through dialogs opened from the commands, and closing the window passes through the same guarded
 * path.
 */
#include "host/forms/tfrmpadrao.h"

#include "ui_tfrmpadrao.h"

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"
#include "host/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>

namespace host {

namespace {

// The base screen's general catalogue.
const char* const generalCatalogue = R"(Excl|Confirma a exclusão do registro?
ExclNome|Confirma a exclusão de "%s"?
Canc|Deseja cancelar as alterações?
Fech|Existem alterações não confirmadas. Deseja fechar a tela e perdê-las?
Vazio|Não há registro selecionado.
Inativo|Não há dados carregados nesta tela.
Relatorio|Relação
)";

}  // namespace

// The widget and action pointers here are plain references into Qt's parent tree: the screen's
// children own themselves through their parents, and this struct deletes none of them.
struct TfrmPadrao::Private {
    Ui::TfrmPadrao ui;
    DataSource* dts = nullptr;
    TMessages msgPadrao;
    // Each screen gets its own copy of the catalogue, parsed from the text above.
    TMessages msgGeral{QString::fromUtf8(generalCatalogue)};
    int screenButtons = 0;  ///< buttons the screen added after the base ones
    QAction* mnuExportar = nullptr;
    QMenu* mnuListaDados = nullptr;
};

// The order matters: buildFrame creates the widgets and the data source the other steps use, and
// buildExport must make mnuExportar before habilitaExportar or a record-set signal touches it.
// Virtual calls made from here reach the base versions, because the derived screen is not
// constructed yet; a screen with its own enabling rule has to run it again from its own
// constructor.
TfrmPadrao::TfrmPadrao(HostServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services), d_(std::make_unique<Private>())
{
    buildFrame();
    buildExport();
    connectCommands();
    followRecordSet();
    keepFocus();
    habilitaComandos();
    habilitaExportar();
    // A field focused from code (after a message, by a check that failed) is scrolled into
    // view as Tab does, so the clerk sees where the focus went.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The signal is application-wide, so each open screen hears every focus move and must pick
        // out its own widgets.
        if (now && isAncestorOf(now))
            scrollIntoView(now);
    });
}

// Climbs from the field's parent up to the screen, so nested areas scroll from the innermost
// outwards. The test on area->widget() leaves out widgets that sit in an area without being part
// of its scrolled content, such as its scroll bars.
void TfrmPadrao::scrollIntoView(QWidget* field)
{
    for (QWidget* above = field->parentWidget(); above && above != this; above = above->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(above); area && area->widget() && area->widget()->isAncestorOf(field))
            area->ensureWidgetVisible(field);
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
TfrmPadrao::~TfrmPadrao() = default;

DataSource* TfrmPadrao::dtsPadrao() const { return d_->dts; }
TMessages& TfrmPadrao::msgPadrao() const { return d_->msgPadrao; }
TMessages& TfrmPadrao::msgGeral() const { return d_->msgGeral; }
data::RecordSet* TfrmPadrao::recordSetPadrao() const { return d_->dts->dataSet(); }

QMenu* TfrmPadrao::mnuOperacao() const { return d_->ui.mnuOperacao; }
QMenu* TfrmPadrao::mnuManutencao() const { return d_->ui.mnuManutencao; }
QAction* TfrmPadrao::mnuFolhaDados() const { return d_->ui.mnuFolhaDados; }
QAction* TfrmPadrao::mnuFormulario() const { return d_->ui.mnuFormulario; }
QAction* TfrmPadrao::mnuIncluir() const { return d_->ui.mnuIncluir; }
QAction* TfrmPadrao::mnuAlterar() const { return d_->ui.mnuAlterar; }
QAction* TfrmPadrao::mnuExcluir() const { return d_->ui.mnuExcluir; }
QAction* TfrmPadrao::mnuConfirmar() const { return d_->ui.mnuConfirmar; }
QAction* TfrmPadrao::mnuCancelar() const { return d_->ui.mnuCancelar; }
QAction* TfrmPadrao::mnuVerificar() const { return d_->ui.mnuVerificar; }
QAction* TfrmPadrao::mnuImprimir() const { return d_->ui.mnuImprimir; }
QAction* TfrmPadrao::mnuExportar() const { return d_->mnuExportar; }
QAction* TfrmPadrao::mnuSair() const { return d_->ui.mnuSair; }
QMenu* TfrmPadrao::mnuListaDados() const { return d_->mnuListaDados; }

QWidget* TfrmPadrao::tlbPadrao() const { return d_->ui.tlbPadrao; }
QToolButton* TfrmPadrao::sbtIncluir() const { return d_->ui.sbtIncluir; }
QToolButton* TfrmPadrao::sbtAlterar() const { return d_->ui.sbtAlterar; }
QToolButton* TfrmPadrao::sbtExcluir() const { return d_->ui.sbtExcluir; }
QToolButton* TfrmPadrao::sbtConfirmar() const { return d_->ui.sbtConfirmar; }
QToolButton* TfrmPadrao::sbtCancelar() const { return d_->ui.sbtCancelar; }
QToolButton* TfrmPadrao::sbtVerificar() const { return d_->ui.sbtVerificar; }
QToolButton* TfrmPadrao::sbtImprimir() const { return d_->ui.sbtImprimir; }
QToolButton* TfrmPadrao::sbtSair() const { return d_->ui.sbtSair; }
DBNavigator* TfrmPadrao::dbnPadrao() const { return d_->ui.dbnPadrao; }

PageControl* TfrmPadrao::pgcPadrao() const { return d_->ui.pgcPadrao; }
QWidget* TfrmPadrao::tshFolhaDados() const { return d_->ui.tshFolhaDados; }
QWidget* TfrmPadrao::tshFormulario() const { return d_->ui.tshFormulario; }
DBGrid* TfrmPadrao::dbgPadrao() const { return d_->ui.dbgPadrao; }

void TfrmPadrao::buildFrame()
{
    // Must come first: until setupUi has run, the ui pointers used below and by the accessors are
    // not set.
    d_->ui.setupUi(this);
    d_->dts = new DataSource(this);
    d_->dts->setObjectName(QStringLiteral("dtsPadrao"));
    d_->ui.dbgPadrao->setDataSource(d_->dts);
    // Rows are changed on the form page through the commands, so the grid only shows them.
    d_->ui.dbgPadrao->setReadOnly(true);
    d_->ui.dbnPadrao->setDataSource(d_->dts);

    const struct {
        QToolButton* button;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {d_->ui.sbtIncluir, QStyle::SP_FileIcon},
        {d_->ui.sbtAlterar, QStyle::SP_FileDialogDetailedView},
        {d_->ui.sbtExcluir, QStyle::SP_TrashIcon},
        {d_->ui.sbtConfirmar, QStyle::SP_DialogApplyButton},
        {d_->ui.sbtCancelar, QStyle::SP_DialogCancelButton},
        {d_->ui.sbtVerificar, QStyle::SP_BrowserReload},
        {d_->ui.sbtImprimir, QStyle::SP_FileDialogContentsView},
        {d_->ui.sbtSair, QStyle::SP_DialogCloseButton},
    };
    for (const auto& look : icons)
        look.button->setIcon(style()->standardIcon(look.icon));
    // The tooltip teaches the key of the twin menu item.
    const std::pair<QToolButton*, QAction*> twins[] = {
        {sbtIncluir(), mnuIncluir()},     {sbtAlterar(), mnuAlterar()},   {sbtExcluir(), mnuExcluir()},
        {sbtConfirmar(), mnuConfirmar()}, {sbtCancelar(), mnuCancelar()}, {sbtVerificar(), mnuVerificar()},
        {sbtImprimir(), mnuImprimir()},   {sbtSair(), mnuSair()},
    };
    // Needs the tooltips setupUi has already given, since the current tooltip becomes the fixed
    // part of the text.
    for (const auto& [button, action] : twins)
        showShortcutInTooltip(button, action);

    // Menu shortcuts act while the focus is anywhere inside this screen, and only there: two
    // screens open side by side never fight over a key.
    for (QAction* action : {mnuFolhaDados(), mnuFormulario(), mnuSair(), mnuIncluir(), mnuAlterar(),
                            mnuExcluir(), mnuConfirmar(), mnuCancelar(), mnuVerificar(), mnuImprimir()})
        addAction(action);
    // The check marks otherwise change only in the pageChanged handler, so the starting one is set
    // by hand. setChecked does not emit triggered, so no page command runs.
    mnuFolhaDados()->setChecked(true);
}

// Export has no toolbar twin, so its action is made in code and shared by the operations menu and
// the grid's context menu; one enabled state serves both.
void TfrmPadrao::buildExport()
{
    const TMessages& m = hostMessages();
    d_->mnuExportar = new QAction(m.Msg(QStringLiteral("EXP_MENU")), this);
    d_->mnuExportar->setObjectName(QStringLiteral("mnuExportar"));
    // After the pages, apart from leaving the screen.
    QAction* separator = new QAction(this);
    separator->setSeparator(true);
    // Each insert goes directly before the action named first: export lands before Sair, then the
    // separator before export, giving separator, export, Sair.
    mnuOperacao()->insertAction(mnuSair(), d_->mnuExportar);
    mnuOperacao()->insertAction(d_->mnuExportar, separator);

    d_->mnuListaDados = new QMenu(this);
    d_->mnuListaDados->setObjectName(QStringLiteral("mnuListaDados"));
    d_->mnuListaDados->setAccessibleName(m.Msg(QStringLiteral("EXP_TITULO")));
    d_->mnuListaDados->addAction(d_->mnuExportar);
    // Without this policy the grid would not emit customContextMenuRequested.
    dbgPadrao()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dbgPadrao(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Recomputed just before showing, so that the menu does not depend on an earlier signal
        // having refreshed the item.
        habilitaExportar();
        // A scroll area reports this position in viewport coordinates; mapping from the grid
        // itself would shift the menu by the frame and headers.
        d_->mnuListaDados->popup(dbgPadrao()->viewport()->mapToGlobal(at));
    });
    // The screen's own enabling rule may not know this command: the menu asks as it opens.
    connectGuarded(mnuOperacao(), &QMenu::aboutToShow, this, [this] { habilitaExportar(); });
    connectGuarded(d_->mnuExportar, &QAction::triggered, this, [this] { mnuExportarClick(); });
}

// Kept apart from habilitaComandos, which a screen may replace entirely; the rule itself is the
// virtual exportAllowed.
void TfrmPadrao::habilitaExportar()
{
    d_->mnuExportar->setEnabled(exportAllowed());
}

void TfrmPadrao::connectCommands()
{
    // The member pointer names a virtual method, so calling it through this runs the derived
    // screen's override even though the binding is made in the base constructor.
    const auto bind = [this](QToolButton* button, QAction* action, void (TfrmPadrao::*command)()) {
        const auto run = [this, command] { (this->*command)(); };
        connectGuarded(button, &QToolButton::clicked, this, run);
        connectGuarded(action, &QAction::triggered, this, run);
    };
    bind(sbtIncluir(), mnuIncluir(), &TfrmPadrao::sbtIncluirClick);
    bind(sbtAlterar(), mnuAlterar(), &TfrmPadrao::sbtAlterarClick);
    bind(sbtExcluir(), mnuExcluir(), &TfrmPadrao::sbtExcluirClick);
    bind(sbtConfirmar(), mnuConfirmar(), &TfrmPadrao::sbtConfirmarClick);
    bind(sbtCancelar(), mnuCancelar(), &TfrmPadrao::sbtCancelarClick);
    bind(sbtVerificar(), mnuVerificar(), &TfrmPadrao::sbtVerificarClick);
    bind(sbtImprimir(), mnuImprimir(), &TfrmPadrao::sbtImprimirClick);
    connectGuarded(mnuFolhaDados(), &QAction::triggered, this, [this] { mnuFolhaDadosClick(); });
    connectGuarded(mnuFormulario(), &QAction::triggered, this, [this] { mnuFormularioClick(); });
    // Connected without the guard because closeEvent puts the closing hooks through runCommand
    // itself.
    connect(sbtSair(), &QToolButton::clicked, this, &TfrmPadrao::closeScreen);
    connect(mnuSair(), &QAction::triggered, this, &TfrmPadrao::closeScreen);
    connectGuarded(dbnPadrao(), &DBNavigator::clicked, this, [this] { dbnPadraoClick(); });
}

void TfrmPadrao::followRecordSet()
{
    // Slots run in the order they were connected, so dtsPadraoStateChange finishes before the
    // export item is recomputed.
    connectGuarded(d_->dts, &DataSource::stateChanged, this, [this] { dtsPadraoStateChange(); });
    connectGuarded(d_->dts, &DataSource::stateChanged, this, [this] { habilitaExportar(); });
    connectGuarded(d_->dts, &DataSource::notified, this, [this](data::Notification what, int, int) {
        // Opening and closing are listed here as well as row changes, because exportAllowed
        // depends on the set being active and having rows.
        if (what == data::Notification::DataReplaced || what == data::Notification::RowInserted ||
            what == data::Notification::RowRemoved || what == data::Notification::Opened ||
            what == data::Notification::Closed)
            habilitaExportar();
    });
    // Rows coming and going change what Change and Delete can act on.
    connectGuarded(d_->dts, &DataSource::notified, this, [this](data::Notification what, int, int) {
        if (what == data::Notification::DataReplaced || what == data::Notification::RowInserted ||
            what == data::Notification::RowRemoved)
            habilitaComandos();
    });
    // The answer starts as false, so a pgcPadraoChanging that aborts keeps the current page, just
    // as one that refuses does.
    pgcPadrao()->onChanging = [this](QWidget* from, QWidget* to) {
        bool allowed = false;
        runCommand([&] { allowed = pgcPadraoChanging(from, to); });
        return allowed;
    };
    // The check marks are set before the hook runs, so an override of pgcPadraoChange already sees
    // the menu matching the page.
    connectGuarded(pgcPadrao(), &PageControl::pageChanged, this, [this](QWidget* page) {
        mnuFolhaDados()->setChecked(page == tshFolhaDados());
        mnuFormulario()->setChecked(page == tshFormulario());
        pgcPadraoChange();
    });
}

void TfrmPadrao::keepFocus()
{
    connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* left, QWidget* now) {
        // The focus also goes to none when the user switches to another window; the isActiveWindow
        // test keeps the screen from grabbing it back then. The test on left limits this to a
        // focus that was inside this screen.
        if (!now && left && isAncestorOf(left) && isVisible() && window()->isActiveWindow())
            setFocus(Qt::OtherFocusReason);
    });
}

void TfrmPadrao::addTopPanel(QWidget* panel)
{
    d_->ui.layTopo->addWidget(panel);
}

QToolButton* TfrmPadrao::addToolButton(const QString& objectName, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(tlbPadrao());
    button->setObjectName(objectName);
    button->setToolTip(hint);
    button->setText(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Clicking the button leaves the focus in the field the user was working in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // After the eight base buttons and the buttons added before, ahead of the spacer.
    d_->ui.layBotoes->insertWidget(8 + d_->screenButtons, button);
    // Keeps the buttons in the order they were added: the first goes to index 8, the second to 9.
    // The index counts layout items, so it relies on the eight base buttons being the first items
    // of layBotoes.
    ++d_->screenButtons;
    return button;
}

// Call it once per button, after its tooltip is set: the tooltip of that moment is kept as the
// hint, and a later change of the item writes over whatever tooltip the button has by then.
void TfrmPadrao::showShortcutInTooltip(QToolButton* button, QAction* item)
{
    // Captured before any key is added, so rewriting does not pile up: "Incluir" becomes "Incluir
    // (F2)", and after a change of key it is built from "Incluir" again.
    const QString hint = button->toolTip();
    const auto write = [button, item, hint] {
        const QString key = item->shortcut().toString(QKeySequence::NativeText);
        button->setToolTip(key.isEmpty() ? hint : QStringLiteral("%1 (%2)").arg(hint, key));
    };
    write();
    // With the button as context the connection ends when the button is destroyed, so the lambda
    // never writes to a dead pointer.
    connect(item, &QAction::changed, button, write);
}

void TfrmPadrao::showPage(QWidget* page)
{
    pgcPadrao()->setActivePage(page);
}

// Closing the MDI frame makes Qt close the widget inside it, so closeEvent still decides on both
// paths; if it refuses, the frame stays open too.
void TfrmPadrao::closeScreen()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

bool TfrmPadrao::runCommand(const std::function<void()>& action)
{
    return runGuarded(action);
}

// ---- commands

namespace {

// Turns a missing or closed record set into an abort with the "Inativo" text, so callers can use
// the returned reference without testing it.
data::RecordSet& openRecordSet(const TfrmPadrao& screen)
{
    data::RecordSet* rs = screen.recordSetPadrao();
    if (!rs || !rs->active())
        throw AbortError(screen.msgGeral().Msg(QStringLiteral("Inativo")));
    return *rs;
}

// Adds the requirement of at least one row. The open check comes first, so a closed set gives
// "Inativo" and an open but empty one "Vazio".
data::RecordSet& currentRow(const TfrmPadrao& screen)
{
    data::RecordSet& rs = openRecordSet(screen);
    if (rs.isEmpty())
        throw AbortError(screen.msgGeral().Msg(QStringLiteral("Vazio")));
    return rs;
}

}  // namespace

// The row is appended before the page changes, so an abort while appending leaves the user on the
// page they were on.
void TfrmPadrao::sbtIncluirClick()
{
    openRecordSet(*this).append();
    showPage(tshFormulario());
}

// As with a new row, the edit starts first: if there is no row or the edit aborts, the form page
// is not brought forward.
void TfrmPadrao::sbtAlterarClick()
{
    currentRow(*this).edit();
    showPage(tshFormulario());
}

// The row is checked before the question, so the user is not asked to confirm deleting nothing.
void TfrmPadrao::sbtExcluirClick()
{
    data::RecordSet& rs = currentRow(*this);
    if (confirmDiscard(discardQuestion(Discard::Delete)))
        rs.remove();
}

// Does nothing when no row is being edited, which matters for callers that run the command
// directly and bypass the disabled button.
void TfrmPadrao::sbtConfirmarClick()
{
    data::RecordSet& rs = openRecordSet(*this);
    if (rs.editing())
        rs.post();
}

void TfrmPadrao::sbtCancelarClick()
{
    data::RecordSet& rs = openRecordSet(*this);
    // The editing test comes first, so no question appears when there is no edit to lose.
    if (rs.editing() && confirmDiscard(discardQuestion(Discard::Cancel)))
        rs.cancel();
}

void TfrmPadrao::sbtVerificarClick()
{
    habilitaComandos();
}

// Builds one HTML table in memory and lets QTextDocument lay it out. Window title, headings and
// cells are escaped, so that a "<" or "&" in the data prints as text instead of being read as
// markup. An open set without rows gives a table with headings only.
void TfrmPadrao::sbtImprimirClick()
{
    data::RecordSet& rs = openRecordSet(*this);
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                       .arg(windowTitle().isEmpty() ? msgGeral().Msg(QStringLiteral("Relatorio")) : windowTitle()
                                                                                                           .toHtmlEscaped());
    // Field indexes of the printed columns, collected with the headings and reused for each row,
    // so that headings and cells stay in the same order.
    std::vector<std::size_t> shown;
    for (std::size_t f = 0; f < rs.fieldCount(); ++f) {
        const data::FieldDef& def = rs.field(f).def();
        if (!def.shown)
            continue;
        shown.push_back(f);
        const std::string& title = def.label.empty() ? def.name : def.label;
        html += QStringLiteral("<th>%1</th>").arg(QString::fromStdString(title).toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
    for (int row = 0; row < rs.recordCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (std::size_t f : shown)
            html += QStringLiteral("<td>%1</td>").arg(QString::fromStdString(rs.displayTextAt(row, f)).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");

    // Declared before the preview dialog and so destroyed after it; the lambda below holds a
    // reference to it and may be called repeatedly while the dialog repaints.
    QTextDocument document;
    document.setHtml(html);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("dlgVisualizar"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&document](QPrinter* target) {
        document.print(target);
    });
    DialogHook::exec(preview);
}

// Checks, asks for the file, writes, then reports. The checks run from the general to the
// particular: no open set, no rows, then exportAllowed, so each case gets its own text.
void TfrmPadrao::mnuExportarClick()
{
    const TMessages& m = hostMessages();
    data::RecordSet& rs = currentRow(*this);
    if (!exportAllowed())
        throw AbortError(m.Msg(QStringLiteral("EXP_EDICAO")));
    const QString name = exportName();
    // Lives until the end of the method because the export job receives a pointer into it.
    const std::optional<ListExportDetail> detail = exportDetail();

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    // Suggested name only: with the base exportName it is "registros-", today's date as eight
    // digits, and ".csv". The dialog may replace it.
    QString path = QDir(documents).filePath(
        QStringLiteral("%1-%2.csv").arg(name, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    bool withDetail = false;
    if (!chooseExportFile(path, detail ? &*detail : nullptr, withDetail))
        return;

    // The list's columns as the grid shows them, under the grid's titles.
    std::vector<csv::Column> columns;
    const DBGridModel& grid = dbgPadrao()->gridModel();
    for (int column = 0; column < grid.columnCount(); ++column) {
        // A negative index marks a grid column with no field behind it, which has nothing to
        // export.
        const int field = grid.fieldIndex(column);
        if (field >= 0)
            columns.push_back({static_cast<std::size_t>(field),
                               grid.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString()});
    }
    // Dereferencing detail is sound here because withDetail can become true only through the check
    // box, which is created only when detail holds a value.
    ListExport job(rs, std::move(columns), withDetail ? &*detail : nullptr);
    const ListExportResult done = job.run(this, path, m.Format(QStringLiteral("EXP_PROGRESSO"), {name}));
    if (done.cancelled)
        return;
    // An empty detailPath selects the one-file text. The two-file text reads detail->name, so it
    // relies on a detail path coming back only when details were passed in.
    const QString text =
        done.detailPath.isEmpty()
            ? m.Format(QStringLiteral("EXP_GRAVADO"),
                       {QDir::toNativeSeparators(done.path), QString::number(done.rows), name})
            : m.Format(QStringLiteral("EXP_GRAVADOS"),
                       {QDir::toNativeSeparators(done.path), QString::number(done.rows), name,
                        QDir::toNativeSeparators(done.detailPath), QString::number(done.detailRows), detail->name});
    DialogHook::message(MsgType::Information, text, {{m.Msg(QStringLiteral("BTN_OK")), mrOk}}, mrOk);
}

// On input path is the suggestion and on success the chosen file. If the dialog is cancelled, path
// and withDetail keep their values; if the replace question is refused they have already changed,
// so the caller must go by the result.
bool TfrmPadrao::chooseExportFile(QString& path, const ListExportDetail* detail, bool& withDetail)
{
    const TMessages& m = hostMessages();
    QFileDialog chooser(this, m.Msg(QStringLiteral("EXP_TITULO")), path, m.Msg(QStringLiteral("EXP_TIPO")));
    chooser.setObjectName(QStringLiteral("dlgExportar"));
    chooser.setAccessibleName(m.Msg(QStringLiteral("EXP_TITULO")));
    // The question about the details sits in the dialog itself, which the system's dialog has no room for.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "lista" is returned as "lista.csv".
    chooser.setDefaultSuffix(QStringLiteral("csv"));
    chooser.selectFile(QFileInfo(path).fileName());
    QCheckBox* details = nullptr;
    if (detail) {
        details = new QCheckBox(m.Format(QStringLiteral("EXP_DETALHE"),
                                         {detail->name, QStringLiteral("…-%1.csv").arg(detail->name)}),
                                &chooser);
        details->setObjectName(QStringLiteral("chkExportarDetalhe"));
        details->setAccessibleName(details->text());
        // Qt's own file dialog is laid out as a grid, so the check box takes a new last row across
        // all columns; the other branch covers a layout of another kind.
        if (auto* grid = qobject_cast<QGridLayout*>(chooser.layout()))
            grid->addWidget(details, grid->rowCount(), 0, 1, grid->columnCount());
        else
            chooser.layout()->addWidget(details);
    }
    // The replace question is ours: it goes through the host's boxes and names the details' file too.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    if (DialogHook::exec(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return false;
    path = chooser.selectedFiles().constFirst();
    withDetail = details && details->isChecked();
    QStringList existing;
    // detail may be null, so its name is read only when withDetail is true; otherwise the empty
    // string stands in and is skipped. Files that exist are gathered so that one question names
    // them together.
    for (const QString& file : {path, withDetail ? ListExport::detailPath(path, detail->name) : QString()})
        if (!file.isEmpty() && QFileInfo::exists(file))
            existing << QDir::toNativeSeparators(file);
    // With nothing to replace, no question is asked. Answering No ends the export instead of
    // returning to the file dialog.
    return existing.isEmpty() ||
           confirmDiscard(m.Format(QStringLiteral("EXP_SUBSTITUI"), {existing.join(QStringLiteral(", "))}));
}

void TfrmPadrao::mnuFolhaDadosClick()
{
    showPage(tshFolhaDados());
}

void TfrmPadrao::mnuFormularioClick()
{
    showPage(tshFormulario());
}

// ---- hooks

QString TfrmPadrao::discardQuestion(Discard what) const
{
    switch (what) {
    case Discard::Delete: {
        // Trimmed so that a caption of blanks counts as none and the question does not show empty
        // quotes; a caption "Caixa 12" gives the "ExclNome" text with that name in it.
        const QString caption = dbnPadrao()->caption().trimmed();
        return caption.isEmpty() ? msgGeral().Msg(QStringLiteral("Excl"))
                                 : msgGeral().Format(QStringLiteral("ExclNome"), {caption});
    }
    case Discard::Cancel: return msgGeral().Msg(QStringLiteral("Canc"));
    // Leaves the switch for the return below, which also gives the compiler a value on every path.
    case Discard::Close: break;
    }
    return msgGeral().Msg(QStringLiteral("Fech"));
}

// The result becomes part of the suggested file name as well as of the messages, so an override
// should return text that is valid in a file name.
QString TfrmPadrao::exportName() const
{
    return hostMessages().Msg(QStringLiteral("EXP_REGISTROS"));
}

// No value means no check box in the save dialog and a single output file.
std::optional<ListExportDetail> TfrmPadrao::exportDetail() const
{
    return std::nullopt;
}

bool TfrmPadrao::exportAllowed() const
{
    const data::RecordSet* rs = recordSetPadrao();
    // Asks for the Browse state itself, so any other state of the open set also blocks the export.
    return rs && rs->active() && rs->state() == data::DataSetState::Browse && !rs->isEmpty();
}

// An override that does not call this version must recompute the commands itself, or they keep the
// state of the previous mode.
void TfrmPadrao::dtsPadraoStateChange()
{
    habilitaComandos();
}

bool TfrmPadrao::pgcPadraoChanging(QWidget* from, QWidget* to)
{
    // The list's grid would move the cursor away from the row being edited.
    const data::RecordSet* rs = recordSetPadrao();
    // Refuses just one move: going to the list page from another page during an edit. Other pages
    // stay reachable, and choosing the list page while already on it passes.
    return !(to == tshFolhaDados() && from != to && rs && rs->editing());
}

void TfrmPadrao::pgcPadraoChange()
{
    // Recomputed before the focus is placed, so that the focus step sees the enabled states an
    // override may set.
    habilitaComandos();
    QWidget* page = pgcPadrao()->activePage();
    if (page == tshFolhaDados()) {
        dbgPadrao()->setFocus();
        return;
    }
    // The first control of the page in the tab order takes the focus.
    for (QWidget* w = page ? page->nextInFocusChain() : nullptr; w && w != page && page->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        // Labels and other controls without Tab focus are passed over, as are disabled ones.
        // isVisibleTo asks whether the control would show once the page does, so this also works
        // before the screen is on display. If nothing qualifies, the focus stays where it was.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TfrmPadrao::dbnPadraoClick() {}

// By state: with no open set only Verificar is usable; browsing an empty set adds Incluir and
// Imprimir; with rows Alterar and Excluir join them; during an edit just Confirmar and Cancelar
// remain. Sair and Exportar are not touched here.
void TfrmPadrao::habilitaComandos()
{
    const data::RecordSet* rs = recordSetPadrao();
    const bool open = rs && rs->active();
    const bool editing = open && rs->editing();
    const bool browsingRow = open && !editing && !rs->isEmpty();
    // Sets button and menu item alike, so a screen that wants them to differ must change one after
    // this has run.
    const auto set = [](QToolButton* button, QAction* action, bool enabled) {
        button->setEnabled(enabled);
        action->setEnabled(enabled);
    };
    set(sbtIncluir(), mnuIncluir(), open && !editing);
    set(sbtAlterar(), mnuAlterar(), browsingRow);
    set(sbtExcluir(), mnuExcluir(), browsingRow);
    set(sbtConfirmar(), mnuConfirmar(), editing);
    set(sbtCancelar(), mnuCancelar(), editing);
    set(sbtVerificar(), mnuVerificar(), !editing);
    set(sbtImprimir(), mnuImprimir(), open && !editing);
}

bool TfrmPadrao::FormCloseQuery()
{
    data::RecordSet* rs = recordSetPadrao();
    // Closes without asking when there is nothing to lose: no set, a closed set, or neither an
    // edit nor a pending change.
    if (!rs || !rs->active() || (!rs->editing() && rs->changeCount() == 0))
        return true;
    if (!confirmDiscard(discardQuestion(Discard::Close)))
        return false;
    // Ends the edit only; pending changes counted by changeCount are left in the record set as
    // they are.
    if (rs->editing())
        rs->cancel();
    return true;
}

void TfrmPadrao::FormClose() {}

void TfrmPadrao::closeEvent(QCloseEvent* event)
{
    // Starts as false, so a FormCloseQuery that aborts keeps the window open, and data is not lost
    // because a check failed.
    bool mayClose = false;
    runCommand([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // The result is ignored: by now the closing is decided, and an abort in FormClose shows its
    // text but does not keep the window open.
    runCommand([this] { FormClose(); });
    event->accept();
}

}  // namespace host
