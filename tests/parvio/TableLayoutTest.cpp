// Tests of the table window's layout: the right-hand column, the system buttons, full screen, builders.
#include "FakePanels.h"
#include "GameInstall.h"
#include "LinkFixture.h"
#include "parvio/FullScreenDlg.h"
#include "parvio/MainDlg.h"
#include "platform/win/Screen.h"
#include "tools/fixtures/WinTestApp.h"

namespace {

// Edges: left and right 5, top 30, bottom 8 (and the bottom-left corner 8 high).
void WriteLayoutSkin(const TempProgramFolder& folder, const std::string& game)
{
    // Besides the frame pieces there is "s", the strip that the system buttons use: 80 x 20, for
    // buttons 20 wide.
    const struct {
        const char* piece;
        int width;
        int height;
    } pieces[] = {{"a1", 10, 30}, {"a2", 10, 30}, {"a3", 10, 30}, {"b1", 5, 10},    {"b3", 5, 10},
                  {"c1", 10, 8},  {"c2", 10, 8},  {"c3", 10, 8},  {"bg_m", 16, 16}, {"s", 80, 20}};
    folder.WriteFile(game + "/skin/.keep", "");
    for (const auto& p : pieces)
        WriteBmp24(folder.Path() + game + "/skin/" + p.piece + ".bmp", p.width, p.height,
                   std::vector<uint32_t>(static_cast<size_t>(p.width * p.height), 0x00553311));
}

// Runs a real table window against a hall simulator in the same process. Open writes a small game
// folder, builds a command line with the simulator's port and creates the dialog with fake panels;
// the tests then find the children by control id and compare their places, or read what the fakes
// recorded.
class TableLayoutTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        LogInit("tablelayout", 1, LOG_DEBUG, &m_lines);
        // The simulator is constructed with these keys, so they have to be installed first.
        m_keys = InstallTestKeys();
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
        ASSERT_TRUE(m_hall->Start());
    }
    void TearDown() override
    {
        // The window goes before its object, and both before the simulator it was pointed at. The
        // check covers a test that stopped before Open made a dialog.
        if (m_dialog)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        m_hall.reset();
        // The work area and the deployment settings are set outside the fixture's objects, so they
        // are reset for the next test.
        SetWorkAreaOverride(nullptr);
        SetDeploymentSettings(nullptr);
        LogClose();
    }
    // The game LAYT with the given resource entries and moduleset.ini, opened in the play mode.
    void Open(const std::string& resources, const std::string& moduleset = "", int playmode = 2)
    {
        WriteLayoutSkin(m_folder, "LAYT");
        // The caller's entries are spliced into the resource table after dlgsize, so each test
        // describes only the parts it needs in a 1000 x 700 window.
        m_folder.WriteFile("LAYT/config.ini",
                           "config = { loglevel = 0 }\nresource = { respath = 'skin/', "
                           "dlgsize = '1000,700', " +
                               resources + " }\n");
        m_folder.WriteFile("LAYT/moduleset.ini", moduleset);
        // Twelve fields: match 7, the port, the play mode, then the layouts 1, 1, 0, 1 for advert,
        // players, props and chat. These digits are the ones in the names advert1, players1, prop0
        // and chat1 of kColumn.
        const std::string line = "7'" + std::to_string(m_hall->Port()) + "'" + std::to_string(playmode) +
            "'1'1'0'1'1'3'3'8'LAYT";
        m_dialog = std::make_unique<CMainDlg>(line);
        // Set before Create, so that the panels made from then on are the recording fakes.
        m_dialog->SetPanelFactory(&m_panels);
        m_dialog->Create(102);
        m_dialog->ShowWindow(SW_SHOW);
    }
    // A child's rectangle in the table window's client area.
    CRect Place(int id)
    {
        // A missing child gives an empty rectangle, so the comparison fails instead of the test
        // crashing.
        CWnd* child = m_dialog->GetDlgItem(id);
        if (!child)
            return CRect();
        CRect rect;
        // GetWindowRect answers in screen coordinates; converting them makes the result
        // independent of where the window stands.
        child->GetWindowRect(&rect);
        m_dialog->ScreenToClient(&rect);
        return rect;
    }
    // A window counts as visible only if its parents are too, which is why Open shows the dialog.
    bool Visible(int id) { return m_dialog->GetDlgItem(id) && m_dialog->GetDlgItem(id)->IsWindowVisible(); }

    static constexpr const char* kColumn =
        "advert1 = { size = '230,160' }, players1 = { size = '230,200' }, prop0 = { size = '230,100' }, "
        "chat1 = { size = '230,50' }, buttongroup = { system = '4,1,0,0,0,s.bmp,s.bmp,s.bmp,s.bmp' }";

    LogLines m_lines;
    TempProgramFolder m_folder;
    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
    CFakePanels m_panels;
    std::unique_ptr<CMainDlg> m_dialog;
};

