/*
 * Turns exceptions into a single message for the user and keeps the focus moves that go with it
 * from running checks again. Message boxes and modal dialogs pass through DialogHook, which runs
 * them or, when armed, records them and answers from a queue. A counter stays above zero while a
 * failure is shown or its focus is given back, and connected handlers, focus tracking and
 * fieldExit do nothing during that time. Work that may move the focus is posted to the event loop,
 * so that Qt finishes its own focus change first. Counter and hook state are plain process-wide
 * variables without locking.
 */
#include "host/error_path.h"

#include "data/data_packet.h"
#include "rpc/errors.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace host {

namespace {

// One queue serves boxes and dialogs: a message box takes only an int from its front, while exec()
// takes either kind, so answers must be queued in the order the prompts appear.
struct HookState {
    bool armed = false;
    std::deque<std::variant<int, DialogHook::DialogAction>> answers;
    std::vector<ShownDialog> shown;
};

HookState& hook()
{
    static HookState state;
    return state;
}

/// How many failures are being shown or having their focus given back (a failure's box may
/// meet another failure).
int failuresInProgress = 0;

/// Marks a failure in progress for its lifetime.
class FailureInProgress {
public:
    // A counter rather than a flag, because a box can meet a second failure: 0, 1, 2, back to 1,
    // and only the outermost end reaches 0.
    FailureInProgress() { ++failuresInProgress; }
    ~FailureInProgress() { --failuresInProgress; }
    FailureInProgress(const FailureInProgress&) = delete;
    FailureInProgress& operator=(const FailureInProgress&) = delete;
};

QString captionOf(MsgType type)
{
    const TMessages& m = hostMessages();
    switch (type) {
    case MsgType::Warning: return m.Msg(QStringLiteral("CAP_AVISO"));
    case MsgType::Error: return m.Msg(QStringLiteral("CAP_ERRO"));
    case MsgType::Information: return m.Msg(QStringLiteral("CAP_INFORMACAO"));
    case MsgType::Confirmation: return m.Msg(QStringLiteral("CAP_CONFIRMACAO"));
    case MsgType::Custom: break;
    }
    return m.Msg(QStringLiteral("CAP_MENSAGEM"));
}

QMessageBox::Icon iconOf(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    case MsgType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

void showText(const QString& text)
{
    // Raised before the box opens, since opening it already moves the focus.
    const FailureInProgress showing;
    DialogHook::message(MsgType::Error, text, {{hostMessages().Msg(QStringLiteral("BTN_OK")), mrOk}}, mrOk);
}

}  // namespace

void MensErro(const QString& text, bool abort)
{
    if (abort)
        throw AbortError(text);
    showText(text);
}

void Abort()
{
    throw AbortError(QString());
}

QString errorText(const std::exception& error)
{
    // AbortError keeps its QString; the data and rpc texts are read as UTF-8 and shown as they
    // are, and other exceptions are wrapped in the ERRO_INTERNO text.
    if (const auto* abort = dynamic_cast<const AbortError*>(&error))
        return abort->text();
    if (dynamic_cast<const data::DataError*>(&error) || dynamic_cast<const rpc::RpcError*>(&error))
        return QString::fromUtf8(error.what());
    return formatText(hostMessages().Msg(QStringLiteral("ERRO_INTERNO")), {QString::fromUtf8(error.what())});
}

void showError(const std::exception& error)
{
    const QString text = errorText(error);
    if (!text.isEmpty())
        showText(text);
}

bool runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        showError(error);
    }
    return false;
}

bool failureInProgress()
{
    return failuresInProgress > 0;
}

bool exitValidatorsSuspended()
{
    return failureInProgress();
}

