// The real room window of the real main window against the test hall: a room entered through its
// game server's answer, its tables, players and seats, the lost link, the loudspeaker through the
// sensitive-word module, and the lottery result.
#include "tools/testkit/ServerEventsFixture.h"

#include <sys/stat.h>

#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <optional>

#include "controls/BarButton.h"
#include "controls/ButtonBarImpl.h"
#include "controls/PageCtrl.h"
#include "controls/PlayerListCtrlEx.h"
#include "common/protocol/PlayerRecords.h"
#include "controls/MessageDlg.h"
#include "lobby/rooms/dialogs/DlgFindPlayer.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/page/TableOptionFile.h"
#include "platform/win/Clipboard.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "lobby/startup/SensitiveWordModule.h"
#include "platform/win/WinApp.h"

extern "C" {
#include <lua.h>
}

namespace {

constexpr int32_t kMatch = 55;
constexpr int32_t kArea = 7;
constexpr int32_t kSelf = 1234;

// The main window with its real window side; the game list holds the test's entries.
class RoomMainDlg : public CMainDlg {
public:
    using CMainDlg::ConnectGameServer;
    using CMainDlg::SelectRoom;
    std::vector<MatchItem*> entries;

protected:
    std::vector<MatchItem*> GameListEntries() override { return entries; }
    std::vector<MatchItem*> GameListMatchEntries() override { return MatchEntriesAmong(entries); }
    MatchItem* FindItemDataByMatchId(int32_t matchid) override { return FirstEntryOfMatch(entries, matchid); }
    bool OpenWebAddress(const std::string&) override { return true; }
    void ShowServiceDialog(int32_t, int32_t) override {}
    void Quit() override {}
};

class RoomWindowTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=0\n");
        RoomPlayer self;
        self.areaid = kArea;
        self.numberid = kSelf;
        std::strcpy(self.base.nickname, "me");
        std::strcpy(self.pwddigest, "0123456789abcdef0123456789abcdef");
        g_localPlayer.SetSelf(self);
        entry = std::make_shared<MatchItem>();
        entry->info.type = 4;
        entry->info.itemid = kMatch;
        entry->info.matchid = kMatch;
        std::strcpy(entry->info.name, "room");
        std::strcpy(entry->info.shortname, "Sample");
        std::strcpy(entry->info.shellmode, "2'1'1'0'1'1'3'3");
        std::strcpy(entry->info.targetserver, "10.1.1.1:7000");
        game.UseDefaultScripts();
        game.Script(18001, [](const hallsim::Frame& request) { return Lists(request); });
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        if (main && main->GetSafeHwnd())
            main->DestroyWindow();
        main.reset();
        FreeSensitiveWordModule();
        MainDlgTest::TearDown();
        g_localPlayer.SetSelf(RoomPlayer());
    }

    // The room's lists as the game server answers its requests: three tables, then three
    // players (the signed-in one among them) in two pages.
    static std::vector<hallsim::SimReply> Lists(const hallsim::Frame& request)
    {
        hallsim::BodyReader in(request.body);
        const int32_t matchid = in.I32();
        const int32_t requested = in.I32();
        std::vector<hallsim::SimReply> replies;
        if (requested == 18021) {
            hallsim::BodyWriter out;
            out.I32(matchid).I32(3).I32(0).I32(0);
            for (int32_t table = 1; table <= 3; ++table)
                out.I32(table).I32(0).Text("table" + std::to_string(table)).U8(table == 3 ? 1 : 0).I32(0).Text("");
            replies.push_back({18021, out.Data()});
        } else if (requested == 18022) {
            hallsim::BodyWriter first;
            first.I32(matchid).I32(1).I32(2).I32(2);
            WritePlayer(first, 11, kArea, 0, "", -1);
            WritePlayer(first, kSelf, kArea, 0, "", -1);
            hallsim::BodyWriter second;
            second.I32(matchid).I32(2).I32(2).I32(1);
            WritePlayer(second, 12, kArea, 0, "", -1);
            replies.push_back({18022, first.Data()});
            replies.push_back({18022, second.Data()});
        }
        return replies;
    }

    bool OpenMain()
    {
        main = std::make_unique<RoomMainDlg>();
        main->entries.push_back(entry.get());
        AfxSetMainWnd(main.get());
        // Hidden: nothing is painted, which the thread checker would make slow.
        return main->Create(CMainDlg::IDD, nullptr) && main->GetSafeHwnd() && main->IsInitialised();
    }
    CDlgPublicRoom* Room() { return main->GetRoomPage()->FindPublicRoom(kMatch); }
    // Connects through the relay; the game server's answer opens the room page, which asks for
    // the lists. True once every player reached the room.
    bool EnterRoom()
    {
        if (!main->ConnectGameServer("127.0.0.1", game.Port(), kLinkRelayed, entry.get()))
            return false;
        return PumpUntil([&] { return Room() && Room()->GetListRowCount() == 3; }, kEventWaitMs);
    }
    // A game message on the latest link, then a status of player 12 to be sure the first was
    // handled: the dispatcher delivers in order. Needs player 12 in the room.
    bool PushGame(int id, const std::vector<uint8_t>& body)
    {
        const int32_t marker = 1000 + ++markers;
        if (!game.Push(id, body) ||
            !game.Push(18070, hallsim::BodyWriter().I32(0).I32(kArea).I32(12).I32(0).I32(marker).Data()))
            return false;
        return PumpUntil(
            [&] {
                const RoomPlayer* player = Room() ? Room()->FindPlayer(12, kArea) : nullptr;
                return player && player->game.status == marker;
            },
            kEventWaitMs);
    }
    static std::vector<uint8_t> SeatChange(int32_t numberid, int32_t oldtableid, int32_t oldseat, int32_t tableid,
                                           int32_t seat, uint8_t tablelock)
    {
        return hallsim::BodyWriter()
            .I32(kMatch)
            .I32(numberid)
            .I32(kArea)
            .I32(oldtableid)
            .I32(oldseat)
            .U8(0)
            .I32(tableid)
            .I32(seat)
            .U8(tablelock)
            .Text("")
            .I32(-1)
            .I32(-1)
            .U8(0)
            .Data();
    }
    std::vector<int32_t> RowIds()
    {
        std::vector<int32_t> ids;
        for (const RoomPlayer& row : Room()->ListRows())
            ids.push_back(row.numberid);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::shared_ptr<MatchItem> entry;
    std::unique_ptr<RoomMainDlg> main;
    int32_t markers = 0;
};

