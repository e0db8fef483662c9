// The order window against the application server itself (embedded, over a fresh demo SQLite
// file): the order list of a branch loads into the form, the branch code is checked against the
// suite's table and the filter's seller list comes from it; an edited order takes its delivery
// address from the server's branch and client addresses.

#include "demo_window_fixture.h"

#include "order_window/header/delivery_address.h"

#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace {

using namespace ore00200;
using DemoServer = testing_support::DemoWindow;

// The fixture's SetUp has already confirmed the branch and the filter, so the list is loaded
// before the first line runs. The test only moves the record set to order 0000000001, sequence 00,
// and reads what the form's controls show for that row.
TEST_F(DemoServer, TheBranchsPendingOrdersLoadIntoTheForm) {
    EncomendaContext& ctx = window->context();
    ASSERT_TRUE(ctx.cdsOrcaEvento.locate("NRORCAEVENTO;NRSEQORCAEVE", {data::Value("0000000001"), data::Value("00")}));
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << host::DialogHook::messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->ui().medNrOrcamento->Text(), QStringLiteral("0000000001"));
    EXPECT_EQ(window->ui().dbeEndereco->text(), QStringLiteral("Av. Ibirapuera, 2100"));
    EXPECT_EQ(window->ui().cbbTpEntrega->currentIndex(), 1);
    EXPECT_TRUE(window->ui().rbtJaCad->isChecked());
    EXPECT_EQ(ctx.cdsOrcaEvento.field("IDSITUORCEVE").displayText(), "Pendente");
    window->showPage(window->ui().tshItens);
    EXPECT_EQ(ctx.cdsItemOrcaEven.recordCount(), 3);
    EXPECT_GT(window->ui().nedTotLiq->value(), 0.0);
    // Only pending orders came: the filter starts with "1".
    for (int row = 0; row < ctx.cdsOrcaEvento.recordCount(); ++row)
        EXPECT_EQ(ctx.cdsOrcaEvento.valueAt(row, ctx.cdsOrcaEvento.field("IDSITUORCEVE").index()).toString(), "1");
}

TEST_F(DemoServer, AnEditedMainOrderTakesTheAddressOfItsDeliveryType) {
    EncomendaContext& ctx = window->context();
    data::RecordSet& header = ctx.cdsOrcaEvento;
    ASSERT_TRUE(header.locate("NRORCAEVENTO;NRSEQORCAEVE", {data::Value("0000000001"), data::Value("00")}));
    // The address routine writes into the header's own fields, so the order is put in edit before
    // it is called.
    header.edit();
    // Reads the field again at each call, so the same name gives the branch's street after the
    // first fill and the client's after the second.
    const auto street = [&header] { return QString::fromStdString(header.field("DSENDENTOREV").asString()); };

    window->ui().cbbTpEntrega->setCurrentIndex(0);
    window->deliveryAddress().EnderecodeEntrega();
    // One row is demanded because the next lines read the branch street from the current row
    // without locating it.
    ASSERT_EQ(ctx.cdsEndeFili.recordCount(), 1);
    const QString branchStreet = QString::fromStdString(ctx.cdsEndeFili.field("DSENDEFILI").asString());
    EXPECT_FALSE(branchStreet.trimmed().isEmpty());
    EXPECT_EQ(street(), branchStreet);
    EXPECT_EQ(QString::fromStdString(header.field("DSREFENDOREV").asString()), branchStreet);

    window->ui().cbbTpEntrega->setCurrentIndex(1);  // a registered client: its first address
    window->deliveryAddress().EnderecodeEntrega();
    ASSERT_GT(ctx.cdsCliente.recordCount(), 0);
    // A client may have several addresses and the header takes the first, so the cursor goes back
    // there before the two are compared.
    ctx.cdsCliente.first();
    EXPECT_EQ(street(), QString::fromStdString(ctx.cdsCliente.field("DSENDECLIE").asString()));
    // Shows that the second fill replaced the first: the street must differ from the one the
    // branch gave.
    EXPECT_NE(street(), branchStreet);
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << host::DialogHook::messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(DemoServer, TheSellerSearchListsTheSuitesSellers) {
    int rows = 0;
    // Answers are used in the order the dialogs open: this one serves the filter, and its click
    // opens the seller list, which the next answer serves while this one is still running.
    host::DialogHook::answer([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("rbtLVendedor"))->setChecked(true);
        dialog.findChild<QToolButton*>(QStringLiteral("sbtVendedor"))->click();
    });
    host::DialogHook::answer([&rows](QDialog& list) {
        rows = list.findChild<QTableView*>(QStringLiteral("grdLista"))->model()->rowCount();
    });
    // Both answers must be registered before this call, since the dialogs open and close inside
    // it. If the list never opened, `rows` would still be 0 and the count below would fail.
    window->sbtFiltroClick();
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << host::DialogHook::messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(DemoServer, TheClientSearchShowsEachRegistrationUnderItsKindsMask) {
    QStringList shown;
    host::DialogHook::answer([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("rbtLCliente"))->setChecked(true);
        dialog.findChild<QToolButton*>(QStringLiteral("sbtCliente"))->click();
    });
    host::DialogHook::answer([&shown](QDialog& list) {
        const QAbstractItemModel* model = list.findChild<QTableView*>(QStringLiteral("grdLista"))->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            // The column is found by its header text, so moving or adding columns does not break
            // the test. If no column matches, `shown` stays empty and the assertion after the call
            // stops the test.
            if (model->headerData(column, Qt::Horizontal).toString() != QStringLiteral("Inscrição")) continue;
            for (int row = 0; row < model->rowCount(); ++row) shown << model->index(row, column).data().toString();
        }
    });
    window->sbtFiltroClick();
    ASSERT_FALSE(shown.isEmpty());
    // A company's fourteen digits are grouped 2-3-3-4-2 as a CNPJ, a person's eleven digits
    // 3-3-3-2 as a CPF. Finding both in one column proves that the mask is chosen row by row.
    EXPECT_TRUE(shown.contains(QStringLiteral("11.222.333/0001-81"))) << shown.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("123.456.789-09"))) << shown.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
