/*
 * Lets a handler refuse a page change. QTabWidget reports a change only once it is made, so
 * onCurrentChanged() asks afterwards and, if refused, switches back to shown_, the last page
 * accepted. byCode_ marks changes by setActivePage, which are not questioned.
 */
#include "host/forms/pagecontrol.h"

#include <QSignalBlocker>

namespace host {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &PageControl::onCurrentChanged);
}

void PageControl::setActivePage(QWidget* page)
{
    const int index = indexOf(page);
    if (index < 0 || index == currentIndex())
        return;
    byCode_ = true;
    setCurrentIndex(index);
    byCode_ = false;
}

void PageControl::setPageEnabled(QWidget* page, bool enabled)
{
    const int index = indexOf(page);
    if (index >= 0)
        setTabEnabled(index, enabled);
}

bool PageControl::isPageEnabled(QWidget* page) const
{
    const int index = indexOf(page);
    return index >= 0 && isTabEnabled(index);
}

void PageControl::onCurrentChanged(int index)
{
    QWidget* to = widget(index);
    // The first page added, or the page in front removed: nothing was left by the user.
    const bool leavingAPage = shown_ && indexOf(shown_) >= 0 && shown_ != to;
    if (leavingAPage && !byCode_ && onChanging && !onChanging(shown_, to)) {
        // Without the blocker, switching back would call this slot again and listeners would hear
        // of the refused change.
        const QSignalBlocker quiet(this);
        setCurrentIndex(indexOf(shown_));
        return;
    }
    shown_ = to;
    emit pageChanged(to);
}

}  // namespace host
