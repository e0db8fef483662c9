// The module loader with the real plug-ins: what it finds, LoadBPL of a module and its return
// when the module's window closes, and the errors of a missing module or wrong parameters.

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/screen_modules.h"

#include "data/record_set.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

// Runs LoadBPL against the plug-ins in TEST_MODULES_DIR, with a DialogHook playing the user. A
// test queues an answer first and then calls LoadBPL; the hook hands the opened dialog to the
// answer, which reads it and clicks it shut, and only then does LoadBPL return. What the answer
// saw travels back through local variables captured by reference. Errors come back as
// host::AbortError thrown through LoadBPL. SetUp arms the hook before anything can open, and
// TearDown fails a test that left a dialog unanswered or an answer unused.
class ScreenModulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogHook::arm();
        // Connects services.LoadBPL to this loader; the tests call LoadBPL on the services and
        // never open a module through the loader directly.
        modules.installLoader();
        services.setMainWindow(&mainWindow);
    }
    void TearDown() override
    {
        EXPECT_TRUE(DialogHook::unanswered().empty());
        // An answer still queued here means the window a test expected never opened.
        EXPECT_EQ(DialogHook::pending(), 0u);
    }

    // The order of these members matters: they are destroyed in reverse, so the loader goes before
    // the services it refers to, and the services before the window they were given.
    QWidget mainWindow;
    host::HostServices services;
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
};

TEST_F(ScreenModulesTest, FindsTheModulesByTheirMetadata)
{
    const host::ScreenModules::Info* list = modules.find(QStringLiteral("ORE00610"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->standalone);
    EXPECT_TRUE(list->file.endsWith(QStringLiteral("libORE00610.so")));
    // The code is typed in lower case on purpose: the lookup ignores case.
    const host::ScreenModules::Info* client = modules.find(QStringLiteral("ore00105"));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->caption, QStringLiteral("Dados do Novo Cliente"));
    // An unknown code gives a null pointer from find, not an exception.
    EXPECT_EQ(modules.find(QStringLiteral("ORE99999")), nullptr);
}

TEST_F(ScreenModulesTest, LoadBplShowsTheModuleAndReturnsWhenItCloses)
{
    data::RecordSet errors("cdsErro", {data::textField("CDTABELA", 20, "Tabela"), data::textField("CDERRO", 500, "Erro")});
    errors.createDataSet();
    // Two rows go in, so the grid must show 2 and the record set must still hold 2 after the
    // window has closed.
    for (const char* table : {"PEDIDO", "ITEMPEDIDO"}) {
        errors.append();
        errors.field("CDTABELA").setValue(std::string(table));
        errors.post();
    }
    // These starting values cannot pass the checks below, so an answer that never runs fails the
    // test.
    bool shownWhileOpen = false;
    QString message;
    int rows = -1;
    // The answer has to be queued before LoadBPL, which blocks until the window closes; a click
    // written after the call would never be reached.
    DialogHook::answer([&](QDialog& window) {
        shownWhileOpen = window.isVisible() && window.isModal();
        message = window.findChild<QPlainTextEdit*>(QStringLiteral("memInforma"))->toPlainText();
        rows = window.findChild<host::DBGrid*>(QStringLiteral("dbgLinhas"))->model()->rowCount();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // The order of the parameters counts: the record set first, then the message. The module gets
    // a reference to the record set, so errors must outlive the call.
    services.LoadBPL(QStringLiteral("ORE00610"),
                     {host::moduleRef(&errors), QStringLiteral("Não foi possível gerar os pedidos.")});
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(DialogHook::shown().size(), 1u);
    EXPECT_EQ(DialogHook::shown().front().kind, QStringLiteral("ORE00610"));
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_EQ(message, QStringLiteral("Não foi possível gerar os pedidos."));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(errors.recordCount(), 2);
}

// Here the dialog is only a frame: the screen itself is a TfrmPadrao found inside it, and its own
// exit button has to close the frame around it.
TEST_F(ScreenModulesTest, ABaseScreenModuleReturnsWhenItsWindowIsClosed)
{
    data::RecordSet client("cdsEndeNovoClie", {data::textField("CDFILIAL", 4), data::textField("NRINSJURORCA", 21),
                                               data::fixedField("IDTPINJUORCA", 1), data::textField("DSENDECLIORE", 50)});
    data::RecordSet persons("cdsInteclieOrev", {data::textField("NRORCAEVENTO", 10), data::textField("NMINTECLIEOREV", 50)});
    // Both record sets are created without rows, so the screen has to open over empty data.
    client.createDataSet();
    persons.createDataSet();
    // This module takes data sources, not bare record sets. They are declared after the record
    // sets they point to and so are destroyed first.
    host::DataSource clientSource(&client);
    host::DataSource personsSource(&persons);
    bool wasOpen = false;
    bool closedByItsButton = false;
    DialogHook::answer([&](QDialog& frame) {
        auto* screen = frame.findChild<host::TfrmPadrao*>();
        wasOpen = screen && frame.isVisible();
        QTest::mouseClick(screen->sbtSair(), Qt::LeftButton);
        // Read inside the answer, straight after the click, so that the closing can only come from
        // the button.
        closedByItsButton = !frame.isVisible();
    });
    services.LoadBPL(QStringLiteral("ORE00105"),
                     {QStringLiteral("Encomenda"), QStringLiteral("0001"), QString(), QStringLiteral("00"), false,
                      host::moduleRef(&clientSource), host::moduleRef(&personsSource)});
    EXPECT_TRUE(wasOpen);
    EXPECT_TRUE(closedByItsButton);
}

TEST_F(ScreenModulesTest, AMissingModuleOrWrongParametersAreReported)
{
    // The second case passes a text where the record set belongs and no message; the third passes
    // one of the seven parameters its screen takes.
    const struct {
        const char* code;
        host::ModuleParams params;
        const char* text;
    } cases[] = {
        {"ORE99999", {}, "Módulo ORE99999 não encontrado."},
        {"ORE00610", {QStringLiteral("sem registro")}, "A tela ORE00610 deve receber o registro a listar e a mensagem."},
        {"ORE00105", {QStringLiteral("Encomenda")},
         "A tela ORE00105 deve receber os dados do novo cliente e os intervenientes da encomenda."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            services.LoadBPL(QString::fromLatin1(c.code), c.params);
            // Reached only if LoadBPL did not throw. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "opened";
        } catch (const host::AbortError& error) {
            EXPECT_EQ(error.text(), QString::fromUtf8(c.text));
        }
    }
    // The errors must come before any window is shown, for all three cases.
    EXPECT_TRUE(DialogHook::shown().empty());
}

}  // namespace
