/*
 * Shows one memo field of the caller's record set in a modal warning dialog. The memo reads
 * through a data source that the dialog owns, while the record set stays with the caller; the
 * destructor therefore detaches the two.
 */
#include "cli_ore00206.h"

#include "ui_cli_ore00206.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"

#include <QKeyEvent>
#include <QStyle>

namespace ore00200 {

TfrmObsCliente::TfrmObsCliente(data::RecordSet& dataSet, const QString& memoField, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmObsCliente>()), dtsObsCliente_(new host::DataSource(&dataSet, this)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmObsCliente"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    dtsObsCliente_->setObjectName(QStringLiteral("dtsObsCliente"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui_->imgAviso->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    ui_->memObservacao->setDataSource(dtsObsCliente_);
    ui_->memObservacao->setDataField(memoField);
    host::connectGuarded(ui_->btnOK, &QPushButton::clicked, this, [this] { accept(); });
    ui_->btnOK->setFocus();
}

TfrmObsCliente::~TfrmObsCliente() {
    // The data set outlives the dialog: let go of it before the memo goes.
    dtsObsCliente_->setDataSet(nullptr);
}

void TfrmObsCliente::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the keypad's. Both click btnOK, so Enter closes
    // through the same handler as the mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui_->btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CriaObsCliente(data::RecordSet& dataSet, const QString& memoField, QWidget* parent) {
    // Lives on the stack: exec returns after closing, and the destructor then releases the record
    // set.
    TfrmObsCliente dialog(dataSet, memoField, parent);
    host::DialogHook::exec(dialog);
}

}  // namespace ore00200
