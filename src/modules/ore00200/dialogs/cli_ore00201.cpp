/*
 * Shows the owner's filter in the controls on activation and writes it back only after all checks
 * of the confirmation have passed, so a refused confirmation leaves the stored filter untouched.
 * In between, the chosen sellers, clients and products are held in three strings of the dialog,
 * which the searches edit. One helper wires the same "all", "list" and search buttons for each of
 * the three groups. A failed check moves the focus and throws, which ends the confirmation at that
 * point.
 */
#include "cli_ore00201.h"

#include "ui_cli_ore00201.h"

#include "order_window/encomenda_catalogues.h"
#include "order_window/encomenda_codes.h"

#include "data/field_def.h"
#include "host/consiste.h"
#include "host/controls/edit_mask.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/product_code.h"
#include "host/search/pesquisalista.h"
#include "layouts/field_names.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace ore00200 {

using namespace layouts::names;

namespace {

// The length is passed explicitly because a string_view need not end in a zero byte.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

/// The hourglass while a dialog is being built; the dialog itself runs with the normal cursor.
class WaitCursor {
public:
    // Qt stacks override cursors, so each one set needs exactly one restore. The destructor
    // provides it even when building the dialog throws.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time, so copying is ruled out.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

data::FieldDefs vendedorFields() {
    return {data::textField("CDVENDEDOR", 4, "Código"), data::textField("NMFANVEN", 50, "Nome")};
}

// CDCLIENTE has no title but must stay, as sbtClienteClick uses it as the key of the list.
data::FieldDefs clienteFields() {
    return {
        data::textField("CDCLIENTE", 21, {}, false),
        data::textField("NRINSJURCLIE", 20, "Inscrição"),
        data::textField("NMFANTCLIE", 50, "Nome Fantasia"),
        data::textField("NMRAZSOCCLIE", 50, "Razão Social"),
        data::textField("IDTPIJURCLIE", 1, {}, false),
    };
}

data::FieldDefs produtoFields(const QString& productPicture) {
    data::FieldDefs fields = {
        data::textField("CDPRODUTO", 10, {}, false),
        data::textField("CDARVPROD", 20, "Código"),
        data::textField("NMPRODUTO", 50, "Nome"),
        data::textField("SGUNIDADE", 10, {}, false),
    };
    // Index 1 is CDARVPROD; a field inserted before it would move the picture to the wrong column.
    fields[1].editMask = productPicture.toStdString();
    return fields;
}

}  // namespace

// Sets up queries and signals but reads nothing from the filter, which FormActivate does. For each
// query the field definitions come first, because the text handlers are attached to the fields
// they create. The owner is kept by reference and must outlive the dialog.
TfrmFiltroEnco::TfrmFiltroEnco(OrderFilterHost& owner, QWidget* parent)
    : host::TfrmFiltroPadrao(owner.hostServices(), parent),
      owner_(owner),
      ui_(std::make_unique<Ui::TfrmFiltroEnco>()),
      qryVendedor_(owner.hostServices().suite(), QStringLiteral("ORE00201.qryVendedor")),
      qryCliente_(owner.hostServices().suite(), QStringLiteral("ORE00201.qryCliente")),
      qryProduto_(owner.hostServices().suite(), QStringLiteral("ORE00201.qryProduto")) {
    setObjectName(QStringLiteral("frmFiltroEnco"));
    setWindowTitle(QStringLiteral("Filtro de Encomenda"));
    ui_->setupUi(panConteudo());
    msgPadrao().load(catalogueLines(Catalogue::FiltroEncomenda));

    qryVendedor_.recordSet().setFieldDefs(vendedorFields());
    qryCliente_.recordSet().setFieldDefs(clienteFields());
    // qryClienteNRINSJURCLIEGetText: the registration number under the mask of its kind.
    qryCliente_.recordSet().field(NRINSJURCLIE).onGetText = host::MaskedRegistration;
    // The text handler below keeps its own copy of the picture, since this local is gone when the
    // handler runs.
    const QString picture = owner.hostServices().DBPict(0);
    qryProduto_.recordSet().setFieldDefs(produtoFields(picture));
    // qryProdutoCDARVPRODGetText: the product code under the product-code picture.
    qryProduto_.recordSet().field(CDARVPROD).onGetText = [picture](const data::Field& field, bool) {
        return host::FormatMaskText(picture, qtext(field.asString())).toStdString();
    };
    // Attached to the query itself, so the parameter is filled again at each opening.
    qryProduto_.beforeOpen = [this](host::LookupQuery& query) { qryProdutoBeforeOpen(query); };

    // Qt emits textEdited for typing but not for a setText from code, so the copy to the end
    // number follows the user's input.
    host::connectGuarded(ui_->medDeEnco, &QLineEdit::textEdited, this, [this] { medDeEncoChange(); });
    connect(ui_->medDeEnco, &host::BoundLineEdit::exit, this, [this] { medDeEncoExit(); });
    connect(ui_->medAteEnco, &host::BoundLineEdit::exit, this, [this] { medAteEncoExit(); });
    // The edits run their exit handlers inside the host's field-exit path.
    connect(ui_->depDeEntrega, &host::BoundLineEdit::exit, this, [this] { depDeEntregaExit(); });
    connect(ui_->depAteEntrega, &host::BoundLineEdit::exit, this, [this] { depAteEntregaExit(); });

    wireChoice({ui_->rbtTVendedor, ui_->rbtLVendedor, ui_->sbtVendedor}, &TfrmFiltroEnco::sbtVendedorClick);
    wireChoice({ui_->rbtTCliente, ui_->rbtLCliente, ui_->sbtCliente}, &TfrmFiltroEnco::sbtClienteClick);
    wireChoice({ui_->rbtTProduto, ui_->rbtLProduto, ui_->sbtProduto}, &TfrmFiltroEnco::sbtProdutoClick);
}

TfrmFiltroEnco::~TfrmFiltroEnco() = default;

// The lambda copies the choice, because the temporary passed in is gone when a signal arrives.
// Both radio buttons run the same function, which looks only at the list button, so the order in
// which they toggle doesn't matter.
void TfrmFiltroEnco::wireChoice(const Choice& choice, void (TfrmFiltroEnco::*search)()) {
    // rbtT...Click, shared by the group's two radio buttons: the search only for a chosen list.
    const auto follow = [choice] { choice.pesquisa->setEnabled(choice.lista->isChecked()); };
    host::connectGuarded(choice.todos, &QAbstractButton::toggled, this, follow);
    host::connectGuarded(choice.lista, &QAbstractButton::toggled, this, follow);
    host::connectGuarded(choice.pesquisa, &QAbstractButton::clicked, this, [this, search] { (this->*search)(); });
    choice.lista->installEventFilter(this);
}

// The event type is tested before the cast, which is valid only for key events. A handled F9
// returns true and goes no further; everything else is left to the base class.
bool TfrmFiltroEnco::eventFilter(QObject* watched, QEvent* event) {
    // rbtL...KeyDown: F9 on a "Lista" button runs the group's search.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F9)
        return host::TfrmFiltroPadrao::eventFilter(watched, event);
    if (watched == ui_->rbtLVendedor)
        runCommand([this] { sbtVendedorClick(); });
    else if (watched == ui_->rbtLCliente)
        runCommand([this] { sbtClienteClick(); });
    else if (watched == ui_->rbtLProduto)
        runCommand([this] { sbtProdutoClick(); });
    else
        return host::TfrmFiltroPadrao::eventFilter(watched, event);
    return true;
}

// Reloads every control and the three lists from the owner's filter, so choices not yet confirmed
// are replaced when it runs.
void TfrmFiltroEnco::FormActivate() {
    const TFiltro& filtro = owner_.Filtro();
    ui_->medDeEnco->setValueText(filtro.NrEncomenda.De);
    ui_->medAteEnco->setValueText(filtro.NrEncomenda.Ate);
    ui_->depDeEntrega->SetDate(filtro.DtEntregaDe);
    ui_->depAteEntrega->SetDate(filtro.DtEntregaAte);
    (filtro.Vendedor.Geral ? ui_->rbtTVendedor : ui_->rbtLVendedor)->setChecked(true);
    (filtro.Cliente.Geral ? ui_->rbtTCliente : ui_->rbtLCliente)->setChecked(true);
    (filtro.Produto.Geral ? ui_->rbtTProduto : ui_->rbtLProduto)->setChecked(true);
    // Set directly because toggled is not emitted when setChecked finds the button already in that
    // state, and the search button would then keep its old setting.
    ui_->sbtVendedor->setEnabled(ui_->rbtLVendedor->isChecked());
    ui_->sbtCliente->setEnabled(ui_->rbtLCliente->isChecked());
    ui_->sbtProduto->setEnabled(ui_->rbtLProduto->isChecked());
    stVendedor_ = filtro.Vendedor.Lista;
    stCliente_ = filtro.Cliente.Lista;
    stProduto_ = filtro.Produto.Lista;
    // The statuses are stored as one string of joined codes, so each box is ticked if its code
    // occurs in it.
    ui_->chbPendente->setChecked(filtro.Situacao.contains(qtext(codes::Pendente)));
    ui_->chbFechado->setChecked(filtro.Situacao.contains(qtext(codes::Fechado)));
    ui_->chbEncerrado->setChecked(filtro.Situacao.contains(qtext(codes::Encerrado)));
    ui_->edtNovoClie->setText(filtro.NovoCliente);
}

// Typing a start number overwrites the end number with the same text, so entering 123 selects that
// single order. A wider range needs its end entered afterwards.
void TfrmFiltroEnco::medDeEncoChange() { ui_->medAteEnco->setValueText(ui_->medDeEnco->Text()); }

// Both ends go through the same adjustment to width 10, which the text comparison in Vd_Encomenda
// relies on.
void TfrmFiltroEnco::medDeEncoExit() { ui_->medDeEnco->setValueText(host::Ajusta(ui_->medDeEnco->Text(), 10)); }

void TfrmFiltroEnco::medAteEncoExit() { ui_->medAteEnco->setValueText(host::Ajusta(ui_->medAteEnco->Text(), 10)); }

// The check comes first, so a date that makes it throw is not copied. A valid start date replaces
// whatever end date was there.
void TfrmFiltroEnco::depDeEntregaExit() {
    ui_->depDeEntrega->CheckValidDate();
    ui_->depAteEntrega->SetDate(ui_->depDeEntrega->GetDate());
}

void TfrmFiltroEnco::depAteEntregaExit() { ui_->depAteEntrega->CheckValidDate(); }

// The parameter is filled only if the statement has it. Its value is the number of levels in the
// product picture, passed as text.
void TfrmFiltroEnco::qryProdutoBeforeOpen(host::LookupQuery& query) {
    if (query.hasParam(QStringLiteral("P_CDNVPRODUTO")))
        query.ParamByName(QStringLiteral("P_CDNVPRODUTO")) =
            QString::number(owner_.hostServices().DBPictObj(0).GetTtNiveis());
}

// With a null control only the message is raised and the focus stays where it is. The key must
// exist in the catalogue loaded by the constructor.
void TfrmFiltroEnco::fail(QWidget* control, const char* key) const {
    if (control) control->setFocus();
    host::MensErro(msgPadrao().Msg(QString::fromLatin1(key)), true);
    host::Abort();  // MensErro with the abort flag never returns
}

// Closing and reopening makes each search read the records anew. An empty result stops before the
// list is shown, so the choice made earlier stays as it was. The list is passed by reference to
// one of the dialog's strings, not to the owner's filter.
void TfrmFiltroEnco::searchList(host::LookupQuery& query, const char* emptyKey, QRadioButton* listButton,
                                const char* keyField, const QString& title, QString& list) {
    query.Close();
    query.Open();
    if (query.IsEmpty()) fail(listButton, emptyKey);
    host::PesquisaLista(query, QString::fromLatin1(keyField), title, list, this);
}

void TfrmFiltroEnco::sbtVendedorClick() {
    searchList(qryVendedor_, "VEND_N_CAD", ui_->rbtLVendedor, "CDVENDEDOR", msgPadrao().Msg(QStringLiteral("VENDEDOR")),
               stVendedor_);
}

void TfrmFiltroEnco::sbtClienteClick() {
    searchList(qryCliente_, "CLIE_N_CAD", ui_->rbtLCliente, "CDCLIENTE", msgPadrao().Msg(QStringLiteral("CLIENTE")),
               stCliente_);
}

// Doesn't use searchList, because the opened query must first pass through SQL_Pesquisa_Produto,
// which also returns the second title line. The bar separates the two lines.
void TfrmFiltroEnco::sbtProdutoClick() {
    qryProduto_.Close();
    qryProduto_.Open();
    // The list's second title line names the branch the products are listed for.
    const QString branchLine = host::SQL_Pesquisa_Produto(owner_.cdFilial(), QString(), qryProduto_, true);
    host::PesquisaLista(qryProduto_, QStringLiteral("CDPRODUTO"),
                        msgPadrao().Msg(QStringLiteral("PRODUTO")) + QLatin1Char('|') + branchLine, stProduto_, this);
}

// Two empty ends are accepted and mean no range, while a single filled end is refused.
void TfrmFiltroEnco::Vd_Encomenda() {
    const QString de = ui_->medDeEnco->Text();
    const QString ate = ui_->medAteEnco->Text();
    if (de.isEmpty() && !ate.isEmpty()) fail(ui_->medDeEnco, "NRINI");
    if (!de.isEmpty() && ate.isEmpty()) fail(ui_->medAteEnco, "NRFIN");
    // This compares text, where "9" is greater than "10", so the numbers need the same form first;
    // sbtConfirmaClick runs both exit handlers before this check. Equal ends pass.
    if (!de.isEmpty() && !ate.isEmpty() && de > ate) fail(ui_->medDeEnco, "NRINI>NRFIN");
}

// Each date is checked alone before the two are compared. Both may be empty, but not just one.
void TfrmFiltroEnco::Vd_DtEntrega() {
    for (host::DateEdit* edit : {ui_->depDeEntrega, ui_->depAteEntrega}) {
        try {
            edit->CheckValidDate();
        } catch (const host::AbortError&) {
            // The exception is passed on unchanged after the focus has moved, so the date edit's
            // own error is what gets reported.
            edit->setFocus();
            throw;
        }
    }
    const bool deVazia = ui_->depDeEntrega->isEmpty();
    const bool ateVazia = ui_->depAteEntrega->isEmpty();
    if (deVazia && !ateVazia) fail(ui_->depDeEntrega, "DTINI_N_INF");
    if (!deVazia && ateVazia) fail(ui_->depAteEntrega, "DTFIN_N_INF");
    // The dates are dereferenced only once both fields are known to be filled. From the 10th to
    // the 9th is refused, from the 10th to the 10th passes.
    if (!deVazia && !ateVazia && *ui_->depAteEntrega->GetDate() < *ui_->depDeEntrega->GetDate())
        fail(ui_->depDeEntrega, "DTINI>DTFIN");
}

void TfrmFiltroEnco::Vd_Situacao() {
    if (!ui_->chbPendente->isChecked() && !ui_->chbFechado->isChecked() && !ui_->chbEncerrado->isChecked())
        fail(ui_->chbPendente, "STATUS_N_INF");
}

// A list is required only where "list" is selected; under "all" an empty or leftover list doesn't
// matter.
void TfrmFiltroEnco::Vd_Lista() {
    if (ui_->rbtLVendedor->isChecked() && stVendedor_.isEmpty()) fail(ui_->rbtLVendedor, "LVendedor");
    if (ui_->rbtLCliente->isChecked() && stCliente_.isEmpty()) fail(ui_->rbtLCliente, "LCliente");
    if (ui_->rbtLProduto->isChecked() && stProduto_.isEmpty()) fail(ui_->rbtLProduto, "LProduto");
}

// Runs the number exit handlers itself, so the values are adjusted even if the focus is still in
// one of the fields. All checks come before the first write, otherwise a failure could leave the
// filter half changed.
void TfrmFiltroEnco::sbtConfirmaClick() {
    medDeEncoExit();
    medAteEncoExit();
    Vd_Encomenda();
    Vd_DtEntrega();
    Vd_Situacao();
    Vd_Lista();

    TFiltro& filtro = owner_.Filtro();
    filtro.NrEncomenda.De = ui_->medDeEnco->Text();
    filtro.NrEncomenda.Ate = ui_->medAteEnco->Text();
    filtro.DtEntregaDe = ui_->depDeEntrega->GetDate();
    filtro.DtEntregaAte = ui_->depAteEntrega->GetDate();
    // The list is stored even when "all" is selected, so it is back in place when the dialog is
    // next opened.
    filtro.Vendedor = {ui_->rbtTVendedor->isChecked(), stVendedor_};
    filtro.Cliente = {ui_->rbtTCliente->isChecked(), stCliente_};
    filtro.Produto = {ui_->rbtTProduto->isChecked(), stProduto_};
    filtro.NovoCliente = ui_->edtNovoClie->text();
    // The codes are appended below, so without the clearing the old statuses would remain.
    filtro.Situacao.clear();
    if (ui_->chbPendente->isChecked()) filtro.Situacao += qtext(codes::Pendente);
    if (ui_->chbFechado->isChecked()) filtro.Situacao += qtext(codes::Fechado);
    if (ui_->chbEncerrado->isChecked()) filtro.Situacao += qtext(codes::Encerrado);

    host::TfrmFiltroPadrao::sbtConfirmaClick();
    // Comes last, because the order list must be reloaded with the filter just stored.
    owner_.sbtVerificarClick();
}

// The pointer is declared outside the block, so the dialog outlives the wait cursor: the cursor is
// restored before the modal run, and the dialog is destroyed on return.
void CriaFiltroEnco(OrderFilterHost& owner) {
    std::unique_ptr<TfrmFiltroEnco> dialog;
    {
        WaitCursor wait;
        dialog = std::make_unique<TfrmFiltroEnco>(owner, owner.dialogParent());
    }
    dialog->showModal();
}

}  // namespace ore00200
