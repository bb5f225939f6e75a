// The table window end to end: the test hall as its lobby, the recording module as its game.
#include "FakePanels.h"
#include "GameInstall.h"
#include "LinkFixture.h"
#include "parvio/MainDlg.h"
#include "parvio/SetDlg.h"
#include "tests/support/TestClock.h"
#include "tools/testkit/WinTestApp.h"
#include "tools/hallsim/SimBody.h"

#include <QApplication>
#include <QKeyEvent>

#include <fstream>
#include <optional>

#include <cerrno>

namespace {

// Drives a real table window from both sides and checks what comes out of it. Open starts the
// window and waits for its link; after that a test pushes frames in with Send, or window messages
// and direct calls into m_dialog, and looks for the effect in four places: the frames counted on
// m_link, the calls.log written by the module, the record kept by the fake panels, and the log
// lines in m_lines. The waiting helpers pump the UI thread, since the window acts on its messages
// there. Whatever the window takes at its start, such as m_factory or m_clock, has to be set
// before Open.
class TableWindowTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // SDL's dummy driver plays into nothing, so a machine without a sound device can run these
        // tests. It is set before a window exists because SDL reads the variable when its audio
        // starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The log is handed the address of m_lines, which therefore has to live until LogClose in
        // TearDown.
        LogInit("tablewindow", 1, LOG_DEBUG, &m_lines);
        m_keys = InstallTestKeys();
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
        ASSERT_TRUE(m_hall->Start());
        // g_my is a global that outlives a test, and several tests write a status or a number into
        // it, so it starts afresh here.
        g_my = RoomPlayer();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp or the test early, so there may be no
        // window yet.
        if (m_dialog)
            m_dialog->DestroyWindow();
        // The window goes before the hall it is linked to, so it does not see a lost link and
        // begin its countdown while the test is being taken down.
        m_dialog.reset();
        m_hall.reset();
        SetDeploymentSettings(nullptr);
        LogClose();
    }
    // Starts the table window (play mode 0 a match, 2 a room table), shown and linked to the hall.
    void Open(int playmode, const std::string& extraConfig = "")
    {
        GameInstall install;
        install.module = std::string(TEST_MODULE_DIR) + "/recording_game.so";
        // The message box needs a skin picture of its own, written below as box.bmp. A test's
        // extraConfig follows on a new line, so it can add further resource sections to the same
        // configuration.
        install.extraConfig = "resource.message = { bkgbmp = 'box.bmp', buttons = '' }\n" + extraConfig;
        install.WriteTo(m_folder);
        WriteBmp24(m_folder.Path() + "RECG/skin/box.bmp", 200, 100, std::vector<uint32_t>(200 * 100, 0x00ccbb99));
        // The start line is a row of fields parted by apostrophes. With port 5000 and play mode 2
        // it reads 7'5000'2'1'1'0'1'1'3'3'8'RECG. The leading 7 is the number the tests expect
        // back at the head of frames such as 18002, 20004 and 20011; the last field is the game's
        // folder.
        const std::string line = "7'" + std::to_string(m_hall->Port()) + "'" + std::to_string(playmode) +
            "'1'1'0'1'1'3'3'8'RECG";
        m_dialog = std::make_unique<CMainDlg>(line);
        // m_factory is read here, so a test that wants other panels than the fake ones changes it
        // before calling Open.
        m_dialog->SetPanelFactory(m_factory);
        m_dialog->Create(102);
        m_dialog->ShowWindow(SW_SHOW);
        m_link = m_hall->WaitLink(0, kWaitMs);
        ASSERT_TRUE(m_link);
        // Waiting for the window's 20001 means that its link works in both directions before a
        // test sends or counts anything.
        ASSERT_TRUE(PumpUntil([&] { return m_link->CountOf(20001) == 1; }, kWaitMs));
    }
    void Send(int id, const std::vector<uint8_t>& body)
    {
        // Nothing here waits for the window to handle the frame, so a caller pumps afterwards
        // until it sees the effect.
        m_link->SendFrame(id, body.data(), static_cast<int>(body.size()));
    }
    std::vector<std::string> Calls()
    {
        // The log is read anew from its start on every call, so the result holds what the module
        // has written so far, including the calls made while the window opened. A file that is not
        // there yet gives an empty list.
        std::ifstream file(m_folder.Path() + "RECG/calls.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    bool WaitCall(const std::string& call)
    {
        return PumpUntil(
            [&] {
                // The whole line has to match, arguments included. A line that was already in the
                // log before the wait began counts as well.
                const auto calls = Calls();
                return std::find(calls.begin(), calls.end(), call) != calls.end();
            },
            kWaitMs);
    }
    // Waits for the index-th frame of the id from the table window, serving the UI thread meanwhile.
    bool WaitFrame(int id, hallsim::Frame* frame = nullptr, int index = 0)
    {
        // The index counts from 0, so index 1 needs a count of at least 2. The pumping does the
        // waiting; the link's own WaitFrame then gets a wait of 0, because the frame is already
        // there and blocking the UI thread would stop the window.
        return PumpUntil([&] { return m_link->CountOf(id) > index; }, kWaitMs) &&
            m_link->WaitFrame(id, 0, frame, index);
    }
    bool WaitClosed(int ms = kWaitMs)
    {
        // Closed means hidden here. The dialog object stays alive until TearDown, so a test can
        // still ask it, its panels and the link afterwards.
        return PumpUntil([&] { return !m_dialog->IsWindowVisible(); }, ms);
    }
    void Seat(int pos, const char* nickname)
    {
        // The record is zeroed and handed straight to the window without passing the hall, so the
        // seat is taken when the call returns. Position 0 is the local player; the nickname has to
        // fit its field with its end.
        gamemodule::PlayerGameInfo info{};
        std::strcpy(info.nickname, nickname);
        m_dialog->OnUpDatePlayerGameInfo(pos, info);
    }
    // The chat lines that start with the text.
    std::vector<std::string> ChatStarting(const std::string& start)
    {
        std::vector<std::string> lines;
        // rfind with position 0 can match at the very start of the line and nowhere else, which
        // makes it a test for a prefix.
        for (const std::string& text : m_panels.record.ChatTexts())
            if (text.rfind(start, 0) == 0)
                lines.push_back(text);
        return lines;
    }

    // A test's clock outlives the window and the links, whose threads read it until they end.
    std::optional<TestClock> m_clock;
    LogLines m_lines;
    TempProgramFolder m_folder;
    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
    // A plain pointer got from the hall and not deleted here; it is null until Open has found the
    // link.
    hallsim::SimLink* m_link = nullptr;
    CFakePanels m_panels;
    ITablePanelFactory* m_factory = &m_panels;
    std::unique_ptr<CMainDlg> m_dialog;
};

// The countdown lines "游戏将在N秒后关闭" from 9 down to 0.
std::vector<std::string> CountdownLines()
{
    std::vector<std::string> lines;
    // The notice that opens a countdown already names 10, so the ticks begin at 9 and give ten
    // lines. That notice starts with its reason instead of this text, which is why ChatStarting
    // does not pick it up.
    for (int n = 9; n >= 0; --n)
        lines.push_back("游戏将在" + std::to_string(n) + "秒后关闭");
    return lines;
}

TEST_F(TableWindowTest, GameDataTravelsFromTheLobbyToTheModuleAndBack)
{
    Open(2);
    // The body is 7, the length 10 and the ten bytes of ECHO:hello. The module answers an ECHO:
    // text with what follows the prefix, so the frame coming back carries 7, the length 5 and
    // hello.
    Send(18002, hallsim::BodyWriter().I32(7).I32(10).Bytes("ECHO:hello", 10).Data());
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(18002, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 7);
    EXPECT_EQ(reader.I32(), 5);
    EXPECT_EQ(reader.Bytes(5), std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(WaitCall("OnGameData ECHO:hello"));
}

// A module's text is shown whole whatever length it gives with it: modules give 0, or the text's
// length without its end, and a short one cut the line.
TEST_F(TableWindowTest, AModulesTextIsShownWholeWhateverLengthComesWithIt)
{
    Open(0);
    const std::string text = "对方已认输";
    // Lengths that would give the wrong text if they were obeyed: nothing at all, half of the
    // text, one byte more than the text, and a negative one. The expected line is the same for
    // each of them.
    for (int len : {0, static_cast<int>(text.size() / 2), static_cast<int>(text.size() + 1), -1}) {
        // Emptied for each length, so the comparison below also shows that the call added exactly
        // one line.
        m_panels.record.chat.clear();
        m_dialog->OnData(0, text.c_str(), len);
        ASSERT_EQ(m_panels.record.ChatTexts(), std::vector<std::string>{text}) << len;
        EXPECT_EQ(m_panels.record.chat[0].second, RGB(250, 84, 23));
    }
}

TEST_F(TableWindowTest, AMatchStartRunsTheClockAndAsksForMatchDataEveryThirtySeconds)
{
    // The clock is put in place before Open so that the window runs on it from the start; from
    // then on the test decides how much time has passed.
    TestClock& clock = m_clock.emplace(1700000000);
    Open(0);
    // Match 77 has been running for 3659 seconds, which is 01:00:59. The panel is awaited one
    // second further on, at 01:01:00, which shows that the text moves on from the figure sent.
    Send(18040, hallsim::BodyWriter().I32(77).I32(3659).Data());
    ASSERT_TRUE(WaitCall("OnMatchStart"));
    const int clockItem = 5;  // the match clock text of the advert panel
    ASSERT_TRUE(PumpUntil([&] { return m_panels.record.advertTexts[clockItem] == "已开赛: 01:01:00"; }, kWaitMs));
    clock.Advance(29);
    // The window's timers still need real time to notice the advanced clock. Without this pause a
    // count of 0 would only mean that they had not looked yet, not that 29 seconds are too few.
    PumpFor(1500);
    EXPECT_EQ(m_link->CountOf(18110), 0);
    // 29 and 1 make the full 30 seconds, and the first request falls due.
    clock.Advance(1);
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(18110, &frame));
    hallsim::BodyReader reader(frame.body);
    // The request is a 16-bit 2, the match id from the 18040 message, three zeros and an empty
    // text.
    EXPECT_EQ(reader.U16(), 2);
    EXPECT_EQ(reader.I32(), 77);
    EXPECT_EQ(reader.I32(), 0);
    EXPECT_EQ(reader.I32(), 0);
    EXPECT_EQ(reader.I32(), 0);
    EXPECT_EQ(reader.Text(), "");
    EXPECT_TRUE(m_lines.Contains("CMainDlg::OnTimer  SendMsgMatchData"));
    clock.Advance(30);
    EXPECT_TRUE(WaitFrame(18110, nullptr, 1));
    // Once the player left the match the requests stop and the close button ends at once.
    MatchLeave leave{};
    leave.matchid = 77;
    Send(18106, Body(Serialize18106, leave));
    PumpFor(300);
    // Two more requests would fit into these 60 seconds, so a count that stays at 2 shows that the
    // leave message for match 77 stopped them.
    clock.Advance(60);
    PumpFor(1500);
    EXPECT_EQ(m_link->CountOf(18110), 2);
    m_dialog->OnButtonClick(1007);
    EXPECT_TRUE(WaitClosed());
    // Unlike at a room table, closing sends no 20004 here, as the player has already left the
    // match.
    EXPECT_EQ(m_link->CountOf(20004), 0);
}

TEST_F(TableWindowTest, TheLobbysEndOfGameClosesARoomTable)
{
    Open(2);
    Send(20004, hallsim::BodyWriter().I32(7).Data());
    EXPECT_TRUE(WaitClosed());
    EXPECT_TRUE(m_lines.Contains("CMainDlg::OnMessageBtn TYPE_LOBBY_CLOSE_GAME"));
}

TEST_F(TableWindowTest, TheLobbysEndOfGameIsIgnoredInAMatch)
{
    Open(0);
    Send(20004, hallsim::BodyWriter().I32(7).Data());
    // The log line proves that the message arrived. Only then does the pause after it show that
    // the window chose to stay open, rather than that nothing had come yet.
    ASSERT_TRUE(PumpUntil([&] { return m_lines.Contains("CClient::OnEndGameMsg"); }, kWaitMs));
    PumpFor(300);
    EXPECT_TRUE(m_dialog->IsWindowVisible());
}

TEST_F(TableWindowTest, ABeanKickShowsItsNoticeAndClosesAfterTheCountdown)
{
    Open(2);
    Send(20008, hallsim::BodyWriter().I32(7).I32(1).I32(2).I32(98031).Data());
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->MessageDlg()->IsWindowVisible(); }, kWaitMs));
    EXPECT_EQ(m_dialog->MessageDlg()->Text(), "\r您的欢乐豆不足，无法继续游戏。请免费领取欢乐豆或充值。");
    EXPECT_EQ(m_dialog->MessageDlg()->Type(), 3);
    EXPECT_EQ(m_panels.record.ChatTexts().back(),
              "您的欢乐豆不足，无法继续游戏。请免费领取欢乐豆或充值。\n游戏将在10秒后关闭!");
    // The ticks of the countdown, delivered at once.
    for (int i = 0; i < 10; ++i) {
        // SendMessage runs the timer's handler before it returns, so ten seconds pass without
        // waiting. The tenth tick writes the line for 0 and the window is still visible; it goes
        // while WaitClosed pumps.
        m_dialog->SendMessage(WM_TIMER, kCloseTimer);
        EXPECT_TRUE(m_dialog->IsWindowVisible()) << i;
    }
    EXPECT_EQ(ChatStarting("游戏将在"), CountdownLines());
    EXPECT_TRUE(WaitClosed());
}

