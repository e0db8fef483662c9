/*
 * Gives routine dialogs one guarded route for their commands. Button clicks, a call to reject()
 * and the activation that follows a show each pass through runCommand, which hands the action to
 * runGuarded. The handlers are virtual, so a derived dialog changes what confirming or cancelling
 * does without reconnecting anything.
 */
#include "host/forms/tfrmrotigeral.h"

#include "ui_tfrmrotigeral.h"

#include "host/error_path.h"
#include "host/messages.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

namespace host {

struct TfrmRotiGeral::Private {
    Ui::TfrmRotiGeral ui;
    TMessages msgPadrao;
};

TfrmRotiGeral::TfrmRotiGeral(HostServices& services, QWidget* parent)
    : QDialog(parent), services_(services), d_(std::make_unique<Private>())
{
    d_->ui.setupUi(this);
    setModal(true);
    sbtConfirma()->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    sbtCancel()->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(sbtConfirma(), &QPushButton::clicked, this, [this] { runCommand([this] { sbtConfirmaClick(); }); });
    connect(sbtCancel(), &QPushButton::clicked, this, [this] { runCommand([this] { sbtCancelClick(); }); });
}

TfrmRotiGeral::~TfrmRotiGeral() = default;

TMessages& TfrmRotiGeral::msgPadrao() const { return d_->msgPadrao; }
QWidget* TfrmRotiGeral::panConteudo() const { return d_->ui.panConteudo; }
QPushButton* TfrmRotiGeral::sbtConfirma() const { return d_->ui.sbtConfirma; }
QPushButton* TfrmRotiGeral::sbtCancel() const { return d_->ui.sbtCancel; }

int TfrmRotiGeral::showModal()
{
    return DialogHook::exec(*this);
}

bool TfrmRotiGeral::runCommand(const std::function<void()>& action)
{
    return runGuarded(action);
}

void TfrmRotiGeral::sbtConfirmaClick()
{
    done(Accepted);
}

void TfrmRotiGeral::sbtCancelClick()
{
    // Must be done(), not reject(): reject() is overridden to run this handler, so calling it here
    // would recurse without end.
    done(Rejected);
}

void TfrmRotiGeral::reject()
{
    runCommand([this] { sbtCancelClick(); });
}

void TfrmRotiGeral::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not run the activation again.
    if (!event->spontaneous())
        runCommand([this] { FormActivate(); });
}

}  // namespace host
