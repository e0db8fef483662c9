#pragma once
// The branch panel across the top of the window: the working branch's code, its search and its
// name. Entering the panel closes the order list (after asking, when the
// order holds unsent changes); leaving it opens the filter dialog, whose
// confirmation loads the orders of the branch now in medCdFilial.

#include <QObject>

class QWidget;

namespace ore00200 {

struct EncomendaContext;
class OrderEditing;
class ScreenState;

class BranchPanel : public QObject {
    Q_OBJECT
public:
    BranchPanel(EncomendaContext& context, ScreenState& screenState, OrderEditing& editing);

    /// Validates the branch code: padded to 4, looked up, its name shown, and the host's current
    /// branch becomes it (the shell shows it). An empty code is an error only when `required`.
    void Vd_CdFilial(bool required);

    /// The first activation: the host's branch into the panel, and the panel tied to it or not.
    void firstActivation();

private:
    /// The focus came into the panel from `from` to `entered`.
    void panFilialEnter(QWidget* from, QWidget* entered);
    void panFilialExit();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool inPanel(const QWidget* widget) const;
    EncomendaContext& ctx_;
    ScreenState& screenState_;
    OrderEditing& editing_;
};

}  // namespace ore00200
