#pragma once
// The base routine dialog: a modal dialog with the dialog's own controls above a confirm button
// (sbtConfirma, "&Confirmar") and a cancel button (sbtCancel, "&Cancelar").
//
// A dialog builds its controls into panConteudo (`ui.setupUi(panConteudo())` of its own .ui),
// loads its catalogue into msgPadrao and overrides the two commands. The commands run inside
// the host's error path: an abort raised there is shown once and the dialog stays open, so the
// user can correct the field and confirm again. FormActivate runs each time the dialog is shown.

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace host {

class HostServices;
class TMessages;

class TfrmRotiGeral : public QDialog {
    Q_OBJECT

public:
    explicit TfrmRotiGeral(HostServices& services, QWidget* parent = nullptr);
    ~TfrmRotiGeral() override;

    HostServices& services() const { return services_; }
    /// The dialog's own catalogue.
    TMessages& msgPadrao() const;
    /// Where the dialog's controls go.
    QWidget* panConteudo() const;
    QPushButton* sbtConfirma() const;
    QPushButton* sbtCancel() const;

    /// Shows the dialog modally through the host's dialog hook; returns Accepted or Rejected.
    int showModal();

    /// Runs `action` inside the error path; false when it was aborted.
    bool runCommand(const std::function<void()>& action);

public slots:
    /// Confirm: the base version closes the dialog as accepted.
    virtual void sbtConfirmaClick();
    /// Cancel: the base version closes the dialog as rejected. Escape and the window's close
    /// button run it too.
    virtual void sbtCancelClick();
    void reject() override;

protected:
    virtual void FormActivate() {}
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    HostServices& services_;
    std::unique_ptr<Private> d_;
};

}  // namespace host
