#pragma once
// Printing the current order: the print command and the menu item "Editar Relatório " open the
// report dialog ORE00203 for the order on screen, with the print location the last closing
// answered (empty when none).

#include <QObject>

namespace ore00200 {

struct EncomendaContext;
struct EncomendaFrame;

class OrderPrinting : public QObject {
    Q_OBJECT
public:
    OrderPrinting(EncomendaContext& context, const EncomendaFrame& frame);

    /// The base screen's print command.
    void sbtImprimirClick();
    void EditarmodelodeAprovao1Click();

private:
    void abreRelatorio();
    EncomendaContext& ctx_;
};

}  // namespace ore00200
