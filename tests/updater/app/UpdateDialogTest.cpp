// The updater's dialog in the test process: task states as script events, the script objects,
// and the records of the lobby handed straight to the pipe client.
#include "updater/app/UpdateApp.h"
#include "updater/app/UpdateDlg.h"
#include "updater/app/UpdateScriptObjects.h"
#include "updater/UpdateTask.h"

#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/script/LuaListener.h"
#include "tools/testkit/HttpTestServer.h"
#include "tests/support/KitTestHost.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/UpdateFixture.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <lauxlib.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// Runs the updater's dialog inside the test process and reads back what it tells its script. A
// small Lua script attaches to the update events and writes each one as a short string into a
// global table, and a test HTTP server hands out the module lists and zips. Tests start tasks on
// the dialog directly or hand records to its pipe client, pump the message loop until the task has
// left the manager, then compare the strings and the installed files. Script and script objects
// have to be in place before the dialog is created, because OnInit attaches the listeners.
extern char** environ;

namespace {

// Records every event as "name:a,b,c" into the global table "events".
const char kRecordingScript[] = R"(
_G.events = {}
local app = GetObject("Quarn.UpdateApp")
function OnInit(hwnd)
    _G.initHandle = type(hwnd)
    app:AttachListener("OnUpdateText", function(s) table.insert(events, "T" .. s) end)
    app:AttachListener("OnUpdate", function(s, d, t) table.insert(events, "U" .. s .. ":" .. d .. "/" .. t) end)
end
)";

// Event strings carry the state number: "T9" is a text event for state 9, and "U4:250/150" an
// update event for state 4 with 250 done of 150.
class UpdateDialogTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The app object is one instance shared by the tests of this process, so the field is put
        // back for each of them.
        CUpdateApp::Instance()->m_afterExit = 0;
        XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
        RegisterUpdateScriptObjects(env);
        XLLRT_ReleaseEnv(env);
        // Written before any dialog exists. A test that wants another script overwrites this same
        // path before it calls MakeDialog.
        WriteScript("NewUpdate/layout/luacode/DoUpdate.lua", kRecordingScript);
    }
    void TearDown() override
    {
        // The dialog goes first so that it can fire nothing at listeners already dropped. The
        // listener list is shared by the whole process and holds functions of this test's Lua
        // state, so it is emptied before the base class tears down.
        m_dialog.reset();
        CLuaListener::GetInstance()->Clear();
        KitTest::TearDown();
    }
    // Makes the dialog as the program does; without a lobby its pipe does not start.
    void MakeDialog()
    {
        m_dialog = std::make_unique<CUpdateDlg>();
        m_dialog->Create(IDD_UPDATE_DIALOG);
        // This is the one server in the list; the test that counts servers relies on there being
        // no other.
        m_dialog->TaskManager().AddServer(UpdateServerEntry{"", m_server.Url(""), 0, 0});
    }
    std::vector<std::string> Events()
    {
        // Lua tables count from 1, and every push is matched by a pop, so the stack ends as it
        // began. Each string is copied out before its pop, since Lua may free it afterwards.
        // Without a table the length is 0 and the result is empty.
        std::vector<std::string> out;
        lua_getglobal(m_state, "events");
        const int count = static_cast<int>(lua_objlen(m_state, -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(m_state, -1, i);
            out.push_back(lua_tostring(m_state, -1));
            lua_pop(m_state, 1);
        }
        lua_pop(m_state, 1);
        return out;
    }
    // Serves a module's list and its files' zips under Update/Games/<key>/.
    void Serve(const std::string& key, const std::vector<ModuleFile>& files)
    {
        // For key "Vava" and file "a.txt" the paths are /Update/Games/Vava/Vava.xml.zip and
        // /Update/Games/Vava/a.txt.zip. Start passes the same folder without the leading slash, so
        // the two have to change together.
        const std::string net = "/Update/Games/" + key + "/";
        m_server.AddFile(net + key + ".xml.zip", ListZip(key, ListXml(files)));
        for (const ModuleFile& file : files)
            m_server.AddFile(net + file.name + ".zip", file.OwnZip());
    }
    int32_t Start(const std::string& key)
    {
        return m_dialog->StartTask(key, key, m_folder.Path() + "game/" + key + "/", "Update/Games/" + key + "/",
                                   m_folder.Path() + "tmp/" + key + "/", 0, 3);
    }
    bool WaitUntilGone(int32_t taskId)
    {
        // Pumping is needed because the task's notices are handled on this thread. True says that
        // the task has ended, not how; the outcome is read from the events or the files.
        return PumpUntil([&] { return m_dialog->TaskManager().FindTask(taskId) == nullptr; }, 30000);
    }

    ScopedRuntimeFolder m_runtimeFolder;
    HttpTestServer m_server;
    std::unique_ptr<CUpdateDlg> m_dialog;
};

