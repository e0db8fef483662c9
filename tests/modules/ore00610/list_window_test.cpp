// Screen ORE00610: the rows of the caller's record set under the caller's message.

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/screen_modules.h"

#include "data/record_set.h"

#include <QDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

// Runs the real screen against a small record set. The members are built afresh for each test, so
// rows or window state left by one test cannot reach the next.
class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog hook is armed and the loader installed before a test body runs, since both
        // tests queue a handler and then open the screen by name through LoadBPL.
        DialogHook::arm();
        modules.installLoader();
        // The last field has an empty label and false as its final argument. It is the one the
        // grid must leave out: four fields go in and three headers are expected.
        data::FieldDefs fields{data::textField("NRORDPROD", 10, "Nr. Op."), data::textField("CDARVPROD", 20, "Código"),
                               data::textField("NMPRODUTO", 50, "Nome do Produto"),
                               data::textField("CDPRODUTO", 10, "", false)};
        orders.setFieldDefs(fields);
        data::DataPacket packet(fields);
        packet.addRow({"0000000007", "1.01.001", "Bolo de chocolate", "1001"});
        packet.addRow({"0000000008", "1.01.002", "Torta de limão", "1002"});
        packet.addRow({"0000000009", "2.01.001", "Salgados", "2001"});
        orders.setData(packet);
    }
    void TearDown() override
    {
        // Both checks run after each test body, so a test whose own expectations hold still fails
        // if the hook has anything left over.
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }

    // Must stay above modules, which is constructed from it; members are built in declaration
    // order and destroyed in reverse.
    host::HostServices services;
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
    data::RecordSet orders{"cdsPedidoOp"};
};

TEST_F(ListWindowTest, ShowsTheMessageAndTheVisibleFieldsOfEveryRow)
{
    QString message, title;
    // No model reports -1 rows, so a handler that never ran shows up as a mismatch with 3.
    int rows = -1, columns = -1;
    QStringList headers;
    // Queued before LoadBPL because the window is only at hand inside the handler. It copies
    // values out, and the checks run after the call returns.
    DialogHook::answer([&](QDialog& window) {
        title = window.windowTitle();
        message = window.findChild<QPlainTextEdit*>(QStringLiteral("memInforma"))->toPlainText();
        auto* grid = window.findChild<host::DBGrid*>(QStringLiteral("dbgLinhas"));
        rows = grid->model()->rowCount();
        columns = grid->model()->columnCount();
        for (int c = 0; c < columns; ++c)
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    });
    services.LoadBPL(QStringLiteral("ORE00610"),
                     {host::moduleRef(&orders), QStringLiteral("Existe ordem de produção para os seguintes produtos.")});
    EXPECT_EQ(title, QStringLiteral("Atenção"));
    EXPECT_EQ(message, QStringLiteral("Existe ordem de produção para os seguintes produtos."));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Nr. Op."), QStringLiteral("Código"), QStringLiteral("Nome do Produto")}));
}

TEST_F(ListWindowTest, EnterOnTheGridClosesAndTheRowsStayAsTheyWere)
{
    // Here the screen gets a data source wrapping the record set, where the test above passes the
    // record set itself; both must work as the first argument.
    host::DataSource source(&orders);
    int result = -1;
    DialogHook::answer([&](QDialog& window) {
        auto* grid = window.findChild<host::DBGrid*>(QStringLiteral("dbgLinhas"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        // Read while the window still exists. The starting -1 is neither Accepted nor Rejected, so
        // it cannot pass for a real result.
        result = window.result();
    });
    services.LoadBPL(QStringLiteral("ORE00610"), {host::moduleRef(&source), QStringLiteral("Atenção")});
    EXPECT_EQ(result, QDialog::Accepted);
    // The key presses must only navigate and close: no row added, no change logged, no edit left
    // open.
    EXPECT_EQ(orders.recordCount(), 3);
    EXPECT_EQ(orders.changeCount(), 0);
    EXPECT_EQ(orders.state(), data::DataSetState::Browse);
}

}  // namespace
