// The room settings, find-player, avatar, machine-lock and web-page dialogs, offscreen: what each
// shows, what it sends and how it answers.
#include "RoomDialogsFixture.h"

#include <unistd.h>

#include "foundation/util/MacAddress.h"
#include "lobby/rooms/dialogs/DlgAvatar.h"
#include "lobby/rooms/dialogs/DlgExplorer.h"
#include "lobby/rooms/dialogs/DlgFindPlayer.h"
#include "lobby/rooms/dialogs/DlgOption.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "lobby/startup/PublicAddressLookup.h"
#include "platform/browser/BrowserView.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "tests/support/TypedKeys.h"
#include "tools/testkit/HttpTestServer.h"

#include <QClipboard>
#include <QTimer>
#include "lobby/core/LobbyMessages.h"

namespace {

// Drives the dialogs through their controls and messages, then reads back texts, states and what
// reached a recording parent or sink. Most tests set the membership, page address or network root
// first, create the dialog, act on it and compare. Answers that arrive later need the message
// loop, so those tests pump it before they look. The modal web dialog is checked from a callback
// that runs inside its own loop.
TableOption SomeOptions()
{
    // Value-initialising zeroes the fields not named below, so their limits are off.
    TableOption o{};
    o.noUnwelcome = 1;
    std::strcpy(o.password, "pw");
    o.inviteMode = 2;
    o.limitMinCoin = 1;
    o.minCoin = 500;
    o.limitMaxScore = 0;
    // A number whose flag is off: the dialog has to show it in a disabled box rather than lose it.
    o.maxScore = -20;
    o.followedExempt = 1;
    return o;
}

// The parent the room stands for: it keeps what reaches it.
using RoomStandIn = CRecorderWnd;

std::string Text(CWnd* dialog, int id)
{
    std::string text;
    dialog->GetDlgItemText(id, text);
    return text;
}

bool Enabled(CWnd* dialog, int id)
{
    // The id must name an existing control, as the pointer is used unchecked.
    return dialog->GetDlgItem(id)->IsWindowEnabled();
}

void Click(CWnd* dialog, int id)
{
    // The cast is unchecked, so the id must belong to a button. SendMessage returns after the
    // click is handled, so callers can test its effect on the next line.
    static_cast<CButton*>(dialog->GetDlgItem(id))->SendMessage(BM_CLICK);
}

TEST_F(RoomDialogsTest, RoomSettingsShowTheOptionsAndGateTheMemberPrivileges)
{
    RoomStandIn room;
    ASSERT_TRUE(room.CreateTop(CRect(0, 0, 800, 600)));
    for (const bool member : {false, true}) {
        SetMembership(member ? 2 : 3, member ? 10 : -1);  // a lapsed identity 3 is no member
        CDlgRoomOption dlg(SomeOptions(), &room);
        ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, &room));
        // These controls follow the membership alone. The checks after the loop hold in both
        // rounds: someone without membership still sees the stored tick and password, but cannot
        // change them.
        for (int id : {1106, 1045, 1046, 1107, 148})
            EXPECT_EQ(Enabled(&dlg, id), member) << id;
        EXPECT_EQ(dlg.IsDlgButtonChecked(1046), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(Text(&dlg, 148), "pw");
        // The invitation modes are radio buttons: 1044 stands for mode 2, and 1043 for mode 1 in
        // the next test.
        EXPECT_EQ(dlg.IsDlgButtonChecked(1044), static_cast<UINT>(BST_CHECKED)) << "invitation mode 2";
        EXPECT_EQ(dlg.IsDlgButtonChecked(1042), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_TRUE(Enabled(&dlg, 151)) << "its check is set";
        EXPECT_EQ(Text(&dlg, 151), "500");
        // limitMaxScore is 0, so the box is locked while its -20 stays readable.
        EXPECT_FALSE(Enabled(&dlg, 154));
        EXPECT_EQ(Text(&dlg, 154), "-20");
        CRect place;
        dlg.GetDlgItem(1105)->GetWindowRect(&place);
        // GetWindowRect answers in screen coordinates; converting them makes the expected place
        // independent of where the window stands.
        dlg.ScreenToClient(&place);
        EXPECT_EQ(place, CRect(278, 278, 608, 293));
    }
}

TEST_F(RoomDialogsTest, RoomSettingsOkReadsTheControlsAndTellsTheRoom)
{
    SetMembership(2, 10);
    RoomStandIn room;
    ASSERT_TRUE(room.CreateTop(CRect(0, 0, 800, 600)));
    CDlgRoomOption dlg(SomeOptions(), &room);
    ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, &room));
    Click(&dlg, 1048);  // unchecks the minimum coins
    // The box follows its check at once, without waiting for OK.
    EXPECT_FALSE(Enabled(&dlg, 151));
    Click(&dlg, 1047);
    EXPECT_TRUE(Enabled(&dlg, 150));
    dlg.SetDlgItemText(150, "abc");
    // Box 152 belongs to a limit that is off. Setting its text from code works all the same, and
    // OK reads it back as maxCoin -7.
    dlg.SetDlgItemText(152, "-7");
    Click(&dlg, 1043);
    dlg.SendMessage(WM_COMMAND, IDOK);
    // Pumps until the notice has reached the room; the count of exactly 1 then shows that a single
    // OK did not tell it twice.
    PumpUntil([&] { return room.Count(LobbyMessage::kRoomOptionChanged) > 0; });
    EXPECT_EQ(room.Count(LobbyMessage::kRoomOptionChanged), 1);
    const TableOption& o = dlg.GetOptions();
    EXPECT_EQ(o.limitMinCoin, 0);
    EXPECT_EQ(o.minCoin, 500) << "the edit's number is kept with the flag off";
    EXPECT_EQ(o.limitDelay, 1);
    EXPECT_EQ(o.maxDelay, 0) << "no number";
    EXPECT_EQ(o.maxCoin, -7);
    EXPECT_EQ(o.inviteMode, 1);
    EXPECT_LE(std::strlen(o.password), 21u);
    // Index 21 is the place of the terminator after the longest password, 21 characters.
    EXPECT_EQ(o.password[21], '\0');
    EXPECT_EQ(o.followedExempt, 1);
}