TEST_F(UpdateDialogTest, OnInitGetsTheWindowAndACurrentModuleEndsWithStateThreeAlone)
{
    // The file on disk already equals the served one, so the task goes from checking (1) straight
    // to state 3 and no download or install state may appear.
    const ModuleFile file{"", "a.txt", "alpha"};
    m_folder.WriteFile("game/Vava/a.txt", "alpha");
    Serve("Vava", {file});
    MakeDialog();
    EXPECT_EQ("userdata", Text("initHandle"));
    const int32_t id = Start("Vava");
    ASSERT_TRUE(WaitUntilGone(id));
    // Progress counts the bytes of the served zip, not the 5 bytes of "alpha".
    const std::string zipSize = std::to_string(file.OwnZip().size());
    EXPECT_EQ((std::vector<std::string>{"T1", "U1:" + zipSize + "/" + zipSize, "T3"}), Events());
    AfxSetMainWnd(m_dialog.get());
    ASSERT_EQ(0, luaL_dostring(m_state, "_G.module = GetObject('Quarn.LuaUpdate'):GetModuleName()"));
    // Cleared again so that the global does not keep pointing at a dialog that TearDown destroys.
    AfxSetMainWnd(nullptr);
    EXPECT_EQ("Vava", Text("module")) << "the window can name the module it shows";
}

