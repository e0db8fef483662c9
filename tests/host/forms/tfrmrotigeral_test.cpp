// The base routine and filter dialogs: confirm and cancel, an abort in the confirmation keeps
// the dialog open with one message, activation runs at every showing.

#include "host/error_path.h"
#include "host/forms/tfrmfiltropadrao.h"
#include "host/forms/tfrmrotigeral.h"
#include "host/host_services.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

/// A routine dialog that refuses an empty field, as the screens' dialogs do.
class NameDialog : public host::TfrmRotiGeral {
public:
    explicit NameDialog(host::HostServices& services) : TfrmRotiGeral(services)
    {
        // The content panel is the field's Qt parent and deletes it, so `edit` needs no delete
        // here.
        edit = new QLineEdit(panConteudo());
        (new QVBoxLayout(panConteudo()))->addWidget(edit);
    }
    QLineEdit* edit;
    int activations = 0;
    int cancels = 0;

    // Throws before the base routine is reached, so an empty field cannot close the dialog as
    // confirmed. The focus moves back to the field first, which is why the test can go on typing
    // after the refusal.
    void sbtConfirmaClick() override
    {
        if (edit->text().isEmpty()) {
            edit->setFocus();
            throw host::AbortError(QStringLiteral("Operador deve ser informado."));
        }
        TfrmRotiGeral::sbtConfirmaClick();
    }
    void sbtCancelClick() override
    {
        ++cancels;
        TfrmRotiGeral::sbtCancelClick();
    }

protected:
    // Counts without calling the base routine, so the number read by the tests is how often the
    // dialog was activated.
    void FormActivate() override { ++activations; }
};

class RoutineDialogTest : public ::testing::Test {
protected:
    void SetUp() override { DialogHook::arm(); }
    void TearDown() override
    {
        // A test has to use up every answer it queues: a box that came up without an answer, or an
        // answer no dialog asked for, fails here.
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }
    host::HostServices services;
};

TEST_F(RoutineDialogTest, AnAbortInConfirmKeepsTheDialogOpenWithOneMessage)
{
    NameDialog dialog(services);
    bool stayedOpen = false;
    QStringList messages;
    // Queued before `showModal`, which does not return until the dialog closes. The first click
    // meets the empty field and aborts; the second finds "12" and confirms.
    DialogHook::answer([&](QDialog&) {
        QTest::mouseClick(dialog.sbtConfirma(), Qt::LeftButton);
        // Visibility and messages are read between the two clicks, since after `showModal` the
        // dialog is closed either way.
        stayedOpen = dialog.isVisible();
        messages = DialogHook::messages();
        QTest::keyClicks(dialog.edit, QStringLiteral("12"));
        QTest::mouseClick(dialog.sbtConfirma(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.showModal(), QDialog::Accepted);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Operador deve ser informado.")});
    EXPECT_EQ(dialog.activations, 1);
}

TEST_F(RoutineDialogTest, EscapeAndCancelRunTheCancelCommand)
{
    NameDialog dialog(services);
    // One answer serves one showing, so the second `showModal` needs its own. Both roads pass
    // through the overridden cancel routine, giving two cancels and two activations on the same
    // object.
    DialogHook::answer([&](QDialog&) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.showModal(), QDialog::Rejected);
    DialogHook::answer([&](QDialog&) { QTest::mouseClick(dialog.sbtCancel(), Qt::LeftButton); });
    EXPECT_EQ(dialog.showModal(), QDialog::Rejected);
    EXPECT_EQ(dialog.cancels, 2);
    EXPECT_EQ(dialog.activations, 2);
}

TEST_F(RoutineDialogTest, TheFilterDialogConfirmsWithEnter)
{
    host::TfrmFiltroPadrao filter(services);
    auto* edit = new QLineEdit(filter.panConteudo());
    (new QVBoxLayout(filter.panConteudo()))->addWidget(edit);
    DialogHook::answer([&](QDialog&) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(filter.showModal(), QDialog::Accepted);
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Filtro"));
}

}  // namespace
