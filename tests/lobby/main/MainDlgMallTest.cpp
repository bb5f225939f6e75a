// The main window's mall, bag, stock, find-player, prop-dialog and loudspeaker handlers against stub package
// scripts that record every call, the shop list from the test hall's coin server, and the links that
// go on while such a script shows a box.
#include "tools/testkit/MainDlgFixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/PropTable.h"
#include "lobby/dialogs/DlgMe.h"
#include "common/protocol/RelayTarget.h"
#include "common/protocol/ResultInfo.h"
#include "common/protocol/RoomRecords.h"
#include "lobby/script/objects/BankObject.h"
#include "lobby/script/objects/LotteryObject.h"
#include "lobby/script/objects/MallObject.h"
#include "lobby/script/objects/ScriptObjects.h"
#include "lobby/script/objects/SpeakerObject.h"
#include "tests/support/TestClock.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

// A box a script shows: the kit's own in the skin's frame, or the system's where there is none.
bool IsScriptBox(const QWidget* widget)
{
    // Null is accepted: qobject_cast passes it through as null, and the second test checks the
    // pointer before asking for the name.
    return qobject_cast<const QMessageBox*>(widget) || (widget && widget->objectName() == "kitMessageBox");
}
// The script box open now, modal; null when none is.
QWidget* OpenScriptBox()
{
    QWidget* modal = QApplication::activeModalWidget();
    return IsScriptBox(modal) ? modal : nullptr;
}
// Presses the box's OK.
void PressOk(QWidget* box)
{
    // The system box is asked for its OK button by role; in the kit's box the first push button
    // found is taken as OK.
    if (auto* system = qobject_cast<QMessageBox*>(box))
        system->button(QMessageBox::Ok)->click();
    else if (auto* ok = box->findChild<QPushButton*>())
        ok->click();
}

using hallsim::BodyWriter;

// A UTF-8 literal as bytes: plain literals of this tree are GBK, scripts record UTF-8.
std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// Every function a package script of these handlers has, recording its name and arguments.
const char kRecorder[] = "local function show(v)\n"
                         "  if type(v) ~= 'table' then return tostring(v) end\n"
                         "  local keys = {}\n"
                         "  for k in pairs(v) do if type(k) == 'string' then keys[#keys + 1] = k end end\n"
                         "  table.sort(keys)\n"
                         "  local parts = {}\n"
                         "  for _, k in ipairs(keys) do parts[#parts + 1] = k .. '=' .. show(v[k]) end\n"
                         "  for i, item in ipairs(v) do parts[#parts + 1] = show(item) end\n"
                         "  return '{' .. table.concat(parts, ' ') .. '}'\n"
                         "end\n"
                         "local function record(name, ...)\n"
                         "  local parts = {name}\n"
                         "  for i = 1, select('#', ...) do parts[#parts + 1] = show((select(i, ...))) end\n"
                         "  _G.calls = (_G.calls or '') .. table.concat(parts, ' ') .. ';'\n"
                         "end\n";

const char* const kMallFunctions[] = {
    "AddPropInfo",   "UpdateMyItemInfo", "UpdatePropStock", "UpdateSingleMallPropInfo", "UpdateSingleBagPropInfo",
    "ShowMessageDlg"};
const char* const kRoomFunctions[] = {"PlayerStatus", "ShowUsePropDlg", "ShowFindPlayerDlg"};

// Builds a script in which each named function passes its arguments to record. The helpers are Lua
// locals, so every script carries its own copy, but all of them append to the global calls, which
// keeps calls from different scripts in the order they happened. Tables print their string keys
// sorted, then their array items, so the expected texts do not depend on Lua's table order.
std::string StubScript(std::initializer_list<const char*> functions)
{
    std::string text = kRecorder;
    for (const char* name : functions)
        text += std::string("function ") + name + "(...) record('" + name + "', ...) end\n";
    return text;
}

// Items differ only in id, order and a name made from the id, such as p12 for item 12; everything
// else is zero. Area 7 matches the key the tests store them under.
PropInfo MakeItem(int32_t itemid, int32_t order)
{
    PropInfo item;
    std::memset(&item, 0, sizeof item);
    item.itemid = itemid;
    item.propareaid = 7;
    item.order = order;
    std::snprintf(item.name, sizeof item.name, "p%d", itemid);
    return item;
}

// The number and area are those of the player set by the fixture, and they reappear in the bag's
// log lines.
BagProp MakeBag(int32_t propid, int32_t order, int32_t amount)
{
    BagProp item = {};
    item.numberid = 90001;
    item.areaid = 7;
    item.propid = propid;
    item.propareaid = 7;
    item.order = order;
    item.amount = amount;
    return item;
}

// The main window with a game list of one parent and its rooms.
class MallMainDlg : public TestMainDlg {
public:
    using CMainDlg::FindDialogWindow;
    // The qualified name skips virtual dispatch, so an override in TestMainDlg does not run.
    void OpenUserCentre(int32_t page) { CMainDlg::ShowServiceDialog(142, page); }  // the real one