// Settings that could not be stored are told in the table's own box, which only informs.
TEST_F(TableWindowTest, SettingsThatCouldNotBeStoredAreToldAtTheTable)
{
    Open(2);
    // The last argument is the error number of the store, and 0 means success. ENOSPC becomes the
    // words about the full disk in the box's text.
    m_dialog->SendMessage(WM_TABLE_SETTINGS, 1000, ENOSPC);
    EXPECT_TRUE(m_dialog->MessageDlg()->IsWindowVisible());
    EXPECT_EQ(m_dialog->MessageDlg()->Text(), "\r游戏设置未能保存（磁盘空间已满），下次进入游戏时将恢复原来的设置。");
    EXPECT_EQ(m_dialog->MessageDlg()->Type(), 0);
    // Hidden by hand first, so that the check after the second message shows whether that message
    // opened the box again.
    m_dialog->MessageDlg()->ShowWindow(SW_HIDE);
    m_dialog->SendMessage(WM_TABLE_SETTINGS, 1000, 0);
    EXPECT_FALSE(m_dialog->MessageDlg()->IsWindowVisible()) << "a store that worked says nothing";
}

TEST_F(TableWindowTest, ALostLinkCountsDownFromTenToZeroAndCloses)
{
    Open(2);
    m_link->Drop();
    ASSERT_TRUE(PumpUntil([&] { return !m_panels.record.chat.empty(); }, kWaitMs));
    EXPECT_EQ(m_panels.record.chat[0].first, "游戏与大厅断开连接! \n游戏将在10秒后关闭!");
    EXPECT_EQ(m_panels.record.chat[0].second, RGB(255, 208, 74));
    EXPECT_TRUE(m_dialog->MessageDlg()->IsWindowVisible());
    EXPECT_EQ(m_dialog->MessageDlg()->Text(), "\r失去连接!");
    // The ticks are not sent by hand in this test, so the real timer has to run the whole
    // countdown of ten seconds; the wait allows twice that.
    ASSERT_TRUE(WaitClosed(20000));
    EXPECT_EQ(ChatStarting("游戏将在"), CountdownLines());
}