// A limit box that holds 0 takes what is typed in place of the 0, wherever the caret stands; a
// box holding another number is typed into as usual, and a paste replaces a lone 0 too.
TEST_F(RoomDialogsTest, ALimitBoxThatHoldsZeroIsReplacedByWhatIsTyped)
{
    SetMembership(2, 10);
    TableOption options{};
    // Switches on the limits of boxes 150 to 153, used in the cases below; apart from minCoin
    // their numbers stay 0 from the initialiser.
    options.limitDelay = options.limitMinCoin = options.limitMaxCoin = options.limitMinScore = 1;
    options.minCoin = 500;
    CDlgRoomOption dlg(options, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, nullptr));
    struct Case {
        int edit;
        int caret;  // -1: at the end
        const char* typed;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {150, -1, "50", "50"},    // the caret after the 0, as a click to its right leaves it
        {152, 0, "50", "50"},     // the caret before it
        {153, -1, "-5", "-5"},    // a negative limit
        {151, -1, "7", "5007"},   // a number of its own is kept
    };
    // clang-format on
    for (const Case& c : cases) {
        auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(c.edit));
        edit->SetFocus();
        edit->SetSel(c.caret, c.caret);
        TypeDigits(edit, c.typed);
        // Plain insertion would show 050, 500 and 0-5 in the first three cases, so the exact texts
        // prove that the 0 was replaced. The 500 in box 151 is not a lone 0, so the 7 is appended.
        EXPECT_EQ(Text(&dlg, c.edit), c.shown) << c.edit;
    }
    QApplication::clipboard()->setText(QStringLiteral("300"));
    auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(154));
    edit->SetFocus();
    edit->SetSel(-1, -1);
    edit->SendMessage(WM_PASTE);
    // A paste that kept the 0 would show 0300.
    EXPECT_EQ(Text(&dlg, 154), "300");
    dlg.SendMessage(WM_COMMAND, IDOK);
    // OK reads numbers from what was typed: box 150 is maxDelay and box 152 is maxCoin.
    EXPECT_EQ(dlg.GetOptions().maxDelay, 50);
    EXPECT_EQ(dlg.GetOptions().maxCoin, 50);
}

