#pragma once
// The observation page: its two sub-pages show the remarks of the current order, and editing a
// remark edits the order.
//
// The remark record sets hold the remarks of every loaded order; a filter narrows them to the
// current one. Whichever way a sub-page comes to the front (its tab, the observation page, another
// order becoming current, a check bringing its field forward), both remark sets are narrowed to
// the current order first, also while that order is being edited, so that what the clerk sees and
// types is always that order's.

#include <QObject>

namespace data {
class RecordSet;
}

namespace ore00200 {

struct EncomendaContext;
class ScreenState;

/// Narrows the internal and the external remarks to the current order. A remark set being
/// edited keeps its filter: it was narrowed when its edit began, and refiltering would post it.
void FiltraObservacoes(EncomendaContext& context);

class RemarkPages : public QObject {
    Q_OBJECT
public:
    RemarkPages(EncomendaContext& context, ScreenState& screenState);

private:
    void pgcObservacoesChange();
    /// dtsObsIntStateChange, dtsObsExtOrcaEvStateChange.
    void remarkStateChanged(const data::RecordSet& remarks);
    EncomendaContext& ctx_;
    ScreenState& screenState_;
};

}  // namespace ore00200