namespace detail {

void runConnected(const std::function<void()>& handler)
{
    // A handler that fires during a failure is dropped, not postponed.
    if (!failureInProgress())
        runGuarded(handler);
}

// Works in two steps: the slot only notes which widget was left, and one queued call later tells
// the handler about each. If the focus goes from A to B to C before the event loop runs, the
// handler gets (A, C) and then (B, C); if it goes from A to B and back to A, A is skipped and it
// gets (B, A).
QMetaObject::Connection connectFocusChange(const QObject* context, std::function<void(QWidget*, QWidget*)> handler)
{
    // A widget left, with its ancestors: a widget gone by the time the handler runs (a grid's
    // cell editor) is told as the nearest ancestor still there.
    using Left = std::vector<QPointer<QWidget>>;
    const auto survivor = [](const Left& left) -> QWidget* {
        for (QWidget* widget : left)
            if (widget)
                return widget;
        return nullptr;
    };
    // The widgets left since the handler last ran, in order: each is told once where the focus
    // is when the change under way has finished.
    struct Watch {
        std::function<void(QWidget*, QWidget*)> handler;
        std::vector<Left> left;
    };
    auto watch = std::make_shared<Watch>();
    watch->handler = std::move(handler);
    return QObject::connect(qApp, &QApplication::focusChanged, context, [watch, context, survivor](QWidget* old, QWidget*) {
        if (failureInProgress())
            return;
        if (std::any_of(watch->left.begin(), watch->left.end(), [old](const Left& l) { return l.front() == old; }))
            return;
        Left chain;
        for (QWidget* widget = old; widget; widget = widget->parentWidget())
            chain.emplace_back(widget);
        // Focus that came from no widget is noted as one null entry, because the duplicate check
        // reads front() of each chain.
        if (chain.empty())
            chain.emplace_back(nullptr);
        watch->left.push_back(std::move(chain));
        // Only the first entry of a batch posts the call; later ones ride along with it.
        if (watch->left.size() > 1)
            return;
        QMetaObject::invokeMethod(
            const_cast<QObject*>(context),
            [watch, survivor] {
                // The list is emptied before the handlers run: focus moves they make start a new
                // batch with its own queued call, and the loop goes over a vector that no longer
                // changes.
                const std::vector<Left> left = std::exchange(watch->left, {});
                for (const Left& each : left) {
                    QWidget* const from = survivor(each);
                    // Read anew for each entry, since the handler before it may have moved the
                    // focus.
                    QWidget* const now = QApplication::focusWidget();
                    if (from != now)
                        runConnected([&] { watch->handler(from, now); });
                }
            },
            Qt::QueuedConnection);
    });
}

}  // namespace detail

bool fieldExit(QWidget* control, const std::function<void()>& validator)
{
    // True here means the exit is not refused; the validator has not been run.
    if (failureInProgress())
        return true;
    QWidget* const before = QApplication::focusWidget();
    try {
        validator();
        return true;
    } catch (const std::exception& error) {
        QWidget* const after = QApplication::focusWidget();
        // A validator that moved the focus before throwing keeps its choice; if the focus is
        // unchanged or nowhere, it goes back to control.
        QPointer<QWidget> target = (after != before && after) ? after : control;
        const QString text = errorText(error);
        QTimer::singleShot(0, control, [target, text] {
            // Raised before setFocus, so that an exit validator set off by this move is skipped by
            // fieldExit.
            const FailureInProgress returning;
            if (target)
                target->setFocus(Qt::OtherFocusReason);
            if (!text.isEmpty())
                showText(text);
        });
    }
    return false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(error);
    } catch (...) {
        showText(formatText(hostMessages().Msg(QStringLiteral("ERRO_INTERNO")), {QStringLiteral("?")}));
    }
    // The event counts as handled even though its handler was cut short.
    return true;
}

void DialogHook::arm()
{
    // Drops the queue and the record too, so answers have to be queued after arming.
    hook() = HookState{};
    hook().armed = true;
}

void DialogHook::disarm()
{
    // The record goes as well; read it before disarming.
    hook() = HookState{};
}

bool DialogHook::armed()
{
    return hook().armed;
}

void DialogHook::answer(int result)
{
    hook().answers.emplace_back(result);
}

void DialogHook::answer(DialogAction action)
{
    hook().answers.emplace_back(std::move(action));
}

std::size_t DialogHook::pending()
{
    return hook().answers.size();
}

const std::vector<ShownDialog>& DialogHook::shown()
{
    return hook().shown;
}

QStringList DialogHook::messages()
{
    QStringList out;
    for (const ShownDialog& d : hook().shown)
        if (d.kind == QLatin1String("message"))
            out << d.text;
    return out;
}

std::vector<ShownDialog> DialogHook::unanswered()
{
    std::vector<ShownDialog> out;
    for (const ShownDialog& d : hook().shown)
        if (!d.answered)
            out.push_back(d);
    return out;
}

void DialogHook::clearShown()
{
    hook().shown.clear();
}

