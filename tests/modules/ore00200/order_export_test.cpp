// The order list's export against the application server itself: the orders as the list shows
// them, every loaded item beside them whatever the items page shows, and no export while an item
// is in edit.

#include "demo_window_fixture.h"

#include "host/forms/tfrmpadrao.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

namespace {

using namespace ore00200;
using OrderExport = testing_support::DemoWindow;

// Checks the file's form on the way: a UTF-8 byte order mark in front and a line break at the end.
// A file that cannot be opened gives one telling line, which then appears in the failed
// comparisons.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("(no file)")};
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << path.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
    // Skips the three bytes of the mark; the last line break is cut next, since splitting with it
    // would add an empty line at the end.
    QString text = QString::fromUtf8(bytes.mid(3));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Reads by position, so the current order does not move while the rows are compared.
std::string trimmed(const data::RecordSet& rows, int position, const char* field) {
    std::string text = rows.valueAt(position, rows.field(field).index()).toString();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST_F(OrderExport, TheListedOrdersAndAllTheirItemsGoOut) {
    // The items page narrows the items to the current order; the export takes them all.
    window->showPage(ui().tshItens);
    window->showPage(window->tshFolhaDados());
    data::RecordSet everyItem;
    everyItem.copyFrom(ctx().cdsItemOrcaEven);
    // Makes sure that the window's items really are narrowed while the copy has the full set. With
    // equal counts the test could not tell an export of one order from an export of the whole
    // list.
    ASSERT_GT(everyItem.recordCount(), ctx().cdsItemOrcaEven.recordCount());

    const QString path = folder->filePath(QStringLiteral("encomendas.csv"));
    // Registered before the menu action, which opens the dialog. The cast to a reference throws if
    // another kind of dialog appears, so a wrong one is not accepted silently.
    host::DialogHook::answer([&path](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("chkExportarDetalhe"))->setChecked(true);
        dynamic_cast<QFileDialog&>(dialog).selectFile(path);
        dialog.accept();
    });
    window->mnuExportar()->trigger();

    const data::RecordSet& orders = header();
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), orders.recordCount() + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Nr. Encomenda;Seq.;Cliente;Data da Entrega;Tipo da Entrega;Situação"));
    for (int row = 0; row < orders.recordCount(); ++row) {
        const QStringList cells = lines[row + 1].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 6) << lines[row + 1].toStdString();
        // The number is written as ="0000000002", a form that makes a spreadsheet keep it as text
        // with its leading zeros.
        EXPECT_EQ(cells[0], QStringLiteral("=\"%1\"").arg(QString::fromStdString(trimmed(orders, row, "NRORCAEVENTO"))));
        EXPECT_EQ(cells[1], QStringLiteral("=\"%1\"").arg(QString::fromStdString(trimmed(orders, row, "NRSEQORCAEVE"))));
        EXPECT_EQ(cells[5], QStringLiteral("Pendente"));
    }

    // The user picks one name and the items go beside it: encomendas.csv leads to
    // encomendas-itens.csv.
    const QString itemsPath = folder->filePath(QStringLiteral("encomendas-itens.csv"));
    const QStringList items = linesOf(itemsPath);
    ASSERT_EQ(items.size(), everyItem.recordCount() + 1);
    EXPECT_EQ(items[0], QStringLiteral("Nr. Encomenda;Seq.;Código;Nome do Produto;Qtde;Un.;Preço Unitário;Desconto;"
                                       "Acréscimo;Vr. Total;Apresentação"));
    // Each item under a listed order, the orders in the list's order; totals as the grid computes them.
    int order = 0;
    for (int line = 1; line < items.size(); ++line) {
        const QStringList cells = items[line].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 11) << items[line].toStdString();
        while (order < orders.recordCount() &&
               cells[0] != QStringLiteral("=\"%1\"").arg(QString::fromStdString(trimmed(orders, order, "NRORCAEVENTO"))))
            ++order;
        ASSERT_LT(order, orders.recordCount()) << "item of an order not listed or out of order: " << items[line].toStdString();
        EXPECT_FALSE(cells[9].isEmpty()) << items[line].toStdString();
        // The total is written with a decimal comma: 45,00 passes, 45.00 does not.
        EXPECT_FALSE(cells[9].contains(QLatin1Char('.'))) << items[line].toStdString();
    }
    // Both counts leave out the heading line, unlike the line counts checked above.
    EXPECT_EQ(host::DialogHook::messages(),
              QStringList{QStringLiteral("Arquivos gravados: %1 (%2 encomendas) e %3 (%4 itens).")
                              .arg(path, QString::number(orders.recordCount()), itemsPath,
                                   QString::number(everyItem.recordCount()))});
}

TEST_F(OrderExport, NotWhileAnItemIsInEdit) {
    // The menu is not really opened, so its signal is sent by hand to bring the action's state up
    // to date. It is sent again after the edit starts.
    emit window->mnuOperacao()->aboutToShow();
    EXPECT_TRUE(window->mnuExportar()->isEnabled());
    window->showPage(ui().tshItens);
    ctx().cdsItemOrcaEven.edit();
    emit window->mnuOperacao()->aboutToShow();
    EXPECT_FALSE(window->mnuExportar()->isEnabled());
    // Ends the edit, so that the window is not closed with an item still open.
    ctx().cdsItemOrcaEven.cancel();
}

}  // namespace