    // The entries belong to the test, which must keep them alive while the window may look them
    // up.
    std::map<int32_t, MatchItem*> parents;  // matchid to its parent entry
    std::vector<std::vector<int32_t>> lotteryResults;  // WM_USER+146: the seven int32

protected:
    // Message WM_USER+146 ends here and never reaches the base class. Its seven integers are
    // copied at once because the memory behind wParam belongs to the sender.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 146) {
            const auto* values = reinterpret_cast<const int32_t*>(wParam);
            lotteryResults.emplace_back(values, values + 7);
            return 0;
        }
        return TestMainDlg::WindowProc(message, wParam, lParam);
    }
    // Replaces the search of the game list with the map; an id missing from it gives null, which
    // is how the find-player test reaches the error path.
    MatchItem* FindParentItemDataByMatchId(int32_t matchid) override
    {
        auto it = parents.find(matchid);
        return it == parents.end() ? nullptr : it->second;
    }
};

// Each test starts with an empty mall and bag, a known player and stub scripts on disk. Tests then
// change the stores or the scripts, open the window with OpenMall, drive it with Send and read
// what reached the scripts with Calls.
class MainDlgMallTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        g_mallprop.Clear();
        g_mybag.Clear();
        RoomPlayer self;
        self.areaid = 7;
        self.numberid = 90001;
        g_localPlayer.SetSelf(self);
        // The stubs must be on disk before the window loads its packages, which is why SetUp does
        // not open it. A test that wants other behaviour overwrites these files before calling
        // OpenMall.
        folder.WriteFile("XAR/NewLobby/layout/Mall/luacode/ShowMallDlg.lua",
                         StubScript({"AddPropInfo", "UpdateMyItemInfo", "UpdatePropStock", "UpdateSingleMallPropInfo",
                                     "UpdateSingleBagPropInfo", "ShowMessageDlg"}));
        folder.WriteFile("XAR/NewLobby/layout/Room/luacode/Callback.lua",
                         StubScript({"PlayerStatus", "ShowUsePropDlg", "ShowFindPlayerDlg"}));
        folder.WriteFile("XAR/NewLobby/layout/Speaker/Speaker.xml.lua", StubScript({"ShowSpeakerDlg"}));
    }
    void TearDown() override
    {
        // The mall and bag stores are global, so they are emptied here as well and nothing leaks
        // into other tests of the process.
        g_mallprop.Clear();
        g_mybag.Clear();
        g_localPlayer.SetSelf(RoomPlayer());
        MainDlgTest::TearDown();
    }
    // A test's clock goes after the log's thread, which reads it for every line.
    std::optional<TestClock> clock;

    bool OpenMall()
    {
        auto window = std::make_unique<MallMainDlg>();
        // The typed pointer is taken before ownership moves into dlg; both then refer to the same
        // window.
        mall = window.get();
        dlg = std::move(window);
        return dlg->Create(CMainDlg::IDD, nullptr) && dlg->GetSafeHwnd() && dlg->IsInitialised();
    }
    // What the stub scripts recorded, leaving nothing behind.
    std::string Calls()
    {
        // Reads the global calls and clears it, so each use returns only what was recorded since
        // the last one, and an empty string when no function ran. Code that waits for a call has
        // to add up the results itself.
        XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
        XL_LRT_RUNTIME_HANDLE runtime = XLLRT_GetRuntime(env, nullptr);
        lua_State* state = XLLRT_GetLuaState(runtime);
        lua_getglobal(state, "calls");
        const char* text = lua_tostring(state, -1);
        // The text belongs to Lua and may be collected once it is off the stack, so it is copied
        // before the pop.
        std::string calls = text ? text : "";
        lua_pop(state, 1);
        lua_pushnil(state);
        lua_setglobal(state, "calls");
        // Both handles obtained above are given back, the runtime before its environment.
        XLLRT_ReleaseRunTime(runtime);
        XLLRT_ReleaseEnv(env);
        return calls;
    }
    // SendMessage returns after the handler has run, so the script calls it makes directly can be
    // read straight away.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return dlg->SendMessage(message, wParam, lParam);
    }

    // Does not own the window; dlg does. It gives access to the members that only MallMainDlg has.
    MallMainDlg* mall = nullptr;
};

TEST_F(MainDlgMallTest, TheScriptObjectsGetTheWindowsInterfacesAfterThePackagesLoadAndLoseThemWithIt)
{
    ASSERT_TRUE(OpenMall());
    EXPECT_EQ(CMallApp::GetInstance()->GetSink(), dlg->GetMallSink());
    EXPECT_EQ(CBankApp::GetInstance()->GetSink(), dlg->GetBankSink());
    EXPECT_EQ(CLotteryApp::GetInstance()->GetSink(), dlg->GetLotterySink());
    EXPECT_EQ(CSpeakerApp::GetInstance()->GetSink(), dlg->GetSpeakerSink());
    // Only the window goes here, the C++ object stays. The script objects are reached through
    // GetInstance and do not go with the window, so they have to drop their pointers to its
    // interfaces.
    dlg->DestroyWindow();
    EXPECT_EQ(CSpeakerApp::GetInstance()->GetSink(), nullptr);
    EXPECT_EQ(CMallApp::GetInstance()->GetSink(), nullptr);
    EXPECT_EQ(CBankApp::GetInstance()->GetSink(), nullptr);
    EXPECT_EQ(CLotteryApp::GetInstance()->GetSink(), nullptr);
}

