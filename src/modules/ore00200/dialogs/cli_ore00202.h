#pragma once
// The error list dialog ORE00202 ("Atenção"): a message beside an error image over a read-only
// grid of the visible fields of the record set it is given (at the closing of an order, the
// products without a department). OK, or Enter on the dialog or its grid, closes it.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace data {
class RecordSet;
}

namespace host {
class DataSource;
}

namespace Ui {
class TfrmErroEncomenda;
}

namespace ore00200 {

class TfrmErroEncomenda : public QDialog {
    Q_OBJECT

public:
    TfrmErroEncomenda(data::RecordSet& rows, const QString& message, QWidget* parent = nullptr);
    ~TfrmErroEncomenda() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmErroEncomenda> ui_;
    host::DataSource* dtsProduto_;
};

/// The latest error list dialog, while it is shown.
extern QPointer<TfrmErroEncomenda> frmErroEncomenda;

/// Shows the dialog modally over `rows` with `message` and returns when it closes.
void CriaErroEncomenda(data::RecordSet& rows, const QString& message, QWidget* parent = nullptr);

}  // namespace ore00200
