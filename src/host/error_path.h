#pragma once
// The error path of the host and its screens.
//
// A failure is an AbortError carrying the user's text. It unwinds the running operation (a
// validator, a field exit, a command) up to the nearest handler of this file, which shows its
// text once: connectGuarded for the handlers of a screen connected to signals, runGuarded for
// handlers the host calls itself, fieldExit for the exit validators of bound controls, which also
// returns the focus to the control, and Application::notify as the last resort. An AbortError
// with an empty text is silent (the suite's "Abort"). data::DataError and rpc::RpcError are
// user-fit texts too and take the same road.
//
// While a failure is shown, and while its focus is given back, no guarded handler and no exit
// validator runs: the focus moves of the message box and of the failure itself cannot run the
// check that failed again.
//
// Every message box and every modal dialog of the host goes through DialogHook. In normal use
// it just runs them; a test arms it with a queue of answers, so that no box ever blocks a test
// and none goes unnoticed: every box is recorded; a box that asks something (two buttons or
// more) and every dialog take the next answer; a box with a single button is answered with it;
// one with no answer left is recorded as unanswered and closed as if escaped (dialogs rejected).

#include "host/messages.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class QDialog;
class QWidget;

namespace host {

class AbortError : public std::runtime_error {
public:
    explicit AbortError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
    bool silent() const { return text_.isEmpty(); }

private:
    QString text_;
};

/// The suite's MensErro: with `abort` raises AbortError(text); without, shows text in an error
/// box and returns.
void MensErro(const QString& text, bool abort);
/// A silent abort: ends the operation without a message.
[[noreturn]] void Abort();

/// The text to show for a caught exception (AbortError, data::DataError, rpc errors, other
/// std::exception), or empty for a silent abort.
QString errorText(const std::exception& error);
/// Shows the text of an exception once in an error box (nothing for a silent abort).
void showError(const std::exception& error);

/// Runs `handler`; an exception is shown once and false is returned.
bool runGuarded(const std::function<void()>& handler);

/// True while the error path shows a failure or gives the focus back after one.
bool failureInProgress();

namespace detail {
/// Runs a connected handler: not at all while a failure is in progress, else through runGuarded.
void runConnected(const std::function<void()>& handler);
/// Follows the focus for one handler of QApplication::focusChanged, see connectGuarded.
QMetaObject::Connection connectFocusChange(const QObject* context, std::function<void(QWidget* left, QWidget* now)> handler);
}  // namespace detail

/// Connects `handler` to `signal` of `sender` for a handler that may fail (every text, index,
/// date, state or page change reaction and every command of a screen). Its failure is shown once
/// through the error path and never reaches Qt's frames; while a failure is in progress the
/// handler does not run. The handler takes the signal's arguments or none.
///
/// A handler of QApplication::focusChanged runs once the focus change under way has finished, with
/// the widget first left and the widget that has the focus then; changes made meanwhile (a frame
/// passing the focus on, a check taking it back) come together, and none runs it when the focus
/// is back where it was. So a check that fails and moves the focus never does so inside Qt's own
/// focus handling.
///
/// The exit validators that the host's controls run inside their own error frame (a bound
/// control's exit, a grid's column exit and ellipsis button, a search button's before and after
/// the search) are connected with connect(): that frame keeps the clerk in the control.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context, Handler handler)
{
    if constexpr (std::is_same_v<Signal, void (QApplication::*)(QWidget*, QWidget*)>) {
        Q_ASSERT(signal == &QApplication::focusChanged);
        (void)sender;
        return detail::connectFocusChange(context, std::move(handler));
    } else {
        return QObject::connect(sender, signal, context, [h = std::move(handler)](const auto&... args) {
            detail::runConnected([&] {
                if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                    h(args...);
                else
                    h();
            });
        });
    }
}

/// Runs the exit validator of `control`. On an exception the focus goes back to `control` (unless
/// the validator moved it elsewhere itself) and the text is shown once, both after the focus
/// change under way has finished. Returns false when the validator failed.
bool fieldExit(QWidget* control, const std::function<void()>& validator);
/// True while a failure is in progress (failureInProgress): a control losing the focus then must
/// not run its own exit validator.
bool exitValidatorsSuspended();

/// The application object of the shell and of GUI tests: shows an exception that escapes an
/// event handler once instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

/// One box or dialog shown through the hook, as recorded.
struct ShownDialog {
    QString kind;     ///< "message" for a message box, else the dialog's objectName or class
    QString title;
    QString text;     ///< the message, or empty for a dialog
    QStringList buttons;
    int answer = mrNone;
    bool answered = true;  ///< false when the queue held no answer for it
    int defaultAnswer = mrNone;  ///< what Enter answers: the result of the default button
};

class DialogHook {
public:
    /// Drives an open dialog in a test (fill fields, pick a row, click a button). When it
    /// returns with the dialog still open, the dialog is rejected.
    using DialogAction = std::function<void(QDialog&)>;

    /// Test mode on, with an empty queue and an empty record.
    static void arm();
    /// Back to normal use.
    static void disarm();
    static bool armed();

    /// The next box answers this result (a ModalResult, or mrFirstCustom + n for ShowMsgAlert).
    static void answer(int result);
    /// The next dialog is driven by `action`; a message box meeting it counts as unanswered.
    static void answer(DialogAction action);
    static std::size_t pending();

    static const std::vector<ShownDialog>& shown();
    /// The texts of the message boxes shown so far, in order.
    static QStringList messages();
    static std::vector<ShownDialog> unanswered();
    static void clearShown();

    /// Shows a message box: `buttons` are the captions with the result each returns; `escape`
    /// is the result when the box is closed without a button; `defaultResult` names the default
    /// button, the one Enter presses (mrNone: the first).
    struct Button {
        QString caption;
        int result;
    };
    static int message(MsgType type, const QString& text, const std::vector<Button>& buttons, int escape,
                       int defaultResult = mrNone);
    /// Runs a modal dialog (its exec()); every modal dialog of the host and its screens comes here.
    static int exec(QDialog& dialog);

private:
    DialogHook() = delete;
};

}  // namespace host