TEST_F(RoomWindowTest, TheRoomTakesItsListsSeatsAndStatusesAndTheLostLinkLeavesIt)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenMain());
    ASSERT_TRUE(EnterRoom());
    CDlgPublicRoom* room = Room();
    EXPECT_EQ(room->GetEntry(), entry.get());
    EXPECT_EQ(entry.use_count(), 2);  // the room keeps its own share of the list's entry
    EXPECT_EQ(room->GetGameServer(), main->GetGameClient());
    ASSERT_EQ(room->Tables().size(), 3u);
    EXPECT_STREQ(room->Tables()[1].tableName, "table2");
    EXPECT_EQ(room->Tables()[2].locked, 1);
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{11, 12, kSelf}));
    EXPECT_EQ(room->PlayerMap().size(), 3u);
    // The page shows the room under its own tab.
    EXPECT_GE(main->GetPageCtrl()->FindPage(room), 1);

    // Another player sits down, then is seated (status 2): the map, the row and the seat agree.
    ASSERT_TRUE(PushGame(18030, SeatChange(11, -1, -1, 2, 1, 0)));
    ASSERT_NE(room->FindPlayer(11, kArea), nullptr);
    EXPECT_EQ(room->FindPlayer(11, kArea)->game.tableid, 2);
    EXPECT_EQ(room->FindPlayer(11, kArea)->game.seat, 1);
    ASSERT_TRUE(PushGame(18070, hallsim::BodyWriter().I32(0).I32(kArea).I32(11).I32(0).I32(2).Data()));
    EXPECT_EQ(room->FindPlayer(11, kArea)->game.status, 2);
    EXPECT_EQ(room->FindSeatPlayer(2, 1), room->FindPlayer(11, kArea));
    EXPECT_EQ(room->GetSeatState(2, 1), 0);  // not a member: nothing to do at another's seat
    EXPECT_EQ(room->GetSeatState(2, 0), 1);
    for (const RoomPlayer& row : room->ListRows()) {
        if (row.numberid == 11) {
            EXPECT_EQ(row.game.status, 2);
        }
    }

    // The signed-in player sits down: the local record follows, and the game client starts with
    // the room's command line as one argument.
    const std::string started = folder.Path() + "game/started.txt";
    folder.WriteFile("game/Parvio", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/started.txt\"\n");
    ASSERT_EQ(chmod((folder.Path() + "game/Parvio").c_str(), 0755), 0);
    ASSERT_TRUE(PushGame(18030, SeatChange(kSelf, -1, -1, 1, 0, 0)));
    EXPECT_EQ(g_localPlayer.GetSelf().game.tableid, 1);
    EXPECT_EQ(g_localPlayer.GetSelf().game.seat, 0);
    EXPECT_TRUE(room->HasGameProcess());
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(started); }, kEventWaitMs));
    PumpUntil([&] { return std::filesystem::file_size(started) > 0; }, kEventWaitMs);
    std::ifstream in(started);
    const std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arguments, "55'" + std::to_string(LocalListenPort) + "'2'1'1'0'1'1'3'3'Sample");

    // The link is lost: the room forgets its players; the relay refuses the later links, so the
    // third loss shows the box, and its answer leaves the room.
    game.SetRelayReason(5);
    const std::string lost = "与服务器断开连接,请检查您的网络或稍后重新登录!";
    for (int close = 1; close <= 3; ++close) {
        SCOPED_TRACE(close);
        ASSERT_TRUE(PumpUntil([&] { return game.LinkCount() == close && game.Latest()->CountOf(100) == 1; }));
        game.Latest()->Drop();
        if (close == 1) {
            ASSERT_TRUE(PumpUntil([&] { return room->PlayerMap().empty(); }, kEventWaitMs));
            EXPECT_EQ(room->GetListRowCount(), 0);
            EXPECT_EQ(g_localPlayer.GetSelf().game.status, 0);
            EXPECT_EQ(room->Tables()[2].locked, 0);
        }
    }
    ASSERT_TRUE(PumpUntil([&] { return main->GetMessageDlg()->GetText() == lost; }, kEventWaitMs));
    main->LeaveTargetRoom();
    ASSERT_TRUE(PumpUntil([&] { return Room() == nullptr; }, kEventWaitMs));
    EXPECT_FALSE(main->GetRoomPage()->HasRooms());
    EXPECT_EQ(entry.use_count(), 1);
}