TEST_F(TableLayoutTest, TheRightColumnStacksDownToTheBottomEdge)
{
    Open(kColumn);
    // The column ends at the right edge, 1000 - 5 = 995, and starts 230 to the left, at 765. It
    // begins below the 30-pixel top edge, and each panel starts where the one above ends.
    EXPECT_EQ(Place(1000), CRect(765, 30, 995, 190));
    EXPECT_EQ(Place(4660), CRect(765, 190, 995, 390));
    EXPECT_EQ(Place(2000), CRect(765, 390, 995, 490));
    // The chat's configured height of 50 isn't used: as the last panel it fills the rest, down to
    // 700 - 8 = 692.
    EXPECT_EQ(Place(4000), CRect(765, 490, 995, 692));
    // The system buttons 1005 to 1008 (each 20 wide) as their group places them, restore hidden;
    // the window was sized before they were made.
    EXPECT_EQ(Place(1005), CRect(0, 0, 20, 20));
    EXPECT_EQ(Place(1006).TopLeft(), CPoint(20, 0));
    EXPECT_EQ(Place(1007).TopLeft(), CPoint(40, 0));
    EXPECT_TRUE(Visible(1006));
    EXPECT_FALSE(Visible(1008));
}

TEST_F(TableLayoutTest, AWiderWindowShowsRestoreWhereMaximiseWasAndMinimisingMovesNothing)
{
    Open(kColumn);
    // The window is now wider than the 1000 of dlgsize, and that alone swaps maximise for restore.
    m_dialog->MoveWindow(0, 0, 1200, 800, TRUE);
    EXPECT_FALSE(Visible(1006));
    EXPECT_TRUE(Visible(1008));
    // The places count from the right edge in steps of 24. Restore has the middle one, between
    // 1005 and 1007, so hiding 1006 leaves no gap.
    EXPECT_EQ(Place(1008).TopLeft(), CPoint(1200 - 58, 5));
    EXPECT_EQ(Place(1005).TopLeft(), CPoint(1200 - 82, 5));
    EXPECT_EQ(Place(1007).TopLeft(), CPoint(1200 - 34, 5));
    EXPECT_EQ(Place(1000), CRect(965, 30, 1195, 190));
    EXPECT_EQ(Place(4000), CRect(965, 490, 1195, 792));
    // Type 1 is SIZE_MINIMIZED and comes with a size of 0 x 0. Laying out for that size would
    // throw the column off to the left, so everything has to stay.
    m_dialog->SendMessage(WM_SIZE, 1, MAKELPARAM(0, 0));
    EXPECT_EQ(Place(1000), CRect(965, 30, 1195, 190));
    EXPECT_TRUE(Visible(1008));
}

