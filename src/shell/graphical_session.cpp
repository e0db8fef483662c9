/*
 * Prepares the process for Qt and replaces Qt's start-up failure with a Portuguese text.
 * startApplication() swaps in a message handler that queues what arrives while the application
 * object is built; a fatal message prints the text and ends the process, otherwise the queue is
 * replayed through the handler that was there before. provideRuntimeFolder() changes the
 * environment, so it has to run before the application object exists.
 */
#include "shell/graphical_session.h"

#include "host/error_path.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

struct HeldMessage {
    QtMsgType type;
    // A copy, because the message context only lends a raw pointer to its category.
    QByteArray category;
    QString text;
};

std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

QtMessageHandler previousHandler = nullptr;

bool displayNamed()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void writeOut(QtMsgType type, const HeldMessage& message)
{
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    if (previousHandler)
        previousHandler(type, context, message.text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message.text)));
}

/// Holds Qt's messages while the application starts: the platform's failure comes as a series
/// of English warnings ending in a fatal one, which the Portuguese text replaces.
void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages().push_back({type, QByteArray(context.category ? context.category : ""), text});
        return;
    }
    const bool named = displayNamed();
    std::fprintf(stderr, "%s\n", qPrintable(noGraphicalSessionText(named)));
    if (named) {
        for (const HeldMessage& held : heldMessages())
            writeOut(held.type, held);
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    // std::_Exit() runs no destructors or exit handlers and need not flush the streams, hence the
    // flush before it.
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

QString noGraphicalSessionText(bool displayGiven)
{
    const QString cause = displayGiven
                              ? QStringLiteral("O Encomenda não conseguiu abrir a tela gráfica indicada em DISPLAY "
                                               "(\"%1\").")
                                    .arg(qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY")))
                              : QStringLiteral("O Encomenda precisa de uma sessão gráfica, e nenhuma foi encontrada "
                                               "(DISPLAY e WAYLAND_DISPLAY estão vazios).");
    return cause
           + QStringLiteral("\nRode-o na área de trabalho do computador ou, sem monitor, sob o Xvfb:\n"
                            "  xvfb-run -a -s \"-screen 0 1280x800x24\" scripts/run     (na pasta do código)\n"
                            "  xvfb-run -a -s \"-screen 0 1280x800x24\" encomenda       (instalado)");
}

void provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    // The result of mkdir() is ignored because the folder may exist from an earlier run; this
    // check decides instead. lstat() does not follow links, so a link of that name is refused, as
    // is a mode such as 0755, where 0755 & 0077 leaves 0055. The variable then stays unset.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
}

std::unique_ptr<host::Application> startApplication(int& argc, char** argv)
{
    heldMessages().clear();
    previousHandler = qInstallMessageHandler(holdWhileStarting);
    auto app = std::make_unique<host::Application>(argc, argv);
    // Restored before the replay: a message raised meanwhile would otherwise be queued into the
    // list being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& held : heldMessages())
        writeOut(held.type, held);
    heldMessages().clear();
    return app;
}

}  // namespace shell