// Onlooker counts come from the server: at the ends of their range they neither wrap nor
// overflow (which the undefined-behaviour sanitizer catches), and a room's list stays bounded.
TEST_F(RoomWindowTest, ServerCountsAndListsStayWithinBounds)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenMain());
    ASSERT_TRUE(EnterRoom());
    CDlgPublicRoom* room = Room();
    TableEntry tables[2]{};
    tables[0].tableid = 7;
    tables[0].lookerOnCount = INT32_MAX;
    tables[1].tableid = 8;
    tables[1].lookerOnCount = INT32_MAX;
    room->OnTableList(tables, 2);
    room->MovePlayer(kArea, 11, 7, 0, 0, 0);  // looks on at table 7
    EXPECT_EQ(room->Tables()[0].lookerOnCount, INT32_MAX);
    tables[0].lookerOnCount = INT32_MIN;
    room->OnTableList(tables, 2);
    room->MovePlayer(kArea, 11, 8, 0, 7, 0);  // leaves table 7 (the record's old table) for table 8
    EXPECT_EQ(room->Tables()[0].lookerOnCount, 0);
    EXPECT_EQ(room->Tables()[1].lookerOnCount, INT32_MAX);

    // Lists add to the players known, up to four times the room's size.
    entry->maxplayers = 2;
    std::vector<RoomPlayer> newcomers(20);
    for (size_t i = 0; i < newcomers.size(); ++i) {
        newcomers[i].numberid = 100 + static_cast<int32_t>(i);
        newcomers[i].areaid = kArea;
    }
    EXPECT_EQ(room->OnPlayerList(newcomers), 8);
    EXPECT_EQ(room->GetListRowCount(), 8);
}

