#pragma once
// Which pages, commands and fields are usable, recomputed from scratch by Habilita from the
// current order's status and sequence, the editing state of the header, items and internal
// observations, the page in front and the focus. It holds no state of its own.

class QWidget;

namespace ore00200 {

struct EncomendaContext;
struct EncomendaFrame;
class OrderLoading;

class ScreenState {
public:
    ScreenState(EncomendaContext& context, const EncomendaFrame& frame);

    void Habilita();
    /// Enables or disables the controls directly inside `container`; display-only edits keep
    /// their state.
    static void HabilitaCampo(QWidget* container, bool enable);

    /// The header's state change (dtsPadraoStateChange) after the base screen's own handling.
    void headerStateChanged();
    /// The page change (pgcPadraoChange) after the base screen's own handling.
    void pageChanged(OrderLoading& loading);

private:
    EncomendaContext& ctx_;
    const EncomendaFrame& frame_;
};

}  // namespace ore00200
