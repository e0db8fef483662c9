#pragma once
// The module-level state of the order screen (unit Cli_ore00200): what its handlers share across
// calls and what outlives one window. The plug-in owns one instance for as long as it is loaded;
// each window works on it through its context. Short texts are cut to 255 characters on
// assignment (shortText).

#include "rpc/variant.h"

#include <QPointer>
#include <QString>

namespace ore00200 {

class TfrmEncomenda;

struct ModuleState {
    QPointer<TfrmEncomenda> frmEncomenda;  ///< the one window, set by the entry call
    bool boStCriado = false;   ///< true while the window exists
    bool boPrimVez = false;    ///< from creation to the end of the first activation
    bool boTesta = false;      ///< user clicks on the client radio buttons count as edits
    bool boValidaEndNovoCli = false;
    QString stCdVend, stCdClie, stCdProd;  ///< the filter's lists as last sent to the server
    rpc::Variant arResult;     ///< the answer of the last order-list load
    QString stNrItem;          ///< number of the item being inserted
    QString stNrOrcaFilho;     ///< parent number while a child order is being created
    QString stIdSitCliOrev;    ///< client situation copied into a new child order
    QString stFili, stOrca, stSeq;  ///< key of the order just saved
    QString stPrecoBase;       ///< base-price code as it was when its field was entered
    double doValorFrete = 0;   ///< freight of the neighbourhood last chosen

    /// What unloading the module clears.
    void unload() { arResult = rpc::Variant(); }
};

}  // namespace ore00200
