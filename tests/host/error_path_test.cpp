// The error path: an abort in a field exit returns the focus and shows one message; dialogs and
// questions are answered from the hook's queue.

#include "gui_fixture.h"

#include "host/controls/dbedit.h"
#include "host/controls/busyindicator.h"
#include "host/messages.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using hosttest::GuiTest;

// Checks how a failure raised in a handler, by MensErro with abort or by Abort, unwinds to the
// guard around it, how many messages the user then sees, and where the focus ends up. Most tests
// leave DialogHook armed, so boxes are recorded and answered from a queue filled beforehand. Those
// that need a real box disarm the hook, let a QTimer work the box from inside its own event loop,
// and arm the hook again at the end, since its state is shared through static calls. The rest
// covers button defaults, dialogs run through the hook and the busy indicator.
class ErrorPath : public GuiTest {};

TEST_F(ErrorPath, AbortInFieldExitReturnsTheFocusAndShowsOneMessage)
{
    auto* layout = new QVBoxLayout(window.get());
    auto* code = new host::DBEdit(window.get());
    auto* other = new host::DBEdit(window.get());
    layout->addWidget(code);
    layout->addWidget(other);
    code->setDataSource(source.get());
    code->setDataField(QStringLiteral("CDPRODUTO"));
    int otherExits = 0;
    QObject::connect(code, &host::BoundLineEdit::exit, [&] {
        if (code->Text().trimmed().isEmpty())
            host::MensErro(QStringLiteral("Produto deve ser informado."), true);
    });
    QObject::connect(other, &host::BoundLineEdit::exit, [&] { ++otherExits; });
    show();

    code->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return code->hasFocus(); }));
    // End puts the caret behind the four-character code, and the four Backspaces then empty it as
    // a user would.
    QTest::keyClick(code, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(rows->state(), data::DataSetState::Edit) << "typing puts the record set into edit";
    EXPECT_EQ(rows->field("CDPRODUTO").asString(), "");

    // The exit check of the code field finds it empty and aborts. The waits that follow allow the
    // focus and the message to arrive through the event loop.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return code->hasFocus(); }));
    (void)QTest::qWaitFor([&] { return host::DialogHook::messages().size() == 1; });
    ASSERT_EQ(host::DialogHook::messages().size(), 1);
    EXPECT_EQ(host::DialogHook::messages().front(), QStringLiteral("Produto deve ser informado."));
    // Lets events still queued run, so that a repeated message would be counted by the next check.
    QTest::qWait(0);
    EXPECT_EQ(host::DialogHook::messages().size(), 1) << "the message is shown once";
    EXPECT_EQ(otherExits, 0) << "the control the focus left again runs no validator of its own";
}

TEST_F(ErrorPath, ValidatorThatMovesTheFocusKeepsItsChoice)
{
    auto* layout = new QVBoxLayout(window.get());
    auto* first = new host::DBEdit(window.get());
    auto* second = new host::DBEdit(window.get());
    auto* third = new host::DBEdit(window.get());
    for (auto* e : {first, second, third})
        layout->addWidget(e);
    // The validator picks its own place for the focus and then aborts. Returning the focus to the
    // control that was left, the normal outcome of an abort, would undo that choice, so third must
    // keep it.
    QObject::connect(first, &host::BoundLineEdit::exit, [&] {
        third->setFocus();
        host::MensErro(QStringLiteral("Falhou."), true);
    });
    show();
    first->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    second->setFocus();
    (void)QTest::qWaitFor([&] { return host::DialogHook::messages().size() == 1; });
    ASSERT_EQ(host::DialogHook::messages().size(), 1);
    EXPECT_TRUE(third->hasFocus());
}

