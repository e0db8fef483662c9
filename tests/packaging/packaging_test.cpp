// The Debian packages as cpack makes them from this build: their control data and files, then
// both unpacked (dpkg-deb -x) into a throwaway root and run from there, never installed on this
// machine: the units as systemd reads them, the versions, the server's first run on a fresh
// database and a login to it through the shell's server link.

#include "server_process.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "shell/server_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using install_test::Finished;

// Comes from a compile definition and is compared in three places: the .deb file name, the control
// field Version and what both programs print for --version.
const QString kVersion = QStringLiteral(ENCOMENDA_VERSION);
// Has to start with a slash: it is compared with paths from / and is appended directly to root().
const QString kLibDir = QStringLiteral(ENCOMENDA_PACKAGE_LIBDIR);

/// What each package must and must not hold, and what its control data must say.
struct Package {
    QString name;
    QStringList files;         ///< paths in the package, from /
    QStringList otherFiles;    ///< the other package's, never in this one
    // Matched as substrings. "libqt6core6 (>= " asks that a minimum version is stated but not
    // which one, so a newer library on the build machine does not break the test.
    QStringList depends;       ///< in Depends (computed from the programs' libraries, or plug-ins)
    QStringList description;   ///< an English and a Portuguese text of the description
};

// Built on the first call and shared by the tests after that. A new module or installed file
// belongs in `files` here, and in `otherFiles` of the other package if it must not turn up there.
const QList<Package>& packages() {
    static const QList<Package> all{
        {"encomenda",
         {"/usr/bin/encomenda", kLibDir + "/libhost.so", kLibDir + "/modules/libORE00200.so",
          kLibDir + "/modules/libORE00105.so", kLibDir + "/modules/libORE00610.so",
          "/usr/share/applications/encomenda.desktop", "/usr/share/icons/hicolor/scalable/apps/encomenda.svg",
          "/usr/share/doc/encomenda/changelog.gz"},
         {"/usr/bin/encomenda-server", "/usr/lib/systemd/system/encomenda-server.service",
          "/etc/encomenda/encomenda-server.env"},
         {"libqt6widgets6 (>= ", "libqt6core6 (>= ", "libsqlite3-0 (>= ", "libqt6sql6-sqlite"},
         {"This package holds the desktop program", "Este pacote traz o programa do desktop"}},
        {"encomenda-server",
         {"/usr/bin/encomenda-server", "/usr/lib/systemd/system/encomenda-server.service",
          "/usr/lib/systemd/system/encomenda-server@.service", "/usr/lib/sysusers.d/encomenda.conf",
          "/etc/encomenda/encomenda-server.env", "/usr/share/doc/encomenda-server/install.md",
          "/usr/share/doc/encomenda-server/changelog.gz"},
         {"/usr/bin/encomenda", kLibDir + "/libhost.so", "/usr/share/applications/encomenda.desktop"},
         {"libqt6core6 (>= ", "libsqlite3-0 (>= ", "libpq5 (>= ", "libsodium23 (>= ", "libqt6sql6-sqlite",
          "libqt6sql6-psql"},
         {"The installation starts and enables nothing", "--init-db", "systemctl enable --now encomenda-server",
          "A instalação não inicia nem habilita"}},
    };
    return all;
}

class PackagingTest : public ::testing::Test {
protected:
    // Runs once for the suite, so cpack packs a single time and the tests share one unpacked tree.
    // The outcome goes into the static members, and SetUp() judges it before each test.
    static void SetUpTestSuite() {
        work_ = new QTemporaryDir;
        // The -B folder is the one debFile() searches, so the two names have to stay the same.
        packed_ = install_test::run(QStringLiteral(CPACK_COMMAND),
                                    {"-G", "DEB", "--config", QStringLiteral(ENCOMENDA_BUILD_TREE "/CPackConfig.cmake"),
                                     "-B", work_->filePath("pacotes")});
        // The && chain stops at the first failure: if cpack fails, dpkg-deb is not called at all.
        // Both packages go into the same root, side by side as on a real machine.
        unpacked_ = packed_.exitCode == 0;
        for (const Package& package : packages())
            unpacked_ = unpacked_ && dpkg({"-x", debFile(package.name), root()}).exitCode == 0;
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the folder with the packages, the unpacked root
        // and the test database.
        delete work_;
        work_ = nullptr;
    }
    // A fatal assertion in SetUp() keeps the test body from running, so the tests can take both
    // packages and the root for granted. The output of cpack is printed with the failure.
    void SetUp() override {
        ASSERT_EQ(packed_.exitCode, 0) << packed_.out.toStdString() << packed_.err.toStdString();
        ASSERT_TRUE(unpacked_);
    }