// Ids 11, 12 and 13 carry orders 3, 1 and 2, so the script must see 12, 13, 11; sorting by id
// would give another sequence.
TEST_F(MainDlgMallTest, TheMallReachesTheScriptSortedByOrderWithTipTextsCutAt121Bytes)
{
    ASSERT_TRUE(OpenMall());
    PropInfo tipped = MakeItem(11, 3);
    // Fills 200 bytes and leaves the rest zero, so the text is still terminated and is longer than
    // the 121 bytes that pass.
    std::memset(tipped.tiptext, 't', 200);
    g_mallprop.Put(MakePropKey(11, 7), tipped);
    g_mallprop.Put(MakePropKey(12, 7), MakeItem(12, 1));
    g_mallprop.Put(MakePropKey(13, 7), MakeItem(13, 2));
    EXPECT_EQ(Send(WM_USER + 132), 0);
    const std::string calls = Calls();
    const std::string tip(121, 't');
    EXPECT_NE(calls.find("AddPropInfo {{action=0 desc= discount=0 extradesc= gaindesc= itemid=12 name=p12 order=1 "
                         "picid=0 price=0 pricetype=0 propareaid=7 status=0 stock=0 tiptext= type=0 unpack=0} "),
              std::string::npos)
        << calls;
    const size_t first = calls.find("order=1");
    const size_t second = calls.find("order=2");
    const size_t third = calls.find("order=3");
    EXPECT_TRUE(first < second && second < third) << calls;
    // The space after the text proves that it ends at 121 bytes, and the next check that no 122nd
    // byte follows.
    EXPECT_NE(calls.find("tiptext=" + tip + " "), std::string::npos);
    EXPECT_EQ(calls.find("tiptext=" + tip + "t"), std::string::npos);

    // An empty mall still calls the script, with an empty table, rather than skipping the call.
    g_mallprop.Clear();
    Send(WM_USER + 132);
    EXPECT_EQ(Calls(), "AddPropInfo {};");
}

TEST_F(MainDlgMallTest, TheBagGoesSortedWithItsLogLinesInOrder)
{
    ASSERT_TRUE(OpenMall());
    // Stored in the opposite sequence to their order fields: 1004 has order 1 and must come out
    // before 1001 with order 2.
    g_mybag.Put(MakePropKey(1001, 7), MakeBag(1001, 2, 5));
    g_mybag.Put(MakePropKey(1004, 7), MakeBag(1004, 1, 1));
    lines.Clear();
    EXPECT_EQ(Send(WM_USER + 134), 0);
    EXPECT_EQ(Calls(),
              "UpdateMyItemInfo {{action=0 amount=1 deadline=0 propareaid=7 propid=1004} "
              "{action=0 amount=5 deadline=0 propareaid=7 propid=1001}};");
    std::vector<std::string> bagLines;
    // The searched marker is 21 bytes long and two more separate it from the message, so the text
    // starts 23 bytes on.
    for (const std::string& line : lines.Take())
        if (line.find("CMainDlg::OnMallBag()") != std::string::npos)
            bagLines.push_back(line.substr(line.find("CMainDlg::OnMallBag()") + 23));
    const std::vector<std::string> expected = {
        "更新背包信息 begin",
        "更新背包信息 1",
        "更新背包信息 2 vectbagprop.size() = 2",
        "更新背包信息 3",
        "更新背包信息 4",
        "更新背包信息 5",
        "更新背包信息 6",
        "背包道具信息 numberid=90001, areaid=7, propid=1004, propareaid=7, order=1, amount=1, propseqid=0, "
        "givetimes=0, action=0, deadline=0",
        "压入index成功",
        "压入propid成功",
        "压入propareaid成功",
        "压入action成功",
        "压入amount成功",
        "压入deadline成功",
        "压入单个背包道具完成",
    };
    // The 15 expected lines cover the opening and the first item. At least ten more must follow
    // for the second item and the closing, and those are checked loosely because of folding.
    ASSERT_GE(bagLines.size(), expected.size() + 10);
    EXPECT_EQ(std::vector<std::string>(bagLines.begin(), bagLines.begin() + expected.size()), expected);
    // The log folds a second's repeats into a count said before the next second's lines, so the
    // second item's repeated lines may come back after the closing lines: only those may.
    const auto done = std::find(bagLines.begin(), bagLines.end(), "更新背包信息成功!");
    const auto end = std::find(bagLines.begin(), bagLines.end(), "更新背包信息 end");
    ASSERT_TRUE(done < end && end != bagLines.end());
    // After the success line, anything but the end line must repeat a line already seen before it;
    // a new text there means the handler logged out of sequence.
    for (auto later = done + 1; later != bagLines.end(); ++later) {
        if (later != end) {
            EXPECT_NE(std::find(bagLines.begin(), done, *later), done) << *later;
        }
    }
}

