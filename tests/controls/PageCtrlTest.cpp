// The tab strips: tab widths and places, the selection told to the listener, the close box.
#include "SkinFixture.h"

#include "controls/PageCtrl.h"
#include "controls/PageCtrlEx.h"

#include <QPainter>

namespace {
constexpr COLORREF kBackground = RGB(10, 20, 30);
constexpr COLORREF kSelectedTab = RGB(200, 0, 0);
constexpr COLORREF kOtherTab = RGB(0, 160, 0);
constexpr COLORREF kLine = RGB(0, 0, 200);
const COLORREF kCloseStates[4] = {RGB(250, 250, 0), RGB(0, 250, 250), RGB(250, 120, 0), RGB(90, 90, 90)};

// Two 12-pixel tab images, selected first, each with its top corners in the key colour.
HBITMAP MakeTabPicture(int height)
{
    QImage image(24, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 24; ++x)
            image.setPixel(x, y, ColorToRgb(x < 12 ? kSelectedTab : kOtherTab));
    for (int x : {0, 11, 12, 23})
        image.setPixel(x, 0, qRgb(255, 0, 255));
    return CreateBitmapFromImage(image, 24);
}

int TextWidth(const std::string& text, bool bold)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFont(12, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    CFont* old = dc.SelectObject(&font);
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

struct ListenerCall {
    std::string kind;  // "changed" or "close"
    PageItem* page;
    PageItem* previous;
    bool operator==(const ListenerCall&) const = default;
};

struct Listener : IPageCtrlSink {
    void OnPageChanged(PageItem* selected, PageItem* previous) override
    {
        calls.push_back({"changed", selected, previous});
    }
    void OnPageClose(PageItem* page) override { calls.push_back({"close", page, nullptr}); }
    std::vector<ListenerCall> calls;
};

class PageCtrlTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(main.CreateTop(CRect(0, 0, 700, 200), WS_VISIBLE));
        main.handler = [this](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_QUERY_PAGE_CLOSE)
                return std::nullopt;
            asked.push_back(reinterpret_cast<PageItem*>(wParam));
            return answer;
        };
        AfxSetMainWnd(&main);
        tabPicture = MakeTabPicture(24);
        // An icon strip of two 16 x 16 frames and a close picture of four 14 x 12 states.
        QImage icons(32, 16, QImage::Format_ARGB32);
        icons.fill(qRgb(0, 0, 0));
        ASSERT_TRUE(icons.save(QString::fromStdString(Resource("icons.png"))));
        QImage close(56, 12, QImage::Format_ARGB32);
        for (int x = 0; x < 56; ++x)
            for (int y = 0; y < 12; ++y)
                close.setPixel(x, y, ColorToRgb(kCloseStates[x / 14]) | 0xFF000000);
        ASSERT_TRUE(close.save(QString::fromStdString(Resource("closebox.png"))));
        QImage ownIcon(20, 18, QImage::Format_ARGB32);
        ownIcon.fill(qRgb(1, 2, 3));
        ASSERT_TRUE(ownIcon.save(QString::fromStdString(Resource("own.png"))));
        ASSERT_TRUE(LoadImageFile(&defaultIcons, Resource("icons.png").c_str(), true));
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        strip.DestroyWindow();
        main.DestroyWindow();
        ::DeleteObject(tabPicture);
        SkinTest::TearDown();
    }
    void MakeStrip()
    {
        ASSERT_EQ(strip.Create(&main, CRect(0, 170, 700, 194), 103, tabPicture, &defaultIcons, kBackground), &strip);
        EXPECT_FALSE(strip.IsWindowVisible());
        strip.SetCloseImage(Resource("closebox.png").c_str());
        strip.SetListener(&listener);
        strip.ShowWindow(SW_SHOW);
    }
    void Click(CWnd& wnd, UINT message, CPoint point)
    {
        wnd.SendMessage(message, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    }
    static CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    CRecorderWnd main;
    CPageCtrl strip;
    CImage defaultIcons;
    HBITMAP tabPicture = nullptr;
    Listener listener;
    std::vector<PageItem*> asked;
    LRESULT answer = 1;
    int home = 0, room = 0, match = 0;
};
}  // namespace