    static QString root() { return work_->filePath("raiz"); }
    /// The .deb cpack made for `name` (NAME_VERSION_ARCH.deb).
    static QString debFile(const QString& name) {
        // The architecture is left to the wildcard. With version 1.2.0, "encomenda" searches for
        // encomenda_1.2.0_*.deb, and the underscore after the name keeps encomenda-server out.
        // Anything but exactly one match gives an empty string.
        const QDir folder(work_->filePath("pacotes"));
        const QStringList found = folder.entryList({name + "_" + kVersion + "_*.deb"}, QDir::Files);
        return found.size() == 1 ? folder.filePath(found.first()) : QString();
    }
    static Finished dpkg(const QStringList& arguments) {
        return install_test::run(QStringLiteral("dpkg-deb"), arguments);
    }
    // The exit code is dropped: a failed call shows up as a text that does not match what the test
    // expects. trimmed() takes off the newline that ends the output.
    static QString field(const QString& name, const char* which) {
        return dpkg({"--field", debFile(name), which}).out.trimmed();
    }
    // A file that cannot be opened gives an empty string, which fails the checks that look for a
    // text in it.
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    /// The environment of a program started from a desktop-less session: no display at all.
    static QProcessEnvironment withoutDisplay() {
        // Starts from the full environment, so PATH and the like remain. QT_QPA_PLATFORM goes too,
        // because a value inherited from the test runner would choose the platform plug-in for the
        // program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        return environment;
    }

    // A pointer because the QTemporaryDir constructor already creates the folder: it is made when
    // the suite starts and not while the program's statics are initialised.
    static QTemporaryDir* work_;
    static Finished packed_;
    static bool unpacked_;
};

QTemporaryDir* PackagingTest::work_ = nullptr;
Finished PackagingTest::packed_;
bool PackagingTest::unpacked_ = false;

TEST_F(PackagingTest, EachPackageSaysItsNameVersionMaintainerDependenciesAndWhatItIs) {
    for (const Package& package : packages()) {
        SCOPED_TRACE(package.name.toStdString());
        // Fatal, since the field() calls below would otherwise run dpkg-deb on an empty file name.
        ASSERT_FALSE(debFile(package.name).isEmpty());
        EXPECT_EQ(field(package.name, "Package"), package.name);
        EXPECT_EQ(field(package.name, "Version"), kVersion);
        // Asks for a name, a space and an address in angle brackets: "Some Team <team@host>"
        // matches, a bare "team@host" does not.
        EXPECT_TRUE(field(package.name, "Maintainer").contains(QRegularExpression("^\\S.* <\\S+@\\S+>$")))
            << field(package.name, "Maintainer").toStdString();
        const QString depends = field(package.name, "Depends");
        for (const QString& dependency : package.depends)
            EXPECT_TRUE(depends.contains(dependency)) << dependency.toStdString() << " in " << depends.toStdString();
        // The field spans several lines and is searched as it stands, so each expected text must
        // sit within one line of the description.
        const QString description = field(package.name, "Description");
        for (const QString& text : package.description)
            EXPECT_TRUE(description.contains(text)) << text.toStdString();
    }
    // The server needs no graphical library.
    EXPECT_FALSE(field("encomenda-server", "Depends").contains("libqt6widgets6"));
}