TEST_F(RoomWindowTest, TheLoudspeakerLineIsMaskedByTheModuleAndSentByTheRoom)
{
    std::filesystem::copy_file(LEXGUARD_MODULE, folder.Path() + "liblexguard.so");
    folder.WriteFile("lexguard.txt", "坏话\n");
    ASSERT_TRUE(LoadSensitiveWordModule());
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenMain());
    ASSERT_TRUE(EnterRoom());

    // A nickname of 21 bytes is cut to the whole characters of its first 20.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { std::strcpy(self.base.nickname, "a一二三四五六七八九十"); });
    ChatRecord record{};
    record.matchid = kMatch;
    record.channel = 4;
    std::strcpy(record.context, "说坏话了");
    main->GetSpeakerSink()->OnSpeaker(&record, 0);
    hallsim::Frame frame;
    ASSERT_TRUE(game.WaitFor(18003, kEventWaitMs, &frame));
    hallsim::BodyReader in(frame.body);
    EXPECT_EQ(in.I32(), kMatch);
    EXPECT_EQ(in.I32(), 4);
    EXPECT_EQ(in.I32(), kSelf);
    EXPECT_EQ(in.I32(), kArea);
    EXPECT_EQ(in.Text(), "说****了");
    EXPECT_EQ(in.Text(), "a一二三四五六七八九");
}

TEST_F(RoomWindowTest, TheLotteryResultReachesItsScriptWithSevenValues)
{
    folder.WriteFile("XAR/Lottery/layout/callback/callback.lua",
                     "function OnResult(...) _G.lotteryResult = table.concat({...}, ',') end\n");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenMain());
    ASSERT_TRUE(EnterRoom());
    main->GetLotterySink()->GetLotteryInfo(kMatch);  // the draw the result answers
    ASSERT_TRUE(PushGame(6, hallsim::ResultBody(18093, 1, 2, 3, 4, 5, 6, "not passed")));
    lua_State* state = main->GetScriptCaller().State();
    lua_getglobal(state, "lotteryResult");
    EXPECT_STREQ(lua_tostring(state, -1), "18093,1,2,3,4,5,6");
    lua_pop(state, 1);
}

// The game server seats the signed-in player, whose game client is missing from the program folder:
// the box that says so comes after the seat change, so the link goes on while it shows.
TEST_F(RoomWindowTest, AGameClientThatCannotStartShowsItsBoxWithoutHoldingTheLink)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenMain());
    ASSERT_TRUE(EnterRoom());
    const int32_t marker = 4242;  // a status of player 12 sent while the box shows
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(u8"游戏客户端启动失败"));
    bool boxShown = false;
    bool markerInBox = false;
    std::optional<EventDeadline> shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->text().startsWith(text))
            return;
        if (!boxShown) {
            boxShown = true;
            shown.emplace(10000);
            game.Push(18070, hallsim::BodyWriter().I32(0).I32(kArea).I32(12).I32(0).I32(marker).Data());
        }
        const RoomPlayer* player = Room()->FindPlayer(12, kArea);
        markerInBox = player && player->game.status == marker;
        if (markerInBox || shown->Passed())
            box->button(QMessageBox::Ok)->click();
    });
    watcher.start(20);
    ASSERT_TRUE(game.Push(18030, SeatChange(kSelf, -1, -1, 1, 0, 0)));
    ASSERT_TRUE(PumpUntil([&] { return boxShown && !QApplication::activeModalWidget(); }, kEventWaitMs));
    EXPECT_TRUE(markerInBox) << "the link's next message was handled while the box showed";
    EXPECT_EQ(g_localPlayer.GetSelf().game.tableid, 1);
    EXPECT_FALSE(Room()->HasGameProcess());
}

// Keys pressed into the open menu (its deepest popup) once it shows; the menu must close by them.
void PressInMenu(std::vector<Qt::Key> keys)
{
    QTimer::singleShot(0, [keys]() mutable {
        ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        keys.push_back(Qt::Key_Escape);  // a choice that did not close the menu fails below, not hangs
        keys.push_back(Qt::Key_Escape);
        for (Qt::Key key : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            if (QWidget* popup = QApplication::activePopupWidget())
                QApplication::sendEvent(popup, &press);
            PumpFor(10);
        }
    });
}

std::string ClipboardText()
{
    std::string text;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE block = ::GetClipboardData(CF_TEXT))
            text = static_cast<const char*>(::GlobalLock(static_cast<HGLOBAL>(block)));
        ::CloseClipboard();
    }
    return text;
}

// A click on the room's button of the id in its title band.
void ClickTitleButton(CDlgPublicRoom* room, int id)
{
    CBarButton* button = static_cast<CButtonBar*>(room->GetButtonBar())->Find(id);
    ASSERT_NE(button, nullptr) << id;
    button->SendMessage(BM_CLICK);
}

