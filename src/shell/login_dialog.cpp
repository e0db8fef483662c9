/*
 * Collects server, operator and password and hands them to the ServerLink, which does the
 * connecting and the login. The constructor fills in what the settings remember; tryLogin writes
 * them back and accepts the dialog only after both link steps succeeded.
 */
#include "shell/login_dialog.h"

#include "ui_login_dialog.h"

#include "host/error_path.h"
#include "shell/server_link.h"

#include <QSettings>

namespace shell {

namespace {
const QString serverKey = QStringLiteral("login/servidor");
const QString operatorKey = QStringLiteral("login/operador");
}  // namespace

LoginDialog::LoginDialog(ServerLink& link, QSettings& settings, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::LoginDialog>()), link_(link), settings_(settings)
{
    ui_->setupUi(this);
    ui_->edtServidor->setText(settings_.value(serverKey).toString());
    ui_->edtOperador->setText(settings_.value(operatorKey).toString());
    (ui_->edtOperador->text().isEmpty() ? ui_->edtOperador : ui_->edtSenha)->setFocus();
    connect(ui_->btnEntrar, &QPushButton::clicked, this, &LoginDialog::tryLogin);
    connect(ui_->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::tryLogin()
{
    // Both steps share one guard: when connectTo throws on a bad address, login is not attempted.
    const bool loggedIn = host::runGuarded([this] {
        link_.connectTo(ui_->edtServidor->text());
        link_.login(ui_->edtOperador->text(), ui_->edtSenha->text());
    });
    if (!loggedIn) {
        ui_->edtSenha->clear();
        ui_->edtSenha->setFocus();
        return false;
    }
    // Stored after success only, so a mistyped server or operator never replaces the remembered
    // one.
    settings_.setValue(serverKey, ui_->edtServidor->text().trimmed());
    settings_.setValue(operatorKey, ui_->edtOperador->text().trimmed());
    settings_.sync();
    accept();
    return true;
}

}  // namespace shell
