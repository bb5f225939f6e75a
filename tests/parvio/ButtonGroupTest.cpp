// Tests of the skin button group: the group text, the placement of its buttons, their states, clicks.
#include "parvio/ButtonGroup.h"
#include "parvio/DlgMessage.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

namespace {

// Ids are kept in the order they arrive, so a test can tell a missing click from a doubled one.
class ClickSink : public IButtonClickSink {
public:
    void OnButtonClick(int id) override { clicks.push_back(id); }
    std::vector<int> clicks;
};

// The group is built by each test through Build, while the fixture supplies two strips, a parent
// and a click sink.
class ButtonGroupTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // Strips 20 x 16: buttons 5 x 16.
        for (const char* name : {"a.bmp", "b.bmp"})
            WriteBmp24(m_folder.WriteFile(name, ""), 20, 16, std::vector<uint32_t>(20 * 16, 0x00336699));
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 200, 100)));
    }
    void TearDown() override
    {
        // Tests that build nothing arrive here with a null group, which the release accepts. The
        // group goes before the parent that holds its buttons.
        ReleaseButtonGroup(m_group);
        m_group = nullptr;
        m_parent.DestroyWindow();
    }
    bool Build(const std::string& text, const std::string& textButton = "")
    {
        // The group text reads: number of buttons, direction, start x, start y, gap, then one
        // bitmap for each button. Ids count up from 1000.
        return BuildButtonGroup(&m_group, 1000, text, textButton, &m_sink, m_folder.Path(), &m_parent);
    }
    // A button's place in the parent's client area.
    CPoint Place(int id)
    {
        // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
        // compared with positions from the group text.
        CRect rect;
        m_group->Button(id)->GetWindowRect(&rect);
        m_parent.ScreenToClient(&rect);
        return rect.TopLeft();
    }

    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    ClickSink m_sink;
    CButtonGroup* m_group = nullptr;
};

TEST_F(ButtonGroupTest, ButtonsArePlacedFromTheStartPointInTheGroupsDirection)
{
    // With direction 1 the second button stands at 10 + 5 + 4 = 19, the start plus a button's
    // width and the gap; with direction 0 it goes the other way, to 10 - 5 - 4 = 1.
    const struct {
        const char* text;
        CPoint first;
        CPoint second;
    } cases[] = {
        {"2,1,10,5,4,a.bmp,b.bmp", CPoint(10, 5), CPoint(19, 5)},
        {"2,0,10,5,4,a.bmp,b.bmp", CPoint(10, 5), CPoint(1, 5)},
    };
    for (const auto& c : cases) {
        // The old group is released before m_group is overwritten, or its buttons would stay in
        // the parent. On the first pass the pointer is still null.
        ReleaseButtonGroup(m_group);
        m_group = nullptr;
        ASSERT_TRUE(Build(c.text)) << c.text;
        EXPECT_EQ(Place(1000), c.first) << c.text;
        EXPECT_EQ(Place(1001), c.second) << c.text;
        CRect size;
        m_group->Button(1000)->GetClientRect(&size);
        EXPECT_EQ(size.Width(), 5);
        EXPECT_EQ(size.Height(), 16);
    }
}

TEST_F(ButtonGroupTest, ATextButtonWithNoEarlierButtonsTakesOneGapMore)
{
    // The eleven parts give the first button its caption, size, colour and font. It is placed at
    // 10 + 4 = 14 and not at the start point itself.
    ASSERT_TRUE(Build("1,1,10,5,4,a.bmp", "OK,0,0,5,16,255,255,255,SimSun,12,0"));
    EXPECT_EQ(Place(1000), CPoint(14, 5));
    EXPECT_EQ(m_group->Button(1000)->Caption(), "OK");
    // A text-button text of other than eleven parts: no first button, the others are made.
    ReleaseButtonGroup(m_group);
    m_group = nullptr;
    // Three parts are too few, so id 1000 stays unused. The next button keeps its id 1001 but
    // takes the start point, x 10, since no button stands before it.
    ASSERT_TRUE(Build("2,1,10,5,4,a.bmp,b.bmp", "OK,0,0"));
    EXPECT_EQ(m_group->Button(1000), nullptr);
    EXPECT_EQ(Place(1001), CPoint(10, 5));
}