TEST_F(ErrorPath, AGuardedHandlerFailsOnceAndTheSignalsSenderGoesOn)
{
    auto* edit = new QLineEdit(window.get());
    QStringList seen;
    // Each connection is guarded by itself: the failure on "x" is shown once, and neither the
    // second handler nor setText is cut short by it.
    host::connectGuarded(edit, &QLineEdit::textChanged, edit, [&](const QString& text) {
        seen << text;
        if (text == QStringLiteral("x"))
            host::MensErro(QStringLiteral("Falhou."), true);
    });
    int withoutArguments = 0;
    // A handler that takes no arguments may be connected to a signal that has one. It counts both
    // changes, including the one on which the other handler failed.
    host::connectGuarded(edit, &QLineEdit::textChanged, edit, [&] { ++withoutArguments; });
    edit->setText(QStringLiteral("x"));
    edit->setText(QStringLiteral("y"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(withoutArguments, 2);
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Falhou.")});
    EXPECT_EQ(edit->text(), QStringLiteral("y"));
}

// The clerk's road to a crash: a check heard on a focus change fails and takes the focus back
// while Qt and the MDI frame are still delivering the change. Run with real boxes, as the clerk
// meets them, in an MDI frame as the shell shows screens.
TEST_F(ErrorPath, AFailingFocusCheckThatTakesTheFocusBackRunsOnceInAnMdiFrame)
{
    host::DialogHook::disarm();
    QMdiArea area;
    // Made without a parent because addSubWindow puts it into a sub-window of the area, which then
    // owns it.
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    auto* checked = new QLineEdit(screen);
    auto* other = new QLineEdit(screen);
    layout->addWidget(checked);
    layout->addWidget(other);
    area.resize(400, 300);
    area.addSubWindow(screen)->show();
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.activateWindow();
    QApplication::setActiveWindow(&area);
    int checks = 0;
    // focusChanged is sent for the whole application, so the handler narrows it down. A null `now`
    // means that no widget has the focus, and a different window means a box took it; neither
    // counts as moving to another field. Naming screen as the context ends the connection with the
    // screen.
    host::connectGuarded(qApp, &QApplication::focusChanged, screen, [&](QWidget* left, QWidget* now) {
        if (left != checked || !now || now->window() != checked->window())
            return;
        ++checks;
        // Taking the focus back sends a nested focusChanged before this one is finished. There
        // `left` is the other field, so the nested call returns at the test above and does not
        // check again.
        checked->setFocus();
        host::MensErro(QStringLiteral("Falhou."), true);
    });
    QStringList boxes;
    QTimer closer;
    // The message box blocks in its own event loop, so a repeating timer has to find it, note its
    // text and press its default button.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->defaultButton()->click();
        }
    });
    closer.start(5);
    checked->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked->hasFocus(); }));
    // Focus changes during the set-up may have been counted; from here on only the click matters.
    checks = 0;
    QTest::mouseClick(other, Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return boxes.size() == 1; });
    ASSERT_EQ(boxes.size(), 1);
    // Long enough for the 5 ms timer to meet and record a second box if closing the first one set
    // the check off again.
    QTest::qWait(100);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Falhou.")}) << "shown once, not again as the box gives the focus back";
    EXPECT_EQ(checks, 1);
    // Asks the window for its focus child, which holds even when the window is not the active one.
    EXPECT_EQ(area.focusWidget(), checked) << "the check kept the focus";
    host::DialogHook::arm();
}

TEST_F(ErrorPath, ABoxGivesBackTheWindowsActivationAndAFocusThatOutlivedTheEditor)
{
    // A grid's cell editor goes away while a box the command showed is open, and the window
    // manager does not hand the activation back: the keyboard and the window's shortcuts still
    // work when the box closes.
    host::DialogHook::disarm();
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* grid = new QWidget(&frame);
    grid->setFocusPolicy(Qt::StrongFocus);
    auto* editor = new QLineEdit(grid);
    layout->addWidget(grid);
    frame.resize(300, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::setActiveWindow(&frame);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The widget that had the focus when the box opened no longer exists when it closes,
            // so the focus has to go to its surviving parent, the grid.
            delete editor;
            box->defaultButton()->click();
        }
    });
    closer.start(5);
    host::DialogHook::message(host::MsgType::Warning, QStringLiteral("Observações do cliente."),
                              {{QStringLiteral("OK"), host::mrOk}}, host::mrOk);
    // The timer's handler deletes the editor whenever it finds a box, so it must not be running
    // when another one opens.
    closer.stop();
    (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &frame; });
    ASSERT_EQ(QApplication::activeWindow(), &frame);
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; });
    ASSERT_EQ(QApplication::focusWidget(), grid);
    host::DialogHook::arm();
}

TEST_F(ErrorPath, NoGuardedHandlerRunsWhileAFailureIsShown)
{
    auto* edit = new QLineEdit(window.get());
    int runs = 0;
    host::connectGuarded(edit, &QLineEdit::textChanged, edit, [&] { ++runs; });
    // The box of a failure changes the text: its handler does not run while the box is up.
    host::DialogHook::disarm();
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Sends textChanged while the failure's box is open. The guarded handler must be
            // skipped, not put off: the count is still 0 after the box has closed.
            edit->setText(QStringLiteral("during"));
            box->defaultButton()->click();
        }
    });
    closer.start(5);
    EXPECT_FALSE(host::runGuarded([] { host::MensErro(QStringLiteral("Falhou."), true); }));
    host::DialogHook::arm();
    // Shows that the text really changed, so the 0 below means a suppressed handler and not a
    // missing signal.
    EXPECT_EQ(edit->text(), QStringLiteral("during"));
    EXPECT_EQ(runs, 0);
    // The suppression ends with the box, and the next change runs the handler again.
    edit->setText(QStringLiteral("after"));
    EXPECT_EQ(runs, 1);
}

