/*
 * Shows a warning message above a read-only grid bound to the caller's record set. The dialog owns
 * its data source but not the rows, which must outlive it. OK and Enter on the grid both end in
 * accept().
 */
#include "tfrmlistalinhas.h"

#include "ui_tfrmlistalinhas.h"

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/messages.h"

#include <QKeyEvent>
#include <QStyle>

namespace ore00610 {

namespace {

const char* const screenCatalogue = R"(PARAM_INV|A tela ORE00610 deve receber o registro a listar e a mensagem.
)";

/// Enter on the grid closes the list, as on the rest of the window.
class EnterCloses : public QObject {
public:
    // The dialog is also the filter's parent, so the filter is deleted with it and dialog_ cannot
    // dangle.
    explicit EnterCloses(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the keypad's; returning true keeps the key
            // from the grid.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                dialog_->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* dialog_;
};

}  // namespace

const host::TMessages& TfrmListaLinhas::catalogue()
{
    // Built on the first call and shared afterwards; being static, it serves callers that have no
    // window.
    static const host::TMessages messages{QString::fromUtf8(screenCatalogue)};
    return messages;
}

TfrmListaLinhas::TfrmListaLinhas(data::RecordSet& rows, const QString& message, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmListaLinhas>()), dtsLinhas_(new host::DataSource(&rows, this))
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("ORE00610"));
    ui_->imgAviso->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    ui_->memInforma->setPlainText(message);
    dtsLinhas_->setObjectName(QStringLiteral("dtsLinhas"));
    ui_->dbgLinhas->setDataSource(dtsLinhas_);
    ui_->dbgLinhas->setReadOnly(true);
    ui_->dbgLinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_->dbgLinhas->installEventFilter(new EnterCloses(this));
    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TfrmListaLinhas::~TfrmListaLinhas() = default;

}  // namespace ore00610
