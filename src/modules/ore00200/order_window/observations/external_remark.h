#pragma once
// The external remark of an order (cdsObsExtOrcaEv): one plain text per order, printed for the
// client. Its rule on posting: the order's key, and a saved remark that was emptied keeps "*",
// so that it is stored as cleared rather than left behind; a new one may stay empty.

#include <QObject>

namespace ore00200 {

struct EncomendaContext;

class ExternalRemark : public QObject {
    Q_OBJECT
public:
    explicit ExternalRemark(EncomendaContext& context);
    ~ExternalRemark() override;

private:
    void cdsObsExtOrcaEvBeforePost();
    EncomendaContext& ctx_;
};

}  // namespace ore00200