TEST_F(ButtonGroupTest, MalformedGroupTextsMakeNoGroup)
{
    // The address is a marker that is never followed; it shows whether a failed build writes to
    // its out parameter.
    CButtonGroup* const untouched = reinterpret_cast<CButtonGroup*>(0x1);
    // The texts are, in turn: empty, one button without a bitmap, two buttons with one bitmap, and
    // one button with a trailing comma that adds an empty part.
    for (const char* text : {"", "1,1,0,0,0", "2,1,0,0,0,a.bmp", "1,1,0,0,0,a.bmp,"}) {
        CButtonGroup* out = untouched;
        // The call bypasses Build so that m_group stays null and TearDown never gets the marker to
        // release.
        EXPECT_FALSE(BuildButtonGroup(&out, 1000, text, "", &m_sink, m_folder.Path(), &m_parent)) << text;
        EXPECT_EQ(out, untouched) << text;
    }
}

TEST_F(ButtonGroupTest, DisablingShowsTheFourthFrameAndEnablingTheFirst)
{
    ASSERT_TRUE(Build("1,1,0,0,0,a.bmp"));
    EXPECT_TRUE(m_group->EnableButton(1000, false));
    // Image states count from 0, so 3 is the strip's fourth frame.
    EXPECT_EQ(m_group->Button(1000)->ImageState(), 3);
    EXPECT_TRUE(m_group->EnableButton(1000, true));
    EXPECT_EQ(m_group->Button(1000)->ImageState(), 0);
    // No button has id 1005; each operation reports that by returning false.
    EXPECT_FALSE(m_group->EnableButton(1005, true));
    EXPECT_FALSE(m_group->ShowButton(1005, true));
    EXPECT_FALSE(m_group->MoveButton(1005, true, 0, 0));
}

TEST_F(ButtonGroupTest, AClickReachesTheSinkOnceOnReleaseInside)
{
    ASSERT_TRUE(Build("1,1,0,0,0,a.bmp"));
    m_parent.ShowWindow(SW_SHOW);
    QWidget* widget = m_group->Button(1000)->GetWidget();
    // The point lies inside the 5 x 16 button. Pressing switches to the third frame, state 2, and
    // reports nothing; the sink hears of the click at the release.
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(2, 2));
    EXPECT_TRUE(m_sink.clicks.empty());
    EXPECT_EQ(m_group->Button(1000)->ImageState(), 2);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(2, 2));
    EXPECT_EQ(m_sink.clicks, std::vector<int>{1000});
}

// The message box reuses the bitmaps and the parent of the button tests. It builds its own
// buttons, so the inherited m_group stays null.
class DlgMessageTest : public ButtonGroupTest {
protected:
    void SetUp() override
    {
        ButtonGroupTest::SetUp();
        m_parent.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            // An answer arrives as a message to the parent, with the button's id in wParam and the
            // type given to SetText in lParam.
            if (message == WM_TABLE_MESSAGE_BTN)
                m_answers.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
            return std::nullopt;
        };
        m_box = std::make_unique<CDlgMessage>(&m_parent);
        ASSERT_TRUE(m_box->Create(&m_parent));
        m_box->Init("a.bmp", "3,1,10,60,5,a.bmp,a.bmp,a.bmp", m_folder.Path());
    }
    void TearDown() override
    {
        // The box is destroyed first because the base TearDown destroys the parent it was created
        // on.
        m_box->DestroyWindow();
        m_box.reset();
        ButtonGroupTest::TearDown();
    }
    void Show(const std::string& text, int type)
    {
        m_box->SetText(text, type);
        m_box->ShowWindow(SW_SHOW);
    }

    std::unique_ptr<CDlgMessage> m_box;
    std::vector<std::pair<int, int>> m_answers;
};

TEST_F(DlgMessageTest, EnterEscapeAndEachButtonHideTheBoxAndReportButtonAndType)
{
    // Enter answers as button 1000 and Escape as button 1001, while the third button is clicked
    // itself. Types 1, 3 and 5 differ so that each recorded answer can be matched to its own Show.
    Show("leave?", 1);
    m_box->SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(m_box->IsWindowVisible());
    Show("lost", 3);
    m_box->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(m_box->IsWindowVisible());
    Show("third", 5);
    m_box->Buttons()->Button(1002)->SendMessage(BM_CLICK);
    EXPECT_FALSE(m_box->IsWindowVisible());
    EXPECT_EQ(m_answers, (std::vector<std::pair<int, int>>{{1000, 1}, {1001, 3}, {1002, 5}}));
}

}  // namespace
