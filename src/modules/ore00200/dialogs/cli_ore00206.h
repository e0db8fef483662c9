#pragma once
// The client's remarks dialog ORE00206 ("Atenção"): shown when a validated client has remarks,
// it shows the remark of the current record of the data set it is given (the newest, as the
// server sends them) in a read-only memo, and closes on OK or Enter.

#include <QDialog>
#include <QString>

#include <memory>

namespace data {
class RecordSet;
}

namespace host {
class DataSource;
}

namespace Ui {
class TfrmObsCliente;
}

namespace ore00200 {

class TfrmObsCliente : public QDialog {
    Q_OBJECT

public:
    /// Binds the memo to `memoField` of `dataSet`'s current record.
    TfrmObsCliente(data::RecordSet& dataSet, const QString& memoField, QWidget* parent = nullptr);
    ~TfrmObsCliente() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmObsCliente> ui_;
    host::DataSource* dtsObsCliente_;
};

/// Shows the dialog modally over `dataSet`'s `memoField` and returns when it closes.
void CriaObsCliente(data::RecordSet& dataSet, const QString& memoField, QWidget* parent = nullptr);

}  // namespace ore00200