TEST_F(RoomDialogsTest, ThePasswordEditTakesAtMostTwentyOneCharacters)
{
    SetMembership(2, 10);
    CDlgRoomOption dlg(SomeOptions(), nullptr);
    ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, nullptr));
    auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(148));
    // Selects the whole text, so that the 30 letters replace "pw" instead of joining it.
    edit->SetSel(0, -1);
    edit->ReplaceSel(std::string(30, 'a').c_str());
    // The edit cuts the text to 21 characters, which with the terminator just fills the options'
    // password field.
    EXPECT_EQ(Text(&dlg, 148), std::string(21, 'a'));
}

TEST_F(RoomDialogsTest, ThePublicAddressComesFromThePageOrSaysTheNetIsDown)
{
    HttpTestServer server;
    // The closing tags are 4 + 4 + 7 = 15 bytes, the length cut from the line's end. The blanks
    // around the line and the carriage return must not count towards them, or part of a tag would
    // remain.
    server.AddFile("/ip", "<html>\r\n  您的IP地址是：[203.0.113.9] 来自：北京</b></p></body>  \r\n</html>\r\n");
    WriteSettings(server.Url("/ip"));
    {
        // The inner scope ends this dialog before the settings change, so the second one starts
        // its own lookup with the new address.
        CDlgRoomOption dlg(SomeOptions(), nullptr);
        ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, nullptr));
        EXPECT_EQ(Text(&dlg, 1105), "正在获取您的IP数据...");
        // The placeholder stays until the loop has run, because the answer arrives through it and
        // not during Create.
        ASSERT_TRUE(PumpUntil([&] { return Text(&dlg, 1105) != "正在获取您的IP数据..."; }));
        // From "[" to the line's end less its last 15 bytes.
        EXPECT_EQ(Text(&dlg, 1105), "我的IP：[203.0.113.9] 来自：北京");
    }
    // Port 1 on the own machine is expected to refuse the connection, which gives a failed lookup
    // without leaving the machine.
    WriteSettings("http://127.0.0.1:1/ip");
    CDlgRoomOption dlg(SomeOptions(), nullptr);
    ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return Text(&dlg, 1105) != "正在获取您的IP数据..."; }));
    EXPECT_EQ(Text(&dlg, 1105), "我的IP：外网未连接!");
}

TEST_F(RoomDialogsTest, AnAnswerAfterTheWindowIsGoneIsDropped)
{
    HttpTestServer server;
    server.AddSlow("/ip", "您的IP地址是[198.51.100.7] 123456789012345\r\n", 8, 100);
    WriteSettings(server.Url("/ip"));
    // Held by pointer so that the window and the object can end at different moments: the window
    // goes while the lookup still runs, the object later.
    auto dlg = std::make_unique<CDlgRoomOption>(SomeOptions(), nullptr);
    ASSERT_TRUE(dlg->Create(CDlgRoomOption::IDD, nullptr));
    // Kept now, because the dialog no longer gives out this handle once its window is destroyed.
    const HWND window = dlg->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/ip") == 1; })) << "the lookup under way";
    dlg->DestroyWindow();
    EXPECT_FALSE(::IsWindow(window));
    // Time for a late answer to arrive while the object lives without a window.
    PumpFor(200);
    dlg.reset();  // stops and joins the lookup
    PumpFor(100);
    EXPECT_EQ(server.RequestCount("/ip"), 1) << "asked once, and never again";
}

