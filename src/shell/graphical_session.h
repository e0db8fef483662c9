#pragma once
// What the shell does before its first window: a session without XDG_RUNTIME_DIR gets a private
// runtime folder (Qt would warn and make the same), and a window system that cannot be reached
// is told in Portuguese, with how to run the shell without a monitor, instead of Qt's abort.

#include <QString>

#include <memory>

namespace host {
class Application;
}

namespace shell {

/// The text for a window system the shell could not reach; `displayGiven` when DISPLAY or
/// WAYLAND_DISPLAY named one (then the cause is that one, not a missing session).
QString noGraphicalSessionText(bool displayGiven);

/// Points XDG_RUNTIME_DIR at <temp>/runtime-<user id> (made 0700) when the session gives none.
/// A folder of that name owned by someone else or open to others is left alone.
void provideRuntimeFolder();

/// Creates the application. When the window system cannot be reached it writes
/// noGraphicalSessionText (and Qt's own lines when a display was named) on standard error and
/// ends the process with status 1; Qt's messages while it starts otherwise go out as usual.
std::unique_ptr<host::Application> startApplication(int& argc, char** argv);

}  // namespace shell