TEST_F(PageCtrlTest, TabsAreLaidOutLeftToRightFromTitleIconAndCloseBox)
{
    MakeStrip();
    strip.AddPage(" 首 页 ", &home, 7, false, false, 0);
    strip.AddIconPage("斗地主", &room, Resource("own.png"), true, true, 0);
    strip.AddPage("比赛", &match, 1, true, false, 5);
    strip.SetCurSel(1);
    const QImage shot = Snapshot(strip);

    struct Case {
        int index;
        int width;
    };
    const Case cases[] = {
        {0, 16 + TextWidth(" 首 页 ", false) + 13},
        {1, 20 + TextWidth("斗地主", true) + 13 + 14 + 5},  // own icon 20 wide; selected and closable
        {2, 16 + TextWidth("比赛", false) + 13},  // closable but not selected
    };
    int x = 0;
    for (const Case& c : cases) {
        const CRect rect = strip.GetPage(c.index)->rect;
        EXPECT_EQ(rect, CRect(x, 0, x + c.width, 24)) << c.index;
        x += c.width;
    }
    EXPECT_EQ(PixelAt(shot, x + 3, 12), kBackground);
    // The selected tab is drawn from the selected image, the others from the second one.
    EXPECT_EQ(PixelAt(shot, strip.GetPage(1)->rect.left + 4, 20), kSelectedTab);
    EXPECT_EQ(PixelAt(shot, strip.GetPage(2)->rect.left + 4, 20), kOtherTab);
    // The close box follows the title by 3 pixels, centred, in its normal state.
    const CRect title1 = strip.GetPage(1)->rect;
    const int titleRight = title1.left + 20 + 6 + TextWidth("斗地主", true);
    EXPECT_EQ(strip.GetCloseRect(), CRect(titleRight + 3, 6, titleRight + 17, 18));
    EXPECT_EQ(PixelAt(shot, titleRight + 10, 12), kCloseStates[0]);
}

TEST_F(PageCtrlTest, TheCloseBoxIsOnlyOnTheSelectedClosableTab)
{
    MakeStrip();
    strip.AddPage(" 首 页 ", &home, 7, false, false, 0);
    strip.AddPage("房间", &room, 1, true, true, 0);
    strip.SetCurSel(0);
    Snapshot(strip);
    EXPECT_TRUE(strip.GetCloseRect().IsRectEmpty());
    // A closable tab that is not selected has no close box: a click where it would be selects.
    Click(strip, WM_LBUTTONDOWN, Centre(strip.GetPage(1)->rect));
    Click(strip, WM_LBUTTONUP, Centre(strip.GetPage(1)->rect));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(strip.GetCurSel(), 1);
    Snapshot(strip);
    const CRect close = strip.GetCloseRect();
    EXPECT_FALSE(close.IsRectEmpty());
    EXPECT_TRUE(strip.GetPage(1)->rect.PtInRect(Centre(close)));
}

// The main window brings the home page back when its tab is clicked while it shows another page.
TEST_F(PageCtrlTest, AClickOnTheSelectedTabChoosesItAgainButNotOnItsCloseBox)
{
    MakeStrip();
    strip.AddPage(" 首 页 ", &home, 7, false, false, 0);
    strip.AddPage("房间", &room, 1, true, true, 0);
    strip.SetCurSel(0);
    Snapshot(strip);
    listener.calls.clear();
    Click(strip, WM_LBUTTONDOWN, Centre(strip.GetPage(0)->rect));
    EXPECT_EQ(listener.calls, (std::vector<ListenerCall>{{"changed", strip.GetPage(0), strip.GetPage(0)}}));
    strip.SetCurSel(1);
    Snapshot(strip);
    listener.calls.clear();
    Click(strip, WM_LBUTTONDOWN, Centre(strip.GetCloseRect()));
    EXPECT_TRUE(listener.calls.empty());
    Click(strip, WM_LBUTTONDOWN, CPoint(strip.GetPage(1)->rect.left + 4, Centre(strip.GetPage(1)->rect).y));
    EXPECT_EQ(listener.calls, (std::vector<ListenerCall>{{"changed", strip.GetPage(1), strip.GetPage(1)}}));
}