TEST_F(TableWindowTest, EscapeTwiceAsksToCloseThenTakesTheQuestionBack)
{
    Open(2);
    // IDCANCEL is the command that Escape gives in a dialog. Both go to the table window and not
    // to the box: the first opens the question, the second hides it and leaves the table open.
    m_dialog->SendMessage(WM_COMMAND, IDCANCEL);
    CDlgMessage* box = m_dialog->MessageDlg();
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->Text(), "\r您确定要关闭游戏!");
    EXPECT_EQ(box->Type(), 1);
    m_dialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_TRUE(m_dialog->IsWindowVisible());
}

namespace {
// A key as the platform delivers it to the window; repeated, as while the key is held down.
void Press(QWidget* widget, Qt::Key key, bool repeated)
{
    // The last argument marks the press as an auto-repeat, which is how the window can tell a held
    // key from a new one. sendEvent delivers it before returning.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(widget, &press);
    // A key that is still held has not been let go, so a repeated press has no release after it.
    if (repeated)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
}  // namespace

// The Escape that asked, held down, neither takes the question back in the table window nor
// answers it in the box; the next Escape, pressed for the box, does.
TEST_F(TableWindowTest, AHeldEscapeKeepsTheQuestionItAsked)
{
    Open(2);
    CDlgMessage* box = m_dialog->MessageDlg();
    Press(m_dialog->GetWidget(), Qt::Key_Escape, false);
    ASSERT_TRUE(box->IsWindowVisible());
    Press(m_dialog->GetWidget(), Qt::Key_Escape, true);
    Press(box->GetWidget(), Qt::Key_Escape, true);
    // Return is tried as well because it would answer the question through the box's default
    // button, and then the table would close.
    Press(box->GetWidget(), Qt::Key_Return, true);
    EXPECT_TRUE(box->IsWindowVisible()) << "a held key answered the question";
    EXPECT_TRUE(m_dialog->IsWindowVisible());
    Press(box->GetWidget(), Qt::Key_Escape, false);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_TRUE(m_dialog->IsWindowVisible()) << "Escape answers the question as its second button";
}

TEST_F(TableWindowTest, ClosingAtATableWithoutAnExitTipSends20004AndCloses)
{
    Open(2);
    // No exit tip is configured, so the click on the close button asks nothing: the window tells
    // the lobby with 20004, naming its 7, and closes.
    m_dialog->OnButtonClick(1007);
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(20004, &frame));
    EXPECT_EQ(hallsim::BodyReader(frame.body).I32(), 7);
    EXPECT_TRUE(WaitClosed());
}