// Prop 21 and bag prop 1001 exist, while 22 and 1002 do not. A missing one answers 1, writes an
// error line and calls no script.
TEST_F(MainDlgMallTest, SingleItemsAndStockReachTheirFunctionsAndUnknownItemsAnswerOne)
{
    ASSERT_TRUE(OpenMall());
    g_mallprop.Put(MakePropKey(21, 7), MakeItem(21, 1));
    g_mybag.Put(MakePropKey(1001, 7), MakeBag(1001, 1, 9));
    EXPECT_EQ(Send(WM_USER + 148, 21, 7), 0);
    EXPECT_EQ(Send(WM_USER + 149, 1001, 7), 0);
    EXPECT_EQ(Send(WM_USER + 148, 22, 7), 1);
    EXPECT_EQ(Send(WM_USER + 149, 1002, 7), 1);
    StockList stock = {};
    stock.count = 2;
    // An entry holds the prop id, its area, the stock and the status in that order. The second
    // entry sets only its id, so the script gets zeros for the other three.
    stock.entries[0][0] = 21;
    stock.entries[0][1] = 7;
    stock.entries[0][2] = 50;  // stock
    stock.entries[0][3] = 1;  // status
    stock.entries[1][0] = 22;
    EXPECT_EQ(Send(WM_USER + 136, 0, reinterpret_cast<LPARAM>(&stock)), 0);
    // A null list is accepted with the same answer, 0.
    EXPECT_EQ(Send(WM_USER + 136, 0, 0), 0);
    const std::string calls = Calls();
    EXPECT_NE(calls.find("UpdateSingleMallPropInfo {action=0"), std::string::npos) << calls;
    EXPECT_NE(calls.find("itemid=21 name=p21"), std::string::npos) << calls;
    EXPECT_NE(calls.find("UpdateSingleBagPropInfo {action=0 amount=9 deadline=0 propareaid=7 propid=1001};"),
              std::string::npos);
    EXPECT_NE(calls.find("UpdatePropStock {{propareaid=7 propid=21 status=1 stock=50} "
                         "{propareaid=0 propid=22 status=0 stock=0}};"),
              std::string::npos)
        << calls;
    EXPECT_TRUE(
        lines.Contains("[ERROR] CMainDlg::OnSingleItemInfo 更新单个道具， 找不到该道具 propid = 22, propareaid = 7"));
    EXPECT_TRUE(lines.Contains(
        "[ERROR] CMainDlg::OnUpdateSingleBagProp 更新单个背包道具， 找不到该道具 propid = 1002, propareaid = 7"));
}

