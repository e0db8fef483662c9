#pragma once
// The message catalogues of the order screen: the window's own (msgPadrao) and one per dialog
// that has texts of its own. Each is a "key|text" resource of this module; the host's TMessages
// reads it. Status and presentation codes are keys of msgPadrao too ("1" "Pendente", "C" "Crú").

#include <QString>

namespace ore00200 {

enum class Catalogue {
    Encomenda,       ///< msgPadrao of TfrmEncomenda
    FiltroEncomenda, ///< msgPadrao of the order filter ORE00201
    ConfirmaSenha,   ///< the operator password dialog ORE00205
};

/// The resource path of a catalogue (":/ore00200/...").
QString catalogueResource(Catalogue which);
/// The catalogue's "key|text" lines as shipped; empty when the resource is missing.
QString catalogueLines(Catalogue which);

}  // namespace ore00200
