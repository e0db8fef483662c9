/*
 * Keeps both remark sets narrowed to the header's current order and ties their edits to that
 * order. A change of sub-page filters first and then refreshes the screen's state, while a remark
 * set that starts editing brings the header in.
 */
#include "remark_pages.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/items/item_totals.h"
#include "order_window/shell/screen_state.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "layouts/field_names.h"

namespace ore00200 {

using namespace layouts::names;

namespace {

std::string trimmed(const data::Field& field) {
    return std::string(data::text_util::withoutTrailingBlanks(field.asString()));
}

}  // namespace

void FiltraObservacoes(EncomendaContext& context) {
    const data::RecordSet& header = context.cdsOrcaEvento;
    // Without a header row there is no key to filter by. A header being edited passes even when
    // its set counts as empty.
    if (!header.active() || (header.isEmpty() && !header.editing())) return;
    const std::string filter =
        codes::filtroEncomenda(trimmed(header.field(NRORCAEVENTO)), trimmed(header.field(NRSEQORCAEVE)));
    for (data::RecordSet* remarks : {&context.cdsObsInt, &context.cdsObsExtOrcaEv}) {
        if (!remarks->active() || remarks->editing()) continue;
        // Equal text alone is not enough to skip the set: the filter must also be switched on.
        if (remarks->filtered() && remarks->filterText() == filter) continue;
        narrowTo(*remarks, filter);
    }
}

RemarkPages::RemarkPages(EncomendaContext& context, ScreenState& screenState)
    : QObject(&context.window), ctx_(context), screenState_(screenState) {
    host::connectGuarded(ctx_.ui.pgcObservacoes, &host::PageControl::pageChanged, this, [this] { pgcObservacoesChange(); });
    host::connectGuarded(ctx_.dtsObsInt, &host::DataSource::stateChanged, this, [this] { remarkStateChanged(ctx_.cdsObsInt); });
    host::connectGuarded(ctx_.dtsObsExtOrcaEv, &host::DataSource::stateChanged, this,
                         [this] { remarkStateChanged(ctx_.cdsObsExtOrcaEv); });
}

void RemarkPages::pgcObservacoesChange() {
    // Narrowed first, so that the screen's state is worked out on the current order's remarks.
    FiltraObservacoes(ctx_);
    screenState_.Habilita();
}

void RemarkPages::remarkStateChanged(const data::RecordSet& remarks) {
    // The signal reports the end of an edit as well; only a set that is now editing concerns the
    // header.
    if (remarks.editing()) ctx_.detailEditJoinsHeader();
}

}  // namespace ore00200