// The answer tells where a result went: 1 when the window handled it itself, 0 when it went to the
// mall's script or was ignored. Calls is checked after each step to show that no result goes both
// ways.
TEST_F(MainDlgMallTest, CoinResultsGoToTheRenameBoxTheLotteryOrTheMallsMessage)
{
    ASSERT_TRUE(OpenMall());
    const WPARAM sender = 1;  // the coin client, only tested against null
    ResultInfo rename = {};
    rename.pid = 25060;
    rename.ext4 = 3;
    EXPECT_EQ(Send(WM_USER + 133, sender, reinterpret_cast<LPARAM>(&rename)), 1);
    EXPECT_EQ(dlg->GetMessageDlg()->GetText(), "游戏信息修改成功，扣除1个改名卡");
    EXPECT_EQ(Calls(), "");

    // The same pid as before, now with ext4 at 2 and a reason, goes to the script instead of the
    // message box, so the pid alone does not choose the path.
    rename.ext4 = 2;
    rename.reason = 5;
    rename.ext1 = 1;
    std::memset(rename.extstr, 'e', 200);
    EXPECT_EQ(Send(WM_USER + 133, sender, reinterpret_cast<LPARAM>(&rename)), 0);
    // The script gets the pid, the reason and ext1 first and the text last, cut at 121 bytes like
    // the mall's tip texts.
    EXPECT_EQ(Calls(), "ShowMessageDlg 25060 5 1 0 0 " + std::string(121, 'e') + ";");

    ResultInfo lottery = {};
    lottery.pid = 28217;
    lottery.ext1 = 3;
    lottery.ext5 = 8;
    EXPECT_EQ(Send(WM_USER + 133, sender, reinterpret_cast<LPARAM>(&lottery)), 1);
    // The seven integers start with the pid; ext1 of 3 lands in the third place and ext5 of 8 in
    // the last.
    EXPECT_EQ(mall->lotteryResults, (std::vector<std::vector<int32_t>>{{28217, 0, 3, 0, 0, 0, 8}}));
    EXPECT_EQ(Calls(), "");

    ResultInfo other = {};
    other.pid = 28208;
    std::strcpy(other.extstr, "购买成功");
    EXPECT_EQ(Send(WM_USER + 133, sender, reinterpret_cast<LPARAM>(&other)), 0);
    // The record holds the text in GBK and the script receives UTF-8, so this also checks the
    // conversion.
    EXPECT_EQ(Calls(), U8(u8"ShowMessageDlg 28208 0 0 0 0 购买成功;"));
    // Without a sender or without a record the message is ignored: it answers 0 and no script
    // runs.
    EXPECT_EQ(Send(WM_USER + 133, 0, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(Send(WM_USER + 133, sender, 0), 0);
    EXPECT_EQ(Calls(), "");
}

// A mall result while the user centre's first page waits for its answer: the page's button takes
// clicks again, and the page shows nothing of its own.
TEST_F(MainDlgMallTest, AMallResultLetsTheWaitingGameInfoPageSubmitAgain)
{
    ASSERT_TRUE(OpenMall());
    mall->OpenUserCentre(CDlgMePage1::IDD);
    auto* page = static_cast<CDlgMePage1*>(CWnd::FromHandle(mall->FindDialogWindow(MainDialog::MePage1)));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsWindowVisible());
    CWnd* submit = page->GetDlgItem(CDlgMePage1::kSubmitButton);
    ASSERT_NE(submit, nullptr);
    // Puts the page in the state it has after a submit, when the button stays disabled until an
    // answer comes.
    page->GetButtonBar()->EnableButton(CDlgMePage1::kSubmitButton, FALSE);  // sent, waiting

    ResultInfo bought = {};
    bought.pid = 28208;
    EXPECT_EQ(Send(WM_USER + 133, 1, reinterpret_cast<LPARAM>(&bought)), 0);
    EXPECT_TRUE(submit->IsWindowEnabled());
    CMessageDlg* box = static_cast<CTabbedSkinDialog*>(page->GetParent())->GetMessageDlg();
    // The page may have no message box at all, which passes too. The text after the check is read
    // only when it fails, and then the box cannot be null.
    EXPECT_FALSE(box && box->IsWindowVisible()) << box->GetText();
    EXPECT_EQ(Calls(), "ShowMessageDlg 28208 0 0 0 0 ;");
}

TEST_F(MainDlgMallTest, FindPlayerPositionsAndStatusTexts)
{
    ASSERT_TRUE(OpenMall());
    auto parent = MakeEntry(0, 500, "斗地主");
    auto room = MakeEntry(3, 501, "新手房");
    // The window gets raw pointers; the two entries stay owned by this test. Room 501 is given a
    // parent and 502 none, so the last case fails its lookup.
    mall->entries = {parent.get(), room.get()};
    mall->parents[501] = parent.get();
    struct Case {
        int32_t matchid, tableid, seat, status;
        const char8_t* expected;
    };
    // A value of -1 leaves its part out of the position. The table number is shown as it is, but
    // seats count from 0 and are shown from 1, so seat 2 reads as 3号位. Status 16 has no text of
    // its own and reads as 未知. The last case expects no call.
    const Case cases[] = {
        {0, -1, -1, 1, u8"PlayerStatus 80808 不在任何房间 空闲;"},
        {501, -1, -1, 2, u8"PlayerStatus 80808 斗地主 > 新手房 等待;"},
        {501, 3, -1, 4, u8"PlayerStatus 80808 斗地主 > 新手房 > 第3桌 准备;"},
        {501, 3, 0, 16, u8"PlayerStatus 80808 斗地主 > 新手房 > 第3桌 > 1号位 未知;"},
        {501, 3, 2, 0x80000, u8"PlayerStatus 80808 斗地主 > 新手房 > 第3桌 > 3号位 旁观;"},
        {502, 1, 1, 8, u8""},
    };
    for (const Case& c : cases) {
        FindPlayerRecord record = {90001, 7, 80808, 0, c.matchid, c.tableid, c.seat, c.status, 0};
        EXPECT_EQ(Send(WM_USER + 119, 0, reinterpret_cast<LPARAM>(&record)), 0);
        EXPECT_EQ(Calls(), U8(c.expected)) << c.matchid << " " << c.tableid << " " << c.seat;
    }
    EXPECT_TRUE(
        lines.Contains("[ERROR] CMainDlg::OnFindPlayer(), 查找玩家所在房间父节点失败, areaid=7, numberid=90001, "
                       "matchid=502"));
    EXPECT_TRUE(lines.Contains(
        "[INFO ] CMainDlg::OnFindPlayer(), 查找玩家所在位置:斗地主 > 新手房 > 第3桌 > 1号位, 状态:未知"));
}

TEST_F(MainDlgMallTest, PropButtonsOpenTheirDialogsAndOthersDoNothing)
{
    ASSERT_TRUE(OpenMall());
    struct Case {
        int32_t command;
        LRESULT result;
        const char* expected;
    };
    // Commands 119 and 120 are translated to props 1003 and 1004, while 1010 and 1023 are passed
    // on under their own number. For 1014 and 1019 the handler answers 0 and opens nothing.
    const Case cases[] = {
        {119, 1, "ShowUsePropDlg 1003 40 501;"},
        {120, 1, "ShowFindPlayerDlg 1004 0 40 501;"},
        {1010, 1, "ShowUsePropDlg 1010 40 501;"},
        {1023, 1, "ShowUsePropDlg 1023 40 501;"},
        {1014, 0, ""},
        {1019, 0, ""},
    };
    for (const Case& c : cases) {
        int32_t record[4] = {c.command, 0, 40, 501};
        EXPECT_EQ(Send(WM_USER + 1191, reinterpret_cast<WPARAM>(record)), c.result) << c.command;
        EXPECT_EQ(Calls(), c.expected) << c.command;
    }
    // Looking up a card the player does not have must leave the bag empty, since a lookup that
    // inserts would make a prop appear in it.
    EXPECT_EQ(g_mybag.Size(), 0u) << "no entry was added for the find-player card";
    BagProp card = MakeBag(1004, 1, 1);
    // Area 9 differs from the 7 in the key and in the player, so the 9 in the call can only come
    // from the bag entry itself.
    card.propareaid = 9;
    g_mybag.Put(MakePropKey(1004, 7), card);
    int32_t record[4] = {120, 0, 40, 501};
    Send(WM_USER + 1191, reinterpret_cast<WPARAM>(record));
    EXPECT_EQ(Calls(), "ShowFindPlayerDlg 1004 9 40 501;");
}

// Kind 1 maps to prop 1001 and kind 2 to 1002; another kind still opens the dialog, with prop 0.
// The point passes through unchanged.
TEST_F(MainDlgMallTest, TheLoudspeakerDialogGetsTheCardOfItsKind)
{
    ASSERT_TRUE(OpenMall());
    for (auto [kind, prop] : {std::pair{1, 1001}, std::pair{2, 1002}, std::pair{3, 0}}) {
        int32_t request[4] = {0, kind, 40, 501};
        int32_t point[2] = {300, 200};
        EXPECT_EQ(Send(WM_USER + 135, reinterpret_cast<WPARAM>(request), reinterpret_cast<LPARAM>(point)), 0);
        EXPECT_EQ(Calls(), "ShowSpeakerDlg " + std::to_string(kind) + " 300 200 " + std::to_string(prop) + " 501;");
    }
}

TEST_F(MainDlgMallTest, ShowMallAsksTheCoinServerForTheMall)
{
    ASSERT_TRUE(OpenMall());
    // No coin server is started here, so only the answer and the log line are checked.
    EXPECT_EQ(Send(WM_USER + 137), 1);
    EXPECT_TRUE(lines.Contains("[INFO ] CMainDlg::OnShowMallDlg() MSGGETSHOP"));
}

// A shop batch of the coin server: serial numbers, then each item in its wire order.
std::vector<uint8_t> ShopBatchBody(int32_t serialid, int32_t serialcnt,
                                   std::initializer_list<std::pair<int, int>> items)
{
    // The header is the batch's serial number, the number of batches and the item count. Each item
    // must then write every field, including the zeros and empty texts, or the reader would take
    // the next item's bytes for this one's.
    BodyWriter body;
    body.I32(serialid).I32(serialcnt).I32(static_cast<int32_t>(items.size()));
    for (auto [itemid, order] : items) {
        body.I32(itemid).I32(7).I32(0).I32(order).I32(0).I32(0).I32(0).Text("p" + std::to_string(itemid)).Text("");
        body.I32(0).I32(0).I32(0).Text("").I32(0).Text("").I32(0).I32(0).Text("").Text("").I32(0).I32(0).Text("");
        body.I32(0);
    }
    return body.Data();
}

// Five items arrive in three batches and the script must be called once, with all of them sorted
// across the batches: orders 1 to 5 belong to 34, 32, 35, 33 and 31.
TEST_F(MainDlgMallTest, ShopBatchesFromTheCoinServerReachAddPropInfoOnceInOrder)
{
    coin.UseDefaultScripts();
    // The reply is set up before the role starts and the window opens, because the window connects
    // through the config and asks for the shop by itself.
    coin.Script(28103, [](const hallsim::Frame&) {
        return std::vector<hallsim::SimReply>{{28104, ShopBatchBody(1, 3, {{31, 5}, {32, 2}})},
                                              {28104, ShopBatchBody(2, 3, {{33, 4}})},
                                              {28104, ShopBatchBody(3, 3, {{34, 1}, {35, 3}})}};
    });
    ASSERT_TRUE(coin.Start());
    WriteConfig("", Local(coin));
    ASSERT_TRUE(OpenMall());
    std::string calls;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Calls clears what it returns, so the pieces are joined; otherwise a call seen in one
            // round would be lost to the checks below.
            calls += Calls();
            return calls.find("AddPropInfo") != std::string::npos;
        },
        kHallWaitMs));
    // Leaves time for a wrong second call, one per batch for instance, to show up before the calls
    // are counted.
    PumpFor(300);
    calls += Calls();
    EXPECT_EQ(calls.find("AddPropInfo"), calls.rfind("AddPropInfo")) << "once: " << calls;
    std::vector<std::string> names;
    for (size_t at = calls.find("name="); at != std::string::npos; at = calls.find("name=", at + 1))
        names.push_back(calls.substr(at + 5, 3));
    EXPECT_EQ(names, (std::vector<std::string>{"p34", "p32", "p35", "p33", "p31"}));
}