TEST(PublicIpPageTest, TheLineIsCutAsTheDialogShowsIt)
{
    // In the first case the 15 letters a to o are cut and the text starts at the bracket. Without
    // a bracket it starts at the line's beginning, and a missing line break is accepted. "[1.2]"
    // has 5 bytes, fewer than the 15 to cut, so nothing is left.
    struct Case {
        const char* page;
        const char* text;
    } cases[] = {
        {"x\n您的IP地址是[1.2.3.4]abcdefghijklmno\n", "[1.2.3.4]"},
        {"您的IP地址是1.2.3.4abcdefghijklmno", "您的IP地址是1.2.3.4"},
        {"您的IP地址是[1.2]", ""},
        {"no address here\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRoomOptionIpPage(c.page), c.text) << c.page;
}

// A parent that answers a search while the message is still being sent: it keeps the name and
// calls ShowResult on the box, so the status can be read as soon as Find returns. The box pointer
// must be set before the first search; found and table choose the answer.
class FindRoom : public CRecorderWnd {
public:
    CDlgFindPlayer* box = nullptr;
    std::string lastName;
    bool found = false;
    int32_t table = -1;

    FindRoom()
    {
        handler = [this](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != LobbyMessage::kFindPlayer)
                return std::nullopt;
            // wParam carries the address of the name, so the text is copied instead of keeping the
            // pointer.
            lastName = reinterpret_cast<const char*>(wParam);
            box->ShowResult(found, table, found ? 0 : -1);
            return 0;
        };
    }
};

TEST_F(RoomDialogsTest, TheFindPlayerBoxShowsTheRoomsThreeAnswers)
{
    FindRoom room;
    ASSERT_TRUE(room.CreateTop(CRect(0, 0, 800, 600)));
    CDlgFindPlayer box(&room);
    // The room needs the box and the box needs the room as parent, so this link is made after both
    // exist.
    room.box = &box;
    ASSERT_TRUE(box.Create(CDlgFindPlayer::IDD, &room));
    box.Find();
    EXPECT_EQ(room.lastName, "") << "an empty name is not sent";
    box.SetDlgItemText(CDlgFindPlayer::kNameEdit, "无名");
    box.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(room.lastName, "无名");
    EXPECT_EQ(box.GetStatus(), "房间中未找到该玩家");
    box.SetDlgItemText(CDlgFindPlayer::kNameEdit, "对手");
    EXPECT_EQ(box.GetStatus(), "") << "typing clears the answer";
    // Found with table still -1 means present but not seated.
    room.found = true;
    box.Find();
    EXPECT_EQ(box.GetStatus(), "该玩家在房间中，但未坐下。");
    // With a table number ShowResult writes no new status, so the sentence of the previous search
    // is still there.
    room.table = 3;
    box.Find();
    EXPECT_EQ(box.GetStatus(), "该玩家在房间中，但未坐下。") << "a seated player leaves the answer";
    box.ShowWindow(SW_SHOW);
    box.OnButtonClick(CDlgFindPlayer::kCloseButton);
    EXPECT_EQ(Text(&box, CDlgFindPlayer::kNameEdit), "");
    // Closing empties the name and hides the window without destroying it, so its size can still
    // be read below.
    EXPECT_FALSE(box.IsWindowVisible());
    CRect rect;
    box.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 197);
}

struct Picks : IListCtrlExSink {
    std::vector<std::pair<int, int>> picks;
    void OnCellSelected(int userValue, int index) override { picks.emplace_back(userValue, index); }
};

TEST_F(RoomDialogsTest, AvatarCountsFollowTheMembership)
{
    struct Case {
        int32_t identity, daysLeft, client, hall;
    } cases[] = {{0, 0, 12, 6}, {2, 5, 20, 9}, {3, -1, 12, 6}};
    for (const Case& c : cases) {
        SetMembership(c.identity, c.daysLeft);
        Picks picks;
        CDlgAvatar dlg(4, 2, &picks, nullptr);
        ASSERT_TRUE(dlg.Create(CDlgAvatar::IDD, nullptr));
        EXPECT_EQ(dlg.ClientGrid().GetItemCount(), c.client) << c.identity << " " << c.daysLeft;
        EXPECT_EQ(dlg.HallGrid().GetItemCount(), c.hall);
        // The first two constructor arguments preselect the cells, client grid first; 4 and 2 fit
        // even the smaller counts.
        EXPECT_EQ(dlg.ClientGrid().GetCurSel(), 4);
        EXPECT_EQ(dlg.HallGrid().GetCurSel(), 2);
    }
}

TEST_F(RoomDialogsTest, AvatarPagesShowOneGridBelowTheTabsAlsoAfterResizing)
{
    Picks picks;
    CDlgAvatar dlg(0, 0, &picks, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgAvatar::IDD, nullptr));
    dlg.ShowWindow(SW_SHOW);
    dlg.SelectPage(1);
    EXPECT_TRUE(dlg.HallGrid().IsWindowVisible());
    EXPECT_FALSE(dlg.ClientGrid().IsWindowVisible());
    dlg.SelectPage(0);
    EXPECT_TRUE(dlg.ClientGrid().IsWindowVisible());
    EXPECT_FALSE(dlg.HallGrid().IsWindowVisible());
    // Resizes while the client page is showing, so its grid has to be laid out again under the
    // tabs.
    dlg.MoveWindow(0, 0, 640, 520);
    CRect tabs, grid;
    dlg.Tabs().GetWindowRect(&tabs);
    dlg.ClientGrid().GetWindowRect(&grid);
    EXPECT_EQ(grid.top, tabs.bottom);
    EXPECT_EQ(grid.left, tabs.left);
    EXPECT_EQ(grid.Width(), tabs.Width());
    EXPECT_EQ(dlg.PageRect().bottom, dlg.GetContentRect().bottom);
}

