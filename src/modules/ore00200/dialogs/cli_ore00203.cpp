/*
 * Runs the stored report for one order, either in a dialog left open for the user or straight to a
 * printer. The constructor registers three parameter names with the base dialog, and
 * beforeGetQueryParams fills them from the stored order key. CriaTeste shows the dialog and, in
 * direct mode, picks the printer, hides the dialog, prints and closes it.
 */
#include "cli_ore00203.h"

#include <QListWidget>
#include <QPrinterInfo>

namespace ore00200 {

QPointer<TfrmDadosGerRel1> frmDadosGerRel1;

namespace {

const QString parametroFilial = QStringLiteral("P_CDFILIAL");
const QString parametroNumero = QStringLiteral("P_NRORCAEVENTO");
const QString parametroSequencia = QStringLiteral("P_NRSEQORCAEVE");

}  // namespace

TfrmDadosGerRel1::TfrmDadosGerRel1(host::HostServices& services, QString branch, QString number, QString sequence,
                                   QWidget* parent)
    : host::TfrmDadosGerRel(services, QStringLiteral("ORE00200"), QStringLiteral("ORE002"), parent),
      branch_(std::move(branch)),
      number_(std::move(number)),
      sequence_(std::move(sequence)) {
    setObjectName(QStringLiteral("frmDadosGerRel1"));
    setWindowTitle(QStringLiteral("Editar Relatório"));
    setQueryParamNames({parametroFilial, parametroNumero, parametroSequencia});
}

void TfrmDadosGerRel1::beforeGetQueryParams(QueryParams& params) {
    params.setText(parametroFilial, branch_);
    params.setText(parametroNumero, number_);
    params.setText(parametroSequencia, sequence_);
}

void TfrmDadosGerRel1::FormActivate() { update(); }

// Number " 123" and sequence "1 " give encomenda-123-1.pdf; the trim affects the file name, while
// the query parameters keep the values as given.
QString TfrmDadosGerRel1::suggestedFileName() const {
    return QStringLiteral("encomenda-%1-%2.pdf").arg(number_.trimmed(), sequence_.trimmed());
}

std::optional<int> printerOfLocation(const QStringList& printers, const QString& location) {
    std::optional<int> chosen;
    // The loop runs on after a match, so the last equal name wins: {"Laser", "Jet", "LASER"} with
    // "laser" gives 2.
    for (int index = 0; index < printers.size(); ++index)
        if (printers.at(index).compare(location, Qt::CaseInsensitive) == 0) chosen = index;
    return chosen;
}

void CriaTeste(host::HostServices& services, const QString& mode, const QString& branch, const QString& number,
               const QString& sequence, const QString& location, int copies, QWidget* parent) {
    auto* dialog = new TfrmDadosGerRel1(services, branch, number, sequence, parent);
    frmDadosGerRel1 = dialog;
    dialog->show();
    if (mode != QLatin1String(ModoImpressaoDireta)) return;

    const int remembered = dialog->printerIndex();
    if (const auto chosen = printerOfLocation(QPrinterInfo::availablePrinterNames(), location)) {
        dialog->setPrinterIndex(*chosen);
        dialog->setCopies(copies);
    }
    dialog->hide();
    // Its destructor runs when print() returns or throws, so the remembered printer comes back and
    // the hidden dialog closes in both cases.
    struct Restore {
        TfrmDadosGerRel1* dialog;
        int printer;
        ~Restore() {
            dialog->setPrinterIndex(printer);
            // Printed without being shown: nothing is left for the user to close.
            dialog->close();
        }
    } restore{dialog, remembered};
    dialog->lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::Printer);
    dialog->print();
}

}  // namespace ore00200