TEST_F(ErrorPath, SilentAbortShowsNothing)
{
    // Abort unwinds like a failed check, so runGuarded returns false, but there is no text to
    // show. The MensErro call below is the counterpart that does show one.
    EXPECT_FALSE(host::runGuarded([] { host::Abort(); }));
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());
    EXPECT_FALSE(host::runGuarded([] { host::MensErro(QStringLiteral("Erro."), true); }));
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Erro.")});
}

TEST_F(ErrorPath, MensErroWithoutAbortShowsAndGoesOn)
{
    bool after = false;
    // With false as its last argument MensErro returns to the caller, so the next statement runs
    // and the guard reports success.
    EXPECT_TRUE(host::runGuarded([&] {
        host::MensErro(QStringLiteral("Aviso."), false);
        after = true;
    }));
    EXPECT_TRUE(after);
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Aviso.")});
}

TEST_F(ErrorPath, AnExceptionEscapingAnEventHandlerIsShownByTheApplication)
{
    auto* button = new QPushButton(QStringLiteral("x"), window.get());
    // An ordinary connect with no guard, so the abort travels out through Qt's delivery of the
    // click. It must be caught and shown above that level, and mouseClick must return normally.
    QObject::connect(button, &QPushButton::clicked, [] { host::MensErro(QStringLiteral("Do botão."), true); });
    show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Do botão.")});
}

TEST_F(ErrorPath, QuestionsTakeTheQueuedAnswers)
{
    // One message per line, key before the bar and text after it. Button captions come from the
    // same table.
    const host::TMessages m(QStringLiteral("PERG|Confirma?\nCADAS_APRES|Escolha\nP|Preparado\nC|Crú\nD|Desmontado\nCanc|Cancelar\n"));
    // Answers are used up in the order they were queued, one for each box shown, so this order
    // must match that of the three calls below.
    host::DialogHook::answer(host::mrNo);
    host::DialogHook::answer(host::mrYes);
    host::DialogHook::answer(host::mrFirstCustom + 1);
    EXPECT_EQ(m.ShowMsg(QStringLiteral("PERG"), host::MsgType::Confirmation, host::mbYes | host::mbNo), host::mrNo);
    EXPECT_EQ(m.ShowMsg(QStringLiteral("PERG"), host::MsgType::Confirmation, host::mbYes | host::mbNo), host::mrYes);
    EXPECT_EQ(m.ShowMsgAlert(QStringLiteral("CADAS_APRES"), host::MsgType::Confirmation,
                             {QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("Canc")}),
              11);
    const auto& shown = host::DialogHook::shown();
    ASSERT_EQ(shown.size(), 3u);
    // The buttons were passed as keys and appear as their texts, in the order given: P becomes
    // "Preparado" and Canc becomes "Cancelar".
    EXPECT_EQ(shown[2].buttons, (QStringList{QStringLiteral("Preparado"), QStringLiteral("Crú"),
                                             QStringLiteral("Desmontado"), QStringLiteral("Cancelar")}));
    EXPECT_EQ(host::DialogHook::pending(), 0u);
}

TEST_F(ErrorPath, AQuestionWithoutAnAnswerIsRecordedAndEscaped)
{
    const host::TMessages m(QStringLiteral("PERG|Confirma?\n"));
    // With nothing queued the hook does not block: it returns No, the answer of backing out, and
    // notes the question as unanswered.
    EXPECT_EQ(m.ShowMsg(QStringLiteral("PERG"), host::MsgType::Confirmation, host::mbYes | host::mbNo), host::mrNo);
    ASSERT_EQ(host::DialogHook::unanswered().size(), 1u);
    host::DialogHook::clearShown();  // expected here: keep the fixture's check for the others
}

