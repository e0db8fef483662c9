// encomenda-server --init-db as an administrator runs it, on both engines: the password from a
// file, from standard input or typed twice on a terminal; then the server logs the administrator in.

#include "server_process.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using install_test::Finished;
using install_test::RunningServer;
using server::Engine;
using server::testing::Content;
using server::testing::TestDatabase;

// The path of the server program comes from the build as a macro, so the tests start the real
// executable in a process of its own.
const QString kServer = QStringLiteral(ENCOMENDA_SERVER_BIN);

// Each test runs once per engine, with GetParam() choosing the kind of database.
class InitDbCommandTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { database_ = std::make_unique<TestDatabase>(GetParam(), Content::Empty); }
    void TearDown() override { database_.reset(); }

    /// The URL as an administrator writes it (the test cluster has no password).
    QString url() const { return QString::fromStdString(database_->url().redacted()); }
    // Writes the bytes exactly as given, with or without a final newline, since how the server
    // treats that newline is part of what is tested. The file is closed on return, before a server
    // process reads it.
    QString file(const QString& name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }
    // Asks the database directly and not through the server, so a failed run can be shown to have
    // left no operator behind.
    std::int64_t operators() {
        return database_->store().scalar("SELECT COUNT(*) FROM OPERADOR")->toInteger();
    }

    QTemporaryDir dir_;
    std::unique_ptr<TestDatabase> database_;
};

// The file's final newline is not part of the password, and letter case does not count: "Senha de
// Teste\n" in the file lets "senha de teste" in, while a login with the newline is refused. Code
// "5" is stored padded to twelve digits, 000000000005.
TEST_P(InitDbCommandTest, APasswordFileMakesTheAdministratorWhoLogsIn) {
    const QString password = file("senha", "Senha de Teste\n");
    const Finished first = install_test::run(kServer, {"--db", url(), "--init-db", "--password-file", password,
                                                       "--admin-code", "5", "--admin-name", "Chefe"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("administrador 000000000005 (Chefe)")) << first.out.toStdString();

    // The same command again must fail and change nothing, so a repeated setup cannot add a second
    // administrator.
    const Finished second = install_test::run(kServer, {"--db", url(), "--init-db", "--password-file", password});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("já tem operadores; nenhum administrador foi criado.")) << second.err.toStdString();
    EXPECT_EQ(operators(), 1);

    const RunningServer running(kServer, url());
    EXPECT_EQ(running.login("5", "Senha de Teste\n").error, "Operador ou senha inválidos.");
    std::unique_ptr<rpc::RpcClient> session;
    const rpc::Answer login = running.login("5", "senha de teste", &session);
    ASSERT_TRUE(login.ok()) << *login.error;
    // The login shows that the setup also made a branch and gave the administrator access to
    // company "01", without which the account would be of little use.
    EXPECT_EQ(login.result.member("NMFILIAL")->asText(), "Matriz");
    EXPECT_TRUE(session->call("suite", "AcessoOperEmpresa", {"01"}).check().asBool());
}