TEST_F(UpdateDialogTest, TheByteCountRunsOnAcrossTwoTasks)
{
    const ModuleFile first{"", "one.bin", std::string(4000, '1')};
    const ModuleFile second{"", "two.bin", std::string(6000, '2')};
    Serve("Aa", {first});
    Serve("Bb", {second});
    MakeDialog();
    ASSERT_TRUE(WaitUntilGone(Start("Aa")));
    // Marks where the second task's events begin; the entry just before it must be the first
    // task's final "T9".
    const size_t firstEvents = Events().size();
    ASSERT_TRUE(WaitUntilGone(Start("Bb")));
    EXPECT_EQ(second.data, m_folder.ReadFile("game/Bb/two.bin"));
    const std::vector<std::string> events = Events();
    ASSERT_EQ("T9", events[firstEvents - 1]);
    const int64_t firstBytes = static_cast<int64_t>(first.OwnZip().size());
    // The second task's first download event already counts the first task's bytes.
    bool seen = false;
    for (size_t i = firstEvents; i < events.size() && !seen; ++i) {
        if (events[i].rfind("U6:", 0) == 0 || events[i].rfind("U4:", 0) == 0) {
            // Dropping three characters removes the "U4:" or "U6:", and stoll stops at the slash,
            // so "U4:250/150" yields 250.
            EXPECT_GE(std::stoll(events[i].substr(3)), firstBytes) << events[i];
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    // Only the done figure runs on across tasks; the total is the second task's own. With zips of
    // 100 and 150 bytes the last event would be "U4:250/150", so done may exceed total.
    EXPECT_EQ("U4:" + std::to_string(firstBytes + static_cast<int64_t>(second.OwnZip().size())) + "/" +
                  std::to_string(second.OwnZip().size()),
              [&] {
                  std::string last;
                  for (const std::string& e : events)
                      if (e.rfind("U4:", 0) == 0)
                          last = e;
                  return last;
              }());
}

TEST_F(UpdateDialogTest, AttachListenerCookiesCountOnAndTheFirstFunctionStays)
{
    // No dialog is made here, so the recording script has attached nothing and the cookies start
    // at 0. The joined result reads as 0 true, 1 true, -1 false: a second function for the same
    // event gets a cookie and success although it is never called, and a value that is no function
    // is refused.
    ASSERT_EQ(0, RunPackage("Probe", R"(
        local app = GetObject("Quarn.UpdateApp")
        _G.calls = ""
        local c1, ok1 = app:AttachListener("OnUpdate", function() _G.calls = _G.calls .. "first" end)
        local c2, ok2 = app:AttachListener("OnUpdate", function() _G.calls = _G.calls .. "second" end)
        local c3, ok3 = app:AttachListener("OnUpdateText", 5)
        _G.r1 = tostring(c1) .. tostring(ok1) .. tostring(c2) .. tostring(ok2) .. tostring(c3) .. tostring(ok3)
    )"));
    EXPECT_EQ("0true1true-1false", Text("r1"));
    CLuaListener::GetInstance()->FireEvent3("OnUpdate", 1, 2, 3);
    EXPECT_EQ("first", Text("calls"));
    EXPECT_FALSE(CLuaListener::GetInstance()->HasListener("OnUpdateText"));
    EXPECT_EQ(1, CLuaListener::GetInstance()->FireEvent3("OnUpdateText", 1, 0, 0)) << "no listener";
}

TEST_F(UpdateDialogTest, WithoutALobbyTheDialogLogsAndCloses)
{
    MakeDialog();
    // The closing comes through the message loop, not from within Create, so the test has to pump
    // for it.
    ASSERT_TRUE(PumpUntil([&] { return !m_dialog->IsWindowVisible(); })) << "closed after OnInit";
}

TEST_F(UpdateDialogTest, RecordsOfTheLobbyMoveTheWindowAndOthersChangeNothing)
{
    MakeDialog();
    // The first field, -1, is the Win32 value for topmost, which makes the record's effect
    // readable from the window's extended style.
    const std::vector<uint8_t> top = WriteSetWindowPos(SetWindowPosMessage{-1, 5, 5, 10, 10, 3});
    m_dialog->PipeClient().OnPipeMessage(top.data(), top.size());
    EXPECT_TRUE(m_dialog->GetExStyle() & WS_EX_TOPMOST);
    for (uint32_t id : {12824u, 12825u, 12828u, 12999u}) {
        // Record 12828 has a writer of its own that takes no value; the others carry the value 1.
        const std::vector<uint8_t> other = id == 12828 ? WriteLobbySignal() : WriteValueMessage(id, 1);
        m_dialog->PipeClient().OnPipeMessage(other.data(), other.size());
    }
    EXPECT_TRUE(m_dialog->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(1u, m_dialog->TaskManager().GetServers().size()) << "only the test's server";
}

TEST_F(UpdateDialogTest, AStartTaskBeforeAnyServerFailsAndAServerRecordIsKept)
{
    // Built by hand because MakeDialog would add a server, and the list has to be empty when the
    // task is asked for.
    m_dialog = std::make_unique<CUpdateDlg>();
    m_dialog->Create(IDD_UPDATE_DIALOG);
    StartTaskMessage request;
    request.key = "Vava";
    request.name = "Vava";
    request.localPath = m_folder.Path() + "game/Vava/";
    request.netPath = "Update/Games/Vava/";
    request.tempPath = m_folder.Path() + "tmp/";
    const std::vector<uint8_t> start = WriteStartTask(request);
    m_dialog->PipeClient().OnPipeMessage(start.data(), start.size());
    // State 8 is the failure. It reaches the script through the message loop, so the events are
    // read again until it shows.
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& e : Events())
            if (e == "T8")
                return true;
        return false;
    }));
    const std::vector<uint8_t> server = WriteAddUpdateServer(AddUpdateServerMessage{"http://127.0.0.1:1/", 2, 7});
    m_dialog->PipeClient().OnPipeMessage(server.data(), server.size());
    ASSERT_EQ(1u, m_dialog->TaskManager().GetServers().size());
    EXPECT_EQ("http://127.0.0.1:1/", m_dialog->TaskManager().GetServers()[0].address);
    EXPECT_EQ(2, m_dialog->TaskManager().GetServers()[0].type);
}