// A script function that records its call and then shows a box, as the default packages' do.
std::string BoxScript(const char* boxed, std::initializer_list<const char*> recorded)
{
    // The boxed function is added last and records its call before it shows the box, so a test can
    // see the call while the box is still open.
    std::string text = StubScript(recorded);
    text += std::string("function ") + boxed + "(...) record('" + boxed +
        "', ...) ui.MessageBox('box', 'box', 0) end\n";
    return text;
}

// One server link whose answer reaches a script that shows a box, and a later answer on the same
// link that reaches a script too; the lobby's requests that the two answer.
struct BoxCase {
    const char* name;
    // Selects both the role that answers and the connect call that reaches it.
    hallsim::HallKind kind;
    int boxedId;
    std::vector<uint8_t> boxedBody;
    const char* boxedCall;
    int laterId;
    std::vector<uint8_t> laterBody;
    const char* laterCall;
    // Sends the requests that both answers belong to; an answer that no request awaits would be
    // dropped before it reached a script.
    std::function<void(CMainDlg&)> ask;
};

void AskPurchase(CMainDlg& dlg)
{
    CoinRequest28208 buy = {};
    dlg.GetCoinClient()->Send28208(&buy, 0, 0);
}

void AskFindAndDraw(CMainDlg& dlg)
{
    dlg.GetGameClient()->SendProtocol<GameMsgId::FindPlayer>(FindPlayerRecord{90001, 7, 80808, 0, 0, 0, 0, 0, 1});
    dlg.GetGameClient()->SendProtocol<GameMsgId::Lottery>(ThreeIntRecord{7, 90001, 0});
}

void AskLoginTwice(CMainDlg& dlg)
{
    // Two requests, one for each of the two login results that the case pushes.
    LoginRequest login = {};
    dlg.GetLobbyClient()->Send25010(&login, 0, 0);
    dlg.GetLobbyClient()->Send25010(&login, 0, 0);
}

// A heartbeat of the link comes every 30 tick seconds, here twice a real second.
constexpr uint64_t kTickScale = 60;
constexpr int kHeartbeatId = 4;

