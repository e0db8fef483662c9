/*
 * Maps each message catalogue to its embedded resource and reads that resource whole as UTF-8.
 */
#include "encomenda_catalogues.h"

#include <QFile>

namespace ore00200 {

QString catalogueResource(Catalogue which) {
    switch (which) {
    case Catalogue::Encomenda: return QStringLiteral(":/ore00200/order_window/msgPadrao.msg");
    case Catalogue::FiltroEncomenda: return QStringLiteral(":/ore00200/dialogs/ore00201.msg");
    case Catalogue::ConfirmaSenha: return QStringLiteral(":/ore00200/dialogs/ore00205.msg");
    }
    // Reached only by a value outside the enumeration; QFile cannot open an empty path, so
    // catalogueLines then returns an empty text.
    return {};
}

QString catalogueLines(Catalogue which) {
    QFile file(catalogueResource(which));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace ore00200
