/*
 * Captions the filter dialog and makes its confirm button the default, so Enter presses it.
 */
#include "host/forms/tfrmfiltropadrao.h"

#include <QPushButton>

namespace host {

TfrmFiltroPadrao::TfrmFiltroPadrao(HostServices& services, QWidget* parent) : TfrmRotiGeral(services, parent)
{
    setWindowTitle(QStringLiteral("Filtro"));
    sbtConfirma()->setDefault(true);
}

}  // namespace host