class RoomMenuTest : public RoomWindowTest {
protected:
    // The room with its menu template and one flower of price 0, player 11 standing in it.
    CDlgPublicRoom* OpenRoom()
    {
        if (!game.Start() || !OpenMain() || !EnterRoom())
            return nullptr;
        hallsim::BodyWriter texts;
        texts.I32(0).Text("").Text("<1002>,<1007>,<1008>,<99>,<2>的权限：<601>").Text("");
        hallsim::BodyWriter gifts;
        gifts.I32(1).I32(3).Text("玫瑰").I32(1).I32(3).I32(0).Text("").I32(0).I32(0);
        if (!PushGame(18006, texts.Data()) || !PushGame(18011, gifts.Data()))
            return nullptr;
        return Room();
    }
    // Opens the menu on player 11 from the player list and presses the keys in it.
    void Choose(CDlgPublicRoom* room, std::vector<Qt::Key> keys)
    {
        PressInMenu(std::move(keys));
        room->OnPlayerClick(room->FindPlayer(11, kArea), 5, 5, 2);
        PumpFor(50);  // the command is posted to the room
    }
};

TEST_F(RoomMenuTest, MenuCommandsCopyTheirTextsAndSendTheirRequests)
{
    CDlgPublicRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    std::strcpy(room->FindPlayer(11, kArea)->base.nickname, "对手");
    Choose(room, {Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(ClipboardText(), "11");
    Choose(room, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(ClipboardText(), "对手");

    // The flowers' submenu comes after the gray whisper item; its one gift goes to the server.
    Choose(room, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return});
    hallsim::Frame gift;
    ASSERT_TRUE(game.WaitFor(18096, kEventWaitMs, &gift));
    EXPECT_EQ(gift.body, hallsim::BodyWriter().I32(kArea).I32(kSelf).I32(kArea).I32(11).I32(3).Data());
    // Follow, then shun: relations 1 and 2.
    // From the end: the membership line, then (past the separator) shun and follow.
    Choose(room, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return});
    Choose(room, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return});
    hallsim::Frame follow, shun;
    ASSERT_TRUE(game.WaitFor(18007, kEventWaitMs, &follow));
    ASSERT_TRUE(game.WaitFor(18007, kEventWaitMs, &shun, 1));
    EXPECT_EQ(follow.body, hallsim::BodyWriter().I32(kArea).I32(kSelf).I32(kArea).I32(11).I32(1).Data());
    EXPECT_EQ(shun.body, hallsim::BodyWriter().I32(kArea).I32(kSelf).I32(kArea).I32(11).I32(2).Data());
}

TEST_F(RoomMenuTest, TheTableOptionsComeFromTheFileAndGoBackOnlyWhenChanged)
{
    TableOption stored = TableOptionFile::Default();
    stored.limitMinCoin = 1;
    stored.minCoin = 300;
    std::filesystem::create_directories(folder.Path() + "game/Sample");
    ASSERT_TRUE(TableOptionFile::Save(TableOptionFile::PathOf(folder.Path(), "Sample", kArea, kSelf), stored));
    CDlgPublicRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(MatchInfoEquals(room->GetPlayerOptions(), stored));
    hallsim::Frame first;
    ASSERT_TRUE(game.WaitFor(18071, kEventWaitMs, &first));
    TableOptionRecord sent{};
    CBinaryStream stream;
    stream.Attach(first.body.data(), first.body.size());
    Deserialize18071(stream, sent);
    EXPECT_EQ(sent.matchid, kMatch);
    EXPECT_EQ(sent.option.minCoin, 300);

    const std::string path = TableOptionFile::PathOf(folder.Path(), "Sample", kArea, kSelf);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ClickTitleButton(room, CDlgPublicRoom::kRoomOptionButton);
    CDlgRoomOption* options = room->GetRoomOption();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsWindowVisible());
    options->SendMessage(WM_COMMAND, IDOK);  // unchanged
    PumpFor(100);
    EXPECT_FALSE(game.WaitFor(18071, 200, nullptr, 1)) << "nothing is sent";
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "nor written";

    ClickTitleButton(room, CDlgPublicRoom::kRoomOptionButton);
    options->CheckDlgButton(CDlgRoomOption::kRefuseSameIp, BST_CHECKED);
    options->SendMessage(WM_COMMAND, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return room->GetPlayerOptions().refuseSameIp == 1; }));  // the post reached the room
    hallsim::Frame second;
    ASSERT_TRUE(game.WaitFor(18071, kEventWaitMs, &second, 1));
    EXPECT_EQ(TableOptionFile::Load(path).refuseSameIp, 1);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
}

