#pragma once
// The page control of the base screen and of screens with sub-pages: a tab widget that asks
// before the user leaves a page and tells after any page came to the front.
//
// A change the user makes (clicking a tab, Ctrl+Tab) first asks onChanging(from, to); false
// keeps the page in front, and nobody hears of the attempt. A change made from code through
// setActivePage skips the question. pageChanged follows every change that happened.

#include <QPointer>
#include <QTabWidget>

#include <functional>

namespace host {

class PageControl : public QTabWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);

    /// Asked before a change the user makes; returns false to keep the current page.
    std::function<bool(QWidget* from, QWidget* to)> onChanging;

    QWidget* activePage() const { return currentWidget(); }
    /// Brings a page to the front from code, without asking onChanging.
    void setActivePage(QWidget* page);
    /// A disabled page's tab cannot be chosen and its controls are disabled.
    void setPageEnabled(QWidget* page, bool enabled);
    bool isPageEnabled(QWidget* page) const;

signals:
    void pageChanged(QWidget* page);

private:
    QPointer<QWidget> shown_;
    bool byCode_ = false;
    void onCurrentChanged(int index);
};

}  // namespace host
