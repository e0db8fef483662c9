#pragma once
// The base screen every record-set screen of the suite derives from (an MDI child's content).
//
// Frame (tfrmpadrao.ui), top to bottom: the screen's own menu bar (mnuOperacao, mnuManutencao),
// the button bar tlbPadrao with the standard commands and the navigator dbnPadrao (which shows
// the current row's caption), an optional strip for the screen's own panel (addTopPanel), and
// the page control pgcPadrao with the list page tshFolhaDados (grid dbgPadrao over dtsPadrao) and
// the form page tshFormulario. A screen adds its controls to tshFormulario, its own pages to
// pgcPadrao and its own buttons and menu items after the base ones.
//
// A toolbar button and its twin menu item are two objects with their own enabled state (a screen
// may disable one and leave the other), both running the same command.
//
// Commands: each toolbar button and its twin menu item run one virtual command (sbtIncluirClick,
// ...). A screen overrides the command and calls the base version where it wants the base
// behaviour. Commands run inside the host's error path: an abort raised in a command ends it and
// its text is shown once.
//
// Shortcuts (active while the focus is inside the screen): Incluir F2, Alterar F3, Excluir
// Ctrl+Del, Confirmar F10, Cancelar F11, Verificar F5, Imprimir Ctrl+P, Folha de Dados F6,
// Formulário F7, Sair Ctrl+F4.
//
// Hooks, in the order they run:
// - dtsPadraoStateChange: after every state change of dtsPadrao's record set. The base version
//   refreshes the navigator and then calls habilitaComandos.
// - pgcPadraoChanging(from, to): before the user brings another page to the front; false keeps
//   the current page. Bringing a page to the front from code (showPage, mnuFolhaDadosClick,
//   mnuFormularioClick) skips it.
// - pgcPadraoChange: after a page came to the front, by the user or by code. The base version
//   recomputes the commands and focuses the page (the grid of the list page, else the page's
//   first control).
// - dbnPadraoClick: after a navigator button moved the cursor.
// - habilitaComandos: recomputes which commands are usable; it runs after the state changes,
//   the page changes and whenever rows are replaced, added or removed. The base rule: New when the record
//   set is open and browsing; Change and Delete when browsing with a current row; Confirm and
//   Cancel while editing; Refresh and Print when not editing. A screen with its own enabling
//   rule overrides it.
// - FormCloseQuery / FormClose: when the window is asked to close; see there.
// - discardQuestion(what): the question Delete, Cancel and closing ask before data goes; a
//   screen names its record there. Every such question defaults to "Não" (confirmDiscard).
//
// Each base button's tooltip names its command and the command's shortcut ("Incluir (F2)").
//
// Export ("Exportar...", menu mnuOperacao and the list grid's context menu): the list's rows, in
// the list's order and columns, to a CSV file a spreadsheet opens (host/export/list_export.h);
// with the screen's details (exportDetail) in a second file when the save dialog's check box asks
// for them. Usable while exportAllowed: the base rule is a browsing record set with rows.

#include "host/export/list_export.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace data {
class RecordSet;
}

namespace host {

class DataSource;
class DBGrid;
class DBNavigator;
class HostServices;
class PageControl;
class TMessages;

class TfrmPadrao : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPadrao(HostServices& services, QWidget* parent = nullptr);
    ~TfrmPadrao() override;

    HostServices& services() const { return services_; }

    // ---- components
    /// The link to the screen's main record set: `dtsPadrao()->setRecordSet(&cds)`. The grid of
    /// the list page and the navigator follow it.
    DataSource* dtsPadrao() const;
    /// The screen's own catalogue; the screen loads its "key|text" lines into it.
    TMessages& msgPadrao() const;
    /// The base screen's general catalogue: "Excl" (delete question), "Canc" (cancel question),
    /// "Fech" (closing with unsaved changes), "Vazio" (nothing to change or delete).
    TMessages& msgGeral() const;
    /// The current record set of dtsPadrao, or nullptr.
    data::RecordSet* recordSetPadrao() const;

    // ---- frame
    QMenu* mnuOperacao() const;
    QMenu* mnuManutencao() const;
    QAction* mnuFolhaDados() const;
    QAction* mnuFormulario() const;
    QAction* mnuIncluir() const;
    QAction* mnuAlterar() const;
    QAction* mnuExcluir() const;
    QAction* mnuConfirmar() const;
    QAction* mnuCancelar() const;
    QAction* mnuVerificar() const;
    QAction* mnuImprimir() const;
    QAction* mnuExportar() const;
    QAction* mnuSair() const;
    /// The list grid's context menu (mnuExportar).
    QMenu* mnuListaDados() const;

