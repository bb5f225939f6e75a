// Tests of the settings dialog: check boxes, OK storing the options, Cancel putting them back.
#include "parvio/SetDlg.h"

#include "tests/support/faults/WriteFault.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/fixtures/TestCanvas.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

#include <cerrno>

namespace {

// Drives the settings dialog by window messages and checks its three outlets: the options file,
// the message to the parent window and the painted check boxes. A click changes only the working
// state, which Options() shows; OK writes it to the file, makes it the stored state that IsChecked
// answers and then notifies the parent, while Cancel returns to the stored state. The fixture's
// parent records each notice together with the file's content at that moment. The file's text
// holds a comment, a foreign key and a second section, so that a rewrite losing any of them is
// noticed.
constexpr const char* kOptions =
    "; the game's options\r\n[config]\r\nmusic=1\r\nsound=0\r\nspeed=3\r\n[windowsize]\r\nmaxsize=1\r\n";
constexpr COLORREF kUnchecked = RGB(200, 0, 0);
constexpr COLORREF kChecked = RGB(0, 200, 0);

class SetDlgTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        LogInit("setdlg", 1, LOG_DEBUG, &m_lines);
        WriteBmp24(m_folder.Path() + "set.bmp", 300, 200, std::vector<uint32_t>(300 * 200, 0x00202020));
        WriteBmp24(m_folder.Path() + "btn.bmp", 20, 16, std::vector<uint32_t>(20 * 16, 0x00336699));
        // The check-box picture: 20 x 10, the left half unchecked, the right half checked.
        std::vector<uint32_t> check(20 * 10);
        // The two colours are kUnchecked and kChecked written as 0x00RRGGBB: 0xC8 is 200. Each
        // half is 10 x 10, the size of a box on the dialog.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                check[static_cast<size_t>(y * 20 + x)] = x < 10 ? 0x00C80000 : 0x0000C800;
        WriteBmp24(m_folder.Path() + "check.bmp", 20, 10, check);
        m_folder.WriteFile("moduleset.ini", kOptions);
        // wParam and lParam are kept as a pair: 1000, and the error number of the store, 0 when it
        // succeeded.
        m_parent.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_TABLE_SETTINGS) {
                m_changes.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
                // The options are stored by the time the table window hears of them.
                m_storedAtChange = m_folder.ReadFile("moduleset.ini");
            }
            return std::nullopt;
        };
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 600, 400)));
        m_dialog = std::make_unique<CSetDlg>();
        ASSERT_TRUE(m_dialog->Create(&m_parent));
        m_dialog->Init("set.bmp", "2,1,10,150,5,btn.bmp,btn.bmp", "check.bmp", m_folder.Path());
        m_dialog->SetOptionsFile(m_folder.Path() + "moduleset.ini");
        // Check boxes (25, 35)-(35, 45) and (25, 65)-(35, 75).
        m_dialog->AddCheckBox("music", "Music", CRect(40, 30, 140, 50), 17, RGB(255, 255, 255), "宋体,12,0", true);
        m_dialog->AddCheckBox("sound", "Sound", CRect(40, 60, 140, 80), 16, RGB(255, 255, 255), "宋体,12,0", false);
        m_dialog->MoveWindow(0, 0, 300, 200);
        m_dialog->ShowWindow(SW_SHOW);
    }
    // The dialog is destroyed before its parent. The log is closed last, while m_lines, which it
    // writes to, still exists.
    void TearDown() override
    {
        m_dialog->DestroyWindow();
        m_dialog.reset();
        m_parent.DestroyWindow();
        LogClose();
    }
    // The press alone toggles a box, so no release is sent. SendMessage returns after the dialog
    // has handled it, so the state can be checked at once.
    void Click(int x, int y) { m_dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    // The working state, which a click changes immediately, unlike IsChecked.
    bool Checked(const char* key) const { return m_dialog->Options().at(key).checked; }

    LogLines m_lines;
    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    std::unique_ptr<CSetDlg> m_dialog;
    std::vector<std::pair<int, int>> m_changes;
    std::string m_storedAtChange;
};

