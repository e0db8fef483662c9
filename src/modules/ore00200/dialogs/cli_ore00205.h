#pragma once
// The operator confirmation dialog ORE00205: an operator of a given group confirms with the
// operator's password that a product may be entered although its lead time has passed. The
// password is checked by the server (suite.ConfirmOperator), which also records the release for
// the product, so that the order's save can verify it; no password or hash reaches this screen.
// The dialog lives only while it is shown.

#include "host/forms/tfrmrotigeral.h"

// moc needs none of the record-set headers (and cannot read the C++20 library they use).
#ifndef Q_MOC_RUN
#include "host/lookup_query.h"
#endif

#include <memory>

namespace Ui {
class TfrmConfereSenha;
}

namespace ore00200 {

class TfrmConfereSenha : public host::TfrmRotiGeral {
    Q_OBJECT

public:
    /// `group` is the operator group whose members may confirm; `product` the CDPRODUTO the
    /// confirmation releases (empty: a confirmation that releases nothing).
    TfrmConfereSenha(host::HostServices& services, QString group, QString product, QWidget* parent = nullptr);
    ~TfrmConfereSenha() override;

    /// The confirmed operator's code (padded to 12); empty until a confirmation succeeds.
    const QString& result() const { return result_; }
    void setOperatorLabel(const QString& text);

    void sbtConfirmaClick() override;
    void sbtCancelClick() override;

    /// The operator typed is known (OPER_N_INF, OPER_N_CAD); the focus returns to it on failure.
    void Vd_Operador();
    /// The server accepts the operator of the group and the password (OPER_N_CAD, Sen_Inv).
    void ExisteAcesso();

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sbtOperadorBeforePesq();
    void sbtOperadorAfterPesq();
    /// The name of the operator whose code is typed (none for an unknown code).
    void showOperatorName();
    [[noreturn]] void fail(QWidget* control, const QString& key);

    std::unique_ptr<Ui::TfrmConfereSenha> ui_;
    host::LookupQuery qryOperador_;
    host::LookupQuery qryPesqOper_;
    QString group_, product_, result_;
    QString operatorCode_;  ///< the operator edit's code padded to 12, once Vd_Operador passed
};

/// Opens the dialog modally with `caption` and the operator label `label`; returns the confirmed
/// operator's code, or an empty text when nobody confirmed (cancelled or closed).
QString CriaConfirmaSenha(host::HostServices& services, const QString& group, const QString& caption,
                          const QString& label, const QString& product = {}, QWidget* parent = nullptr);

}  // namespace ore00200
