// Tests of the chat pane and its history view: link syntax, the 200-line refill, buttons by flags, link clicks.
#include "parvio/ChatWnd.h"
#include "parvio/MainDlg.h"
#include "parvio/SkinScrollFrame.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/browser/WebAddress.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

#include <QDir>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Links are expected in this colour whatever colour the rest of the line was added with.
constexpr COLORREF kLink = RGB(56, 208, 224);

// Each test makes its pane with Make, after it has set whatever global state the pane should see.
class ChatPanelTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // g_my is shared by the whole program. The status is zeroed before and after each test,
        // since one test sets it and the pane's buttons depend on it.
        g_my.game.status = 0;
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
            WriteBmp24(m_folder.WriteFile(name, ""), 40, 20, std::vector<uint32_t>(40 * 20, 0x00336699));
        // The size is that of nine columns by three rows of 16 x 16 tiles, the same layout
        // ScrollTiles fills in below.
        WriteBmp24(m_folder.WriteFile("scroll.bmp", ""), 144, 48, std::vector<uint32_t>(144 * 48, 0x00808080));
        WriteBmp24(m_folder.WriteFile("chat.bmp", ""), 60, 120, std::vector<uint32_t>(60 * 120, 0x00202020));
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 400, 400), WS_VISIBLE));
        // Opened addresses are recorded instead of starting a browser. The lambda holds this, so
        // TearDown has to take it away before the fixture is gone.
        SetWebAddressOpener([this](const std::string& address) { m_opened.push_back(address); });
    }
    void TearDown() override
    {
        SetWebAddressOpener(nullptr);
        m_chat.reset();
        m_parent.DestroyWindow();
        g_my.game.status = 0;
    }
    // A pane 300 x 200 with four buttons and, when asked, the skin bars.
    void Make(const std::string& flags, bool scroll = false)
    {
        // Calling Make again replaces the pane: the assignment destroys the old one before Create
        // makes the new window on the same parent.
        m_chat = std::make_unique<CChatWnd>();
        ASSERT_TRUE(m_chat->Create(&m_parent, 4000, LoadBitmapFile((m_folder.Path() + "chat.bmp").c_str())));
        // An empty scroll bitmap name leaves the pane without skin bars. The move comes after
        // Init, so that the view and the buttons exist when the pane is laid out.
        m_chat->Init("10,20,30", scroll ? "scroll.bmp" : "", m_folder.Path(), "4,1,0,0,0,a.bmp,b.bmp,c.bmp,d.bmp",
                     flags);
        m_chat->MoveWindow(0, 0, 300, 200, TRUE);
    }
    CChatView* View() { return m_chat->View(); }
    // Each line in the view ends in "\r", which is why the expected texts carry one.
    std::string Text() { return View()->GetTextRange(0, View()->GetTextLength()); }
    // Colour and underline of the character at a position.
    std::pair<COLORREF, bool> FormatAt(int position)
    {
        // Reading a format works through the selection, so a call moves the view's selection to
        // that one character.
        View()->SetSel(position, position + 1);
        CHARFORMAT2 format{};
        // The structure's size must be filled in before the call, as rich edit controls use it to
        // tell which version of the structure they were given.
        format.cbSize = sizeof format;
        View()->GetSelectionCharFormat(format);
        return {format.crTextColor, (format.dwEffects & CFE_UNDERLINE) != 0};
    }

    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    std::unique_ptr<CChatWnd> m_chat;
    std::vector<std::string> m_opened;
};