TEST_F(UpdateDialogTest, ACancelledTaskAsksFirstAndStaysOnNo)
{
    MakeDialog();
    // Made in the manager directly, and its end is reported by hand below, so the question is
    // tested without a transfer.
    const int32_t id = m_dialog->TaskManager().CreateTask("Vava", "Vava", 0, "x.xml.zip", "x/", m_folder.Path(),
                                                          m_folder.Path(), 3);
    SetMessageBoxOverride([this](HWND, const std::string& text, const std::string& caption, UINT) {
        m_boxes.push_back({text, caption});
        return IDNO;
    });
    m_dialog->OnTaskFinished(id, TASK_CANCELLED);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("确定关闭末完成的更新任务吗?", m_boxes[0].text);
    EXPECT_EQ("提示", m_boxes[0].caption);
    EXPECT_NE(nullptr, m_dialog->TaskManager().FindTask(id));
    SetMessageBoxOverride([](HWND, const std::string&, const std::string&, UINT) { return IDYES; });
    // The same call again, now answered Yes: the task that outlived the No is removed.
    m_dialog->OnTaskFinished(id, TASK_CANCELLED);
    EXPECT_EQ(nullptr, m_dialog->TaskManager().FindTask(id));
}

TEST_F(UpdateDialogTest, QueuedStatesShowInOneGoAndOnlyTheLastOfARunOfCheckOrInstallSteps)
{
    MakeDialog();
    const int32_t id = m_dialog->TaskManager().CreateTask("Vava", "Vava", 0, "x.xml.zip", "x/", m_folder.Path(),
                                                          m_folder.Path(), 3);
    CUpdateTask* task = m_dialog->TaskManager().FindTask(id);
    ASSERT_NE(nullptr, task);
    // Queued before the UI thread takes any: as a task thread that outruns the window.
    task->Notify(TASK_CHECKING, "e", 0, 0, 0, 4, 9);
    task->Notify(TASK_CHECKING, "f", 0, 0, 0, 9, 9);
    for (int32_t done = 1; done <= 3; ++done)
        task->Notify(TASK_INSTALLING, "f" + std::to_string(done), 0, 0, 0, done, 3);
    // A download notice between install notices breaks their run, so the install step after it has
    // to show as an event of its own.
    task->Notify(TASK_DOWNLOADING, "p", 0, 4, 8);
    task->Notify(TASK_INSTALLING, "g", 0, 0, 0, 3, 3);
    task->Notify(TASK_INSTALLED, "");
    ASSERT_TRUE(WaitUntilGone(id));
    // The two checks fold into "U1:9/9" and the three install steps into "U7:3/3"; after the
    // download the lone install step gives a second "U7:3/3". The text event comes once per change
    // of state. The download's total shows as 0, not as the 8 passed to Notify.
    EXPECT_EQ((std::vector<std::string>{"T1", "U1:9/9", "T7", "U7:3/3", "T4", "U4:4/0", "T7", "U7:3/3", "T9"}),
              Events());
}

// A stand-in for the lobby process an update waits for: it runs until the test ends it.
class StandInLobby {
public:
    StandInLobby()
    {
        // The arguments are writable arrays because posix_spawn takes them as char* pointers. A
        // sleep of 60 seconds outlasts the 30 second waits, yet ends by itself if the test process
        // dies.
        char program[] = "/bin/sleep";
        char seconds[] = "60";
        char* argv[] = {program, seconds, nullptr};
        if (posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ) != 0)
            m_pid = 0;
    }
    ~StandInLobby() { End(); }
    uint32_t Pid() const { return static_cast<uint32_t>(m_pid); }
    void End()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            // Collects the ended child. Until then it would stay as a zombie, whose process id
            // still exists for anyone checking it.
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
};