TEST_F(SetDlgTest, OkStoresEveryOptionUnderConfigAndTellsTheTableOnce)
{
    // The two ways to OK are the dialog command and a click on button 1000. The plus sign turns
    // each lambda into a plain function pointer; without it the two would have different types and
    // could not share the list.
    for (auto ok : {+[](CSetDlg* d) { d->SendMessage(WM_COMMAND, IDOK); },
                    +[](CSetDlg* d) { d->Buttons()->Button(1000)->SendMessage(BM_CLICK); }}) {
        m_folder.WriteFile("moduleset.ini", kOptions);
        m_changes.clear();
        m_dialog->ShowWindow(SW_SHOW);
        Click(30, 70);
        EXPECT_TRUE(Checked("sound"));
        EXPECT_FALSE(m_dialog->IsChecked("sound"));  // stored only by OK
        ok(m_dialog.get());
        EXPECT_FALSE(m_dialog->IsWindowVisible());
        EXPECT_TRUE(m_dialog->IsChecked("sound"));
        // Two options are stored, but there is a single notice for the whole OK.
        EXPECT_EQ(m_changes, (std::vector<std::pair<int, int>>{{1000, 0}}));
        EXPECT_EQ(m_storedAtChange,
                  "; the game's options\r\n[config]\r\nmusic=1\r\nsound=1\r\nspeed=3\r\n"
                  "[windowsize]\r\nmaxsize=1\r\n");
        // Turns sound off again and stores that, so that the next round also starts unchecked;
        // otherwise its first click would switch the option off. This OK sends a notice too, which
        // is why m_changes is cleared at the top of the loop.
        Click(30, 70);
        m_dialog->SendMessage(WM_COMMAND, IDOK);
    }
}

// In a Windows dialog the Escape key arrives as the command IDCANCEL, so the first way covers it;
// the second is button 1001. One box starts checked and the other unchecked, so the restoring is
// seen in both directions. No reset is needed between the rounds, since Cancel itself brings the
// starting state back.
TEST_F(SetDlgTest, CancelAndEscapeLeaveTheFileAndShowTheStoredStateAgain)
{
    for (auto cancel : {+[](CSetDlg* d) { d->SendMessage(WM_COMMAND, IDCANCEL); },
                        +[](CSetDlg* d) { d->Buttons()->Button(1001)->SendMessage(BM_CLICK); }}) {
        m_dialog->ShowWindow(SW_SHOW);
        Click(30, 40);
        Click(30, 70);
        EXPECT_FALSE(Checked("music"));
        EXPECT_TRUE(Checked("sound"));
        cancel(m_dialog.get());
        EXPECT_FALSE(m_dialog->IsWindowVisible());
        EXPECT_TRUE(Checked("music"));
        EXPECT_FALSE(Checked("sound"));
        EXPECT_EQ(m_folder.ReadFile("moduleset.ini"), kOptions);
        EXPECT_TRUE(m_changes.empty());
    }
}

// The sound box takes columns 25 to 34 and rows 65 to 74; its right and bottom edges, 35 and 75,
// are already outside. The state carries over from click to click, the first turning the option on
// and the second off, so each is compared with the state just before it.
TEST_F(SetDlgTest, OnlyTheCheckBoxTogglesItsOption)
{
    const struct {
        int x;
        int y;
        bool toggles;
    } clicks[] = {
        {25, 65, true},  {34, 74, true},  {35, 70, false}, {24, 70, false},
        {30, 64, false}, {30, 75, false}, {60, 70, false},  // the text
    };
    for (const auto& c : clicks) {
        const bool before = Checked("sound");
        Click(c.x, c.y);
        EXPECT_EQ(Checked("sound") != before, c.toggles) << c.x << "," << c.y;
    }
}

