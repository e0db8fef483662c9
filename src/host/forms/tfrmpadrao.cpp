#include "host/forms/tfrmpadrao.h"

#include "ui_tfrmpadrao.h"

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"
#include "host/messages.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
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

struct TfrmPadrao::Private {
    Ui::TfrmPadrao ui;
    DataSource* dts = nullptr;
    TMessages msgPadrao;
    TMessages msgGeral{QString::fromUtf8(generalCatalogue)};
    int screenButtons = 0;  ///< buttons the screen added after the base ones
};

TfrmPadrao::TfrmPadrao(HostServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services), d_(std::make_unique<Private>())
{
    buildFrame();
    connectCommands();
    followRecordSet();
    keepFocus();
    habilitaComandos();
}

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
QAction* TfrmPadrao::mnuSair() const { return d_->ui.mnuSair; }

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
    d_->ui.setupUi(this);
    d_->dts = new DataSource(this);
    d_->dts->setObjectName(QStringLiteral("dtsPadrao"));
    d_->ui.dbgPadrao->setDataSource(d_->dts);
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
    for (const auto& [button, action] : twins) {
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        if (!key.isEmpty())
            button->setToolTip(QStringLiteral("%1 (%2)").arg(button->toolTip(), key));
    }

    // Menu shortcuts act while the focus is anywhere inside this screen, and only there: two
    // screens open side by side never fight over a key.
    for (QAction* action : {mnuFolhaDados(), mnuFormulario(), mnuSair(), mnuIncluir(), mnuAlterar(),
                            mnuExcluir(), mnuConfirmar(), mnuCancelar(), mnuVerificar(), mnuImprimir()})
        addAction(action);
    mnuFolhaDados()->setChecked(true);
}

void TfrmPadrao::connectCommands()
{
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
    connect(sbtSair(), &QToolButton::clicked, this, &TfrmPadrao::closeScreen);
    connect(mnuSair(), &QAction::triggered, this, &TfrmPadrao::closeScreen);
    connectGuarded(dbnPadrao(), &DBNavigator::clicked, this, [this] { dbnPadraoClick(); });
}

void TfrmPadrao::followRecordSet()
{
    connectGuarded(d_->dts, &DataSource::stateChanged, this, [this] { dtsPadraoStateChange(); });
    // Rows coming and going change what Change and Delete can act on.
    connectGuarded(d_->dts, &DataSource::notified, this, [this](data::Notification what, int, int) {
        if (what == data::Notification::DataReplaced || what == data::Notification::RowInserted ||
            what == data::Notification::RowRemoved)
            habilitaComandos();
    });
    pgcPadrao()->onChanging = [this](QWidget* from, QWidget* to) {
        bool allowed = false;
        runCommand([&] { allowed = pgcPadraoChanging(from, to); });
        return allowed;
    };
    connectGuarded(pgcPadrao(), &PageControl::pageChanged, this, [this](QWidget* page) {
        mnuFolhaDados()->setChecked(page == tshFolhaDados());
        mnuFormulario()->setChecked(page == tshFormulario());
        pgcPadraoChange();
    });
}

void TfrmPadrao::keepFocus()
{
    connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* left, QWidget* now) {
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
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // After the eight base buttons and the buttons added before, ahead of the spacer.
    d_->ui.layBotoes->insertWidget(8 + d_->screenButtons, button);
    ++d_->screenButtons;
    return button;
}

void TfrmPadrao::showPage(QWidget* page)
{
    pgcPadrao()->setActivePage(page);
}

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

data::RecordSet& openRecordSet(const TfrmPadrao& screen)
{
    data::RecordSet* rs = screen.recordSetPadrao();
    if (!rs || !rs->active())
        throw AbortError(screen.msgGeral().Msg(QStringLiteral("Inativo")));
    return *rs;
}

data::RecordSet& currentRow(const TfrmPadrao& screen)
{
    data::RecordSet& rs = openRecordSet(screen);
    if (rs.isEmpty())
        throw AbortError(screen.msgGeral().Msg(QStringLiteral("Vazio")));
    return rs;
}

}  // namespace

void TfrmPadrao::sbtIncluirClick()
{
    openRecordSet(*this).append();
    showPage(tshFormulario());
}

void TfrmPadrao::sbtAlterarClick()
{
    currentRow(*this).edit();
    showPage(tshFormulario());
}

void TfrmPadrao::sbtExcluirClick()
{
    data::RecordSet& rs = currentRow(*this);
    if (confirmDiscard(discardQuestion(Discard::Delete)))
        rs.remove();
}

void TfrmPadrao::sbtConfirmarClick()
{
    data::RecordSet& rs = openRecordSet(*this);
    if (rs.editing())
        rs.post();
}

void TfrmPadrao::sbtCancelarClick()
{
    data::RecordSet& rs = openRecordSet(*this);
    if (rs.editing() && confirmDiscard(discardQuestion(Discard::Cancel)))
        rs.cancel();
}

void TfrmPadrao::sbtVerificarClick()
{
    habilitaComandos();
}

void TfrmPadrao::sbtImprimirClick()
{
    data::RecordSet& rs = openRecordSet(*this);
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                       .arg(windowTitle().isEmpty() ? msgGeral().Msg(QStringLiteral("Relatorio")) : windowTitle()
                                                                                                           .toHtmlEscaped());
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
        const QString caption = dbnPadrao()->caption().trimmed();
        return caption.isEmpty() ? msgGeral().Msg(QStringLiteral("Excl"))
                                 : msgGeral().Format(QStringLiteral("ExclNome"), {caption});
    }
    case Discard::Cancel: return msgGeral().Msg(QStringLiteral("Canc"));
    case Discard::Close: break;
    }
    return msgGeral().Msg(QStringLiteral("Fech"));
}

void TfrmPadrao::dtsPadraoStateChange()
{
    habilitaComandos();
}

bool TfrmPadrao::pgcPadraoChanging(QWidget* from, QWidget* to)
{
    // The list's grid would move the cursor away from the row being edited.
    const data::RecordSet* rs = recordSetPadrao();
    return !(to == tshFolhaDados() && from != to && rs && rs->editing());
}

void TfrmPadrao::pgcPadraoChange()
{
    habilitaComandos();
    QWidget* page = pgcPadrao()->activePage();
    if (page == tshFolhaDados()) {
        dbgPadrao()->setFocus();
        return;
    }
    // The first control of the page in the tab order takes the focus.
    for (QWidget* w = page ? page->nextInFocusChain() : nullptr; w && w != page && page->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TfrmPadrao::dbnPadraoClick() {}

void TfrmPadrao::habilitaComandos()
{
    const data::RecordSet* rs = recordSetPadrao();
    const bool open = rs && rs->active();
    const bool editing = open && rs->editing();
    const bool browsingRow = open && !editing && !rs->isEmpty();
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
    if (!rs || !rs->active() || (!rs->editing() && rs->changeCount() == 0))
        return true;
    if (!confirmDiscard(discardQuestion(Discard::Close)))
        return false;
    if (rs->editing())
        rs->cancel();
    return true;
}

void TfrmPadrao::FormClose() {}

void TfrmPadrao::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    runCommand([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    runCommand([this] { FormClose(); });
    event->accept();
}

}  // namespace host