TEST_F(ErrorPath, OnlyQuestionsThatDiscardDataDefaultToNo)
{
    const host::TMessages m(QStringLiteral("PERG|Gera os pedidos?\nEXC|Confirma a exclusão da encomenda %s/%s?\n"));
    // Each case pairs a way of asking with the text and default button expected. The two %s of the
    // deletion text are filled in order, giving 0000000002/00.
    const struct {
        const char* what;
        std::function<bool()> ask;
        const char* text;
        int defaultAnswer;
    } cases[] = {
        {"an ordinary question", [&] { return m.ShowMsg(QStringLiteral("PERG"), host::MsgType::Confirmation, host::mbYes | host::mbNo) == host::mrYes; },
         "Gera os pedidos?", host::mrYes},
        {"a deletion", [&] { return m.ConfirmDiscard(QStringLiteral("EXC"), {QStringLiteral("0000000002"), QStringLiteral("00")}); },
         "Confirma a exclusão da encomenda 0000000002/00?", host::mrNo},
        {"a discard", [] { return host::confirmDiscard(QStringLiteral("Deseja cancelar as alterações?")); },
         "Deseja cancelar as alterações?", host::mrNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the box of the previous round, so that front() below is the one this case opens.
        host::DialogHook::clearShown();
        host::DialogHook::answer(host::mrYes);
        EXPECT_TRUE(c.ask());
        ASSERT_EQ(host::DialogHook::shown().size(), 1u);
        const host::ShownDialog& box = host::DialogHook::shown().front();
        EXPECT_EQ(box.text, QString::fromUtf8(c.text));
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")}));
        EXPECT_EQ(box.defaultAnswer, c.defaultAnswer);
        // The same question answered No must give false, which shows that the result follows the
        // answer and not the default, even where the default is Yes.
        host::DialogHook::answer(host::mrNo);
        EXPECT_FALSE(c.ask());
    }
}

TEST_F(ErrorPath, EnterOrEscapeOnARealDeleteQuestionNeverDeletes)
{
    // The box as the clerk meets it: the keyboard's key goes to whatever holds the focus.
    host::DialogHook::disarm();
    show();
    // Return, Enter and Space press the focused button, and Escape takes the box's way out. On a
    // discarding question both must come to No.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(QTest::toString(key));
        QString asked;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            // confirmDiscard blocks, so the key is sent from a timer that waits until the box is
            // visible and some widget holds the focus; an earlier key would have no target.
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || !QApplication::focusWidget())
                return;
            // Stopped before the key is sent, so each round sends exactly one.
            press.stop();
            // Qt's own object name for the text label of a QMessageBox. Reading it proves that the
            // box was up when the key was pressed.
            asked = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            QTest::keyClick(QApplication::focusWidget(), key);
        });
        press.start(0);
        EXPECT_FALSE(host::confirmDiscard(QStringLiteral("Confirma a exclusão da encomenda 0000000002/00?")));
        EXPECT_EQ(asked, QStringLiteral("Confirma a exclusão da encomenda 0000000002/00?"));
    }
    host::DialogHook::arm();
}

TEST_F(ErrorPath, DialogsAreDrivenByTheQueuedAction)
{
    QDialog dialog(window.get());
    dialog.setObjectName(QStringLiteral("dlgTeste"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // A queued answer may also be a function, which is handed the dialog while it is open and has
    // to close it. The plain result code queued further down closes one without touching its
    // widgets.
    host::DialogHook::answer([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton);
    });
    EXPECT_EQ(host::DialogHook::exec(dialog), QDialog::Accepted);
    host::DialogHook::answer(QDialog::Rejected);
    EXPECT_EQ(host::DialogHook::exec(dialog), QDialog::Rejected);
    ASSERT_EQ(host::DialogHook::shown().size(), 2u);
    // A dialog is recorded under its object name, which is how a test tells several apart.
    EXPECT_EQ(host::DialogHook::shown()[0].kind, QStringLiteral("dlgTeste"));
}

TEST_F(ErrorPath, BusyIndicatorNestsAndGoesAwayOnError)
{
    show();
    EXPECT_FALSE(host::busyIndicatorShown());
    EXPECT_FALSE(host::runGuarded([&] {
        host::BusyGuard outer(window.get(), 6);
        EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("busyIndicator")));
        {
            // This guard ends at the closing brace, but the indicator has to stay because the
            // outer guard is still alive.
            host::BusyGuard inner(window.get(), 1);
        }
        EXPECT_TRUE(host::busyIndicatorShown());
        // The abort leaves the block by unwinding, so it is the outer guard's destructor that must
        // take the indicator down and remove its widget from the window.
        host::MensErro(QStringLiteral("Falha na gravação."), true);
    }));
    EXPECT_FALSE(host::busyIndicatorShown());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("busyIndicator")));
}

}  // namespace
