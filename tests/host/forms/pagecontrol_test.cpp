// The page control: the user's changes are asked first, code's are not; every change that
// happened is told once.

#include "host/forms/pagecontrol.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Three pages named page0, page1 and page2. The first one added, list, is the current page when a
// test starts.
class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is taken from the count before the page is added, so it equals the page's
        // index.
        for (QWidget* page : {list, form, items}) {
            page->setObjectName(QStringLiteral("page%1").arg(pages.count()));
            pages.addTab(page, page->objectName());
        }
        pages.show();
    }
    // Clicks the middle of the tab as a user would. Calling setActivePage instead would take the
    // path for changes from code, which skips onChanging.
    void clickTab(int index)
    {
        QTabBar* tabs = pages.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    host::PageControl pages;
    // The pages are created without a parent; adding them in SetUp hands them to the tab widget,
    // which deletes them.
    QWidget* list = new QWidget;
    QWidget* form = new QWidget;
    QWidget* items = new QWidget;
};

TEST_F(PageControlTest, AUserChangeIsAskedWithBothPages)
{
    QWidget* askedFrom = nullptr;
    QWidget* askedTo = nullptr;
    pages.onChanging = [&](QWidget* from, QWidget* to) {
        askedFrom = from;
        askedTo = to;
        return true;
    };
    QSignalSpy changed(&pages, &host::PageControl::pageChanged);
    clickTab(2);
    EXPECT_EQ(askedFrom, list);
    EXPECT_EQ(askedTo, items);
    EXPECT_EQ(pages.activePage(), items);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QWidget*>(), items);
}

// The tab bar is checked as well as the page, because a refused click must not leave tab 1
// highlighted above page 0.
TEST_F(PageControlTest, ARefusedChangeKeepsThePageAndTellsNothing)
{
    pages.onChanging = [](QWidget*, QWidget*) { return false; };
    QSignalSpy changed(&pages, &host::PageControl::pageChanged);
    clickTab(1);
    EXPECT_EQ(pages.activePage(), list);
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(pages.tabBar()->currentIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PageControlTest, AChangeFromCodeIsNotAskedButIsTold)
{
    int asked = 0;
    // The handler would refuse if it were asked, so the page changing shows that it wasn't
    // consulted, besides the counter staying at 0.
    pages.onChanging = [&](QWidget*, QWidget*) {
        ++asked;
        return false;
    };
    QSignalSpy changed(&pages, &host::PageControl::pageChanged);
    pages.setActivePage(form);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(pages.activePage(), form);
    EXPECT_EQ(changed.count(), 1);
    pages.setActivePage(form);  // already in front: nothing happens
    EXPECT_EQ(changed.count(), 1);
}

// Disabling affects both the tab and the page widget. The second click proves that the page can be
// chosen again once enabled.
TEST_F(PageControlTest, ADisabledPageCannotBeChosen)
{
    pages.setPageEnabled(items, false);
    EXPECT_FALSE(pages.isPageEnabled(items));
    EXPECT_FALSE(items->isEnabled());
    clickTab(2);
    EXPECT_EQ(pages.activePage(), list);
    pages.setPageEnabled(items, true);
    clickTab(2);
    EXPECT_EQ(pages.activePage(), items);
}

}  // namespace