TEST_F(TableWindowTest, AnExitTipForThePlayersStatusAsksFirstAndTheBoxLeaves)
{
    // The tip reads as a key, a status and a text: 8 before the &, 131072 up to the #, then the
    // words. The doubled backslash leaves \r for the configuration to turn into a carriage return,
    // which is why the text found below starts with one.
    Open(2, "resource.exittip = { tip3 = '8&131072#\\rleave now?' }\n");
    // Equal to the status named in the tip. This is what makes CloseGame ask instead of leaving at
    // once as in the test before.
    g_my.game.status = 131072;
    m_dialog->CloseGame();
    CDlgMessage* box = m_dialog->MessageDlg();
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->Text(), "\rleave now?");
    EXPECT_EQ(m_dialog->ExitTips().at(8), "\rleave now?");
    // Time for a frame to arrive if one had been sent: 20004 must wait until the question is
    // answered.
    PumpFor(200);
    EXPECT_EQ(m_link->CountOf(20004), 0);
    box->SendMessage(WM_COMMAND, IDOK);  // Enter on the box: button 1000 of a type-1 box
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_TRUE(WaitFrame(20004));
    EXPECT_TRUE(WaitClosed());
}

TEST_F(TableWindowTest, AKickFromThePlayerListSends20011)
{
    Open(2);
    const int32_t kick[3] = {7, 4, 2};
    // The message carries the address of three numbers on the stack. That works because
    // SendMessage returns after the handler is done; a posted message would find the array gone.
    EXPECT_EQ(m_dialog->SendMessage(WM_TABLE_KICK, reinterpret_cast<WPARAM>(kick)), 0);
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(20011, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 7);
    EXPECT_EQ(reader.I32(), 4);
    EXPECT_EQ(reader.I32(), 2);
    // A null pointer is answered with 1 and a log line instead of 0, and the count below stays at
    // 1 because no frame goes out for it.
    EXPECT_EQ(m_dialog->SendMessage(WM_TABLE_KICK, 0), 1);
    EXPECT_TRUE(m_lines.Contains("CMainDlg::OnKick() 踢人消息为NULL!"));
    PumpFor(200);
    EXPECT_EQ(m_link->CountOf(20011), 1);
}

TEST_F(TableWindowTest, ASeatChangeMovesThePlayersAndReachesTheModuleAsItsRecord)
{
    Open(2);
    Seat(0, "ann");
    Seat(1, "bob");
    Seat(2, "cid");
    // After the count 3 comes the new position of each old one: 0 goes to 2, 1 goes to 0 and 2
    // goes to 1. So ann sits at 2, bob at 0 and cid at 1.
    Send(18010, hallsim::BodyWriter().I32(5).I32(6).I32(3).I32(2).I32(0).I32(1).Data());
    // 12 bytes of header, then the three seats; the module reads a zeroed 4083-byte buffer.
    ASSERT_TRUE(WaitCall("OnNotify 18010 0500000006000000030000000200000000000000010000000000000000000000 4083"));
    // Position 0 is bob now: a ranking names him as the local player.
    RankList ranks;
    Clear18103Record(ranks);
    ranks.count = 1;
    std::strcpy(ranks.entries[0].name, "bob");
    ranks.entries[0].rank = 3;
    Send(18103, Body(Serialize18103, ranks));
    ASSERT_TRUE(PumpUntil([&] { return m_panels.record.matchList.size() == 1; }, kWaitMs));
    EXPECT_EQ(m_panels.record.advertNumbers[0], 3);
    // A count that does not match the players is refused.
    Send(18010, hallsim::BodyWriter().I32(5).I32(6).I32(2).I32(1).I32(0).Data());
    EXPECT_TRUE(
        PumpUntil([&] { return m_lines.Contains("CMainDlg::OnChangeSeatInGame 消息错误! msg.cnt=2"); }, kWaitMs));
}