TEST_F(SetDlgTest, TheStoredStateIsAnsweredOnlyForAddedKeys)
{
    EXPECT_TRUE(m_dialog->GetOption("music"));
    EXPECT_FALSE(m_dialog->GetOption("sound"));
    EXPECT_FALSE(m_dialog->GetOption("speed"));  // 3 in the file, but no check box
    // Adding a key again replaces its entry, text and state alike. The file still says music=1,
    // yet the answer becomes false, as the argument decides.
    m_dialog->AddCheckBox("music", "Music again", CRect(40, 30, 140, 50), 16, 0, "", false);
    EXPECT_FALSE(m_dialog->GetOption("music"));
    EXPECT_EQ(m_dialog->Options().at("music").text, "Music again");
}

TEST_F(SetDlgTest, CheckBoxesShowTheirHalfOfThePicture)
{
    Click(30, 70);
    // The canvas starts in a colour that none of the pictures has, so a pixel the dialog left
    // unpainted would fail the checks.
    Canvas canvas(300, 200, RGB(1, 2, 3));
    m_dialog->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas.dc));
    EXPECT_EQ(canvas.dc.GetPixel(25, 35), kChecked);
    // (25, 35) and (34, 44) are opposite corners of the music box, and (35, 35) is the first pixel
    // to its right, where the dialog's background picture shows. No OK is sent in this test: the
    // painting follows the working state.
    EXPECT_EQ(canvas.dc.GetPixel(34, 44), kChecked);
    EXPECT_EQ(canvas.dc.GetPixel(25, 65), kChecked);
    EXPECT_EQ(canvas.dc.GetPixel(35, 35), RGB(0x20, 0x20, 0x20));
    Click(30, 40);
    m_dialog->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas.dc));
    EXPECT_EQ(canvas.dc.GetPixel(25, 35), kUnchecked);
}

// A store that fails is logged, and the table window hears of the change with why (a file that
// cannot be made, a full disk), to tell the player; the file stays as it was.
TEST_F(SetDlgTest, AFailedWriteIsLoggedAndTheTableIsToldWhy)
{
    // The folder does not exist, so the store fails with ENOENT. No box was clicked, yet the log
    // names music: OK stores options that have not changed as well.
    m_dialog->SetOptionsFile(m_folder.Path() + "missing/moduleset.ini");
    m_dialog->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(m_changes, (std::vector<std::pair<int, int>>{{1000, ENOENT}}));
    EXPECT_TRUE(m_lines.Contains("cannot store the option music"));
    EXPECT_FALSE(m_folder.Exists("missing/moduleset.ini"));

    m_changes.clear();
    m_dialog->SetOptionsFile(m_folder.Path() + "moduleset.ini");
    // Makes the state differ from the file, so that a store that got through in spite of the fault
    // would show as sound=1 in the last check.
    Click(30, 70);
    {
        // Writes to the file are refused within this block only, and Refused proves that the
        // dialog did try to write.
        ScopedWriteFault full("moduleset.ini");
        m_dialog->SendMessage(WM_COMMAND, IDOK);
        EXPECT_GE(full.Refused(), 1);
    }
    EXPECT_EQ(m_changes, (std::vector<std::pair<int, int>>{{1000, ENOSPC}}));
    EXPECT_EQ(m_folder.ReadFile("moduleset.ini"), kOptions);
}

// The strip is 30 pixels high, rows 0 to 29. WM_NCHITTEST carries screen coordinates, hence the
// window's corner is added; the answer HTCAPTION makes the system move the window as if by its
// title bar.
TEST_F(SetDlgTest, TheTopStripDragsTheDialog)
{
    CRect window;
    m_dialog->GetWindowRect(&window);
    const struct {
        int dy;
        LRESULT hit;
    } cases[] = {{0, HTCAPTION}, {29, HTCAPTION}, {30, HTCLIENT}, {150, HTCLIENT}};
    for (const auto& c : cases)
        EXPECT_EQ(m_dialog->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 50, window.top + c.dy)), c.hit)
            << c.dy;
}

}  // namespace