TEST_F(TableLayoutTest, MaxTypeZeroGoesFullScreenAboveAPanelAndSwapsMaximiseAndRestore)
{
    const RECT work{0, 0, GetScreenWidth(), GetScreenHeight() - 40};
    SetWorkAreaOverride(&work);
    // keyname lists, separated by #, the keys to read from the windowsize section of
    // moduleset.ini.
    Open(std::string(kColumn) + ", windowsize = { keyname = 'maxtype#maxsize#enablemaxsize#enablenormalsize' }",
         "[windowsize]\nmaxtype=0\nmaxsize=1\nenablemaxsize=1\nenablenormalsize=1\n");
    // maxsize 1 with maxtype 0 does not maximise.
    CRect window;
    m_dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 1000);
    EXPECT_EQ(m_dialog->WindowOptions().at("maxtype"), 0);
    // Noted before the click, as restore has to appear at exactly this place.
    const CPoint maximise = Place(1006).TopLeft();
    m_dialog->OnButtonClick(1006);
    ASSERT_TRUE(m_dialog->IsFullScreen());
    EXPECT_FALSE(Visible(1006));
    EXPECT_TRUE(Visible(1008));
    EXPECT_EQ(Place(1008).TopLeft(), maximise);
    // Going full screen leaves the stored maxsize=1 alone, unlike a switch to or from the work
    // area, which records its state.
    EXPECT_EQ(m_folder.ReadFile("LAYT/moduleset.ini").find("maxsize=0"), std::string::npos);
    // The caption double-click and the button act on the same state: it leaves the full screen
    // that the button entered, and the next one enters it again.
    m_dialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 5));
    EXPECT_FALSE(m_dialog->IsFullScreen());
    EXPECT_TRUE(Visible(1006));
    EXPECT_FALSE(Visible(1008));
    m_dialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 5));
    EXPECT_TRUE(m_dialog->IsFullScreen());
}

TEST_F(TableLayoutTest, ValuesOfTheWrongShapeSkipOnlyTheirStep)
{
    // Wrong here are the advert size with three numbers, the title with three numbers after LEFT,
    // the cell 'x' and the tip without a #. The entries around them must still take effect.
    Open("advert1 = { size = '230,160,1' }, players1 = { size = '230,200' }, title = 'Four\\'1,2,3,4\\'LEFT\\'1,2,3', "
         "prop0 = { size = '230,100', gridrect = '1,2,3,4\\'x\\'5,6,7,8' }, "
         "exittip = { tip0 = '8&131072#bye', tip5 = '2#hello', tip6 = 'nohash' }");
    EXPECT_EQ(Place(4660).top, 30);  // the advert took no room
    EXPECT_EQ(m_dialog->Title(), "");
    ASSERT_EQ(m_panels.record.propCells.size(), 2u);
    // The bad cell is dropped and the third moves up to index 1. Its numbers are left, top, width
    // and height: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_EQ(m_panels.record.propCells[1].rect, CRect(5, 6, 12, 14));
    EXPECT_EQ(m_panels.record.placedProps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The & gives one text to several codes, so tip0 fills both 8 and 131072.
    EXPECT_EQ(m_dialog->ExitTips(), (std::map<int32_t, std::string>{{2, "hello"}, {8, "bye"}, {131072, "bye"}}));
}

TEST_F(TableLayoutTest, EnterOpensTheChatInputAtATableAndSendsWithItOpen)
{
    Open(kColumn);
    // IDOK is the command a dialog gets for Enter. The first one opens the input, the second finds
    // it open and sends, without showing it again.
    m_dialog->SendMessage(WM_COMMAND, IDOK);
    ASSERT_EQ(m_panels.record.inputShows.size(), 1u);
    EXPECT_EQ(m_panels.record.inputShows[0].first, 4);
    m_dialog->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(m_panels.record.inputSends, 1);
    EXPECT_EQ(m_panels.record.inputShows.size(), 1u);
}

TEST_F(TableLayoutTest, EnterInAMatchOpensNothing)
{
    // Play mode 0 is the match; the other tests use Open's default of 2, a table.
    Open(kColumn, "", 0);
    m_dialog->SendMessage(WM_COMMAND, IDOK);
    EXPECT_TRUE(m_panels.record.inputShows.empty());
}

TEST_F(TableLayoutTest, AnEmptyTableMessageShowsTheEarlierTextAndType)
{
    Open(kColumn);
    m_dialog->ShowTableMessage("first", 3);
    // Hidden by hand, so that the visibility check proves the second call shows the box again.
    m_dialog->MessageDlg()->ShowWindow(SW_HIDE);
    // Type 1 is dropped along with the empty text: the box keeps type 3 from the first call.
    m_dialog->ShowTableMessage("", 1);
    EXPECT_TRUE(m_dialog->MessageDlg()->IsWindowVisible());
    EXPECT_EQ(m_dialog->MessageDlg()->Text(), "first");
    EXPECT_EQ(m_dialog->MessageDlg()->Type(), 3);
}

}  // namespace