TEST_F(PackagingTest, EachPackageHoldsItsOwnFilesUnderTheSystemsPaths) {
    for (const Package& package : packages()) {
        SCOPED_TRACE(package.name.toStdString());
        // Lists the archive itself and not the unpacked root, where the files of both packages are
        // mixed.
        const Finished listed = dpkg({"--contents", debFile(package.name)});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        QStringList paths;
        for (const QString& line : listed.out.split('\n', Qt::SkipEmptyParts)) {
            // The path is what follows the last space of the listing line, which counts on
            // packaged paths having no spaces.
            QString path = line.section(' ', -1);
            path.remove(0, 1);  // "./usr/..." -> "/usr/..."
            // Folders are listed too, with a slash at the end. The top one, "./", has become "/"
            // by now and would fail the prefix check below.
            if (path.endsWith('/')) continue;
            paths << path;
            EXPECT_TRUE(path.startsWith("/usr/") || path.startsWith("/etc/encomenda/")) << path.toStdString();
        }
        // The expected list need not be complete: a further file passes as long as it lies under
        // one of the two prefixes and is not in `otherFiles`.
        for (const QString& path : package.files) EXPECT_TRUE(paths.contains(path)) << path.toStdString();
        for (const QString& path : package.otherFiles) EXPECT_FALSE(paths.contains(path)) << path.toStdString();
    }
    // The units name the installed program and settings, whatever prefix this build has.
    for (const char* unit : {"encomenda-server.service", "encomenda-server@.service"}) {
        const QString text = read(root() + "/usr/lib/systemd/system/" + unit);
        // The newlines on both sides make this a whole-line match, so an argument added after the
        // program would fail it. For EnvironmentFile just the folder is fixed, so the two units
        // may name different files.
        EXPECT_TRUE(text.contains("\nExecStart=/usr/bin/encomenda-server\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nEnvironmentFile=/etc/encomenda/")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nUser=encomenda\n"));
    }
}

TEST_F(PackagingTest, TheServerKeepsItsSettingsAndItsScriptsCreateTheUserWithoutStartingAnything) {
    const QString control = work_->filePath("controle");
    ASSERT_EQ(dpkg({"--control", debFile("encomenda-server"), control}).exitCode, 0);
    // Compares the whole file: exactly one conffile. dpkg keeps an administrator's changes to a
    // conffile on an upgrade.
    EXPECT_EQ(read(control + "/conffiles"), "/etc/encomenda/encomenda-server.env\n");
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        SCOPED_TRACE(script);
        const QString path = control + "/" + script;
        EXPECT_TRUE(QFileInfo(path).isExecutable());
        // With -n the shell parses the script without running it, so nothing on this machine
        // changes.
        const Finished parsed = install_test::run(QStringLiteral("sh"), {"-n", path});
        EXPECT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
        // Searches the whole script text, so even a comment or an echoed hint containing one of
        // these fails the test.
        for (const char* never : {"systemctl enable", "systemctl start", "--now", "rm -rf /var/lib/encomenda"})
            EXPECT_FALSE(read(path).contains(never)) << never;
    }
    const QString postinst = read(control + "/postinst");
    EXPECT_TRUE(postinst.contains("systemd-sysusers /usr/lib/sysusers.d/encomenda.conf"));
    EXPECT_TRUE(postinst.contains("useradd --system"));
    // The newline pins the end of the path: removing something below /etc/encomenda would not
    // match.
    EXPECT_TRUE(read(control + "/postrm").contains("rm -rf /etc/encomenda\n"));
}