struct LockSink : IMachineLockSink {
    std::vector<::MachineLockRequest> requests;
    // The leading colons are needed: inside this struct the plain name means the method and hides
    // the type.
    bool MachineLockRequest(const ::MachineLockRequest* request) override
    {
        // Stores a copy, so the tests can read the request after the call has returned.
        requests.push_back(*request);
        return true;
    }
};

class MachineLockTest : public RoomDialogsTest {
protected:
    void TearDown() override
    {
        // The network root is set for the whole process and may point into this test's folder, so
        // it is reset before the next test.
        SetNetClassRoot("");
        RoomDialogsTest::TearDown();
    }
    void NetworkCard(const char* address)
    {
        // Lays out one interface, eth0, the way Linux shows it under /sys/class/net, so the
        // address lookup reads known values instead of the machine's own.
        folder.WriteFile("net/eth0/address", std::string(address) + "\n");
        folder.WriteFile("net/eth0/ifindex", "2\n");
        folder.WriteFile("net/eth0/type", "1\n");
        folder.WriteFile("net/eth0/device/uevent", "");
        SetNetClassRoot(folder.Path() + "net");
    }
    // Belongs to the fixture and so outlives the dialogs that hold its address.
    LockSink sink;
};

TEST_F(MachineLockTest, AnUnboundAccountSendsTheMacAndTheAnswerShowsTheUnlockButton)
{
    NetworkCard("00:1a:2b:3c:4d:5e");
    CDlgOption dlg(nullptr, &sink);
    dlg.SetLocked(false);
    ASSERT_TRUE(dlg.Create(CDlgOption::IDD, nullptr));
    dlg.ShowWindow(SW_SHOW);
    dlg.OnButtonClick(CDlgOption::kLockButton);
    ASSERT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(sink.requests[0].numberid, 10001);
    EXPECT_EQ(sink.requests[0].areaid, 7);
    EXPECT_STREQ(sink.requests[0].digest, "0123456789abcdef0123456789abcdef");
    // The address is sent in capitals with dots, not as the file spells it: 1a: becomes 1A. on the
    // way.
    EXPECT_STREQ(sink.requests[0].mac, "00.1A.2B.3C.4D.5E");
    // The server's answer is played by hand. Result 0 turns the lock state round, here to locked,
    // and the message returns 0.
    EXPECT_EQ(dlg.SendMessage(DialogMessage::kResult, 0), 0);
    EXPECT_TRUE(dlg.IsLocked());
    EXPECT_EQ(dlg.GetMessageDlg()->GetText(),
              "账号 player1 与本机绑定成功，本账号只能在本台机器上登录，也只能在本台机器上进行解绑操作");
    EXPECT_EQ(dlg.GetMessageDlg()->GetFace(), 0);
    // Closing the success message ends the dialog with OK.
    dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_TRUE(dlg.IsEnded());
}