TEST_F(ChatPanelTest, LinkSyntaxShowsTheLabelAsALinkBetweenTheColouredText)
{
    Make("3,3");
    // The marked part holds a label and a target, each closed by "@". The label takes its place in
    // the text, so "go" fills positions 1 and 2, and cpMax, 3, is the position after the link.
    m_chat->AddText("A<$go@http://x.test/@$>B", RGB(1, 2, 3));
    EXPECT_EQ(Text(), "AgoB\r");
    ASSERT_EQ(View()->GetLinks().size(), 1u);
    const CChatView::ChatLink& link = View()->GetLinks()[0];
    EXPECT_EQ(link.colour, static_cast<int32_t>(kLink));
    EXPECT_EQ(link.target, "http://x.test/");
    EXPECT_EQ(link.cpMin, 1);
    EXPECT_EQ(link.cpMax, 3);
    EXPECT_EQ(FormatAt(0), std::make_pair(RGB(1, 2, 3), false));
    EXPECT_EQ(FormatAt(1), std::make_pair(kLink, true));
    EXPECT_EQ(FormatAt(3), std::make_pair(RGB(1, 2, 3), false));
    ASSERT_EQ(m_chat->History().size(), 1u);
    // The history keeps the line with its markup, because a refill of the view has to find the
    // link in it again.
    EXPECT_EQ(m_chat->History()[0].text, "A<$go@http://x.test/@$>B");
    EXPECT_EQ(m_chat->History()[0].colour, RGB(1, 2, 3));
}

// A player's text shows its link syntax as typed, also when the view is rebuilt.
TEST_F(ChatPanelTest, APlayersTextMakesNoLink)
{
    Make("3,3");
    m_chat->AddPlainText("ann: <$领豆@http://x.test/@$>", RGB(1, 2, 3));
    EXPECT_EQ(Text(), "ann: <$领豆@http://x.test/@$>\r");
    EXPECT_TRUE(View()->GetLinks().empty());
    // A new size makes the view refill from the history, so the history must also remember that
    // this line was added as plain text.
    m_chat->MoveWindow(0, 0, 320, 220, TRUE);
    EXPECT_EQ(Text(), "ann: <$领豆@http://x.test/@$>\r");
    EXPECT_TRUE(View()->GetLinks().empty());
}

TEST_F(ChatPanelTest, TokensSplitAtWholeCharacters)
{
    const struct {
        const char* token;
        const char* label;
        const char* target;
    } cases[] = {
        {"go", "", ""},  // no "@": nothing shown
        {"go@", "go", ""},  // one "@": a link without a target
        {"go@t@rest", "go", "t"},  // after the second "@" dropped
        {"丂@www.a.test@", "丂", "www.a.test"},  // "丂" ends in the byte of "@"
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both strings are new in each pass, so a case that expects empty results cannot inherit
        // those of the case before.
        std::string label, target;
        SplitChatLink(c.token, &label, &target);
        EXPECT_EQ(label, c.label) << c.token;
        EXPECT_EQ(target, c.target) << c.token;
    }
    // A "$>" before the "<$" gives an empty token; the text around it stays.
    Make("");
    // The text shown is what stands before "<$", here "x$>y", followed by what stands after "$>",
    // here "y<$z". The two overlap, so the y appears twice. The empty token between them still
    // counts as one link.
    m_chat->AddText("x$>y<$z", 0);
    EXPECT_EQ(Text(), "x$>yy<$z\r");
    EXPECT_EQ(View()->GetLinks().size(), 1u);
}

TEST_F(ChatPanelTest, HistoryKeepsTwoHundredLinesAndAResizeShowsExactlyThose)
{
    Make("3,3");
    for (int i = 0; i < 201; ++i)
        m_chat->AddText("line " + std::to_string(i) + " <$l@http://h.test/" + std::to_string(i) + "@$>", RGB(9, 9, 9));
    ASSERT_EQ(m_chat->History().size(), 200u);
    EXPECT_EQ(m_chat->History().front().text.substr(0, 7), "line 1 ");
    EXPECT_EQ(View()->GetLinks().size(), 201u);  // the view itself is not trimmed
    m_chat->MoveWindow(0, 0, 320, 220, TRUE);
    ASSERT_EQ(View()->GetLinks().size(), 200u);
    EXPECT_EQ(View()->GetLinks().front().target, "http://h.test/1");
    // Seven characters of text, the label "l" and the line end make nine.
    EXPECT_EQ(Text().substr(0, 9), "line 1 l\r");
    // The reference is taken after the refill, which rebuilds the list of links, and is not used
    // after the next move.
    const CChatView::ChatLink& link = View()->GetLinks()[0];
    EXPECT_EQ(FormatAt(link.cpMin), std::make_pair(kLink, true));
    // A size of nothing changes nothing.
    m_chat->MoveWindow(0, 0, 0, 220, TRUE);
    EXPECT_EQ(View()->GetLinks().size(), 200u);
}

