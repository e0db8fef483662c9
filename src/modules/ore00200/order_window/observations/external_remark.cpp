/*
 * Stamps the order's key on the external remark whenever it is posted, through a handler that
 * stays on the record set only while this object exists.
 */
#include "external_remark.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"

#include "layouts/field_names.h"

namespace ore00200 {

using namespace layouts::names;

ExternalRemark::ExternalRemark(EncomendaContext& context) : QObject(&context.window), ctx_(context) {
    ctx_.cdsObsExtOrcaEv.beforePost = [this](data::RecordSet&) { cdsObsExtOrcaEvBeforePost(); };
}

// The handler captures this object, but the record set is reached through the context; left in
// place, a later post would call into a destroyed object.
ExternalRemark::~ExternalRemark() { ctx_.cdsObsExtOrcaEv.beforePost = nullptr; }

void ExternalRemark::cdsObsExtOrcaEvBeforePost() {
    data::RecordSet& remark = ctx_.cdsObsExtOrcaEv;
    remark.field(CDFILIAL).setValue(ctx_.cdFilial().toStdString());
    remark.field(NRORCAEVENTO).setValue(ctx_.cdsOrcaEvento.field(NRORCAEVENTO).value());
    remark.field(NRSEQORCAEVE).setValue(std::string(codes::SeqPrincipal));
    data::Field& text = remark.field(TXOBSEXTOREV);
    if (remark.state() == data::DataSetState::Edit && text.asString().empty()) text.setValue(std::string("*"));
}

}  // namespace ore00200
