// The browser window: the page fills it, addresses reach the page, a right double click does not.
#include "SkinFixture.h"

#include "controls/Explorer.h"
#include "platform/browser/BrowserViewNull.h"

namespace {
// Runs the browser window on the null page view, which records addresses and mouse presses instead
// of loading anything.
class ExplorerTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 500, 400), WS_VISIBLE));
        ASSERT_TRUE(browser.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 310, 220), &parent, 1001));
        // The cast gives null for any other kind of view, and the assertion then stops the test
        // before it uses the page.
        page = dynamic_cast<CBrowserViewNull*>(browser.GetBrowser());
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // The child window goes before its parent; page must not be used after this.
        browser.DestroyWindow();
        parent.DestroyWindow();
    }
    CRecorderWnd parent;
    CExplorer browser;
    CBrowserViewNull* page = nullptr;
};
}  // namespace

TEST_F(ExplorerTest, ThePageFillsTheWindowAndFollowsItsSize)
{
    // The window spans 10..310 by 20..220, and the page's place is relative to it, hence 300 x 200
    // at the origin.
    EXPECT_EQ(page->Widget()->geometry(), QRect(0, 0, 300, 200));
    browser.MoveWindow(0, 0, 200, 100);
    EXPECT_EQ(page->Widget()->geometry(), QRect(0, 0, 200, 100));
}

TEST_F(ExplorerTest, NavigateOpensOnlyWebAddresses)
{
    EXPECT_TRUE(browser.Navigate("http://127.0.0.1:8080/home.html"));
    EXPECT_TRUE(browser.Navigate(""));
    EXPECT_FALSE(browser.Navigate("javascript:alert(1)"));
    EXPECT_FALSE(browser.Navigate("file:///etc/passwd"));
    // Refused addresses leave no trace on the page, while the empty one is passed on.
    EXPECT_EQ(page->Addresses(), (std::vector<std::string>{"http://127.0.0.1:8080/home.html", ""}));
}

TEST_F(ExplorerTest, ARightDoubleClickNeverReachesThePage)
{
    QWidget* widget = page->Widget();
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, QPoint(50, 50));
    EXPECT_EQ(page->MousePresses(), 0);
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(50, 50));
    SendMouse(widget, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(50, 50));
    // A left double click and a single right press both arrive, so only the combination is held
    // back.
    EXPECT_EQ(page->MousePresses(), 2);
    MSG msg{browser.m_hWnd, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(5, 5), POINT{0, 0}};
    // TRUE means the message was consumed.
    EXPECT_TRUE(browser.PreTranslateMessage(&msg));
    msg.message = WM_LBUTTONDBLCLK;
    EXPECT_FALSE(browser.PreTranslateMessage(&msg));
}
