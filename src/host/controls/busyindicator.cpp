/*
 * Shows one busy panel and one wait cursor for the whole program, whatever the number of callers.
 * A function-static state counts the open calls: only the step from 0 to 1 builds the panel, and
 * only the step back to 0 removes it and restores the cursor.
 */
#include "host/controls/busyindicator.h"

#include "host/messages.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace host {

namespace {

struct Busy {
    int depth = 0;
    QPointer<QWidget> panel;
};

Busy& busy()
{
    static Busy state;
    return state;
}

QString textOf(int kind)
{
    const TMessages& m = hostMessages();
    switch (kind) {
    case 1: return m.Msg(QStringLiteral("AVI_GRAVANDO"));
    case 6: return m.Msg(QStringLiteral("AVI_CONSULTANDO"));
    default: return m.Msg(QStringLiteral("AVI_AGUARDE"));
    }
}

}  // namespace

void ActiveShowAvi(QWidget* form, int kind)
{
    Busy& state = busy();
    // A nested call only raises the count, so the first caller's window and text stay: kind 6
    // followed by kind 1 still shows the text of kind 6.
    if (state.depth++ > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* over = form ? form->window() : QApplication::activeWindow();
    // Without a window there is no panel, but the count and the cursor are already set, and the
    // matching DeactiveShowAvi() undoes both.
    if (!over)
        return;
    auto* panel = new QWidget(over);
    panel->setObjectName(QStringLiteral("busyIndicator"));
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("#busyIndicator { border: 1px solid palette(mid); background: palette(window); }"));
    auto* layout = new QVBoxLayout(panel);
    auto* label = new QLabel(textOf(kind), panel);
    label->setAlignment(Qt::AlignCenter);
    auto* bar = new QProgressBar(panel);
    bar->setRange(0, 0);  // moves without a known end
    bar->setTextVisible(false);
    layout->addWidget(label);
    layout->addWidget(bar);
    panel->resize(260, 80);
    panel->move((over->width() - panel->width()) / 2, (over->height() - panel->height()) / 2);
    panel->show();
    panel->raise();
    state.panel = panel;
    // The call that follows blocks the event loop: paint the panel now.
    panel->repaint();
}

void DeactiveShowAvi()
{
    Busy& state = busy();
    if (state.depth == 0)
        return;
    if (--state.depth > 0)
        return;
    // The panel is a child of the window and dies with it; the QPointer is then null and nothing
    // is deleted twice.
    if (state.panel)
        delete state.panel.data();
    QApplication::restoreOverrideCursor();
}

bool busyIndicatorShown()
{
    return busy().depth > 0;
}

}  // namespace host
