// The login dialog against a real server: a failure is shown once and keeps the dialog open,
// a success closes it and remembers the server and the operator, never the password.

#include "demo_server.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "shell/login_dialog.h"
#include "shell/server_link.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Arms the hook before a dialog can open, so that the answers queued by a test drive it
        // instead of a person.
        DialogHook::arm();
        settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("encomenda.ini")), QSettings::IniFormat);
    }
    void TearDown() override
    {
        EXPECT_TRUE(DialogHook::unanswered().empty() || expectUnanswered);
        // An answer left in the queue means that an expected dialog did not open, and this makes
        // the test fail.
        EXPECT_EQ(DialogHook::pending(), 0u);
    }
    static QLineEdit* field(QDialog& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void type(QLineEdit* edit, const QString& text)
    {
        // The dialog may start with remembered text, and typed keys would be added to it.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir folder;
    std::unique_ptr<QSettings> settings;
    // Declared before link, which takes a reference to it on construction and is destroyed first.
    host::HostServices services;
    shell::ServerLink link{services};
    bool expectUnanswered = false;
};

TEST_F(LoginDialogTest, AFailureIsShownOnceAndASuccessClosesAndRemembers)
{
    shell::LoginDialog dialog(link, *settings);
    bool openAfterFailure = false;
    QStringList messagesAfterFailure;
    // Starts as non-empty text so that the later isEmpty() check cannot pass unless the callback
    // really read the field.
    QString passwordAfterFailure = QStringLiteral("not cleared");
    // Queued now and run while exec() below shows the dialog. Results are copied into the locals,
    // since the dialog has closed by the time they are checked.
    DialogHook::answer([&](QDialog& shown) {
        type(field(shown, "edtServidor"), testing_support::demoServerAddress());
        type(field(shown, "edtOperador"), testing_support::demoOperator);
        type(field(shown, "edtSenha"), QStringLiteral("errada"));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("btnEntrar")), Qt::LeftButton);
        openAfterFailure = shown.isVisible();
        messagesAfterFailure = DialogHook::messages();
        passwordAfterFailure = field(shown, "edtSenha")->text();

        // Only the password is typed again: server and operator must have survived the failed
        // attempt. Return in the password field has to act like the button.
        type(field(shown, "edtSenha"), testing_support::demoPassword);
        QTest::keyClick(field(shown, "edtSenha"), Qt::Key_Return);
    });
    EXPECT_EQ(DialogHook::exec(dialog), QDialog::Accepted);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(messagesAfterFailure, QStringList{QStringLiteral("Operador ou senha inválidos.")});
    EXPECT_TRUE(passwordAfterFailure.isEmpty());
    // The operator typed as "1" is known to the services by the server's padded code, while the
    // settings below keep it as typed.
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));

    // Writes pending changes to the file and reloads it, so the checks see what was stored.
    settings->sync();
    EXPECT_EQ(settings->value(QStringLiteral("login/servidor")).toString(), testing_support::demoServerAddress());
    EXPECT_EQ(settings->value(QStringLiteral("login/operador")).toString(), testing_support::demoOperator);
    // Goes through all the keys, so a password saved under an unexpected name is caught too.
    for (const QString& key : settings->allKeys())
        EXPECT_NE(settings->value(key).toString(), testing_support::demoPassword) << key.toStdString();
}

TEST_F(LoginDialogTest, ANewDialogStartsFromWhatWasRemembered)
{
    settings->setValue(QStringLiteral("login/servidor"), QStringLiteral("servidor:8471"));
    settings->setValue(QStringLiteral("login/operador"), QStringLiteral("2"));
    shell::LoginDialog dialog(link, *settings);
    QString server, operatorCode;
    QWidget* focused = nullptr;
    DialogHook::answer([&](QDialog& shown) {
        // Makes the dialog the active window before its focus is read.
        QApplication::setActiveWindow(&shown);
        server = field(shown, "edtServidor")->text();
        operatorCode = field(shown, "edtOperador")->text();
        focused = shown.focusWidget();
    });
    // The callback only looks and does not press Entrar, so the dialog ends as rejected.
    EXPECT_EQ(DialogHook::exec(dialog), QDialog::Rejected);
    EXPECT_EQ(server, QStringLiteral("servidor:8471"));
    EXPECT_EQ(operatorCode, QStringLiteral("2"));
    // With server and operator filled in, the password is what remains to be typed, so the focus
    // must start there.
    EXPECT_EQ(focused, dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha")));
}

}  // namespace