class LobbyExitTest : public UpdateDialogTest {
protected:
    // The lobby says hello and asks for its own update, as it does before it closes.
    void AskForLobbyUpdate(uint32_t lobbyPid)
    {
        Serve("Lobby", {m_lobbyFile});
        MakeDialog();
        // The hello carries the process id to wait for; the request below sets none, so the hello
        // has to come first.
        m_dialog->PipeClient().OnDispatch(WM_PIPE_HELLO, lobbyPid, 0);
        UpdateAfterExitMessage request;
        request.key = "Lobby";
        request.name = "游戏大厅更新包";
        request.localPath = m_folder.Path();
        request.netPath = "Update/Games/Lobby/";
        request.tempPath = m_folder.Path() + "tmp/Lobby/";
        request.flags = 3;
        // Names no existing program, so nothing real can be started after the update.
        request.lobbyPath = "/nowhere/Lobby";
        const std::vector<uint8_t> record = WriteUpdateAfterExit(request);
        m_dialog->PipeClient().OnPipeMessage(record.data(), record.size());
    }
    void SendTopmost()
    {
        const std::vector<uint8_t> record = WriteSetWindowPos(SetWindowPosMessage{-1, 0, 0, 0, 0, 3});
        m_dialog->PipeClient().OnPipeMessage(record.data(), record.size());
    }
    bool Topmost() { return (m_dialog->GetExStyle() & WS_EX_TOPMOST) != 0; }

    const ModuleFile m_lobbyFile{"", "lobby.dat", "lobby v2"};
};

TEST_F(LobbyExitTest, WhileTheLobbyRunsTheWindowLivesAndLaterRecordsWaitTheirTurn)
{
    StandInLobby lobby;
    ASSERT_NE(0u, lobby.Pid());
    AskForLobbyUpdate(lobby.Pid());
    // Sent right behind the request, with no pumping between, so that it has to queue. Its only
    // effect is the topmost style, which shows whether it has been handled.
    SendTopmost();
    PumpFor(300);  // the window's loop runs meanwhile
    EXPECT_TRUE(m_dialog->PipeClient().IsWaitingForLobby());
    EXPECT_TRUE(Events().empty()) << "no task before the lobby has ended";
    EXPECT_FALSE(Topmost()) << "a record after the request waits for it";
    lobby.End();
    // The last event must be "T9", the installed state; earlier events only show that the task has
    // begun.
    ASSERT_TRUE(PumpUntil([&] { return !Events().empty() && Events().back() == "T9"; }, 30000));
    EXPECT_EQ("lobby v2", m_folder.ReadFile("lobby.dat"));
    EXPECT_TRUE(Topmost()) << "handled once the update had started";
}

TEST_F(LobbyExitTest, ClosingTheWindowWhileTheLobbyRunsGivesTheUpdateUp)
{
    StandInLobby lobby;
    AskForLobbyUpdate(lobby.Pid());
    m_dialog->DestroyWindow();  // the player's Cancel ends the dialog
    EXPECT_FALSE(m_dialog->PipeClient().IsWaitingForLobby());
    lobby.End();
    // The lobby's end would have started the update, so the loop gets time to show a wrong start
    // before the request count is checked.
    PumpFor(300);
    EXPECT_EQ(0, m_server.RequestCount("/Update/Games/Lobby/Lobby.xml.zip"));
    EXPECT_FALSE(m_folder.Exists("lobby.dat"));
}

}  // namespace