TEST_F(ChatPanelTest, FlagsShowAndEnableTheQuipAndChatButtons)
{
    // The flags come as "quip,chat". In these cases 1 shows a button but leaves it disabled, 3
    // shows and enables it, 0 hides it, and an empty text hides both.
    const struct {
        const char* flags;
        bool quipShown, quipEnabled, chatShown, chatEnabled;
    } cases[] = {
        {"3,1", true, true, true, false},
        {"0,3", false, false, true, true},
        {"", false, false, false, false},
    };
    for (const auto& c : cases) {
        Make(c.flags);
        CButtonGroup* buttons = m_chat->Buttons();
        ASSERT_NE(buttons, nullptr);
        // The comparison with FALSE turns the BOOL into a bool, so any nonzero answer equals true.
        EXPECT_EQ(buttons->Button(1000)->IsWindowVisible() != FALSE, c.quipShown) << c.flags;
        EXPECT_EQ(buttons->Button(1000)->IsWindowEnabled() != FALSE, c.quipEnabled) << c.flags;
        EXPECT_EQ(buttons->Button(1001)->IsWindowVisible() != FALSE, c.chatShown) << c.flags;
        EXPECT_EQ(buttons->Button(1001)->IsWindowEnabled() != FALSE, c.chatEnabled) << c.flags;
        EXPECT_TRUE(buttons->Button(1002)->IsWindowVisible());
        CRect place;
        buttons->Button(1002)->GetWindowRect(&place);
        m_chat->ScreenToClient(&place);
        // The third button stands 23 pixels above the foot, at y 177 in a pane 200 high, and is at
        // the same place in all the cases, so hiding its neighbours does not move it.
        EXPECT_EQ(place.TopLeft(), CPoint(148, 200 - 23));
    }
    // Looking on: the quip and chat buttons are disabled whatever the flags say.
    g_my.game.status = 524288;
    // The status is set before the pane is made. The flags "3,3" would enable both buttons
    // otherwise, so what is seen here comes from the status.
    Make("3,3");
    EXPECT_FALSE(m_chat->Buttons()->Button(1000)->IsWindowEnabled());
    EXPECT_FALSE(m_chat->Buttons()->Button(1001)->IsWindowEnabled());
}

TEST_F(ChatPanelTest, ButtonsPostTheirMessagesToTheTableWindow)
{
    Make("3,3");
    // The handler is called directly with five ids, one more than the group has buttons, and four
    // messages are expected in all.
    for (int id : {1000, 1001, 1002, 1003, 1004})
        m_chat->OnButtonClick(id);
    // The messages are posted, not sent, so the parent has recorded nothing until the message loop
    // has run.
    PumpFor(20);
    std::vector<std::pair<UINT, WPARAM>> posted;
    for (const auto& e : m_parent.Only({12026, 13026}))
        posted.push_back({e.message, e.wParam});
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, WPARAM>>{{13026, 0}, {12026, 4}, {12026, 16}, {12026, 2}}));
}

