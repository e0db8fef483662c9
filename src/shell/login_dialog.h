#pragma once
// The shell's login: server address, or several separated by commas (servers of one database,
// used in that order; empty for the embedded demo server), operator and password. Entrar logs
// in through the server link and closes the dialog as accepted; a failure is shown once and the
// dialog stays open with the password cleared. The server addresses and the operator are
// remembered in the settings given; the password never is.

#include <QDialog>

#include <memory>

class QSettings;

namespace Ui {
class LoginDialog;
}

namespace shell {

class ServerLink;

class LoginDialog : public QDialog {
    Q_OBJECT

public:
    LoginDialog(ServerLink& link, QSettings& settings, QWidget* parent = nullptr);
    ~LoginDialog() override;

    /// Tries to log in with the fields' contents; true when it succeeded (the dialog is then
    /// accepted).
    bool tryLogin();

private:
    std::unique_ptr<Ui::LoginDialog> ui_;
    ServerLink& link_;
    QSettings& settings_;
};

}  // namespace shell
