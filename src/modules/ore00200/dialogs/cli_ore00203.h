#pragma once
// The order's report dialog ORE00203 ("Editar Relatório"): the suite's report dialog over the
// stored model "ORE002" of screen ORE00200, for one order. It keeps the order's branch, number
// and sequence and gives all three to the report's queries, so the report shows that order and
// no other. From the dialog the clerk previews, prints, saves as PDF or edits the model.

#include "host/forms/tfrmdadosgerrel.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace ore00200 {

class TfrmDadosGerRel1 : public host::TfrmDadosGerRel {
    Q_OBJECT

public:
    TfrmDadosGerRel1(host::HostServices& services, QString branch, QString number, QString sequence,
                     QWidget* parent = nullptr);

    const QString& branch() const { return branch_; }
    const QString& number() const { return number_; }
    const QString& sequence() const { return sequence_; }
    /// encomenda-<number>-<sequence>.pdf
    QString suggestedFileName() const override;

protected:
    /// rpddPadraoBeforeGetQueryParams.
    void beforeGetQueryParams(QueryParams& params) override;
    void FormActivate() override;

private:
    QString branch_, number_, sequence_;
};

/// The latest report dialog (each call makes a new one; several may be open).
extern QPointer<TfrmDadosGerRel1> frmDadosGerRel1;

/// The mode that prints at once on the print location's printer, without showing the dialog.
inline constexpr const char* ModoImpressaoDireta = "IMPR";

/// The printer a print location names: the index of the last of `printers` equal to `location`
/// ignoring case; none when no name is.
std::optional<int> printerOfLocation(const QStringList& printers, const QString& location);

/// Opens the report dialog for the order (not modal). In mode "IMPR" it prints at once on the
/// printer the location names with `copies` copies (on the report's own printer and copies when
/// none matches) and closes; any other mode ("EDIT") leaves the dialog to the user.
void CriaTeste(host::HostServices& services, const QString& mode, const QString& branch, const QString& number,
               const QString& sequence, const QString& location, int copies, QWidget* parent = nullptr);

}  // namespace ore00200