TEST_P(InitDbCommandTest, ThePasswordComesFromStandardInputOrTheTerminalTypedTwice) {
    // Says where the password is offered. TerminalAsFile passes "-" while standard input is a
    // terminal, and NothingGiven pipes text without the option that would have it read.
    enum class From { StandardInput, Terminal, TerminalAsFile, NothingGiven };
    struct Case {
        const char* name;
        From from;
        QByteArray piped;
        QStringList typed;
        int exitCode;
        const char* shows;
        std::string logsInWith;  ///< empty: no administrator made
    };
    // The login texts differ in case from the passwords given, so the two successful cases also
    // check that case is ignored. The piped line in the NothingGiven case must be left unused.
    const std::vector<Case> cases = {
        {"piped", From::StandardInput, "Pelo Cano\n", {}, 0, "Esquema criado", "pelo cano"},
        {"typed twice", From::Terminal, {}, {"Pelo Teclado", "Pelo Teclado"}, 0, "Esquema criado", "PELO TECLADO"},
        {"typed two different", From::Terminal, {}, {"Pelo Teclado", "Outra"}, 1, "As senhas não conferem.", ""},
        {"typed empty", From::Terminal, {}, {"", ""}, 1, "A senha do administrador não pode ser vazia.", ""},
        {"no terminal and no file", From::NothingGiven, "Ignorada\n", {}, 1, "Sem terminal para pedir a senha", ""},
        {"standard input is the terminal", From::TerminalAsFile, {}, {}, 1, "omita --password-file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round needs an empty database, because the command refuses one that already has
        // operators.
        database_ = std::make_unique<TestDatabase>(GetParam(), Content::Empty);
        QStringList arguments{"--db", url(), "--init-db"};
        // The name "-" stands for standard input. The Terminal case leaves the option out, which
        // is what makes the server ask for the password.
        if (c.from == From::StandardInput || c.from == From::TerminalAsFile) arguments << "--password-file" << "-";
        const bool onTerminal = c.from == From::Terminal || c.from == From::TerminalAsFile;
        const Finished finished = onTerminal ? install_test::runOnTerminal(kServer, arguments, c.typed)
                                             : install_test::run(kServer, arguments, c.piped);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        // Success and failure texts may come on different streams, so both are searched together.
        EXPECT_TRUE((finished.out + finished.err).contains(QString::fromUtf8(c.shows)))
            << (finished.out + finished.err).toStdString();
        // What is typed never shows on the terminal.
        for (const QString& typed : c.typed) {
            // An empty text is contained in any output, so the check would fail for the "typed
            // empty" case without this guard.
            if (!typed.isEmpty()) {
                EXPECT_FALSE(finished.out.contains(typed)) << finished.out.toStdString();
            }
        }
        // A refused run must also leave the table without operators, not just report an error.
        if (c.logsInWith.empty()) {
            EXPECT_EQ(operators(), 0);
            continue;
        }
        const RunningServer running(kServer, url());
        // No --admin-code was given, so the administrator has the default code 1.
        EXPECT_TRUE(running.login("1", c.logsInWith).ok());
    }
}

// Exit code 2 marks options that do not go together, and 1 marks a run refused for what it was
// given. The messages are looked for on the error stream.
TEST_P(InitDbCommandTest, RefusesWhatWouldLeaveNoUsableAdministrator) {
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    // A file with nothing but a newline counts as an empty password, because that newline is
    // dropped.
    const QString empty = file("vazia", "\n");
    // The name of 41 characters is one over the limit of 40.
    const std::vector<Case> cases = {
        {"empty password file", {"--init-db", "--password-file", empty}, 1, "A senha do administrador não pode ser vazia."},
        {"missing password file", {"--init-db", "--password-file", dir_.filePath("nenhum")}, 1,
         "Não foi possível ler o arquivo de senha"},
        {"name too long", {"--init-db", "--admin-name", QString(41, 'x')}, 1, "tem mais de 40 caracteres"},
        {"password file without init-db", {"--password-file", empty}, 2, "só valem com --init-db"},
        {"with the demo", {"--init-db", "--init-demo"}, 2, "Use --init-db ou --init-demo, não os dois."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = install_test::run(kServer, QStringList{"--db", url()} + c.arguments);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_TRUE(finished.err.contains(QString::fromUtf8(c.message))) << finished.err.toStdString();
    }
    // The demo database has its operators already.
    database_ = std::make_unique<TestDatabase>(GetParam(), Content::Demo);
    // The password here is acceptable, so the existing operators are the one reason left for the
    // refusal.
    const Finished demo = install_test::run(kServer, {"--db", url(), "--init-db", "--password-file", file("s", "x\n")});
    EXPECT_EQ(demo.exitCode, 1);
    EXPECT_TRUE(demo.err.contains("já tem operadores")) << demo.err.toStdString();
}

// SQLite refuses the option and the test ends there. For PostgreSQL the password may come from the
// file or from the URL but not from both, and an empty file is an error.
TEST_P(InitDbCommandTest, TheDatabasePasswordComesFromAFileForPostgreSQLOnly) {
    const QString password = file("banco", "senha-do-banco\n");
    const QString admin = file("admin", "Administrador\n");
    const Finished finished =
        install_test::run(kServer, {"--db", url(), "--db-password-file", password, "--init-db", "--password-file", admin});
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(finished.exitCode, 1);
        EXPECT_TRUE(finished.err.contains("--db-password-file só vale para o PostgreSQL.")) << finished.err.toStdString();
        return;
    }
    // The test cluster trusts loopback, so the password is read and offered, and the run succeeds.
    EXPECT_EQ(finished.exitCode, 0) << finished.err.toStdString();
    QString withPassword = url();
    // Puts a password into the URL, postgres:na-url@, so that it competes with the file. The error
    // must not repeat that password, which the check for "na-url" below makes sure of.
    withPassword.replace("postgres@", "postgres:na-url@");
    const Finished both = install_test::run(kServer, {"--db", withPassword, "--db-password-file", password, "--init-db"});
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_TRUE(both.err.contains("A URL do banco já tem senha")) << both.err.toStdString();
    EXPECT_FALSE(both.err.contains("na-url"));
    const Finished blank = install_test::run(kServer, {"--db", url(), "--db-password-file", file("nada", ""), "--init-db"});
    EXPECT_EQ(blank.exitCode, 1);
    EXPECT_TRUE(blank.err.contains("está vazio")) << blank.err.toStdString();
}

// Creates the tests above for each engine that forEachEngine() supplies; engineName gives the
// readable suffix in their names.
INSTANTIATE_TEST_SUITE_P(Engines, InitDbCommandTest, server::testing::forEachEngine(), server::testing::engineName);

}  // namespace