TEST_F(RoomMenuTest, FindPlayerAndOwnTableAnswerInTheRoom)
{
    CDlgPublicRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    ClickTitleButton(room, CDlgPublicRoom::kOwnTableButton);
    EXPECT_EQ(room->GetMessageDlg()->GetText(), "您没有坐在桌子上");
    EXPECT_EQ(room->GetRoomCtrl().GetCurSel(), -1) << "no table is selected";
    // A table number no table has (the lowest int32 from a server) selects none either.
    RoomPlayer self = g_localPlayer.GetSelf();
    self.game.tableid = INT32_MIN;
    g_localPlayer.SetSelf(self);
    ClickTitleButton(room, CDlgPublicRoom::kOwnTableButton);
    EXPECT_EQ(room->GetRoomCtrl().GetCurSel(), -1);
    self.game.tableid = -1;
    g_localPlayer.SetSelf(self);

    ASSERT_TRUE(PushGame(18030, SeatChange(12, -1, -1, 2, 1, 0)));
    ClickTitleButton(room, CDlgPublicRoom::kFindPlayerButton);
    CDlgFindPlayer* box = room->GetFindPlayer();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    const std::string nickname = room->FindPlayer(12, kArea)->base.nickname;
    box->SetDlgItemText(CDlgFindPlayer::kNameEdit, "nobody");
    box->Find();
    EXPECT_EQ(box->GetStatus(), "房间中未找到该玩家");
    if (!nickname.empty()) {
        box->SetDlgItemText(CDlgFindPlayer::kNameEdit, nickname.c_str());
        box->Find();
        EXPECT_EQ(room->GetRoomCtrl().GetCurSel(), 1) << "table 2 is cell 1";
    }
}

// Another room entry of the game the player is playing brings back the player's room with the
// player's table selected (table 2 is cell 1); -1 leaves the table view as it is.
TEST_F(RoomMenuTest, SelectingTheRoomOfThePlayersGameSelectsTheirTable)
{
    CDlgPublicRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    main->SelectRoom(kMatch, 1);
    EXPECT_EQ(room->GetRoomCtrl().GetCurSel(), 1);
    main->SelectRoom(kMatch, -1);
    EXPECT_EQ(room->GetRoomCtrl().GetCurSel(), 1);
    main->SelectRoom(kMatch + 1, 0);  // no room of that matchid
    EXPECT_EQ(room->GetRoomCtrl().GetCurSel(), 1);
}

TEST_F(RoomMenuTest, TheBlessingAndFlowerButtonsAndTheProfileItemOpenTheRoomsDialogs)
{
    CDlgPublicRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    using Dialog = IPublicRoom::Dialog;
    EXPECT_EQ(room->GetDialogWindow(Dialog::Bless), nullptr) << "made on their first use";
    ClickTitleButton(room, CDlgPublicRoom::kBlessButton);
    ClickTitleButton(room, CDlgPublicRoom::kFlowerButton);
    Choose(room, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});  // the third fixed item
    for (Dialog dialog : {Dialog::Bless, Dialog::Flower, Dialog::PlayerInfo}) {
        const HWND window = room->GetDialogWindow(dialog);
        ASSERT_NE(window, nullptr) << static_cast<int>(dialog);
        EXPECT_TRUE(CWnd::FromHandle(window)->IsWindowVisible()) << static_cast<int>(dialog);
    }
    // The profile asks the game server for the player's signature.
    hallsim::Frame query;
    ASSERT_TRUE(game.WaitFor(25201, kEventWaitMs, &query));
    EXPECT_EQ(query.body, hallsim::BodyWriter().I32(kArea).I32(11).I32(1).Text("").Data());
    // A player below the game masters' level has no console items, so no console opens.
    EXPECT_EQ(room->GetDialogWindow(Dialog::Gm1), nullptr);
    EXPECT_EQ(room->GetDialogWindow(Dialog::Gm2), nullptr);
}

}  // namespace