TEST_F(ChatPanelTest, AClickOpensOnlyWebAddressLinks)
{
    Make("3,3");
    m_chat->AddText("<$a@http://a.test/@$> <$b@www.b.test@$> <$c@C:\\x.exe@$> <$d@file:///etc/passwd@$>", 0);
    // Positions of characters are asked for below, so the text gets time to be laid out first.
    PumpFor(50);
    for (const CChatView::ChatLink& link : View()->GetLinks()) {
        // The click goes one pixel right of and two below the corner of the link's first
        // character, to land within the glyph's cell and not on its border.
        const CPoint at = View()->GetCharPos(link.cpMin);
        View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x + 1, at.y + 2));
        View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 1, at.y + 2));
    }
    EXPECT_EQ(m_opened, (std::vector<std::string>{"http://a.test/", "http://www.b.test"}));
    // Between the links nothing is hit.
    const CPoint gap = View()->GetCharPos(View()->GetLinks()[0].cpMax);
    EXPECT_EQ(View()->LinkAt(CPoint(gap.x + 1, gap.y + 2)), nullptr);
}

TEST_F(ChatPanelTest, TheSkinBarReplacesTheViewsOwnBarAndFollowsItsScrolling)
{
    Make("3,3", true);
    CSkinScrollFrame* frame = CSkinScrollFrame::FromTarget(View()->m_hWnd);
    ASSERT_NE(frame, nullptr);
    CRect place;
    frame->GetWindowRect(&place);
    m_chat->ScreenToClient(&place);
    // In a pane 300 x 200 the frame starts at (7, 5), reaches the right edge and leaves 35 rows at
    // the foot, where the buttons stand.
    EXPECT_EQ(place, CRect(7, 5, 300, 165));
    for (int i = 0; i < 60; ++i)
        m_chat->AddText("line " + std::to_string(i), RGB(200, 200, 200));
    QScrollBar* bar = View()->GetTextEdit()->verticalScrollBar();
    // Added lines scroll the view to its end, but the range grows as the text is laid out, so the
    // test waits until the bar rests at its maximum.
    ASSERT_TRUE(PumpUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    // The skin bar has followed the text's layout as it happened, with no timer to poll it.
    EXPECT_EQ(frame->VertBar().Info().nPos, bar->value());
    // Windows scroll ranges include the last page, while Qt's maximum is the last position itself.
    // With a maximum of 100 and a page of 20, nMax is 119.
    EXPECT_EQ(frame->VertBar().Info().nMax, bar->maximum() + bar->pageStep() - 1);
    // The skin bar's up arrow scrolls the view.
    frame->VertBar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    frame->VertBar().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // The bar stood at its maximum before the press, so any smaller value means the view has moved
    // up, and the skin bar must show the same position.
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_EQ(frame->VertBar().Info().nPos, bar->value());
}

TEST_F(ChatPanelTest, EnterOrEscapeInTheViewGivesTheFocusToTheTableWindow)
{
    Make("3,3");
    // The message is built by hand and given straight to the pane's filter. A true result means
    // the key has been used up.
    MSG key{View()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, {}};
    EXPECT_TRUE(m_chat->PreTranslateMessage(&key));
    EXPECT_EQ(CWnd::GetFocus(), &m_parent);
    key.wParam = 'A';
    // Keys other than those the filter handles are refused, so they go on to the view.
    EXPECT_FALSE(m_chat->PreTranslateMessage(&key));
}

}  // namespace

