#pragma once
// The internal remarks of an order (cdsObsInt): one per department, each with a formatted text
// for that department's people. This part owns the remark's record rules: the department check
// and search, the required text and the key stamping.
//
// A department appears at most once in an order: a new remark, or a remark moved to another
// department, is refused on the screen when the order already has one for it, saved or still
// unsent.

#include "host/lookup_query.h"

#include <QObject>

#include <string>

namespace ore00200 {

struct EncomendaContext;

class InternalRemarks : public QObject {
    Q_OBJECT
public:
    explicit InternalRemarks(EncomendaContext& context);
    ~InternalRemarks() override;

    /// Checks and completes the department of the remark being edited: pads the code to three
    /// digits, looks it up and takes its name. Fails with DEP_N_INF, DEP_N_CAD or DEP_J_CAD and
    /// the focus on the department's cell. Does nothing while the remarks are browsing.
    void Vd_Depto();

private:
    void dbgObsIntColExit();
    void dbgObsIntEditButtonClick();
    void cdsObsIntBeforePost();
    /// Whether another remark of the order, on screen or saved, is for `department`.
    bool departmentTaken(const QString& department);

    EncomendaContext& ctx_;
    host::LookupQuery qryDepartamento;
    host::LookupQuery qryVdDepto;
    /// The department of the remark as it was when its edit began.
    std::string departmentBeforeEdit_;
};

}  // namespace ore00200
