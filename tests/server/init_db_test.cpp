/*
 * Checks what initializeDatabase leaves behind when it accepts a database and when it refuses one,
 * on each engine. The accepting test goes the whole way round: it initialises a database, starts a
 * server on its url, logs in over RPC as the new administrator, then reads the tables directly.
 * The refusing tests expect InitDbRefused and look at the number of operators afterwards. Each
 * test makes its own TestDatabase, since the starting content is part of what it checks.
 */
#include "server_test_support.h"

#include "server/demo_data.h"
#include "server/init_db.h"

#include <gtest/gtest.h>

#include <functional>

namespace server {
namespace {

using testing::Content;
using testing::TestDatabase;

class InitDbTest : public ::testing::TestWithParam<Engine> {};

// The result of scalar is dereferenced unchecked, so the statement has to yield a value. COUNT(*)
// does so even over an empty table, where it gives 0.
std::int64_t count(Store& store, const char* sql) { return store.scalar(sql)->toInteger(); }

TEST_P(InitDbTest, TheAdministratorLogsInAndMayUseTheBranchAndCompany) {
    TestDatabase database(GetParam(), Content::Schema);
    InitialAdministrator administrator;
    administrator.code = "42";
    administrator.name = "Gerência Geral";
    administrator.password = "Primeira Senha";
    administrator.branchName = "Loja Única";
    initializeDatabase(database.store(), administrator);

    ApplicationServer::Options options;
    options.database = database.url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer server(std::move(options));
    rpc::ClientOptions json;
    json.encoding = rpc::Encoding::Json;
    // Port 0 lets the system pick a free one; start returns the port it got, which the client
    // needs to connect.
    rpc::RpcClient client("127.0.0.1", server.start("127.0.0.1", 0), json);

    EXPECT_EQ(client.call("suite", "Login", {"42", "outra"}).error, "Operador ou senha inválidos.");
    // The code is typed without its padding and the password in other capitals than it was set
    // with. Both still match: 42 becomes 000000000042 and passwords are compared in upper case.
    const rpc::Answer login = client.call("suite", "Login", {"42", "primeira senha"});
    ASSERT_TRUE(login.ok()) << *login.error;
    EXPECT_EQ(login.result.member("CDOPERADOR")->asText(), "000000000042");
    EXPECT_EQ(login.result.member("NMOPERADOR")->asText(), "Gerência Geral");
    EXPECT_EQ(login.result.member("CDFILIAL")->asText(), "0001");
    EXPECT_EQ(login.result.member("NMFILIAL")->asText(), "Loja Única");
    EXPECT_FALSE(login.result.member("MODUFILI")->asBool());
    client.setToken(login.result.member("token")->asText());
    EXPECT_TRUE(client.call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
    // The lead-time confirmation finds the administrator in the group it was put in.
    EXPECT_EQ(client.call("suite", "ConfirmOperator", {"01", "42", "Primeira Senha"}).check().asText(), "000000000042");
    const rpc::Answer orders = client.call("ORE00200.rdmEncomenda", "GetEncomenda",
                                           {"0001", "", "", nullptr, nullptr, "", "", "", "1", ""});
    ASSERT_TRUE(orders.ok()) << *orders.error;
    EXPECT_EQ(orders.result.asArray().front().asPacket().rowCount(), 0u);
    server.stop();

    Store& store = database.store();
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM FILIEMPRESA WHERE CDFILIAL = '0001' AND CDEMPRESA = '01'"), 1);
    // Nothing of the demo: no seller, client, product or order.
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM VENDEDOR") + count(store, "SELECT COUNT(*) FROM CLIENTE") +
                  count(store, "SELECT COUNT(*) FROM PRODUTO") + count(store, "SELECT COUNT(*) FROM ORCAEVENTO"),
              0);
    // Clear text in the form that is compared would read PRIMEIRA SENHA, so the search is for
    // capitals.
    EXPECT_EQ(store.scalar("SELECT CDSENHOPER FROM OPERADOR")->toString().find("SENHA"), std::string::npos);
}

TEST_P(InitDbTest, RefusesBadValuesAndADatabaseInUseLeavingItAsItWas) {
    const std::string tooLong41(41, 'x');
    // change spoils one value of an administrator that would otherwise be accepted; the demo case
    // leaves it untouched and is refused for its content. message is a piece of the refusal's
    // text, not the whole.
    struct Case {
        const char* name;
        Content content;
        std::function<void(InitialAdministrator&)> change;
        std::string message;
    };
    // The lengths sit one past their limits: 256 bytes against 255, 13 characters against 12, 41
    // against 40 and 31 against 30. A code of one blank counts as empty, while "1 2" falls under
    // the rule on blanks.
    const std::vector<Case> cases = {
        {"empty password", Content::Schema, [](InitialAdministrator& a) { a.password.clear(); },
         "A senha do administrador não pode ser vazia."},
        {"password beyond what a login takes", Content::Schema, [](InitialAdministrator& a) { a.password = std::string(256, 's'); },
         "A senha do administrador é longa demais: até 255 bytes."},
        {"empty code", Content::Schema, [](InitialAdministrator& a) { a.code = " "; },
         "O código do administrador não pode ser vazio."},
        {"code with a blank", Content::Schema, [](InitialAdministrator& a) { a.code = "1 2"; },
         "O código do administrador não pode ter espaços."},
        {"code of 13", Content::Schema, [](InitialAdministrator& a) { a.code = "1234567890123"; },
         "O código do administrador tem mais de 12 caracteres."},
        {"name of 41", Content::Schema, [&](InitialAdministrator& a) { a.name = tooLong41; },
         "O nome do administrador tem mais de 40 caracteres."},
        {"branch name of 31 letters", Content::Schema, [](InitialAdministrator& a) { a.branchName = std::string(31, 'a'); },
         "O nome da filial tem mais de 30 caracteres."},
        {"empty company name", Content::Schema, [](InitialAdministrator& a) { a.companyName.clear(); },
         "O nome da empresa não pode ser vazio."},
        {"demo database", Content::Demo, [](InitialAdministrator&) {}, "já tem operadores; nenhum administrador foi criado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase database(GetParam(), c.content);
        const std::int64_t operators = count(database.store(), "SELECT COUNT(*) FROM OPERADOR");
        InitialAdministrator administrator;
        administrator.password = "segredo";
        // The good password is already in place, so the password cases can overwrite it and the
        // others fail for their own reason.
        c.change(administrator);
        try {
            initializeDatabase(database.store(), administrator);
            // Records the failure without leaving the test, so the operators are still counted and
            // the remaining cases run.
            ADD_FAILURE() << "not refused";
        } catch (const InitDbRefused& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.message), std::string::npos) << refused.what();
        }
        EXPECT_EQ(count(database.store(), "SELECT COUNT(*) FROM OPERADOR"), operators);
    }
    // A name counts its characters, not its bytes: thirty accented letters fit the branch's column.
    TestDatabase database(GetParam(), Content::Schema);
    InitialAdministrator administrator;
    administrator.password = "segredo";
    administrator.branchName.clear();
    // Each ç takes two bytes in UTF-8, so the name is 60 bytes long and a limit counted in bytes
    // would refuse it.
    for (int i = 0; i < 30; ++i) administrator.branchName += "ç";
    initializeDatabase(database.store(), administrator);
    // QString counts UTF-16 units, one for each ç, hence 30; size() of the std::string would give
    // 60.
    EXPECT_EQ(QString::fromStdString(database.store().scalar("SELECT NMFILIAL FROM FILIAL")->toString()).size(), 30);
}

TEST_P(InitDbTest, ASecondRunAndTheDemoAfterItAreRefused) {
    TestDatabase database(GetParam(), Content::Schema);
    InitialAdministrator administrator;
    administrator.password = "segredo";
    initializeDatabase(database.store(), administrator);
    EXPECT_THROW(initializeDatabase(database.store(), administrator), InitDbRefused);
    EXPECT_FALSE(databaseIsEmpty(database.store()));
    EXPECT_EQ(count(database.store(), "SELECT COUNT(*) FROM OPERADOR"), 1);
}

TEST_P(InitDbTest, ABranchWithoutOperatorsIsRefusedToo) {
    TestDatabase database(GetParam(), Content::Schema);
    // The schema has no operators, so the refusal can come from the branch alone. Code 0009
    // differs from the 0001 that initialisation uses, so it is no clash of keys either.
    database.store().execCount("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0009', 'Outra')");
    InitialAdministrator administrator;
    administrator.password = "segredo";
    try {
        initializeDatabase(database.store(), administrator);
        ADD_FAILURE() << "not refused";
    } catch (const InitDbRefused& refused) {
        EXPECT_NE(std::string(refused.what()).find("já tem filiais"), std::string::npos) << refused.what();
    }
    EXPECT_EQ(count(database.store(), "SELECT COUNT(*) FROM OPERADOR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, InitDbTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