TEST_F(PackagingTest, SystemdAcceptsTheUnits) {
    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed: the units were not verified";
    // The units' targets (sysinit, multi-user, network-online) come from the machine's systemd.
    const QString units = root() + "/usr/lib/systemd/system";
    // On systems where /usr/lib/systemd/system has no sysinit.target, the units are taken from
    // /lib instead.
    QDir systemUnits(QStringLiteral("/usr/lib/systemd/system"));
    if (!systemUnits.exists("sysinit.target")) systemUnits.setPath(QStringLiteral("/lib/systemd/system"));
    // With --root, systemd looks for units inside the unpacked tree, which has no targets of its
    // own. QFile::copy does not overwrite, so a file from the package would stay as it is.
    for (const QString& target : systemUnits.entryList({"*.target"}, QDir::Files))
        QFile::copy(systemUnits.filePath(target), units + "/" + target);
    // A template unit is verified through an instance; "loja" is the instance name that makes
    // systemd load encomenda-server@.service.
    const Finished verified = install_test::run(analyze, {"verify", "--root=" + root(),
                                                          "/usr/lib/systemd/system/encomenda-server.service",
                                                          "/usr/lib/systemd/system/encomenda-server@loja.service"});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    // Checked besides the exit code because a warning can be printed while the command still
    // succeeds.
    EXPECT_EQ(verified.err, QString()) << verified.err.toStdString();
}

TEST_F(PackagingTest, LintianFindsNoErrorButTheMissingCopyright) {
    const QString lintian = QStandardPaths::findExecutable("lintian");
    if (lintian.isEmpty()) GTEST_SKIP() << "lintian is not installed: the packages were not checked by it";
    // The project states no licence yet, so there is no copyright file to ship.
    const Finished checked = install_test::run(lintian, {"--fail-on", "error", "--suppress-tags", "no-copyright-file",
                                                         debFile("encomenda"), debFile("encomenda-server")});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();
}

TEST_F(PackagingTest, BothProgramsPrintThePackageVersionWithoutADisplay) {
    for (const char* program : {"encomenda", "encomenda-server"}) {
        SCOPED_TRACE(program);
        // The empty third argument is the standard input; the environment comes fourth.
        const Finished shown = install_test::run(root() + "/usr/bin/" + program, {"--version"}, {}, withoutDisplay());
        EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        EXPECT_EQ(shown.out, QString(program) + " " + kVersion + "\n");
    }
}

TEST_F(PackagingTest, TheUnpackedShellFindsItsModulesBesideIt) {
    QProcessEnvironment environment = withoutDisplay();
    // Lets the Qt program start without a screen: the offscreen platform needs no display server.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const Finished listed = install_test::run(root() + "/usr/bin/encomenda", {"--telas"}, {}, environment);
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    // One line for each of the three modules listed in packages(), so adding a module changes both
    // places.
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    // Everything from the third tab-separated field on is the module's path. Starting with root()
    // proves that it was loaded from the unpacked tree and not from an installed copy or the build
    // tree.
    for (const QString& line : lines)
        EXPECT_TRUE(line.section('\t', 2).startsWith(root() + kLibDir + "/modules/lib")) << line.toStdString();
}

TEST_F(PackagingTest, TheUnpackedServerStartsOnAFreshDatabaseTheShellLogsInAndItStopsCleanly) {
    const QString server = root() + "/usr/bin/encomenda-server";
    const QString database = "sqlite:" + work_->filePath("orders.sqlite");
    // The password file "-" is the standard input, which run() fills from its third argument. This
    // run has to end before the server is started on the same database.
    const Finished first = install_test::run(server, {"--db", database, "--init-db", "--password-file", "-"},
                                             "Senha do Pacote\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("com o administrador 000000000001")) << first.out.toStdString();

    // Declared before the link, so that on an early return the link is destroyed while the server
    // object still exists.
    install_test::RunningServer running(server, database);
    host::HostServices services;
    shell::ServerLink link(services);
    link.connectTo(QStringLiteral("127.0.0.1:%1").arg(running.port()));
    try {
        // Both values differ from what was stored: "1" has to end up as 000000000001, and the
        // password was set as "Senha do Pacote", so the login succeeds only if its case does not
        // matter.
        link.login(QStringLiteral("1"), QStringLiteral("senha do pacote"));
    } catch (const host::AbortError& error) {
        FAIL() << error.what();
    }
    // The link fills the HostServices it was given, so the operator is read from there after the
    // login.
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
    EXPECT_EQ(services.NomeOperador(), QStringLiteral("Administrador"));
    link.logout(link.session());
    // Stopped as systemd stops the unit, it ends its own way, not killed by the signal.
    EXPECT_EQ(running.stop(), 0);
}

}  // namespace