namespace {

// The shipped "NewUpdate" package in the dialog while a slow server sends a module: a picture of
// the update window mid-transfer, for people to look at.
TEST_F(UpdateDialogTest, TheShippedWindowMidTransferIsShot)
{
    const std::string package = std::string(HALL_PROGRAM_FOLDER) + "XAR/NewUpdate/layout/luacode/DoUpdate.lua";
    std::stringstream script;
    script << std::ifstream(package).rdbuf();
    // A file that could not be opened leaves the text empty, so this also catches a missing
    // package.
    ASSERT_FALSE(script.str().empty());
    WriteScript("NewUpdate/layout/luacode/DoUpdate.lua", script.str());

    // At 8192 bytes every 60 ms, 300000 bytes of noise need about 37 pieces and 2.2 seconds, so
    // the picture taken after 1.6 seconds falls within the transfer. Changing the size, the pace
    // or the wait moves that moment.
    const std::string data = NoiseBytes(300000, 12345);
    const ModuleFile file{"", "big.bin", data};
    m_server.AddFile("/Update/Games/Vava/Vava.xml.zip", ListZip("Vava", ListXml({file})));
    m_server.AddSlow("/Update/Games/Vava/big.bin.zip", file.OwnZip(), 8192, 60);
    // The skin's frame pieces, as the program folder has them (and the updater's private copy).
    std::filesystem::create_directories(m_folder.Path() + "resource");
    for (const char* piece : {"a1", "a2", "a3", "b1", "b3", "c1", "c2", "c3"})
        std::filesystem::copy_file(std::string(HALL_PROGRAM_FOLDER) + "resource/" + piece + ".bmp",
                                   m_folder.Path() + "resource/" + piece + ".bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    MakeDialog();
    m_dialog->ShowWindow(SW_SHOW);
    AfxSetMainWnd(m_dialog.get());
    const int32_t id = m_dialog->StartTask("Vava", "瓦瓦棋", m_folder.Path() + "game/Vava/", "Update/Games/Vava/",
                                           m_folder.Path() + "tmp/Vava/", 0, 3);
    PumpFor(1600);
    const std::string shots = std::string(HALL_PROGRAM_FOLDER) + "../shots/updater/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(shots)));
    const QImage shot = m_dialog->GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(shots + "update-window.png")));
    // The limits below count on this size: 218 is the height from which the bottom band is taken.
    EXPECT_EQ(QSize(273, 218), shot.size());
    // The window (a pop-up without frame or caption of its own) wears the skin's frame: a blue
    // caption band with its title in white, the controls inside the frame above its bottom band.
    int band = 0, title = 0;
    // Scans 22 rows of 196 pixels, 4312 in all, so the band must cover nearly half of them. White
    // title pixels do not count as band, as their blue does not exceed their red by 60.
    for (int y = 4; y < 26; ++y)
        for (int x = 4; x < 200; ++x) {
            const QColor c = shot.pixelColor(x, y);
            band += c.blue() > c.red() + 60;
            title += c.red() > 220 && c.green() > 220 && c.blue() > 220;
        }
    EXPECT_GT(band, 2000) << "the caption band";
    EXPECT_GT(title, 30) << "the title";
    for (QWidget* control : m_dialog->GetWidget()->findChildren<QWidget*>()) {
        // Skips hidden widgets, those with children of their own, and those wider than 260 pixels,
        // nearly the full 273 of the window.
        if (!control->isVisible() || control->children().isEmpty() == false || control->width() > 260)
            continue;  // the controls themselves, not the window and its content area
        const QRect place(control->mapTo(m_dialog->GetWidget(), QPoint(0, 0)), control->size());
        EXPECT_GE(place.top(), 30) << control->metaObject()->className();
        // QRect's bottom is top plus height minus 1: a control at 160 that is 20 high ends at 179,
        // within the limit of 188.
        EXPECT_LE(place.bottom(), 218 - 30) << control->metaObject()->className();
    }
    // The transfer is left to finish, so the file check at the end covers the whole module and no
    // task still runs at teardown.
    ASSERT_TRUE(WaitUntilGone(id));
    AfxSetMainWnd(nullptr);
    EXPECT_EQ(data, m_folder.ReadFile("game/Vava/big.bin"));
}

}  // namespace
