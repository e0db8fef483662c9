// The host's connections against the real application server: the embedded server over a fresh
// SQLite file with the demo data, on loopback.

#include "gui_fixture.h"

#include "host/host_services.h"
#include "host/lookup_query.h"
#include "host/net_connection.h"
#include "host/operator_access.h"
#include "host/search/pesquisalista.h"
#include "host/search/pesquisar_dialog.h"
#include "server/embedded_server.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// All tests of the suite share one server and one database file, while `services` is new for each
// test. A test that changed the demo data would therefore be seen by those after it.
class RealServer : public hosttest::GuiTest {
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the database file lies in it.
        folder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<server::EmbeddedServer>(folder->filePath(QStringLiteral("orders.sqlite")).toStdString());
        port = server->start();
    }

    static void TearDownTestSuite()
    {
        // The server goes before the folder, so the database is no longer in use when the
        // temporary folder is deleted.
        server.reset();
        folder.reset();
    }

    void SetUp() override
    {
        // The base set-up arms the dialog hook and builds the window, so it must not be left out
        // when this routine is extended.
        GuiTest::SetUp();
        services.setServer(QStringLiteral("127.0.0.1"), port);
    }

    /// Logs in as a demo operator (each test its own session).
    void login(const char* operatorCode)
    {
        // Goes out before any session exists; `applyLogin` then stores the token that later calls
        // carry. A refused login aborts in `callChecked`, so the services are not filled.
        const rpc::Variant answer = services.suite().callChecked(
            QStringLiteral("Login"), {rpc::Variant(operatorCode), rpc::Variant("encomenda")});
        services.applyLogin(answer);
    }

    static std::unique_ptr<QTemporaryDir> folder;
    static std::unique_ptr<server::EmbeddedServer> server;
    static int port;
    host::HostServices services;
};

std::unique_ptr<QTemporaryDir> RealServer::folder;
std::unique_ptr<server::EmbeddedServer> RealServer::server;
int RealServer::port = 0;

TEST_F(RealServer, LoginFillsTheServicesAndAWrongPasswordIsRefused)
{
    const rpc::Answer refused = services.suite().call(QStringLiteral("Login"), {rpc::Variant("000000000002"), rpc::Variant("errada")});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(*refused.error, "Operador ou senha inválidos.");

    login("000000000002");
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000002"));
    EXPECT_EQ(services.NomeOperador(), QStringLiteral("Regina Prado"));
    EXPECT_EQ(services.FiliProc(), QStringLiteral("0001"));
    EXPECT_FALSE(services.ModuFili());
    EXPECT_FALSE(services.sessionToken().isEmpty());
    EXPECT_GT(services.DBPictObj(0).GetTtNiveis(), 0);
}

TEST_F(RealServer, LookupsAndCompanyAccessAnswerForTheSession)
{
    login("000000000002");
    host::LookupQuery branch(services.suite(), QStringLiteral("ORE00200.qryVdFilial"), {QStringLiteral("P_CDFILIAL")});
    branch.ParamByName(QStringLiteral("P_CDFILIAL")) = services.FiliProc();
    branch.Open();
    ASSERT_FALSE(branch.IsEmpty());
    EXPECT_EQ(branch.FieldByName(QStringLiteral("CDFILIAL")).asString(), "0001");
    // Pasted into the SQL text, this value would match every branch. Sent as a parameter it is
    // compared as a plain code, and no branch has it.
    branch.ParamByName(QStringLiteral("P_CDFILIAL")) = QStringLiteral("' OR '1'='1");
    branch.Open();
    EXPECT_TRUE(branch.IsEmpty()) << "a parameter is a value, never SQL";

    EXPECT_TRUE(host::AcessoOperEmpresa(services, services.Operador(), QStringLiteral("01")));
    EXPECT_FALSE(host::AcessoOperEmpresa(services, services.Operador(), QStringLiteral("02")));
}

TEST_F(RealServer, MultiChoiceListOverTheSellersLookup)
{
    login("000000000001");
    host::LookupQuery sellers(services.suite(), QStringLiteral("ORE00201.qryVendedor"));
    sellers.Open();
    // The two rows are needed below; the assertion ends the test here, before a missing row is
    // read.
    ASSERT_GE(sellers.recordSet().recordCount(), 2);
    const QString first = QString::fromStdString(sellers.recordSet().valueAt(0, 0).toString()).trimmed();
    const QString second = QString::fromStdString(sellers.recordSet().valueAt(1, 0).toString()).trimmed();
    QString list;
    host::DialogHook::answer([](QDialog& d) {
        auto* view = static_cast<QAbstractItemView*>(static_cast<host::PesquisarDialog&>(d).list());
        // Marks the second row before the first. The result must follow the order of marking and
        // not that of the rows, which is why `second` leads in the expected list.
        for (int row : {1, 0}) {
            view->setCurrentIndex(view->model()->index(row, 0));
            QTest::keyClick(view, Qt::Key_Space);
        }
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    EXPECT_TRUE(host::PesquisaLista(sellers, QStringLiteral("CDVENDEDOR"), QStringLiteral("Vendedor"), list, window.get()));
    EXPECT_EQ(list, second + QLatin1Char(',') + first);
}

TEST_F(RealServer, ASessionThatEndedIsReportedAtTheNextCall)
{
    login("000000000001");
    // The login was real, but the host now sends a token the server does not know, which looks to
    // it like a session that has ended. Nothing is reported until the lookup makes the next call.
    services.setSessionToken(QStringLiteral("sessao-inexistente"));
    host::LookupQuery branch(services.suite(), QStringLiteral("ORE00200.qryVdFilial"), {QStringLiteral("P_CDFILIAL")});
    EXPECT_THROW(branch.Open(), host::AbortError);
}

}  // namespace