TEST_F(TableWindowTest, ARankingListsSelfThenTableMatesThenOthersByRank)
{
    Open(0);
    Seat(0, "me");
    Seat(1, "mate1");
    Seat(2, "mate2");
    RankList ranks;
    Clear18103Record(ranks);
    ranks.matchid = 7;
    const struct {
        const char* name;
        int rank;
    } entries[] = {{"other1", 5}, {"mate2", 3}, {"me", 7}, {"other2", 1}, {"mate1", 4}, {"other1", 9}};
    for (const auto& entry : entries) {
        RankEntry& e = ranks.entries[ranks.count++];
        std::strcpy(e.name, entry.name);
        e.rank = entry.rank;
    }
    Send(18103, Body(Serialize18103, ranks));
    ASSERT_TRUE(PumpUntil([&] { return !m_panels.record.matchList.empty(); }, kWaitMs));
    std::vector<std::string> order;
    for (const RankEntry& e : m_panels.record.matchList)
        order.push_back(std::string(e.name) + ":" + std::to_string(e.rank));
    EXPECT_EQ(order, (std::vector<std::string>{"me:7", "mate2:3", "mate1:4", "other2:1", "other1:5"}));
    EXPECT_EQ(m_panels.record.advertNumbers[0], 7);
}

TEST_F(TableWindowTest, ChatIsRateLimitedAndASensitiveWordUsesUpTheSlot)
{
    Open(2);
    ASSERT_TRUE(m_dialog->LoadLexguardDll(std::string(HALL_DIR) + "/game/liblexguard.so"));
    std::ifstream words(std::string(HALL_DIR) + "/game/lexguard.txt");
    std::string word;
    // The first line of the word list serves as the sensitive word, so the test follows the list
    // that the library comes with and names no word itself.
    std::getline(words, word);
    ASSERT_FALSE(word.empty());
    Seat(0, "ann");
    auto say = [&](const std::string& text) {
        // The text is passed by its address, which stays valid because SendMessage returns after
        // the handler has read it. The 4 is the channel that the frame carries as its second
        // number.
        return m_dialog->SendMessage(WM_TABLE_CHAT, reinterpret_cast<WPARAM>(text.c_str()), 4);
    };
    auto tick = [&](int seconds) {
        for (int i = 0; i < seconds; ++i)
            m_dialog->SendMessage(WM_TIMER, kChatTimer);
    };
    const std::string tooFast = "对不起,您说话的速度太快了,请稍后再说！";
    EXPECT_EQ(say("first"), 0);
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(18003, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 7);
    EXPECT_EQ(reader.I32(), 4);
    tick(2);
    // Two ticks after the first line the slot is still taken, so this one is refused with the
    // notice. The third is refused too but adds no second notice, hence the count of 1 both times.
    say("second");
    EXPECT_EQ(ChatStarting(tooFast).size(), 1u);
    say("third");
    EXPECT_EQ(ChatStarting(tooFast).size(), 1u);
    tick(7);  // the countdown of 8 passes below zero
    say(word + "x");
    EXPECT_EQ(m_panels.record.ChatTexts().back(), "您输入的文字非法！");
    // The refused word was not sent but started the countdown again, so this line comes too early
    // and brings the second notice. In the end two frames have gone out: first and fifth.
    say("fourth");
    EXPECT_EQ(ChatStarting(tooFast).size(), 2u);
    tick(9);
    say("fifth");
    ASSERT_TRUE(WaitFrame(18003, nullptr, 1));
    PumpFor(200);
    EXPECT_EQ(m_link->CountOf(18003), 2);
}

TEST_F(TableWindowTest, ChatFromTheLobbyIsShownByChannelAndHandedOnToTheModule)
{
    Open(2);
    auto chat = [&](int channel, const char* context, const char* nickname, const char* sound = "") {
        ChatRecord record{};
        record.matchid = 7;
        record.channel = channel;
        std::strcpy(record.context, context);
        std::strcpy(record.nickname, nickname);
        std::strcpy(record.rfieldstr, sound);
        Send(18003, Body(Serialize18003, record));
    };
    // Six messages give four lines: channels 4, 16, 32 and 1 are shown, 3 is dropped and 2048 goes
    // to the module. The quip's sound path leads out of the folders with its dots and is refused,
    // yet its text still appears.
    chat(4, "hi", "ann");
    chat(16, "big", "bob");
    chat(3, "none", "cid");
    chat(2048, "game", "dan");
    chat(32, "quip", "eve", "../../etc/passwd");
    chat(1, "<$活动@http://hall.test/@$>", "");
    ASSERT_TRUE(PumpUntil([&] { return m_panels.record.chat.size() == 4; }, kWaitMs));
    // Players' lines are their text as it is; a system line may carry links.
    EXPECT_EQ(m_panels.record.plainChat, (std::set<size_t>{0, 1, 2}));
    EXPECT_EQ(m_panels.record.chat[0], std::make_pair(std::string("ann: hi"), RGB(192, 192, 192)));
    EXPECT_EQ(m_panels.record.chat[1], std::make_pair(std::string("[大喇叭]bob: big"), RGB(1, 145, 230)));
    EXPECT_EQ(m_panels.record.chat[2], std::make_pair(std::string("eve: quip"), RGB(192, 192, 192)));
    EXPECT_TRUE(WaitCall("OnChatMsg 2048 game"));
    EXPECT_TRUE(m_lines.Contains("CMainDlg::OnChat sound path refused: ../../etc/passwd"));
    const auto calls = Calls();
    // The 07000000 is the match id 7 as the module logs it, lowest byte first. Of the six messages
    // one reaches the module as such a record.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("OnNotify 18003 07000000", 0) == 0; }),
              1);
}

