#pragma once
// The base filter dialog: the routine dialog a screen's list filter derives from. It gives the
// dialog the caption "Filtro", makes Confirmar the default button (Enter confirms anywhere in
// the dialog but in multi-line text) and lets Escape cancel. A filter dialog checks its fields
// in sbtConfirmaClick, stores them where its screen reads them, and closes through the base
// version.

#include "host/forms/tfrmrotigeral.h"

namespace host {

class TfrmFiltroPadrao : public TfrmRotiGeral {
    Q_OBJECT

public:
    explicit TfrmFiltroPadrao(HostServices& services, QWidget* parent = nullptr);
};

}  // namespace host