TEST_F(PageCtrlTest, TheMainWindowDecidesWhetherATabCloses)
{
    MakeStrip();
    strip.AddPage(" 首 页 ", &home, 7, false, false, 0);
    strip.AddPage("房间", &room, 1, true, true, 0);
    strip.SetCurSel(1);
    Snapshot(strip);
    const CPoint box = Centre(strip.GetCloseRect());
    listener.calls.clear();

    // Answered 0: nothing closes, the tab stays.
    answer = 0;
    Click(strip, WM_LBUTTONDOWN, box);
    EXPECT_EQ(strip.GetCloseState(), 2);
    Click(strip, WM_LBUTTONUP, box);
    EXPECT_EQ(asked, std::vector<PageItem*>{strip.GetPage(1)});
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(strip.GetPageCount(), 2);
    EXPECT_EQ(strip.GetCloseState(), 0);

    // Pressed on the box and released elsewhere: nothing is offered.
    Click(strip, WM_LBUTTONDOWN, box);
    Click(strip, WM_LBUTTONUP, CPoint(box.x, box.y + 40));
    EXPECT_EQ(asked.size(), 1u);

    // Answered 1: the listener is asked to close the page.
    answer = 1;
    Click(strip, WM_LBUTTONDOWN, box);
    Click(strip, WM_LBUTTONUP, box);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(listener.calls, (std::vector<ListenerCall>{{"close", strip.GetPage(1), nullptr}}));
}