// While a script's box shows, the link goes on (its heartbeats), and a later answer for a script
// waits until the box has closed: it is never handled inside the box's loop.
TEST_F(MainDlgMallTest, AScriptBoxInAServerAnswerHoldsNoLink)
{
    // Overwrites the plain stubs from SetUp, which works because the window has not been opened
    // yet.
    folder.WriteFile("XAR/NewLobby/layout/Mall/luacode/ShowMallDlg.lua",
                     BoxScript("ShowMessageDlg", {"UpdatePropStock"}));
    folder.WriteFile("XAR/NewLobby/layout/Room/luacode/Callback.lua", BoxScript("PlayerStatus", {}));
    folder.WriteFile("XAR/Lottery/layout/callback/callback.lua", StubScript({"OnResult"}));
    // The login window's listener: a refused login shows a box.
    folder.WriteFile("XAR/NewLobby/onload.lua",
                     std::string(kRecorder) +
                         "GetObject('Quarn.LuaListener'):AttachListener('OnResult', function(text)\n"
                         "  record('Listener', text:match('reason=(%d+)'))\n"
                         "  if text:find('reason=5,') then ui.MessageBox('box', 'box', 0) end\n"
                         "end)\n");
    const BoxCase cases[] = {
        {"the mall's purchase result", hallsim::HallKind::Coin, 6, hallsim::ResultBody(28208, 0),
         "ShowMessageDlg 28208", 28214, BodyWriter().I32(1).I32(21).I32(7).I32(50).I32(1).Data(), "UpdatePropStock",
         AskPurchase},
        // areaid, numberid, a value, the number found, matchid 0 (no room), table, seat, status, a value.
        {"the find-player answer", hallsim::HallKind::Game, 18091,
         BodyWriter().I32(7).I32(90001).I32(0).I32(80808).I32(0).I32(-1).I32(-1).I32(1).I32(0).Data(),
         "PlayerStatus 80808", 6, hallsim::ResultBody(18093, 0, 3), "OnResult 18093 0 3", AskFindAndDraw},
        {"a refused login", hallsim::HallKind::Lobby, 6, hallsim::ResultBody(25010, 5), "Listener 5", 6,
         hallsim::ResultBody(25010, 6), "Listener 6", AskLoginTwice},
    };
    // The script objects must exist before the window opens, since onload.lua asks for the
    // listener while the packages load.
    ASSERT_TRUE(RegisterScriptObjects());
    clock.emplace(1700000000, kTickScale);
    ASSERT_TRUE(OpenMall());
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        hallsim::HallRole& role = c.kind == hallsim::HallKind::Coin ? coin
            : c.kind == hallsim::HallKind::Game                     ? game
                                                                    : lobby;
        ASSERT_TRUE(role.Start());
        if (c.kind == hallsim::HallKind::Coin)
            ASSERT_TRUE(dlg->ConnectCoinServer("127.0.0.1", role.Port(), kLinkDirect));
        else if (c.kind == hallsim::HallKind::Game)
            ASSERT_TRUE(dlg->ConnectGameServer("127.0.0.1", role.Port(), kLinkDirect, nullptr));
        else
            ASSERT_TRUE(dlg->Connect("127.0.0.1", role.Port(), kLinkDirect));
        hallsim::SimLink* link = role.WaitLink(0, kHallWaitMs);
        ASSERT_TRUE(link && PumpUntil([&] { return link->KeyDone(); }, kHallWaitMs));
        // A first heartbeat shows that the accelerated clock drives this link before anything is
        // measured on it.
        ASSERT_TRUE(PumpUntilFrames(role, kHeartbeatId, 1)) << "the link beats";
        c.ask(*dlg);
        // Drops whatever was recorded so far, so that only the two answers' calls are judged.
        Calls();

        // While the box shows: the later answer arrives and two heartbeats go out; then OK.
        std::string calls;
        std::string callsDuringBox;
        // Stays at -1 until the watcher sees the box, which is also how the wait below knows that
        // one was shown.
        int beatsAtBox = -1;
        bool laterSent = false;
        std::optional<EventDeadline> shown;
        QTimer watcher;
        // While the box is open the test is stuck inside the box's own event loop, and this timer
        // is what still runs there. It sends the later answer, collects the calls and finally
        // closes the box.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* box = OpenScriptBox();
            if (!box)
                return;
            if (beatsAtBox < 0) {
                beatsAtBox = link->CountOf(kHeartbeatId);
                shown.emplace(10000);
            }
            // Tried again on each tick until the push is accepted, and not repeated after that.
            if (!laterSent)
                laterSent = role.Push(c.laterId, c.laterBody);
            const std::string now = Calls();
            calls += now;
            callsDuringBox += now;
            const bool done = laterSent && link->CountOf(kHeartbeatId) >= beatsAtBox + 2;
            // The box is also closed after ten seconds without the two heartbeats, so a stalled
            // link ends in a failed check instead of a hang.
            if (done || shown->Passed())
                PressOk(box);
        });
        watcher.start(20);
        ASSERT_TRUE(role.Push(c.boxedId, c.boxedBody));
        const int beatsBefore = link->CountOf(kHeartbeatId);
        ASSERT_TRUE(PumpUntil([&] { return beatsAtBox >= 0 && !QApplication::activeModalWidget(); }, kHallWaitMs));
        watcher.stop();
        const int beatsDuringBox = link->CountOf(kHeartbeatId) - beatsAtBox;
        EXPECT_GE(beatsAtBox, beatsBefore);
        EXPECT_GE(beatsDuringBox, 2) << "heartbeats while the box showed";
        // The later answer was pushed while the box was open, so its call must be missing from
        // what was recorded then; it may only appear after the box has closed.
        EXPECT_EQ(callsDuringBox.find(c.laterCall), std::string::npos) << "inside the box: " << callsDuringBox;
        // The boxed answer reached its script first; the later one once its box had closed.
        ASSERT_TRUE(PumpUntil(
            [&] {
                calls += Calls();
                return calls.find(c.laterCall) != std::string::npos;
            },
            kHallWaitMs))
            << calls;
        EXPECT_LT(calls.find(c.boxedCall), calls.find(c.laterCall)) << calls;
        // The later one may show a box of its own (a refused login does): it is answered here.
        PumpUntil(
            [&] {
                if (QWidget* box = OpenScriptBox())
                    PressOk(box);
                // Never satisfied on purpose: the pump runs its full 300 ms, so a late box is
                // closed here and does not disturb the next case.
                return false;
            },
            300);
    }
}

