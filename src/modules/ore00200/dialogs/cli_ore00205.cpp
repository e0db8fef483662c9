/*
 * Asks for an operator code and password and hands back the code once the server accepts them.
 * Typing or searching fills the operator edit and shows the name; confirming runs Vd_Operador,
 * then ExisteAcesso, and copies operatorCode_ to result_. The order matters, because ExisteAcesso
 * sends the code that Vd_Operador has padded and stored. Checks that fail through fail() do not
 * return, so the confirmation stops there before result_ is written.
 */
#include "cli_ore00205.h"

#include "ui_cli_ore00205.h"

#include "order_window/encomenda_catalogues.h"

#include "data/field_def.h"
#include "host/consiste.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/net_connection.h"

#include <QKeyEvent>

namespace ore00200 {

namespace {

/// The most characters the operator edit takes from the keyboard (a code picked in the search
/// may be longer: it comes padded).
constexpr int operatorKeys = 3;

}  // namespace

TfrmConfereSenha::TfrmConfereSenha(host::HostServices& services, QString group, QString product, QWidget* parent)
    : host::TfrmRotiGeral(services, parent),
      ui_(std::make_unique<Ui::TfrmConfereSenha>()),
      qryOperador_(services.suite(), QStringLiteral("ORE00205.qryOperador"), {QStringLiteral("P_CDOPERADOR")}),
      qryPesqOper_(services.suite(), QStringLiteral("ORE00205.qryPesqOper"), {QStringLiteral("P_CDGRUPOPER")}),
      group_(std::move(group)),
      product_(std::move(product)) {
    setObjectName(QStringLiteral("frmConfereSenha"));
    ui_->setupUi(panConteudo());
    msgPadrao().load(catalogueLines(Catalogue::ConfirmaSenha));
    // Both queries return the same two columns, so one definition serves the name lookup and the
    // search list.
    const data::FieldDefs operators = {data::textField("CDOPERADOR", 12, "Código"),
                                       data::textField("NMOPERADOR", 40, "Nome")};
    qryOperador_.recordSet().setFieldDefs(operators);
    qryPesqOper_.recordSet().setFieldDefs(operators);
    ui_->sbtOperador->setLookup(&qryPesqOper_);
    connect(ui_->sbtOperador, &host::BtnPesquisa::beforePesq, this, [this] { sbtOperadorBeforePesq(); });
    connect(ui_->sbtOperador, &host::BtnPesquisa::afterPesq, this, [this] { sbtOperadorAfterPesq(); });
    ui_->edtOperador->installEventFilter(this);
    // Wide enough for the whole code, as it stands once padded.
    const QMargins margins = ui_->edtOperador->textMargins() + ui_->edtOperador->contentsMargins();
    ui_->edtOperador->setMinimumWidth(ui_->edtOperador->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('0'))) +
                                      margins.left() + margins.right() + 12);
    host::connectGuarded(ui_->edtOperador, &QLineEdit::editingFinished, this, [this] { showOperatorName(); });
    // textEdited fires for the user's changes but not for setText, so a stale name goes as soon as
    // the code is edited, while a search can fill both edits.
    host::connectGuarded(ui_->edtOperador, &QLineEdit::textEdited, this, [this] { ui_->edtNmOperador->clear(); });
    // Enter in the password confirms.
    host::connectGuarded(ui_->edtSenha, &QLineEdit::returnPressed, this, [this] { sbtConfirmaClick(); });
    ui_->edtOperador->setFocus();
}

// Defined here because the header just forward-declares the Ui class, and unique_ptr needs the
// full type to delete it.
TfrmConfereSenha::~TfrmConfereSenha() = default;

void TfrmConfereSenha::setOperatorLabel(const QString& text) { ui_->lblOperador->setText(text); }

void TfrmConfereSenha::FormActivate() {
    update();
    ui_->edtOperador->setFocus();
}

bool TfrmConfereSenha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->edtOperador && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const QLineEdit& edit = *ui_->edtOperador;
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        // Selected characters count as free, since the key replaces them: "123" with nothing
        // selected gives 3 - 0 >= 3 and the key is swallowed; with one selected, 3 - 1 = 2 and it
        // passes. Backspace and the arrows carry no printable text and pass.
        if (printable && edit.text().size() - edit.selectedText().size() >= operatorKeys) return true;
    }
    return host::TfrmRotiGeral::eventFilter(watched, event);
}