TEST_F(PageCtrlTest, HoveringTheCloseBoxCapturesTheMouseUntilItLeaves)
{
    MakeStrip();
    strip.AddPage("房间", &room, 1, true, true, 0);
    strip.SetCurSel(0);
    Snapshot(strip);
    const CRect close = strip.GetCloseRect();
    Click(strip, WM_MOUSEMOVE, Centre(close));
    EXPECT_EQ(strip.GetCloseState(), 1);
    EXPECT_EQ(CWnd::GetCapture(), &strip);
    EXPECT_EQ(PixelAt(Snapshot(strip), close.left + 2, close.top + 2), kCloseStates[1]);
    Click(strip, WM_MOUSEMOVE, CPoint(2, 2));
    EXPECT_EQ(strip.GetCloseState(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(PixelAt(Snapshot(strip), close.left + 2, close.top + 2), kCloseStates[0]);
}

TEST_F(PageCtrlTest, SelectingAndRemovingTellTheListener)
{
    struct Step {
        std::function<void(CPageCtrl&)> act;
        int selectedAfter;
        int changedTo;  // index of the newly selected tab told, -1: no call
        int previous;  // index (after the step) of the previous tab told, -1: none
    };
    // Tabs A B C D, keyed by their letters.
    char keys[4] = {'A', 'B', 'C', 'D'};
    auto indexOf = [&](PageItem* page) { return page ? strip.FindPage(page->key) : -1; };
    MakeStrip();
    for (char& key : keys)
        strip.AddPage(std::string(1, key), &key, 0, true, false, 0);
    const Step steps[] = {
        {[](CPageCtrl& s) { s.SetCurSel(2); }, 2, 2, -1},  // nothing selected before
        {[](CPageCtrl& s) { s.SetCurSel(2); }, 2, 2, 2},  // the same tab again: told anyway
        {[](CPageCtrl& s) { s.RemovePage(1); }, 1, 1, 1},  // the tab before the selected: C stays, named twice
        {[](CPageCtrl& s) { s.RemovePage(7); }, 1, -1, -1},  // an invalid index: nothing
        {[](CPageCtrl& s) { s.RemovePage(0); }, 0, 0, 0},  // A D ... -> C D: C keeps its page
        {[](CPageCtrl& s) { s.SetCurSel(1); }, 1, 1, 0},  // C D, D selected
        {[](CPageCtrl& s) { s.RemovePage(1); }, 0, 0, -1},  // the selected last tab: the first, no previous
        {[](CPageCtrl& s) { s.RemovePage(0); }, -1, -1, -1},  // the only tab: none selected, nothing told
        {[](CPageCtrl& s) { s.SetCurSel(0); }, -1, -1, -1},  // outside the tabs: nothing told
    };
    int n = 0;
    for (const Step& step : steps) {
        listener.calls.clear();
        step.act(strip);
        EXPECT_EQ(strip.GetCurSel(), step.selectedAfter) << "step " << n;
        if (step.changedTo < 0) {
            EXPECT_TRUE(listener.calls.empty()) << "step " << n;
        } else {
            ASSERT_EQ(listener.calls.size(), 1u) << "step " << n;
            EXPECT_EQ(indexOf(listener.calls[0].page), step.changedTo) << "step " << n;
            EXPECT_EQ(indexOf(listener.calls[0].previous), step.previous) << "step " << n;
        }
        ++n;
    }
    EXPECT_EQ(strip.GetCurPage(), nullptr);
    EXPECT_EQ(PixelAt(Snapshot(strip), 5, 5), kBackground);
}

TEST_F(PageCtrlTest, FindAndRetitleByKey)
{
    MakeStrip();
    strip.AddPage("一", &home, 0, false, false, 0);
    strip.AddPage("二", &room, 0, false, false, 0);
    strip.AddPage("三", &room, 0, false, false, 0);
    EXPECT_EQ(strip.FindPage(&room), 1);
    EXPECT_EQ(strip.FindPage(&match), -1);
    EXPECT_EQ(strip.SetPageTitle(&room, "新"), 1);
    EXPECT_EQ(strip.GetPage(1)->title, "新");
    EXPECT_EQ(strip.GetPage(2)->title, "新");
    EXPECT_EQ(strip.GetPage(2)->index, 2);
}

TEST_F(PageCtrlTest, TheSimpleStripStandsItsTabsOnTheBottomLine)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 60), WS_VISIBLE));
    CPageCtrlEx tabs;
    ASSERT_EQ(tabs.Create(&parent, CRect(0, 0, 400, 40), 0, MakeTabPicture(24), kBackground, kLine), &tabs);
    EXPECT_FALSE(tabs.IsWindowVisible());
    tabs.SetListener(&listener);
    tabs.ShowWindow(SW_SHOW);

    // No tabs: the background and the bottom line.
    QImage shot = Snapshot(tabs);
    EXPECT_EQ(PixelAt(shot, 100, 20), kBackground);
    EXPECT_EQ(PixelAt(shot, 100, 39), kLine);

    tabs.AddPage("房间列表", &home, -1, false, true, 0);
    tabs.AddPage("规则", &room, -1, false, true, 0);
    tabs.SetCurSel(1, true);
    EXPECT_EQ(listener.calls, (std::vector<ListenerCall>{{"changed", tabs.GetPage(1), nullptr}}));
    shot = Snapshot(tabs);
    const int first = TextWidth("房间列表", false) + 20;
    const int second = TextWidth("规则", true) + 20;
    EXPECT_EQ(tabs.GetPage(0)->rect, CRect(6, 16, 6 + first, 40));
    EXPECT_EQ(tabs.GetPage(1)->rect, CRect(6 + first + 2, 16, 6 + first + 2 + second, 40));
    // The line runs under the unselected tab (from one pixel in) and opens under the selected one.
    const CRect sel = tabs.GetPage(1)->rect;
    EXPECT_EQ(PixelAt(shot, 6, 39), kOtherTab);
    EXPECT_EQ(PixelAt(shot, 7, 39), kLine);
    EXPECT_EQ(PixelAt(shot, sel.left + 5, 39), kSelectedTab);
    EXPECT_EQ(PixelAt(shot, sel.left, 39), kLine);
    EXPECT_EQ(PixelAt(shot, sel.right - 1, 39), kLine);
    EXPECT_EQ(PixelAt(shot, sel.left + 4, 20), kSelectedTab);
    EXPECT_EQ(PixelAt(shot, 10, 20), kOtherTab);

    // A click on the other tab selects it; on the selected one, nothing.
    listener.calls.clear();
    Click(tabs, WM_LBUTTONDOWN, Centre(tabs.GetPage(1)->rect));
    EXPECT_TRUE(listener.calls.empty());
    Click(tabs, WM_LBUTTONDOWN, Centre(tabs.GetPage(0)->rect));
    EXPECT_EQ(listener.calls, (std::vector<ListenerCall>{{"changed", tabs.GetPage(0), tabs.GetPage(1)}}));
    tabs.SetCurSel(5, true);
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(listener.calls.size(), 1u);
    tabs.DestroyWindow();
    parent.DestroyWindow();
}