// A rogue hall answers what nobody asked for, again and again: find-player answers, coin results,
// lottery results and a game server's word that a prop was used, each reaching a script that shows
// a box. Only the answer a request awaits is
// taken, and no box ever opens inside another one's loop (they nested by the thousand until the
// lobby's stack overflowed); the links go on meanwhile.
TEST_F(MainDlgMallTest, AnswersNobodyAskedForOpenNoBoxes)
{
    folder.WriteFile("XAR/NewLobby/layout/Mall/luacode/ShowMallDlg.lua", BoxScript("ShowMessageDlg", {}));
    folder.WriteFile("XAR/NewLobby/layout/Room/luacode/Callback.lua", BoxScript("PlayerStatus", {}));
    folder.WriteFile("XAR/Lottery/layout/callback/callback.lua", BoxScript("OnResult", {}));
    ASSERT_TRUE(RegisterScriptObjects());
    ASSERT_TRUE(OpenMall());
    ASSERT_TRUE(coin.Start());
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(dlg->ConnectCoinServer("127.0.0.1", coin.Port(), kLinkDirect));
    ASSERT_TRUE(dlg->ConnectGameServer("127.0.0.1", game.Port(), kLinkDirect, nullptr));
    hallsim::SimLink* coinLink = coin.WaitLink(0, kHallWaitMs);
    hallsim::SimLink* gameLink = game.WaitLink(0, kHallWaitMs);
    ASSERT_TRUE(coinLink && gameLink);
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetCoinClient()->IsConnected() && dlg->GetGameClient()->IsConnected(); },
                          kHallWaitMs));
    // One request of each kind: one find-player answer, one purchase result, one draw, and one
    // prop's use that the room's game server tells went through, each.
    AskPurchase(*dlg);
    // Asks for one find-player answer and one draw with id 18093. No draw with id 28217 is
    // requested, so none of those results may reach a script.
    AskFindAndDraw(*dlg);
    CoinRequest28209 use = {};
    // The request leaves on the coin link, but the 28209 result awaited for it is pushed on the
    // game link below.
    dlg->GetMallSink()->Send28209(&use);
    Calls();

    // Every box is answered after a moment; the deepest nesting of boxes is recorded.
    int deepest = 0;
    int boxes = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        int open = 0;
        // Counts all visible boxes, because the active modal widget is only the innermost one and
        // would hide nesting.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (IsScriptBox(widget) && widget->isVisible())
                ++open;
        deepest = std::max(deepest, open);
        if (QWidget* box = OpenScriptBox()) {
            ++boxes;
            PressOk(box);
        }
    });
    watcher.start(30);
    const std::vector<uint8_t> found =
        BodyWriter().I32(7).I32(90001).I32(0).I32(80808).I32(0).I32(-1).I32(-1).I32(1).I32(0).Data();
    // Sends 300 rounds of five answers, 1500 in all, of which only four match a request.
    for (int i = 0; i < 300; ++i) {
        game.Push(18091, found);
        game.Push(6, hallsim::ResultBody(18093, 0, i));
        game.Push(6, hallsim::ResultBody(28209, 80401, i));
        coin.Push(6, hallsim::ResultBody(28208, 0, i));
        coin.Push(6, hallsim::ResultBody(28217, 0, i));
    }
    std::string calls;
    ASSERT_TRUE(PumpUntil(
        [&] {
            calls += Calls();
            return calls.find("PlayerStatus") != std::string::npos && calls.find("OnResult") != std::string::npos &&
                calls.find("ShowMessageDlg 28208") != std::string::npos &&
                calls.find("ShowMessageDlg 28209") != std::string::npos;
        },
        kHallWaitMs))
        << calls;
    // All four wanted calls have been seen by now; another second lets any surplus answer show a
    // box before the counts are taken.
    PumpFor(1000);
    watcher.stop();
    calls += Calls();
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = calls.find(what); at != std::string::npos; at = calls.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("PlayerStatus"), 1u) << calls;
    EXPECT_EQ(count("OnResult 18093"), 1u) << calls;
    EXPECT_EQ(count("ShowMessageDlg 28208"), 1u) << calls;
    EXPECT_EQ(count("ShowMessageDlg 28209 80401"), 1u) << calls;
    EXPECT_EQ(deepest, 1) << "boxes opened inside boxes";
    // One box for each requested kind: the player's status, the draw, the purchase and the prop's
    // use.
    EXPECT_EQ(boxes, 4);
    // Unrequested answers are logged and dropped; they must not cost the lobby its links.
    EXPECT_FALSE(coinLink->IsClosed());
    EXPECT_FALSE(gameLink->IsClosed());
    EXPECT_TRUE(lines.Contains("CParvio::OnMsg 未请求的应答"));
    EXPECT_TRUE(lines.Contains("CCoinServer::OnMsg 未请求的结果, pid = 28217"));
}

}  // namespace