// A game result as the server sends it: its colour (the record's third word) first on the wire,
// then the match id and the second word; every line and the empty line after them in that colour.
TEST_F(TableWindowTest, GameResultLinesComeInTheColourSentFirst)
{
    Open(2);
    const COLORREF colour = RGB(12, 34, 56);
    Send(18060,
         hallsim::BodyWriter()
             .I32(static_cast<int32_t>(colour))
             .I32(7)
             .I32(99)
             .I32(1)
             .Text("本局结果")
             .I32(1)
             .Text("说明")
             .Data());
    // Two lists of one text each, and the empty line that ends them, make three lines.
    ASSERT_TRUE(PumpUntil([&] { return m_panels.record.chat.size() == 3; }, kWaitMs));
    EXPECT_EQ(m_panels.record.chat[0], std::make_pair(std::string("本局结果"), colour));
    EXPECT_EQ(m_panels.record.chat[1], std::make_pair(std::string("说明"), colour));
    EXPECT_EQ(m_panels.record.chat[2], std::make_pair(std::string(), colour));
}

TEST_F(TableWindowTest, AMatchStepHandsTheModuleItsRecordInTheModulesOrder)
{
    Open(0);
    MatchStep step{};
    // The texts differ from one another, so the call's line shows where each field ends up: 77,
    // then text2, text5, text3 and text4. text1 does not appear in it.
    step.matchid = 77;
    std::strcpy(step.text1, "one");
    std::strcpy(step.text2, "two");
    std::strcpy(step.text3, "three");
    std::strcpy(step.text4, "four");
    std::strcpy(step.text5, "five");
    Send(18041, Body(Serialize18041, step));
    EXPECT_TRUE(WaitCall("OnMatchStep 77,two,five,three,four"));
}

TEST_F(TableWindowTest, TitleFromTheLobbyNamesTheTableAndAWatcher)
{
    Open(2, "resource.advert1 = { size = '200,150', exprect = '0,0,200,150', link = 'http://ads.test/table' }\n");
    ShellRoomInfo info{};
    std::strcpy(info.title, "Hall");
    std::strcpy(info.name, "Room");
    info.tableid = 5;
    // This status bit puts the watcher's words at the end of the title; the 5 above becomes the
    // table number in it.
    info.status = 0x80000;
    info.numberid = 11;
    info.areaid = 12;
    std::strcpy(info.link, "http://lobby.test/ad");
    Send(20009, Body(Serialize20009, info));
    ASSERT_TRUE(PumpUntil([&] { return !m_dialog->Title().empty() && m_dialog->Title() != "Hall"; }, kWaitMs));
    EXPECT_EQ(m_dialog->Title(), "Hall Room 第5桌 (旁观中)");
    EXPECT_EQ(g_my.numberid, 11);
    EXPECT_EQ(m_panels.record.advertLink, "http://lobby.test/ad");
    // With an empty link from the lobby the panel falls back to the link given in resource.advert1
    // of the configuration.
    info.link[0] = '\0';
    Send(20009, Body(Serialize20009, info));
    EXPECT_TRUE(PumpUntil([&] { return m_panels.record.advertLink == "http://ads.test/table"; }, kWaitMs))
        << "the game's own page when the lobby names none";
}

// A quip's line and a quip sent are cut after whole characters: 127 bytes for the line (a
// 20-byte nickname and ": " leave an odd 105 for the text), 400 for the text sent.
TEST_F(TableWindowTest, QuipsAreCutAfterWholeCharacters)
{
    Open(2);
    std::string chinese;
    for (int i = 0; i < 200; ++i)
        chinese += "中";
    ChatRecord record{};
    record.matchid = 7;
    record.channel = 32;
    std::memcpy(record.context, chinese.data(), chinese.size());
    std::strcpy(record.nickname, "abcdefghijklmnopqrst");
    Send(18003, Body(Serialize18003, record));
    ASSERT_TRUE(PumpUntil([&] { return m_panels.record.chat.size() == 1; }, kWaitMs));
    // The counts rest on two bytes for a Chinese character. 127 less 20 for the name and 2 for the
    // colon and space leaves 105, which holds 52 characters in 104 bytes; the odd byte is dropped
    // rather than half a character shown.
    EXPECT_EQ(m_panels.record.chat[0].first, "abcdefghijklmnopqrst: " + chinese.substr(0, 104));

    // The single a in front shifts the characters to odd places: 401 bytes in all, and a cut at
    // 400 would split the last one. What goes out is the a and 199 characters, 399 bytes.
    m_folder.WriteFile("RECG/pun.ini", "pun = { punnum = 1, puntype = 'wav', pun1 = 'a' .. string.rep('中', 200) }\n");
    g_my.numberid = 11;
    PlayerListBatch list;
    list.count = 1;
    list.batchid = 1;
    list.totalbatch = 1;
    list.players[0].numberid = 11;
    list.players[0].base.sex = '1';
    m_dialog->OnPlayerList(list);
    m_dialog->SendMessage(WM_TABLE_QUIP, 4, 1);
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(18003, &frame));
    hallsim::BodyReader reader(frame.body);
    // Skips the four numbers before the text: the 7, the channel 32, and the player's numberid and
    // areaid.
    for (int i = 0; i < 4; ++i)
        reader.I32();
    EXPECT_EQ(reader.Text(), "a" + chinese.substr(0, 398));
}