TEST_F(MachineLockTest, ABoundAccountSendsAnEmptyMacAndFailuresKeepTheState)
{
    SetNetClassRoot(folder.Path() + "no-net");  // never asked: unbinding needs no address
    CDlgOption dlg(nullptr, &sink);
    dlg.SetLocked(true);
    ASSERT_TRUE(dlg.Create(CDlgOption::IDD, nullptr));
    dlg.SendMessage(WM_COMMAND, IDOK);
    ASSERT_EQ(sink.requests.size(), 1u);
    EXPECT_STREQ(sink.requests[0].mac, "");
    // A result other than 0 returns 1, leaves the lock state alone and puts its number into the
    // text.
    EXPECT_EQ(dlg.SendMessage(DialogMessage::kResult, 5), 1);
    EXPECT_TRUE(dlg.IsLocked());
    EXPECT_EQ(dlg.GetMessageDlg()->GetText(),
              "系统繁忙，不能进行锁定/解锁操作，错误代码 = 5，请稍后重试，更多信息，请联系客服");
    EXPECT_EQ(dlg.GetMessageDlg()->GetFace(), 1);
    dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_TRUE(dlg.IsEnded()) << "closing the error ends the dialog with Cancel";
    // The answer carries just a result, so its meaning comes from the state before it: the account
    // was locked, so success now means unlocked and the text speaks of unbinding.
    EXPECT_EQ(dlg.SendMessage(DialogMessage::kResult, 0), 0);
    EXPECT_FALSE(dlg.IsLocked());
    EXPECT_EQ(dlg.GetMessageDlg()->GetText(),
              "账号 player1 与本机解绑成功，您可以在其他机器上登录本账号，请注意账号安全");
}

TEST_F(MachineLockTest, WithoutAMacNothingIsSent)
{
    SetNetClassRoot(folder.Path() + "no-net");
    CDlgOption dlg(nullptr, &sink);
    // SetLocked is not called, so the dialog takes the account as unbound and needs an address to
    // send.
    ASSERT_TRUE(dlg.Create(CDlgOption::IDD, nullptr));
    dlg.OnButtonClick(CDlgOption::kLockButton);
    EXPECT_TRUE(sink.requests.empty());
    EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "获取本机MAC地址失败，请稍后再试，更多信息，请与客服联系");
}

TEST_F(RoomDialogsTest, TheWebDialogCountsDownInItsCaptionAndClosesOnlyByItself)
{
    // The caption starts one above the seconds given: 5 shows 6, ticks one to five count down to
    // 1, and the sixth closes. 500 is held to 180, so it starts at 181 and needs 181 ticks. Zero
    // and negative values start no countdown and leave the plain title.
    struct Case {
        int32_t seconds;
        std::vector<std::string> captions;  // at the start, then after each tick
        int ticksToClose;
    } cases[] = {
        {5,
         {"帮助 将于6秒后自动关闭...", "帮助 将于5秒后自动关闭...", "帮助 将于4秒后自动关闭...",
          "帮助 将于3秒后自动关闭...", "帮助 将于2秒后自动关闭...", "帮助 将于1秒后自动关闭..."},
         6},
        {0, {"帮助"}, 0},
        {-3, {"帮助"}, 0},
        {500, {"帮助 将于181秒后自动关闭...", "帮助 将于180秒后自动关闭..."}, 181},
    };
    for (const Case& c : cases) {
        CDlgExplorer dlg("帮助", "http://127.0.0.1:1/help.html", c.seconds, nullptr);
        // DoModal blocks until the dialog ends, so the checks are queued first and run inside its
        // loop. The captured references stay valid, as DoModal returns before dlg and c go out of
        // scope.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(dlg.GetBrowser().GetBrowser()->Address(), "http://127.0.0.1:1/help.html");
            EXPECT_EQ(dlg.GetCaption(), c.captions[0]) << c.seconds;
            dlg.SendMessage(WM_COMMAND, IDOK);
            dlg.SendMessage(WM_COMMAND, IDCANCEL);
            EXPECT_FALSE(dlg.IsEnded()) << "Enter and Escape are ignored";
            for (int tick = 1; tick <= c.ticksToClose; ++tick) {
                EXPECT_FALSE(dlg.IsEnded()) << c.seconds << " tick " << tick;
                // Ticks are sent by hand, so even the 181-second case needs no real waiting.
                dlg.SendMessage(WM_TIMER, CDlgExplorer::kCountDownTimer);
                // The 500-second case lists only its first two captions; later ticks are checked
                // just for the dialog still being open.
                if (tick < static_cast<int>(c.captions.size())) {
                    EXPECT_EQ(dlg.GetCaption(), c.captions[tick]);
                }
            }
            // Without a countdown nothing else would end the dialog and DoModal would not return,
            // so its close button is used.
            if (c.ticksToClose == 0)
                dlg.OnButtonClick(CDlgExplorer::kCloseButton);
            EXPECT_TRUE(dlg.IsEnded()) << c.seconds;
        });
        // The countdown and the close button end the dialog with the same result.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

}  // namespace
