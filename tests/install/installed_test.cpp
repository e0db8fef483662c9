// The product installed as a user installs it (cmake --install --prefix), then run from there:
// the files where a desktop and systemd look for them, the installed server's first run and a
// login over HTTP, the installed shell finding the installed modules, wherever the prefix is moved.

#include "server_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using install_test::Finished;

// The tests share one installation: SetUpTestSuite installs once into the temporary directory and
// the tests read, run or rename that same tree. A test that moves part of it has to put it back,
// since the next test starts from prefix() again.
class InstalledTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The directory has to exist first, because prefix() reads root_ to build the path given
        // to installTo.
        root_ = new QTemporaryDir;
        installed_ = installTo(prefix());
    }
    void SetUp() override {
        // The result of the shared install is checked before each test body, so a failed install
        // shows cmake's own output instead of a row of missing files.
        ASSERT_EQ(installed_.exitCode, 0) << installed_.out.toStdString() << installed_.err.toStdString();
    }
    static void TearDownTestSuite() {
        // Destroying the QTemporaryDir also removes its directory from disk, with the installed
        // tree and the database made in it.
        delete root_;
        root_ = nullptr;
    }
    static QString prefix() { return root_->filePath("prefixo"); }
    static Finished installTo(const QString& where) {
        return install_test::run(QStringLiteral(CMAKE_COMMAND),
                                 {"--install", QStringLiteral(ENCOMENDA_BUILD_TREE), "--prefix", where});
    }
    static QString read(const QString& path) {
        // A file that cannot be opened reads as an empty string, so the `contains` checks on it
        // fail instead of the test crashing.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    /// The installed shell's list of the modules it found and loaded.
    static Finished listScreens(const QString& at) {
        // The child starts from the tester's environment with two changes: the offscreen platform
        // lets it run without a display, and a module path set in the tester's shell is dropped so
        // it cannot decide what is listed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("ENCOMENDA_MODULE_PATH");
        return install_test::run(at + "/bin/encomenda", {"--telas"}, {}, environment);
    }

    static QTemporaryDir* root_;
    static Finished installed_;
};

QTemporaryDir* InstalledTest::root_ = nullptr;
Finished InstalledTest::installed_;

TEST_F(InstalledTest, EveryFileIsWhereLinuxLooksForIt) {
    for (const char* path : {"bin/encomenda", "bin/encomenda-server", "lib/encomenda/libhost.so",
                             "lib/encomenda/modules/libORE00200.so", "lib/encomenda/modules/libORE00105.so",
                             "lib/encomenda/modules/libORE00610.so", "share/applications/encomenda.desktop",
                             "share/icons/hicolor/scalable/apps/encomenda.svg", "lib/sysusers.d/encomenda.conf",
                             "etc/encomenda/encomenda-server.env", "share/doc/encomenda-server/install.md"})
        EXPECT_TRUE(QFile::exists(prefix() + "/" + path)) << path;
    const QString desktop = read(prefix() + "/share/applications/encomenda.desktop");
    // The line breaks on both sides make the whole line match: `Exec=encomenda-server` or
    // `TryExec=encomenda` would not pass for `Exec=encomenda`.
    EXPECT_TRUE(desktop.contains("\nExec=encomenda\n"));
    EXPECT_TRUE(desktop.contains("\nIcon=encomenda\n"));

    // The units name this prefix's program and settings.
    const QString single = read(prefix() + "/lib/systemd/system/encomenda-server.service");
    EXPECT_TRUE(single.contains("\nExecStart=" + prefix() + "/bin/encomenda-server\n")) << single.toStdString();
    EXPECT_TRUE(single.contains("\nEnvironmentFile=" + prefix() + "/etc/encomenda/encomenda-server.env\n"));
    const QString instances = read(prefix() + "/lib/systemd/system/encomenda-server@.service");
    // systemd replaces %i with the instance name, so encomenda-server@loja reads loja.env. The
    // installed unit must still hold the literal %i after the prefix.
    EXPECT_TRUE(instances.contains("\nEnvironmentFile=" + prefix() + "/etc/encomenda/%i.env\n")) << instances.toStdString();
    for (const QString& unit : {single, instances})
        for (const char* line : {"\nUser=encomenda\n", "\nRestart=on-failure\n", "\nNoNewPrivileges=yes\n",
                                 "\nProtectSystem=strict\n", "\nPrivateTmp=yes\n"})
            EXPECT_TRUE(unit.contains(line)) << line;
}

TEST_F(InstalledTest, AReinstallKeepsTheSiteSettings) {
    const QString settings = prefix() + "/etc/encomenda/encomenda-server.env";
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ENCOMENDA_LISTEN=0.0.0.0:9000\n");
    // Closing flushes the line to disk before the second install looks at the file.
    file.close();
    const Finished again = installTo(prefix());
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(read(settings), "ENCOMENDA_LISTEN=0.0.0.0:9000\n");
}

TEST_F(InstalledTest, TheInstalledServerStartsFromItsFirstRunAndLogsTheAdministratorIn) {
    const QString server = prefix() + "/bin/encomenda-server";
    const QString database = "sqlite:" + root_->filePath("producao.sqlite");
    // The password travels through standard input, which run() closes after writing. It is set
    // with capitals and typed in lower case at the login below, which must still succeed.
    const Finished first = install_test::run(server, {"--db", database, "--init-db", "--password-file", "-"},
                                             "Senha Instalada\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The server lives until the end of the test body; its destructor stops it before the suite
    // removes the database's directory.
    const install_test::RunningServer running(server, database);
    EXPECT_EQ(running.health(), 200);
    const rpc::Answer login = running.login("1", "senha instalada");
    ASSERT_TRUE(login.ok()) << *login.error;
    EXPECT_EQ(login.result.member("NMOPERADOR")->asText(), "Administrador");
}

TEST_F(InstalledTest, TheInstalledShellLoadsTheInstalledModulesWhereverThePrefixGoes) {
    const QString moved = root_->filePath("movido");
    // The tree is renamed, not installed again, so a path fixed at install time would now lead
    // nowhere.
    ASSERT_TRUE(QDir().rename(prefix(), moved));
    const Finished listed = listScreens(moved);
    // The prefix goes back before the listing is judged: a failing ASSERT leaves the test at once
    // and would leave later tests without their installation.
    ASSERT_TRUE(QDir().rename(moved, prefix()));
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The output's last line break would give an empty fourth piece; skipping empty parts leaves
    // one entry per module.
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    const QStringList codes{"ORE00105", "ORE00200", "ORE00610"};
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 3) << lines[i].toStdString();
        EXPECT_EQ(fields[0], codes[i]);
        // The path printed must start with the moved directory, which shows that the modules were
        // looked up from where the program now is.
        EXPECT_EQ(fields[2], moved + "/lib/encomenda/modules/lib" + codes[i] + ".so");
    }
    // Without its modules the installed shell finds none: it never falls back to the build tree's.
    const QString modules = prefix() + "/lib/encomenda/modules";
    ASSERT_TRUE(QDir().rename(modules, modules + ".fora"));
    const Finished none = listScreens(prefix());
    ASSERT_TRUE(QDir().rename(modules + ".fora", modules));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("Nenhuma tela encontrada.")) << none.err.toStdString();
}

}  // namespace
