#pragma once
// The payment page's controls as the clerk uses them: the kind's radio group, the fixed day and
// instalments, the payment form code with its search, and the term grid's column, exit and keys.
//
// The terms belong to the kind and to the payment form: choosing another kind, typing another
// form code or picking one starts the current order's terms afresh (their deletions are logged,
// so the server deletes them too), and only "Pela Forma de Pagamento" keeps term rows at all.
// Only what the clerk does counts: code that writes the kind or the code (showing an order,
// importing a client's settings) takes care of the terms itself.

#include <QObject>

class QWidget;

namespace ore00200 {

struct EncomendaContext;
class PaymentChecks;

class PaymentPage : public QObject {
    Q_OBJECT
public:
    PaymentPage(EncomendaContext& context, PaymentChecks& checks);
    ~PaymentPage() override;

protected:
    /// The term grid's Delete key (ignored while the header is browsing).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drgFormPgtoClick();
    void btpFormPgtoBeforePesq();
    void btpFormPgtoAfterPesq();
    void spinChanged(QWidget* spin);
    void dbeCdFormPgtoChange();
    void dbeCdFormPgtoExit();
    void dbgPrazoPgClieColExit();
    void dbgPrazoPgClieExit();
    void focusChanged(QWidget* old, QWidget* now);
    /// The code-change rule: the order's terms go and, when it had any, one empty term starts.
    void restartTerms();

    EncomendaContext& ctx_;
    PaymentChecks& checks_;
    /// The kind's position before the clerk's click reached the header; -2 when no click waits.
    int kindBeforeClick_ = -2;
};

}  // namespace ore00200
