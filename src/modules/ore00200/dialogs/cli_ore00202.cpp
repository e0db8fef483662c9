/*
 * Shows an error message above a read-only grid of the rows concerned and waits until the user
 * accepts it. The rows belong to the caller and are only viewed through a data source, which the
 * destructor detaches. Enter presses OK from the grid as well as from the rest of the dialog.
 */
#include "cli_ore00202.h"

#include "ui_cli_ore00202.h"

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace ore00200 {

// Points to the dialog while it is open and turns null by itself when the dialog is destroyed.
QPointer<TfrmErroEncomenda> frmErroEncomenda;

namespace {

// Qt reports the main Enter key and the keypad one as different keys, so both are tested.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TfrmErroEncomenda::TfrmErroEncomenda(data::RecordSet& rows, const QString& message, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmErroEncomenda>()), dtsProduto_(new host::DataSource(&rows, this)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmErroEncomenda"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    dtsProduto_->setObjectName(QStringLiteral("dtsProduto"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui_->imgErro->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    ui_->memInforma->setPlainText(message);
    ui_->dbgMensagem->setDataSource(dtsProduto_);
    ui_->dbgMensagem->setReadOnly(true);
    ui_->dbgMensagem->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont titles = ui_->dbgMensagem->horizontalHeader()->font();
    titles.setBold(true);
    ui_->dbgMensagem->horizontalHeader()->setFont(titles);
    // A focused grid gets its key presses before the dialog does, so keyPressEvent alone could
    // miss Enter there.
    ui_->dbgMensagem->installEventFilter(this);
    host::connectGuarded(ui_->btnOK, &QPushButton::clicked, this, [this] { accept(); });
    ui_->btnOK->setFocus();
}

TfrmErroEncomenda::~TfrmErroEncomenda() {
    // The record set outlives the dialog: let go of it before the grid goes.
    dtsProduto_->setDataSet(nullptr);
}

bool TfrmErroEncomenda::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->dbgMensagem && isEnter(event)) {
        ui_->btnOK->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmErroEncomenda::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event)) {
        ui_->btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog lives on the stack, so the rows need to stay valid only until this call returns.
void CriaErroEncomenda(data::RecordSet& rows, const QString& message, QWidget* parent) {
    TfrmErroEncomenda dialog(rows, message, parent);
    frmErroEncomenda = &dialog;
    host::DialogHook::exec(dialog);
}

}  // namespace ore00200
