#pragma once
// The header's own codes: seller, receipt type, company and destination branch. Leaving a code's
// field runs its validator with the mandatory flag off; the header's pre-post checks run the
// first three with it on. Seller, type and company are checked only while the header is being
// edited; the company must also be one the logged operator is related to. The destination
// branch is checked in any state and an empty one is always accepted. Typing a code clears its
// name while the header is edited.
//
// The four search buttons list the suite's sellers, types, companies and branches; the chosen
// row's code and name go into the header (a browsing header goes into edit first) and are
// validated when the field is left or the header posted.
//
// The digits-only keystroke filter of every numeric code edit of the screen is installed here.

#include "host/lookup_query.h"

#include <QObject>

namespace host {
class DataSource;
}

namespace ore00200 {

struct EncomendaContext;
class DeliveryAddress;

class HeaderCodes : public QObject {
    Q_OBJECT
public:
    /// `deliveryAddress` refills the address when a destination branch is left.
    HeaderCodes(EncomendaContext& context, DeliveryAddress& deliveryAddress);
    ~HeaderCodes() override;
    HeaderCodes(const HeaderCodes&) = delete;
    HeaderCodes& operator=(const HeaderCodes&) = delete;

    /// The seller of dbeVendedor: VEND_N_INF (when required), VEND_N_CAD.
    void Vd_Vendedor(bool required);
    /// The receipt type of dbeCdTipoRece, asked of the server: TIPORECE_N_INFO, TIPORECE_N_CAD.
    void Vd_CdTipoRece(bool required);
    /// The company of dbeCdEmpresa: EMPR_DEVE, EMPR_NAO_CAD, and Emp_Nr when the logged operator
    /// is not related to it (its code and name then stay in the header).
    void vd_CdEmpresa(bool required);
    /// The destination branch of dbeFiliDest: FILI_N_CAD; empty is accepted.
    void Vd_CdFilialDest();

private:
    void clearNameWhileEditing(const char* nameField);
    EncomendaContext& ctx_;
    DeliveryAddress& deliveryAddress_;
    host::LookupQuery qryVendedor, qryVdVend, qryEmpresa;
    host::DataSource* dtsTipoRece;
};

}  // namespace ore00200