TEST_F(TableWindowTest, APlayerListInBatchesReachesThePanelOnceAndFindsTheLocalPlayer)
{
    Open(2);
    m_folder.WriteFile("RECG/pun.ini",
                       "pun = { punnum = 3, puntype = 'wav', pun1 = 'one', pun2 = 'two', pun3 = 'three' }\n");
    g_my.numberid = 11;
    g_my.areaid = 12;
    auto batch = [&](int id, int total, int32_t numberid, const char* nickname) {
        PlayerListBatch list;
        list.count = 1;
        list.batchid = id;
        list.totalbatch = total;
        list.players[0].numberid = numberid;
        list.players[0].areaid = 12;
        std::strcpy(list.players[0].base.nickname, nickname);
        list.players[0].base.sex = '1';
        m_dialog->OnPlayerList(list);
    };
    batch(1, 3, 10, "ann");
    // A batch numbered 4 of 3 is logged and left out. It neither completes the list nor adds dan,
    // so the panel gets three players, and gets them once, when batch 3 arrives.
    batch(4, 3, 13, "dan");
    batch(2, 3, 11, "bob");
    EXPECT_EQ(m_panels.record.playerUpdates, 0);
    EXPECT_TRUE(m_lines.Contains("CMainDlg::OnPlayerList batchid = 4, totalbatch = 3, count = 1"));
    batch(3, 3, 12, "cid");
    EXPECT_EQ(m_panels.record.playerUpdates, 1);
    EXPECT_EQ(m_panels.record.players.size(), 3u);
    // The local player is found by numberid 11 and areaid 12, as set in g_my above, and the
    // nickname is taken from the list.
    EXPECT_STREQ(g_my.base.nickname, "bob");
    EXPECT_EQ(m_panels.record.chatButtons, (std::map<int, bool>{{1000, true}, {1001, true}}));
    EXPECT_EQ(m_dialog->Quips(), (std::map<int32_t, std::string>{{1, "one"}, {2, "two"}, {3, "three"}}));

    // A quip goes out as channel 32 with its voice: game, sex, number and the list's extension.
    m_dialog->SendMessage(WM_TABLE_QUIP, 4, 3);
    hallsim::Frame frame;
    ASSERT_TRUE(WaitFrame(18003, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 7);
    EXPECT_EQ(reader.I32(), 32);
    EXPECT_EQ(reader.I32(), 11);
    EXPECT_EQ(reader.I32(), 12);
    EXPECT_EQ(reader.Text(), "three");
    EXPECT_EQ(reader.Text(), "bob");
    EXPECT_EQ(reader.I32(), 0);
    EXPECT_EQ(reader.Text(), "RECG/sound/pun1/3.wav");
}

TEST_F(TableWindowTest, GameTipsOfTheConfigurationAreShownAtStart)
{
    Open(2, "resource.gametip = { tip3 = 'tip three' }\n");
    EXPECT_EQ(m_panels.record.chat, (std::vector<std::pair<std::string, COLORREF>>{{"tip three", RGB(250, 84, 23)}}));
    const std::string log = m_folder.ReadFile("RECG/config.ini.log");
    int missing = 0;
    // Each tip that is not configured leaves its own line in the log. Ten are looked up and tip3
    // is there, so nine lines remain.
    for (size_t at = log.find("section = resource.gametip.tip"); at != std::string::npos;
         at = log.find("section = resource.gametip.tip", at + 1))
        ++missing;
    EXPECT_EQ(missing, 9);
}

TEST_F(TableWindowTest, APropsTipShowsItsWellFormedEntries)
{
    Open(2);
    const RECT at{100, 100, 300, 200};
    // Entries are parted by $ and their fields by #. Sword is complete: 1,2,30,40 is a place and a
    // size, so the rectangle ends at 31 and 42. The second entry has no font field and is dropped.
    // Shield has all five fields but an unreadable rectangle and a colour of two numbers, so it is
    // kept with an empty rectangle and colour 0.
    const char* description =
        "Sword#1,2,30,40#CENTER#255,0,0#SimSun,12,1$bad#1,2,3,4#LEFT#1,2,3$Shield#x#RIGHT#1,2#SimSun,12,0";
    m_dialog->SendMessage(WM_TABLE_PROP_TIP, reinterpret_cast<WPARAM>(description), reinterpret_cast<LPARAM>(&at));
    EXPECT_EQ(m_panels.record.tipMode, 2);
    ASSERT_EQ(m_panels.record.tipItems.size(), 2u);
    EXPECT_EQ(m_panels.record.tipItems[0].text, "Sword");
    EXPECT_EQ(m_panels.record.tipItems[0].rect, CRect(1, 2, 31, 42));
    // DT_CENTER (1) together with DT_WORDBREAK (16); RIGHT gives 2 and 16, the 18 below.
    EXPECT_EQ(m_panels.record.tipItems[0].format, 17u);
    EXPECT_EQ(m_panels.record.tipItems[0].colour, RGB(255, 0, 0));
    EXPECT_EQ(m_panels.record.tipItems[1].rect, CRect());
    EXPECT_EQ(m_panels.record.tipItems[1].format, 18u);
    EXPECT_EQ(m_panels.record.tipItems[1].colour, 0u);
    // The pointer leaves: the tip goes after 500 ms.
    m_dialog->SendMessage(WM_TABLE_LEAVE_TIP);
    m_dialog->SendMessage(WM_TIMER, kTipTimer);
    EXPECT_TRUE(m_panels.record.tipItems.empty());
}

TEST_F(TableWindowTest, MatchFiguresAndTheAwardReachTheirPanels)
{
    Open(0);
    MatchParams figures{};
    figures.kind = 0;
    figures.value2 = 3;
    figures.value3 = 10;
    Send(18110, Body(Serialize18110, figures));
    figures.kind = 1;
    figures.value2 = 0;
    Send(18110, Body(Serialize18110, figures));
    // The frames are handled in the order sent, so once the second figure shows, the first is
    // there too. Kind 0 gives 3/10 from its two values; kind 1 with a value of 0 names the
    // champion.
    ASSERT_TRUE(PumpUntil([&] { return m_panels.record.advertTexts[4] == "冠军"; }, kWaitMs));
    EXPECT_EQ(m_panels.record.advertTexts[3], "3/10");
    MatchBonus bonus{};
    bonus.count = 2;
    std::strcpy(bonus.texts[0], "first prize");
    std::strcpy(bonus.texts[1], "second prize");
    Send(18105, Body(Serialize18105, bonus));
    ASSERT_TRUE(WaitCall("OnNotify 6 null 0"));
    EXPECT_EQ(m_panels.record.awardLines, (std::vector<std::string>{"first prize", "second prize"}));
    // The award panel already has its lines but stays hidden until its timer fires, which the test
    // brings about by hand below.
    EXPECT_FALSE(m_panels.record.award->IsWindowVisible());
    m_dialog->SendMessage(WM_TIMER, kAwardTimer);
    EXPECT_TRUE(m_panels.record.award->IsWindowVisible());
}

TEST_F(TableWindowTest, ChangedSettingsAreToldToTheModuleInTheirOrder)
{
    Open(2);
    m_panels.record.ticked["sound"] = false;
    m_panels.record.ticked["music"] = true;
    m_panels.record.ticked["allowkibitzer"] = false;
    m_dialog->SendMessage(WM_TABLE_SETTINGS, 1000);
    m_dialog->SendMessage(WM_TABLE_SETTINGS, 999);
    const auto calls = Calls();
    ASSERT_GE(calls.size(), 3u);
    // The last three calls pair a number with the tick of its option: 8 for sound (off), 16 for
    // music (on), 1 for allowkibitzer (off).
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"OnNotify 8 0 0", "OnNotify 16 1 0", "OnNotify 1 0 0"}));
    m_dialog->SendMessage(WM_TABLE_SYSTEM_SPEECH, 7);
    EXPECT_EQ(ChatStarting("系统发言"), std::vector<std::string>{"系统发言：:\\007"});
    EXPECT_EQ(m_panels.record.ChatTexts().back(), "我要上春晚！！！");
}