    /// The button bar: the base buttons, then the screen's (addToolButton), then the navigator.
    QWidget* tlbPadrao() const;
    QToolButton* sbtIncluir() const;
    QToolButton* sbtAlterar() const;
    QToolButton* sbtExcluir() const;
    QToolButton* sbtConfirmar() const;
    QToolButton* sbtCancelar() const;
    QToolButton* sbtVerificar() const;
    QToolButton* sbtImprimir() const;
    QToolButton* sbtSair() const;
    DBNavigator* dbnPadrao() const;

    PageControl* pgcPadrao() const;
    QWidget* tshFolhaDados() const;
    QWidget* tshFormulario() const;
    DBGrid* dbgPadrao() const;

    /// Puts a panel of the screen between the toolbar and the pages (the screen keeps it).
    void addTopPanel(QWidget* panel);
    /// Adds a button of the screen after the base buttons (the bar takes ownership). With an
    /// icon the button shows the icon and gives `hint` as its tooltip, as the base buttons do;
    /// without one it shows `hint` as its text.
    QToolButton* addToolButton(const QString& objectName, const QString& hint, const QIcon& icon = {});
    /// The button's tooltip names the key of its twin menu item ("Gerar Pedidos (Ctrl+G)") and
    /// follows a change of that key.
    static void showShortcutInTooltip(QToolButton* button, QAction* item);
    /// Scrolls every scroll area around `field` so that the field is in view.
    void scrollIntoView(QWidget* field);

    /// Brings a page to the front from code: no changing check, then pgcPadraoChange.
    void showPage(QWidget* page);

    /// Closes the screen as its Sair command does: its MDI frame when it has one, else itself.
    void closeScreen();

    /// Runs `action` inside the error path: an abort ends it and its text is shown once.
    /// Returns false when the action was aborted.
    bool runCommand(const std::function<void()>& action);

public slots:
    // ---- base commands; the buttons and menu items run them through runCommand
    /// New: the form page comes to the front and the record set appends a row (insert state).
    virtual void sbtIncluirClick();
    /// Change: the form page comes to the front and the current row goes into edit.
    virtual void sbtAlterarClick();
    /// Delete: asks discardQuestion(Discard::Delete); on Yes deletes the current row.
    virtual void sbtExcluirClick();
    /// Confirm: posts the row being edited.
    virtual void sbtConfirmarClick();
    /// Cancel: asks discardQuestion(Discard::Cancel); on Yes cancels the edit in progress.
    virtual void sbtCancelarClick();
    /// Refresh: the base screen holds no data of its own to reload; it leaves the page and the
    /// cursor as they are and recomputes the commands. Screens that load data override it.
    virtual void sbtVerificarClick();
    /// Print: a preview of the list page's rows (visible fields of dtsPadrao's record set).
    virtual void sbtImprimirClick();
    /// Export: asks for the file (documents folder, "<exportName>-AAAAMMDD.csv") and whether the
    /// details go too, writes under a progress bar with Cancel, then says where the files went
    /// and how many rows they hold.
    virtual void mnuExportarClick();
    /// Brings the list page / the form page to the front.
    virtual void mnuFolhaDadosClick();
    virtual void mnuFormularioClick();

protected:
    /// What a base question that deletes or discards data is about.
    enum class Discard { Delete, Cancel, Close };
    /// The text of that question. The base version gives the general catalogue's "Excl" (or
    /// "ExclNome" naming the navigator's caption when it shows one), "Canc" and "Fech"; a screen
    /// overrides it to name its record ("Confirma a exclusão da encomenda 0000000002/00?").
    virtual QString discardQuestion(Discard what) const;
    /// The export's name for the list's rows: the file's base name and the noun the texts use
    /// ("encomendas"). The base version gives "registros".
    virtual QString exportName() const;
    /// The details the export can write beside the list; the base screen has none.
    virtual std::optional<ListExportDetail> exportDetail() const;
    /// Whether the list may go out now. The base rule: dtsPadrao's record set open, browsing
    /// and with rows.
    virtual bool exportAllowed() const;
    virtual void dtsPadraoStateChange();
    virtual bool pgcPadraoChanging(QWidget* from, QWidget* to);
    virtual void pgcPadraoChange();
    virtual void dbnPadraoClick();
    virtual void habilitaComandos();
    /// Whether the window may close. The base version asks discardQuestion(Discard::Close) when
    /// dtsPadrao's record set is editing or holds unsent changes; on Yes the edit is cancelled
    /// and the window closes.
    virtual bool FormCloseQuery();
    /// Runs once the window is going to close; the screen frees what it holds here.
    virtual void FormClose();

    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    HostServices& services_;
    std::unique_ptr<Private> d_;

    void buildFrame();
    void connectCommands();
    void followRecordSet();
    void buildExport();
    void habilitaExportar();
    /// The save dialog: false when it was cancelled; `withDetail` is the check box's answer.
    bool chooseExportFile(QString& path, const ListExportDetail* detail, bool& withDetail);
    /// A control of the screen losing the focus to none (disabled or gone, after a command) gives
    /// it to the screen, so that the screen's shortcuts keep working.
    void keepFocus();
};

}  // namespace host
