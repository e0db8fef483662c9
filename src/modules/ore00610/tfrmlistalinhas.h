#pragma once
// Screen ORE00610: a message over a read-only grid of a record set's visible fields, closed with
// OK (or Enter, or Escape). The record set is the caller's; the screen only reads it and leaves
// its cursor where the user put it.

#include <QDialog>

#include <memory>

namespace data {
class RecordSet;
}

namespace host {
class DataSource;
class TMessages;
}

namespace Ui {
class TfrmListaLinhas;
}

namespace ore00610 {

class TfrmListaLinhas : public QDialog {
    Q_OBJECT

public:
    TfrmListaLinhas(data::RecordSet& rows, const QString& message, QWidget* parent = nullptr);
    ~TfrmListaLinhas() override;

    /// The screen's catalogue.
    static const host::TMessages& catalogue();

private:
    std::unique_ptr<Ui::TfrmListaLinhas> ui_;
    host::DataSource* dtsLinhas_;
};

}  // namespace ore00610