namespace {

/// The window and the focus as a box or dialog opens, given back as it closes. Not every window
/// manager gives the activation back to the window a box came from, and without an active window
/// none of its shortcuts work; and when the widget that had the focus went away meanwhile (a
/// grid's cell editor, posted by the command that showed the box), its nearest surviving ancestor
/// that takes the focus gets it, so the keyboard is not dead until the clerk clicks a field.
class FocusReturn {
public:
    FocusReturn() : window_(QApplication::activeWindow())
    {
        for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
            chain_.emplace_back(widget);
    }
    ~FocusReturn()
    {
        if (window_ && window_->isVisible() && QApplication::activeWindow() != window_)
            window_->activateWindow();
        // A focus that already landed somewhere is left alone; the chain is only for when there is
        // none.
        if (QApplication::focusWidget())
            return;
        for (const QPointer<QWidget>& widget : chain_)
            if (widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
                widget->setFocus(Qt::OtherFocusReason);
                return;
            }
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    std::vector<QPointer<QWidget>> chain_;
};

}  // namespace

int DialogHook::message(MsgType type, const QString& text, const std::vector<Button>& buttons, int escape,
                        int defaultResult)
{
    const QString title = captionOf(type);
    // Without a named default the first button matches; a result that no button has leaves no
    // default at all.
    const auto byDefault = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) {
        return defaultResult == mrNone || b.result == defaultResult;
    });
    HookState& state = hook();
    if (state.armed) {
        // Starts out with escape as its answer, which is what the caller of a box with several
        // buttons gets when the queue is empty or a DialogAction is at its front; that action
        // stays queued for the next dialog.
        ShownDialog record{QStringLiteral("message"), title, text, {}, escape, true};
        record.defaultAnswer = byDefault == buttons.end() ? mrNone : byDefault->result;
        for (const Button& b : buttons)
            record.buttons << b.caption;
        // A box with a single button asks nothing: it is answered with that button.
        if (buttons.size() <= 1) {
            record.answer = buttons.empty() ? escape : buttons.front().result;
        } else if (!state.answers.empty() && std::holds_alternative<int>(state.answers.front())) {
            record.answer = std::get<int>(state.answers.front());
            state.answers.pop_front();
        } else {
            record.answered = false;
        }
        state.shown.push_back(record);
        return record.answer;
    }
    // Declared before the box, so it is destroyed after it and sees the focus as the closed box
    // left it.
    const FocusReturn focusReturn;
    QMessageBox box(iconOf(type), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const Button& b : buttons) {
        QPushButton* button = box.addButton(b.caption, QMessageBox::AcceptRole);
        made.emplace_back(button, b.result);
        // The buttons share one role, so Qt cannot tell by role which one Escape means.
        if (b.result == escape)
            box.setEscapeButton(button);
    }
    // The default button also takes the focus, so Enter presses it and no other.
    if (byDefault != buttons.end())
        box.setDefaultButton(static_cast<QPushButton*>(made[static_cast<std::size_t>(byDefault - buttons.begin())].first));
    box.exec();
    // The clicked button is looked up to find the result the caller gave it; no match falls
    // through to escape.
    for (const auto& [button, result] : made)
        if (box.clickedButton() == button)
            return result;
    return escape;
}

int DialogHook::exec(QDialog& dialog)
{
    HookState& state = hook();
    if (!state.armed) {
        const FocusReturn focusReturn;
        return dialog.exec();
    }
    ShownDialog record{dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                      : dialog.objectName(),
                       dialog.windowTitle(), {}, {}, QDialog::Rejected, true};
    if (state.answers.empty()) {
        record.answered = false;
        dialog.reject();
    } else {
        // Taken off the queue before it is used, so boxes raised by the action get the answers
        // behind it.
        auto next = std::move(state.answers.front());
        state.answers.pop_front();
        if (std::holds_alternative<int>(next)) {
            dialog.done(std::get<int>(next));
        } else {
            // The record goes in first, so that boxes the dialog raises follow it in order.
            const std::size_t at = state.shown.size();
            state.shown.push_back(record);
            dialog.show();
            std::get<DialogAction>(next)(dialog);
            if (dialog.isVisible())
                dialog.reject();
            // Found again by index, because boxes raised meanwhile may have made the vector
            // reallocate.
            hook().shown[at].answer = dialog.result();
            return dialog.result();
        }
    }
    record.answer = dialog.result();
    state.shown.push_back(record);
    return record.answer;
}

}  // namespace host