TEST_F(TableWindowTest, TheSettingsDialogStoresItsOptionsAndTheModuleHearsThem)
{
    // The real panels are needed here, as the fake ones have no CSetDlg for the cast below. It has
    // to happen before Open, which hands the factory over.
    m_factory = &DefaultTablePanels();
    // Picture names are appended to the skin folder "RECG//skin" as they stand.
    WriteBmp24(m_folder.WriteFile("RECG/skincheck.bmp", ""), 20, 10, std::vector<uint32_t>(20 * 10, 0x00FFFFFF));
    Open(2,
         "resource.set.chance = 'check.bmp'\n"
         "resource.set.text = \"sound#s#40,10,50,20#LEFT#0,0,0#a,12,0'music#m#40,40,50,20#LEFT#0,0,0#a,12,0'"
         "allowkibitzer#k#40,70,50,20#LEFT#0,0,0#a,12,0\"\n");
    auto* settings = dynamic_cast<CSetDlg*>(m_dialog->SettingsDlg());
    ASSERT_NE(settings, nullptr);
    const std::string stored = m_folder.ReadFile("RECG/moduleset.ini");
    // Calls made while the window opened are counted first, so the comparison at the end sees just
    // those made since. It would also show a call caused by the cancelled click.
    const size_t before = Calls().size();
    // Escape after a click leaves the file and tells nobody.
    settings->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 15));
    settings->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(m_folder.ReadFile("RECG/moduleset.ini"), stored);
    // Enter after a click on music's check box stores it and tells the module.
    settings->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 45));
    settings->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(m_folder.ReadFile("RECG/moduleset.ini"), "[config]\nsound=1\nmusic=0\nallowkibitzer=1\n");
    const auto calls = Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
              (std::vector<std::string>{"OnNotify 8 1 0", "OnNotify 16 0 0", "OnNotify 1 1 0"}));
}

}  // namespace
