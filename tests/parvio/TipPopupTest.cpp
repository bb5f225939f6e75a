// Tests of the tip pop-up: pointer tracking (13027/13028 once each), quip clicks, web actions, item keys.
#include "parvio/TipDlg.h"
#include "platform/browser/WebAddress.h"
#include "tools/fixtures/WinTestApp.h"

#include <QDir>

namespace {

// The action is stored as the item's id, the text that decides what a click on it does.
TipItem Text(const char* text, CRect rect, const char* action)
{
    TipItem item;
    item.text = text;
    item.rect = rect;
    item.colour = RGB(192, 192, 192);
    item.id = action;
    return item;
}

// The recorder window stands in for the table and logs what the pop-up tells it, while m_opened
// collects web addresses instead of a browser opening them.
class TipPopupTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(m_table.CreateTop(CRect(0, 0, 600, 400), WS_VISIBLE));
        ASSERT_TRUE(m_tip.Create(&m_table, "10,20,30"));
        SetWebAddressOpener([this](const std::string& address) { m_opened.push_back(address); });
    }
    void TearDown() override
    {
        // The opener is global and its lambda holds this fixture, so it must be gone before the
        // fixture is.
        SetWebAddressOpener(nullptr);
        // The pop-up goes before the table, its parent.
        m_tip.DestroyWindow();
        m_table.DestroyWindow();
    }
    // Fills and shows it as the table window does.
    void Fill(int mode, const std::vector<TipItem>& texts)
    {
        m_tip.Clear();
        m_tip.SetMode(mode);
        m_tip.AddTexts(texts);
        m_tip.MoveWindow(100, 100, 200, 100, TRUE);
        m_tip.ShowWindow(SW_SHOW);
        // Cleared last, so messages caused by filling and showing do not count and each Fill
        // starts again from zero.
        m_table.log.clear();
    }
    // SendMessage returns after the handler has run, so results can be checked at once.
    // Coordinates are relative to the pop-up, and the real pointer stays where it is.
    void Move(int x, int y) { m_tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Click(int x, int y) { m_tip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

    CRecorderWnd m_table;
    // Declared after m_table, whose address it takes, and therefore destroyed before it.
    CTipDlg m_tip{&m_table};
    std::vector<std::string> m_opened;
};

TEST_F(TipPopupTest, ThePointerEnteringAndLeavingIsToldOnceEach)
{
    Fill(3, {Text("hello", CRect(15, 10, 80, 23), "1")});
    Move(20, 15);
    Move(30, 15);
    // Off the item but still within the 200 by 100 pop-up: entering and leaving concern the pop-up
    // as a whole, not its items.
    Move(150, 60);
    EXPECT_EQ(m_table.Count(WM_TABLE_KEEP_TIP), 1u);
    EXPECT_EQ(m_table.Count(WM_TABLE_LEAVE_TIP), 0u);
    EXPECT_EQ(CWnd::GetCapture(), &m_tip);
    Move(250, 60);  // outside: captured, so the pop-up still sees it
    EXPECT_EQ(m_table.Count(WM_TABLE_LEAVE_TIP), 1u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(m_tip.PointerInside());

    // Mode 2 (a prop's description) does not track the pointer.
    Fill(2, {Text("info", CRect(0, 0, 50, 20), "")});
    Move(10, 10);
    Move(300, 10);
    EXPECT_EQ(m_table.Count(WM_TABLE_KEEP_TIP), 0u);
    EXPECT_EQ(m_table.Count(WM_TABLE_LEAVE_TIP), 0u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(TipPopupTest, ClicksRunTheHoveredItemsAction)
{
    const struct {
        const char* action;
        bool posts;
        LPARAM number;
        const char* opened;  // empty: nothing opened
        bool hides;
    } cases[] = {
        {"12", true, 12, "", true},
        {"", false, 0, "", false},  // no action: nothing, the pop-up stays
        {"http://a.test/x", false, 0, "http://a.test/x", true},
        {"www.b.test", false, 0, "http://www.b.test", true},
        {"https://c.test/", true, 0, "", true},  // neither prefix: a number, 0
    };
    for (const auto& c : cases) {
        m_opened.clear();
        Fill(3, {Text("quip", CRect(15, 10, 80, 23), c.action)});
        // A click acts on the item already hovered, so the move has to come first.
        Move(20, 15);
        Click(20, 15);
        // The quip message is posted, not sent, and reaches the log only when events are pumped.
        PumpFor(10);
        const auto posted = m_table.Only({WM_TABLE_QUIP});
        ASSERT_EQ(posted.size(), c.posts ? 1u : 0u) << c.action;
        if (c.posts) {
            EXPECT_EQ(posted[0].wParam, 4u);
            EXPECT_EQ(posted[0].lParam, c.number) << c.action;
        }
        EXPECT_EQ(m_opened, *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{}) << c.action;
        // Fill shows the pop-up again in each round, so a hide seen here belongs to this case.
        EXPECT_EQ(m_tip.IsWindowVisible() == FALSE, c.hides) << c.action;
    }
}

TEST_F(TipPopupTest, AClickOnAnItemNotHoveredDoesNothing)
{
    Fill(3, {Text("一路顺风", CRect(15, 10, 80, 23), "1"), Text("快点吧", CRect(15, 32, 80, 45), "2")});
    Move(20, 15);
    EXPECT_EQ(m_tip.Hovered(), 0);
    // y = 40 lies in the second item (32 to 45), yet the hovered one is still the first, so
    // neither action runs.
    Click(20, 40);  // jumped onto the second without a move
    PumpFor(10);
    EXPECT_EQ(m_table.Count(WM_TABLE_QUIP), 0u);
    EXPECT_TRUE(m_tip.IsWindowVisible());
    Move(20, 40);
    EXPECT_EQ(m_tip.Hovered(), 1);
    PumpFor(50);
    QDir().mkpath(SHOTS_DIR);
    EXPECT_TRUE(m_tip.GetWidget()->grab().save(SHOTS_DIR "/chat_tip.png"));
    Move(150, 80);  // over nothing
    EXPECT_EQ(m_tip.Hovered(), -1);
}

TEST_F(TipPopupTest, KeysRestartAfterClearTextsFirstThenImages)
{
    TipImage image;
    image.rect = CRect(0, 0, 10, 10);
    // Texts and images draw their keys from one counter: texts get 0 and 1, the image 2. If Clear
    // did not restart it, the second round would begin at 3.
    for (int round = 0; round < 2; ++round) {
        m_tip.Clear();
        m_tip.AddTexts({Text("a", CRect(), ""), Text("b", CRect(), "")});
        m_tip.AddImages({image});
        EXPECT_EQ(m_tip.Texts().begin()->first, 0);
        EXPECT_EQ(m_tip.Texts().rbegin()->first, 1);
        EXPECT_EQ(m_tip.Images().begin()->first, 2);
    }
    // A malformed colour gives black.
    m_tip.SetBkColor("1,2");
    EXPECT_EQ(m_tip.Background(), 0u);
    m_tip.SetBkColor("1,2,3");
    // RGB puts red in the lowest byte, so the expected value is 0x00030201.
    EXPECT_EQ(m_tip.Background(), RGB(1, 2, 3));
}

}  // namespace
