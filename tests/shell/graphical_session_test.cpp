// The shell's start before its first window: the real program without a reachable window system
// answers in Portuguese with status 1, and the runtime folder a session lacks is made private or
// left to Qt (which then warns).

#include "shell/graphical_session.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Outcome of one run. The status means something only after a normal exit, so tests check exit as
// well.
struct ShellRun {
    int status = -1;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    QString out;
    QString err;
};

// Runs the real program and collects both streams as UTF-8. The environment given replaces the
// inherited one instead of adding to it, so callers must pass a complete set.
ShellRun runShell(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess shell;
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral(ENCOMENDA_SHELL_PROGRAM), arguments);
    shell.waitForFinished(30000);
    return {shell.exitCode(), shell.exitStatus(), QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

// Starts from the test's own environment and removes what could lead Qt to a working platform: on
// a developer's desktop, or with an offscreen platform chosen, the shell would simply open. HOME
// and TMPDIR point into the temporary folder, so what is written there disappears with it.
QProcessEnvironment withoutWindowSystem(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    return environment;
}

TEST(GraphicalSessionTest, WithoutAReachableDisplayTheShellSaysSoInPortugueseAndEndsWithStatusOne)
{
    // Without DISPLAY the shell answers alone; with one that leads nowhere, Qt's own complaint
    // about its plugin appears in the error output too.
    const struct {
        const char* display;
        const char* says;
        bool showsQtsLines;
    } cases[] = {
        {nullptr, "precisa de uma sessão gráfica", false},
        {":64999", "não conseguiu abrir a tela gráfica indicada em DISPLAY (\":64999\")", true},
    };
    for (const auto& c : cases) {
        const QTemporaryDir home;
        QProcessEnvironment environment = withoutWindowSystem(home);
        if (c.display)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        const ShellRun run = runShell(environment, {QStringLiteral("--banco"), home.filePath(QStringLiteral("demo.sqlite"))});
        EXPECT_EQ(run.exit, QProcess::NormalExit) << run.err.toStdString();
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("O Encomenda ")))  << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("xvfb-run -a -s \"-screen 0 1280x800x24\" scripts/run")))
            << run.err.toStdString();
        EXPECT_EQ(run.err.contains(QStringLiteral("no Qt platform plugin could be initialized")), c.showsQtsLines)
            << run.err.toStdString();
    }
}

TEST(GraphicalSessionTest, AMissingRuntimeFolderIsMadePrivateAndOneOpenToOthersIsLeftToQt)
{
    // The environment is shared by the whole test process, so both values are kept for the restore
    // at the end.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    const struct {
        int existingMode;  ///< 0: no folder before
        bool taken;
    } cases[] = {{0, true}, {0700, true}, {0755, false}};
    for (const auto& c : cases) {
        const QTemporaryDir temp;
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        // The path the shell must arrive at by itself, for example runtime-1000 under TMPDIR for
        // user 1000.
        const QString folder = temp.filePath(QStringLiteral("runtime-") + QString::number(::getuid()));
        if (c.existingMode) {
            // The umask can cut the mode of a new folder, so chmod then sets the exact one the
            // case needs.
            ASSERT_TRUE(QDir().mkdir(folder));
            ::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(c.existingMode));
        }
        shell::provideRuntimeFolder();
        // An unset variable reads as a null string, equal to QString(), so a refused folder must
        // not be announced.
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), c.taken ? folder : QString()) << c.existingMode;
        if (c.taken) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
            // The mask drops the file type bits and leaves the permissions: everything for the
            // owner, nothing for others.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
    // qgetenv gives an empty array for an unset variable, and setting that back would leave it
    // present but empty.
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("TMPDIR", tmpBefore);
    restore("XDG_RUNTIME_DIR", runtimeBefore);
}

}  // namespace
