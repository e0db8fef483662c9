#pragma once
// The checks of the payment terms: the payment form code, and the term rows (days and share of
// each, at least one, shares adding up to 100). They run on leaving the payment page, when a
// parent order's header is posted and as the rows are edited; each failure brings the payment
// page to the front with the focus on what to correct. The term rows' own events (the snapshot
// that refuses a repeated term, the key stamping, the header joining the edit) live here too.

#include <QObject>

namespace ore00200 {

struct EncomendaContext;

class PaymentChecks : public QObject {
    Q_OBJECT
public:
    explicit PaymentChecks(EncomendaContext& context);
    ~PaymentChecks() override;

    void Vd_FormaPgto(bool required);
    void Vd_Prazo(bool required);
    void Vd_Percentual(bool required);
    void Vd_VerifPrazo();
    void Vd_VerifSomaPerc();

    /// Leaving the payment page while the header is edited: the fixed day and instalments go
    /// into the header and, for "Pela Forma de Pagamento", every check runs. False (after the
    /// error box) keeps the payment page in front.
    bool leavePaymentPage();

private:
    void snapshotTerms();
    void cdsPrazoPgtoBeforePost();
    EncomendaContext& ctx_;
};

}  // namespace ore00200