namespace {

// A scroll bitmap whose tiles show what they are: arrows with a light triangle, a rounded thumb,
// a dark track; rows 0-2 brighten for hover and press.
std::vector<uint32_t> ScrollTiles()
{
    const int w = 16;
    std::vector<uint32_t> pixels(static_cast<size_t>(9 * w * 3 * w));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 9; ++column)
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < w; ++x) {
                    // Lift is 0, 30 or 60 by row. Multiplied by 0x010101 it raises the three
                    // channels alike; the lightest thumb is 0x708090 + 0x3C3C3C = 0xACBCCC, so no
                    // channel overflows into the next.
                    const int lift = row * 30;
                    uint32_t colour = 0x303640;
                    // Columns 0 to 3 and 4 to 7 are two like sets: up arrow, down arrow, thumb,
                    // track. Column 8 would count as an arrow by the remainder, so it is tested
                    // for first.
                    const int k = column % 4;
                    if (column == 8 || k == 3) {
                        colour = column == 8 ? 0x202020 : (x == 7 || x == 8 ? 0x2A2E36 : 0x22262C);
                    } else if (k == 2) {
                        // Two columns on either side keep the track's colour, so the thumb looks
                        // narrower than its track.
                        colour = (x >= 2 && x < 14) ? (0x708090 + lift * 0x010101) : 0x22262C;
                    } else {
                        const bool up = k == 0;
                        const int tipY = up ? 5 : 10;
                        // Spread is the distance from the tip, and the triangle is that wide to
                        // each side of x 8. For the up arrow the tip is at y 5 and the widest row,
                        // x 4 to 12, at y 9; the down arrow runs from y 10 up to y 6.
                        const int spread = up ? y - tipY : tipY - y;
                        const bool glyph = spread >= 0 && spread <= 4 && std::abs(x - 8) <= spread;
                        colour = glyph ? 0xD0D0D0 : (0x485060 + lift * 0x010101);
                    }
                    // The tiles lie side by side in one picture 144 wide: whole picture rows are
                    // skipped first, then the tiles to the left.
                    pixels[static_cast<size_t>((row * w + y) * 9 * w + column * w + x)] = colour;
                }
    return pixels;
}

}  // namespace

