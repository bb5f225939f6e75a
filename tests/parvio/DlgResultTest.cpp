// Tests of the award dialog: its texts, the date at UTC+8, hiding and dragging.
#include "parvio/DlgResult.h"

#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

namespace {

// Runs a real award dialog on image files written to a temporary folder, with a settable clock and
// a captured log. SetUp opens the log, writes the bitmaps, creates the parent and then the dialog,
// and places it at screen position (100, 50), 400 by 280. The tests then read its fields, send it
// window messages and look at its visibility. TearDown goes the other way, from the dialog to its
// parent to the log.
class DlgResultTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        LogInit("award", 1, LOG_DEBUG, &m_lines);
        WriteBmp24(m_folder.Path() + "award.bmp", 400, 280, std::vector<uint32_t>(400 * 280, 0x00E0C080));
        WriteBmp24(m_folder.Path() + "btn.bmp", 20, 16, std::vector<uint32_t>(20 * 16, 0x00336699));
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 600, 400)));
        m_dialog = std::make_unique<CDlgResult>();
        ASSERT_TRUE(m_dialog->Create(&m_parent));
        m_dialog->Init("award.bmp", "2,1,150,250,5,btn.bmp,btn.bmp", m_folder.Path());
        m_dialog->MoveWindow(100, 50, 400, 280);
    }
    void TearDown() override
    {
        m_dialog->DestroyWindow();
        m_dialog.reset();
        m_parent.DestroyWindow();
        // The log was given a pointer to m_lines, so it is closed while that member still exists.
        LogClose();
    }
    std::vector<std::string> Prizes() const
    {
        return {m_dialog->Field(2).text, m_dialog->Field(3).text, m_dialog->Field(4).text};
    }

    TestClock m_clock{1393383840};  // 2014-02-26 03:04:00 UTC
    LogLines m_lines;
    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    std::unique_ptr<CDlgResult> m_dialog;
};

TEST_F(DlgResultTest, AnAwardShowsAtMostThreePrizesAndTheDateInChinaTime)
{
    // The greeting and the date are already filled in here, before the first SetText.
    EXPECT_EQ(m_dialog->Field(0).text, "恭喜[belmarou]，在比赛中获得冠军");
    EXPECT_EQ(m_dialog->Field(6).text, "2014年02月26日 11时04分");
    // 11:04 plus 13 hours is 00:04 on the 27th at UTC+8, while in UTC it is still 16:04 on the
    // 26th. A date built from UTC would fail here.
    m_clock.Set(1393383840 + 13 * 3600);  // past midnight at UTC+8
    m_dialog->SetText("恭喜[ann]", {"p1", "p2", "p3", "p4"}, "best", 7);
    EXPECT_EQ(m_dialog->Field(0).text, "恭喜[ann]");
    EXPECT_EQ(Prizes(), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(m_dialog->Field(5).text, "best");
    EXPECT_EQ(m_dialog->Field(6).text, "2014年02月27日 00时04分");
    EXPECT_TRUE(m_lines.Contains(" CDlgResult::SetText, 【m_datetext.text = 2014年02月27日 00时04分】"));
    // Setting the text does not show the dialog; that takes a separate ShowWindow.
    EXPECT_FALSE(m_dialog->IsWindowVisible());
    // A later award with fewer prizes shows none of the earlier ones.
    m_dialog->SetText("again", {"only"}, "best", 0);
    EXPECT_EQ(Prizes(), (std::vector<std::string>{"only", "", ""}));
    // The greeting wraps; the prize lines stay on one line.
    EXPECT_EQ(m_dialog->Field(0).format, static_cast<UINT>(DT_WORDBREAK));
    EXPECT_EQ(m_dialog->Field(2).format, static_cast<UINT>(DT_LEFT));
}

TEST_F(DlgResultTest, ButtonOneThousandEnterAndEscapeHideIt)
{
    const struct {
        const char* how;
        std::function<void(CDlgResult*)> act;
        bool hides;
    } cases[] = {
        {"button 1000", [](CDlgResult* d) { d->Buttons()->Button(1000)->SendMessage(BM_CLICK); }, true},
        {"button 1001", [](CDlgResult* d) { d->Buttons()->Button(1001)->SendMessage(BM_CLICK); }, false},
        {"Enter", [](CDlgResult* d) { d->SendMessage(WM_COMMAND, IDOK); }, true},
        {"Escape", [](CDlgResult* d) { d->SendMessage(WM_COMMAND, IDCANCEL); }, true},
    };
    for (const auto& c : cases) {
        // An earlier case may have hidden the dialog, so it is shown again before the next action.
        m_dialog->ShowWindow(SW_SHOW);
        c.act(m_dialog.get());
        EXPECT_EQ(!m_dialog->IsWindowVisible(), c.hides) << c.how;
        // Hiding must leave the window alive, so that the same dialog can be shown for a later
        // award.
        EXPECT_TRUE(::IsWindow(m_dialog->m_hWnd)) << c.how;
    }
}

TEST_F(DlgResultTest, OnlyTheTopStripDragsIt)
{
    // WM_NCHITTEST carries screen coordinates, and the dialog's top is at y = 50. Rows 50 to 79
    // therefore count as the caption, which Windows lets the user drag, and row 80 is the first
    // client row.
    const struct {
        int dy;
        LRESULT hit;
    } cases[] = {{0, HTCAPTION}, {29, HTCAPTION}, {30, HTCLIENT}, {200, HTCLIENT}};
    for (const auto& c : cases)
        EXPECT_EQ(m_dialog->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(150, 50 + c.dy)), c.hit) << c.dy;
}

}  // namespace