void TfrmConfereSenha::sbtOperadorBeforePesq() {
    // Closed first so that the next open runs with the group set here.
    qryPesqOper_.Close();
    qryPesqOper_.ParamByName(QStringLiteral("P_CDGRUPOPER")) = group_;
}

void TfrmConfereSenha::sbtOperadorAfterPesq() {
    ui_->edtOperador->setText(QString::fromStdString(qryPesqOper_.FieldByName(QStringLiteral("CDOPERADOR")).asString()));
    ui_->edtNmOperador->setText(QString::fromStdString(qryPesqOper_.FieldByName(QStringLiteral("NMOPERADOR")).asString()));
}

void TfrmConfereSenha::showOperatorName() {
    const QString typed = ui_->edtOperador->text().trimmed();
    ui_->edtNmOperador->clear();
    if (typed.isEmpty()) return;
    qryOperador_.Close();
    qryOperador_.ParamByName(QStringLiteral("P_CDOPERADOR")) = host::Ajusta(typed, 12);
    qryOperador_.Open();
    // An unknown code leaves the name blank without a message; the error waits for Vd_Operador on
    // confirming.
    if (!qryOperador_.IsEmpty())
        ui_->edtNmOperador->setText(QString::fromStdString(qryOperador_.FieldByName(QStringLiteral("NMOPERADOR")).asString()));
}

void TfrmConfereSenha::fail(QWidget* control, const QString& key) {
    control->setFocus();
    // Selected so that the next typing replaces the refused password.
    if (control == ui_->edtSenha) ui_->edtSenha->selectAll();
    host::MensErro(msgPadrao().Msg(key), true);
    host::Abort();
}

void TfrmConfereSenha::Vd_Operador() {
    // Cleared first, so a failed check cannot leave an earlier operator's code for ExisteAcesso.
    operatorCode_.clear();
    const QString typed = ui_->edtOperador->text().trimmed();
    if (typed.isEmpty()) fail(ui_->edtOperador, QStringLiteral("OPER_N_INF"));
    const QString code = host::Ajusta(typed, 12);
    ui_->edtOperador->setText(code);
    qryOperador_.Close();
    qryOperador_.ParamByName(QStringLiteral("P_CDOPERADOR")) = code;
    qryOperador_.Open();
    if (qryOperador_.IsEmpty()) fail(ui_->edtOperador, QStringLiteral("OPER_N_CAD"));
    ui_->edtNmOperador->setText(QString::fromStdString(qryOperador_.FieldByName(QStringLiteral("NMOPERADOR")).asString()));
    operatorCode_ = code;
}

void TfrmConfereSenha::ExisteAcesso() {
    rpc::Array args = {rpc::Variant(group_.toStdString()), rpc::Variant(operatorCode_.toStdString()),
                       rpc::Variant(ui_->edtSenha->text().toStdString())};
    // The product goes as an optional fourth argument, so a call without one sends three.
    if (!product_.isEmpty()) args.emplace_back(product_.toStdString());
    const rpc::Answer answer = services().suite().call(QStringLiteral("ConfirmOperator"), args);
    if (answer.ok()) return;
    // A refusal names a key of this dialog's catalogue; anything else is the server's own text.
    const QString refusal = QString::fromStdString(*answer.error);
    // Sen_Inv puts the focus on the password, the two operator keys put it on the operator edit;
    // the comparison is case-sensitive.
    if (refusal == QLatin1String("Sen_Inv")) fail(ui_->edtSenha, refusal);
    if (refusal == QLatin1String("OPER_N_CAD") || refusal == QLatin1String("OPER_N_INF")) fail(ui_->edtOperador, refusal);
    host::MensErro(refusal, true);
}

void TfrmConfereSenha::sbtConfirmaClick() {
    Vd_Operador();
    ExisteAcesso();
    result_ = operatorCode_;
    host::TfrmRotiGeral::sbtConfirmaClick();
}

void TfrmConfereSenha::sbtCancelClick() {
    host::TfrmRotiGeral::sbtCancelClick();
    result_.clear();
}

QString CriaConfirmaSenha(host::HostServices& services, const QString& group, const QString& caption,
                          const QString& label, const QString& product, QWidget* parent) {
    TfrmConfereSenha dialog(services, group, product, parent);
    dialog.setWindowTitle(caption);
    dialog.setOperatorLabel(label);
    dialog.showModal();
    // Returned by value, as the dialog and its result_ end with this function. A window closed
    // without confirming returns the empty initial text.
    return dialog.result();
}

}  // namespace ore00200