TEST_F(ChatPanelTest, ShotOfThePaneWithLinksButtonsAndTheSkinBar)
{
    // The grey scroll bitmap written by SetUp is replaced before Init loads it.
    WriteBmp24(m_folder.WriteFile("scroll.bmp", ""), 144, 48, ScrollTiles());
    m_chat = std::make_unique<CChatWnd>();
    std::vector<uint32_t> field(180 * 300, 0x00191E28);
    // The pane's bitmap has a border two pixels wide, so its edges can be seen in the saved
    // picture.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 180; ++x)
            if (x < 2 || y < 2 || x >= 178 || y >= 298)
                field[static_cast<size_t>(y * 180 + x)] = 0x00C8AA6E;
    WriteBmp24(m_folder.WriteFile("pane.bmp", ""), 180, 300, field);
    ASSERT_TRUE(m_chat->Create(&m_parent, 4000, LoadBitmapFile((m_folder.Path() + "pane.bmp").c_str())));
    m_chat->Init("76,75,75", "scroll.bmp", m_folder.Path(), "4,1,0,0,0,a.bmp,b.bmp,c.bmp,d.bmp", "3,3");
    m_chat->MoveWindow(0, 0, 180, 300, TRUE);
    m_chat->AddText("游戏小贴士: 点击空格落子", RGB(255, 208, 74));
    // Thirty lines, with the one before and the one after, are more than the view can show at
    // once, so the bar gets a range to scroll through.
    for (int i = 0; i < 30; ++i)
        m_chat->AddText("[大喇叭]玩家" + std::to_string(i) + ": 你好", RGB(1, 145, 230));
    m_chat->AddText("详情请看 <$官方网站@http://www.example.com/@$> 谢谢", RGB(192, 192, 192));
    QScrollBar* bar = View()->GetTextEdit()->verticalScrollBar();
    ASSERT_TRUE(PumpUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    CSkinScrollFrame* frame = CSkinScrollFrame::FromTarget(View()->m_hWnd);
    ASSERT_NE(frame, nullptr);
    PumpFor(50);
    const QImage shot = m_chat->GetWidget()->grab().toImage();
    // Saving does not create folders, so the path is made first; otherwise save would return
    // false.
    QDir().mkpath(SHOTS_DIR);
    EXPECT_TRUE(shot.save(SHOTS_DIR "/chat_pane.png"));
    // The skin bar's thumb sits at the bottom of its track: the light thumb colour just above the down arrow.
    const QColor thumb = shot.pixelColor(7 + 173 - 8, 5 + 260 - 16 - 2);
    EXPECT_GT(thumb.red(), 0x60);
}

TEST_F(ChatPanelTest, AWrappedLinkIsHitOnItsFirstLineToTheRightAndOnItsLastLineToItsEnd)
{
    Make("3,3");
    m_chat->MoveWindow(0, 0, 90, 200, TRUE);  // a view 83 wide
    // Ten wide characters do not fit in 83 pixels, so the label breaks. The text before and after
    // it gives the hit test something that is not a link on both sides.
    m_chat->AddText("ab<$一二三四五六七八九十@http://w.test/@$>cd", 0);
    PumpFor(50);
    ASSERT_EQ(View()->GetLinks().size(), 1u);
    const CChatView::ChatLink& link = View()->GetLinks()[0];
    const CPoint first = View()->GetCharPos(link.cpMin);
    const CPoint end = View()->GetCharPos(link.cpMax);
    ASSERT_GT(end.y, first.y) << "the label wraps";
    CRect format;
    View()->GetRect(&format);
    // On its first line a wrapped link counts as hit from its start to the right edge of the text
    // area, even beyond the last glyph; a pixel before the start is already outside. On the last
    // line the area stops where the label ends.
    EXPECT_NE(View()->LinkAt(CPoint(first.x + 1, first.y + 2)), nullptr);
    EXPECT_NE(View()->LinkAt(CPoint(format.right - 1, first.y + 2)), nullptr);
    EXPECT_EQ(View()->LinkAt(CPoint(first.x - 1, first.y + 2)), nullptr);
    EXPECT_NE(View()->LinkAt(CPoint(end.x - 1, end.y + 2)), nullptr);
    EXPECT_EQ(View()->LinkAt(CPoint(end.x + 1, end.y + 2)), nullptr);
}

TEST_F(ChatPanelTest, TheBackgroundKeepsItsTopAndFootAndRepeatsTheTwoRowsBetween)
{
    // 20 x 100: rows 0-49 red, 50-51 green, 52-99 blue.
    std::vector<uint32_t> pixels(20 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 20; ++x)
            pixels[static_cast<size_t>(y * 20 + x)] = y < 50 ? 0x00FF0000 : (y < 52 ? 0x0000FF00 : 0x000000FF);
    WriteBmp24(m_folder.WriteFile("tall.bmp", ""), 20, 100, pixels);
    m_chat = std::make_unique<CChatWnd>();
    ASSERT_TRUE(m_chat->Create(&m_parent, 4000, LoadBitmapFile((m_folder.Path() + "tall.bmp").c_str())));
    // With empty texts the pane has no skin bar and no buttons. The pixels read below are at x 2,
    // left of the view, so they show the pane's own background.
    m_chat->Init("", "", m_folder.Path(), "", "");
    m_chat->MoveWindow(0, 0, 100, 300, TRUE);
    PumpFor(50);
    const QImage shot = m_chat->GetWidget()->grab().toImage();
    // The pane is 300 high, so the foot, from bitmap row 50 on, starts at 300 - 100 + 50 = 250.
    // Row 251 is thus bitmap row 51, still green, and row 280 is bitmap row 80. Row 150 lies in
    // the repeated part.
    EXPECT_EQ(shot.pixelColor(2, 10), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(2, 150), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(2, 251), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(2, 280), QColor(0, 0, 255));
    // A pane shorter than the bitmap: no rows repeated, the foot drawn over the top from H - bh + 50 on.
    m_chat->MoveWindow(0, 0, 100, 80, TRUE);
    PumpFor(50);
    const QImage small = m_chat->GetWidget()->grab().toImage();
    // Row 20 still belongs to the top, as the foot starts at 30 in a pane 80 high; row 40 is
    // bitmap row 60, which is blue.
    EXPECT_EQ(small.pixelColor(2, 20), QColor(255, 0, 0));
    EXPECT_EQ(small.pixelColor(2, 30), QColor(0, 255, 0));  // bitmap row 50 at 80 - 100 + 50
    EXPECT_EQ(small.pixelColor(2, 40), QColor(0, 0, 255));
}
