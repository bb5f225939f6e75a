// The Lobby program from a fixture program folder: a clean run ended by a signal, also while its
// login window or a start-up box waits for the player, the end on a lost display while a server
// link hands its messages on or while the pictures preload, its console and log file, two lobbies
// flooding one log folder, and a crash report.
#include "LobbyFixture.h"

#include "foundation/base/LogWriter.h"
#include "tools/testkit/EventDeadline.h"
#include "tests/support/PrivateXServer.h"
#include "tools/testkit/SanitizerSettings.h"
#include "tools/testkit/SessionBus.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/hallsim/HallRole.h"

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <QBuffer>
#include <QImage>
#include <QStringDecoder>
#include <QStringList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LobbyProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_built = HALL_BUILT_PROGRAM_DIR;
        std::string pattern = (fs::temp_directory_path() / "hall-lobby-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        // The program's own copy, so its folder is the fixture; its libraries stay where they were built.
        fs::copy_file(m_built + "/Lobby", m_folder + "Lobby");
        lobbytest::FillProgramFolder(m_folder, m_built, true, 5, true, true);
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (HasFailure())
            std::printf("kept for a look: %s\n", m_folder.c_str());
        else
            fs::remove_all(m_folder);
    }

    // Offscreen unless the test's own settings (the first of a name counts) say otherwise.
    void Start(std::vector<std::string> settings = {})
    {
        m_pid = Spawn(std::move(settings), m_runtime.Path(), O_TRUNC);
    }
    // A lobby of the fixture's folder with the runtime folder given; its standard error goes to
    // stderr.txt, emptied first (O_TRUNC) or added to (O_APPEND, as programs of one desktop
    // session share one file).
    pid_t Spawn(std::vector<std::string> settings, const std::string& runtimeFolder, int stderrMode)
    {
        std::string library = "LD_LIBRARY_PATH=" + m_built;
        std::string home = "HOME=" + m_folder + "home";
        std::string runtime = "HALL_RUNTIME_DIR=" + runtimeFolder;
        std::vector<char*> env;
        for (std::string& setting : settings)
            env.push_back(setting.data());
        for (char* fixed : {library.data(), home.data(), runtime.data(), const_cast<char*>("QT_QPA_PLATFORM=offscreen"),
                            const_cast<char*>(kNoSessionBus)})
            env.push_back(fixed);
        for (char** e = environ; *e; ++e)
            if (IsSanitizerSetting(*e))
                env.push_back(*e);
        env.push_back(nullptr);
        std::string program = m_folder + "Lobby";
        char* argv[] = {program.data(), nullptr};
        // Its log lines go to its log files; standard error is kept apart from the test's.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (m_folder + "stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | stderrMode, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        return spawned == 0 ? pid : 0;
    }
    // True once the program's UI thread has slept for half a second at a stretch: it waits in
    // its window loop, done with the work of showing the main window (its web pages).
    bool WaitUiThreadIdle()
    {
        const std::string stat = "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(m_pid) + "/stat";
        int asleep = 0;
        EventDeadline deadline(20000);
        while (asleep < 10 && !deadline.Passed()) {
            std::ifstream file(stat);
            std::string line;
            std::getline(file, line);
            const size_t close = line.rfind(')');
            asleep = close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S' ? asleep + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return asleep >= 10;
    }
    // Waits up to a minute (an EventDeadline) for the text in the logs.
    bool WaitForLog(const std::string& text)
    {
        return WaitUntil([&] { return lobbytest::ReadLogs(m_folder).find(text) != std::string::npos; }, 60000, 100);
    }
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        return status;
    }

    ScopedRuntimeFolder m_runtime;
    std::string m_built;
    std::string m_folder;
    pid_t m_pid = 0;
};

TEST_F(LobbyProgramTest, StartsWithThePackagesAndEndsCleanlyOnSigterm)
{
    Start();
    ASSERT_TRUE(WaitForLog(lobbytest::kLotteryLine));
    EXPECT_NE(lobbytest::ReadLogs(m_folder).find(lobbytest::kObjectLine), std::string::npos);
    kill(m_pid, SIGTERM);
    int status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_empty(m_folder + "crash")) << "nothing crashed";
}

// A login window run modally by the package, as the default package's is.
constexpr const char* kLoginWindowScript = R"(
local w = ui.Window{title = "login", width = 200, height = 100}
GetObject("Quarn.Log"):LOGI("login window shown")
w:ShowModal()
)";

TEST_F(LobbyProgramTest, AnEndSignalEndsTheLobbyAtItsLoginWindowOrAStartUpBox)
{
    struct Case {
        const char* name;
        bool loginWindow;  // else no "NewLobby" package: the start-up box "Load XAR failed!"
        int signal;
    };
    const Case cases[] = {
        {"login window, SIGINT", true, SIGINT},
        {"login window, SIGTERM", true, SIGTERM},
        {"start-up box, SIGINT", false, SIGINT},
        {"start-up box, SIGTERM", false, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder + "XAR/NewLobby");
        fs::remove_all(m_folder + "log");
        if (c.loginWindow)
            lobbytest::Write(m_folder + "XAR/NewLobby/onload.lua", kLoginWindowScript);
        Start();
        if (c.loginWindow) {
            ASSERT_TRUE(WaitForLog("CLuaLog = login window shown"));
        }
        ASSERT_TRUE(WaitUiThreadIdle()) << "the window's or the box's loop waits";
        // Two seconds as a loaded machine counts them (an EventDeadline).
        EventDeadline bound(2000 * kSanitizerSlowdown);
        kill(m_pid, c.signal);
        int status = 0;
        const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) != 0; }, kEventDeadlineMs, 10);
        const bool late = bound.Passed();
        ASSERT_TRUE(ended) << "still running";
        m_pid = 0;
        EXPECT_FALSE(late) << "it took more than two seconds to end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(fs::is_empty(m_folder + "crash")) << "nothing crashed";
    }
}

// Deployment settings of the given keys, which the test hall shares.
std::string DeploymentFile(const hallsim::SimKeys& keys)
{
    auto hex = [](const uint8_t* bytes, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "0123456789abcdef"[bytes[i] >> 4], text += "0123456789abcdef"[bytes[i] & 15];
        return text;
    };
    return "[cipher]\nkey=" + hex(keys.key, sizeof keys.key) + "\niv=" + hex(keys.iv, sizeof keys.iv) +
        "\n[login]\ndigestsuffix=@abcdefghij\n";
}

// The lobby ends while the coin server floods it with account records, each handed to the UI thread
// with a wait: by the loss of its display (Qt's exit() with the main window's loop running), also
// with the hall gone at the same moment, or by the end signal as the hall goes. The dispatcher
// thread waits in a hand-off, or resets a lost link's cipher for its reconnection, when the program
// ends: the lobby stops its link threads before anything they use goes, every time.
TEST_F(LobbyProgramTest, EndingWhileAServerLinkHandsItsMessagesOnStopsTheLinksFirstEveryTime)
{
    struct Ending {
        const char* name;
        bool display;  // else SIGTERM
        bool hallGoes;
    };
    const Ending endings[] = {
        {"display lost", true, false},
        {"display and hall lost at once", true, true},
        {"SIGTERM as the hall goes", false, true},
    };
    constexpr int kRounds = 5;
    hallsim::SimKeys keys;
    RAND_bytes(keys.key, sizeof keys.key);
    RAND_bytes(keys.iv, sizeof keys.iv);
    lobbytest::Write(m_folder + "deploy.ini", DeploymentFile(keys));
    for (const Ending& ending : endings) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(ending.name) + ", round " + std::to_string(round));
            fs::remove_all(m_folder + "log");
            PrivateXServer display;
            ASSERT_TRUE(display.Start());
            hallsim::HallRole coin(hallsim::HallKind::Coin, keys);
            ASSERT_TRUE(coin.Start());
            lobbytest::Write(m_folder + "stringtable.dat",
                             "config = { areaid = 7, coinserver = { postserver = \"127.0.0.1:" +
                                 std::to_string(coin.Port()) + "\", targetserver = \"10.1.2.4:7200\" } }\n");
            Start({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Display()});
            ASSERT_TRUE(coin.WaitFor(28201, 60000)) << "the coin link was made after the relay's answer";
            std::atomic<bool> stop{false};
            std::atomic<int> sent{0};
            // Game records of a player (12): each is handed to the UI thread, whoever it names.
            std::thread flood([&, link = coin.Latest()] {
                std::vector<uint8_t> body = hallsim::BodyWriter().I32(7).I32(1).Data();
                body.resize(body.size() + 17 * 4);
                while (!stop && link->SendFrame(12, body.data(), static_cast<int>(body.size())))
                    ++sent;
            });
            // The lobby takes the records in: its socket's buffers alone hold far fewer.
            WaitUntil([&] { return sent >= 20000; }, 60000, 10);
            EXPECT_GE(sent.load(), 20000);
            EventDeadline bound(2000 * kSanitizerSlowdown);
            if (ending.display)
                display.Kill();
            else
                kill(m_pid, SIGTERM);
            if (ending.hallGoes) {
                stop = true;
                flood.join();  // before the hall, whose link it sends on
                coin.Stop();
            }
            int status = 0;
            const bool running = !WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) != 0; }, kEventDeadlineMs,
                                            10);
            const bool late = bound.Passed();
            if (running)
                kill(m_pid, SIGKILL);  // the flood's sends end only with the program's socket
            stop = true;
            if (flood.joinable())
                flood.join();
            coin.Stop();
            if (running)
                waitpid(m_pid, &status, 0);
            m_pid = 0;
            ASSERT_FALSE(running) << "still running 30 s after its end";
            EXPECT_FALSE(late) << "it took more than two seconds to end";
            // Qt's status for a lost display, 0 for the signal's orderly end; a fault or a sanitizer's
            // report (a thread never joined) changes it.
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), ending.display ? 1 : 0);
            EXPECT_TRUE(fs::is_empty(m_folder + "crash")) << "nothing crashed";
            if (ending.display) {
                // It noticed the lost display and ended in order.
                EXPECT_NE(lobbytest::ReadLogs(m_folder).find("显示连接已断开，大厅退出"), std::string::npos);
            }
            if (HasFailure())
                return;
        }
    }
}

// The processor time (in clock ticks) the program's thread of that name has had; -1 while it has none.
long ThreadTicks(pid_t pid, const std::string& name)
{
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string line;
        std::getline(std::ifstream(task.path() / "comm"), line);
        if (line != name)
            continue;
        std::getline(std::ifstream(task.path() / "stat"), line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            return -1;
        // After the name: the state (field 3) ... user time (14), system time (15).
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        long ticks = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number)
            if (number >= 14)
                ticks += std::atol(field.c_str());
        return ticks;
    }
    return -1;
}

// The lobby ends by the loss of its display while its preloader reads the room's figures, each
// through the picture cache, which the main window made on its first picture once the window's
// loop ran: the thread stops before the cache (or anything else it uses) goes, every time.
TEST_F(LobbyProgramTest, LosingTheDisplayWhileThePicturesPreloadStopsThePreloaderFirstEveryTime)
{
    constexpr int kRounds = 8;
    // Figures enough for seconds of reading, all of one number: the cache keeps and drops them
    // by its bound, the avatar map keeps the first.
    QImage figure(24, 32, QImage::Format_ARGB32);
    figure.fill(QColor(40, 120, 200, 180));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && figure.save(&buffer, "PNG"));
    const std::string figures = m_folder + "resource/Room/Avatar/";
    fs::create_directories(figures);
    for (int i = 0; i < 20000; ++i)
        lobbytest::Write(figures + "f" + std::to_string(i) + "player1.png", png.toStdString());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(m_folder + "log");
        PrivateXServer display;
        ASSERT_TRUE(display.Start());
        Start({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Display()});
        // Released once the window's loop runs, the preloader reads the figures.
        ASSERT_TRUE(WaitUntil([&] { return ThreadTicks(m_pid, "avatarload") >= 3; }, kEventDeadlineMs, 5))
            << "the preloader never read for a while, or was done first";
        display.Kill();
        int status = 0;
        const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, kEventDeadlineMs, 10);
        ASSERT_TRUE(ended) << "still running after its display went";
        m_pid = 0;
        // Qt's status for a lost display; a fault or a sanitizer's report changes it.
        ASSERT_TRUE(WIFEXITED(status)) << status << lobbytest::Read(m_folder + "stderr.txt");
        EXPECT_EQ(WEXITSTATUS(status), 1) << lobbytest::Read(m_folder + "stderr.txt");
        EXPECT_TRUE(fs::is_empty(m_folder + "crash")) << "nothing crashed";
        EXPECT_NE(lobbytest::ReadLogs(m_folder).find("显示连接已断开，大厅退出"), std::string::npos);
        if (HasFailure())
            return;
    }
}

TEST_F(LobbyProgramTest, TheConsoleIsUtf8AndCallsErrorsOnlyWhatFailsAndTheLogIsThisProcesss)
{
    // The first local port is taken, as by another player's lobby: the next one is used. Other
    // tests' lobbies take and free that port all the time: the test holds it itself when it can
    // (reusing the address, as the lobby does, so that a closed link of another lobby's port left
    // waiting does not keep the test out while the lobby gets in); when another program holds it,
    // that one may free it before this lobby binds, and the run is made again.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(10000);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string bindFailure = reinterpret_cast<const char*>(u8"socket绑定失败 err=98");
    pid_t pid = 0;
    std::string console;
    for (int run = 0; run < 10; ++run) {
        int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        if (bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(taken, 1) != 0) {
            close(taken);
            taken = -1;
        }
        fs::remove_all(m_folder + "log");
        Start();
        ASSERT_TRUE(WaitForLog(lobbytest::kLotteryLine));
        pid = m_pid;
        kill(m_pid, SIGTERM);
        Wait();
        if (taken >= 0)
            close(taken);
        console = lobbytest::Read(m_folder + "stderr.txt");
        if (taken >= 0 || console.find(bindFailure) != std::string::npos)
            break;
    }

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(QByteArrayView(console.data(), static_cast<qsizetype>(console.size())));
    EXPECT_FALSE(utf8.hasError()) << console;
    EXPECT_TRUE(text.contains(QString::fromUtf8(u8"大厅启动中...."))) << console;
    EXPECT_TRUE(text.contains(QString::fromStdString(bindFailure))) << console;
    for (const QString& line : text.split('\n'))
        EXPECT_FALSE(line.startsWith("Error:") || line.startsWith("ERROR:")) << line.toStdString();

    const std::string prefix = "lobby_" + std::to_string(pid) + "_";
    bool named = false;
    for (const auto& entry : fs::recursive_directory_iterator(m_folder + "log"))
        named = named || entry.path().filename().string().rfind(prefix, 0) == 0;
    EXPECT_TRUE(named) << "a log named " << prefix << "<date>.log";
}

// Two lobbies of one program folder flood its log folder, their standard error in one file as a
// desktop session keeps it: the day's allowance of the folder, which the test leaves almost spent
// as earlier runs would have, bounds the files and the console copies of both together. The
// second lobby starts once it is spent; each still says in its file and on the console that it
// started and why it ended.
TEST_F(LobbyProgramTest, TwoLobbiesFloodingOneLogFolderStayWithinItsDaysAllowance)
{
    constexpr uint64_t kBudget = 1 << 20;  // what is left of the day's allowance
    constexpr uint64_t kBound = kBudget + CLogWriter::kKeptBytes;
    const char* const kMark = "CLogWriter: the logs of this folder reached";
    const time_t started = time(nullptr);
    tm today{};
    localtime_r(&started, &today);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &today);
    const std::string month = m_folder + "log/" + std::to_string(today.tm_year + 1900) + "-" +
        std::to_string(today.tm_mon + 1) + "/";
    fs::create_directories(month);
    {
        const int counts = open((month + CLogAllowance::kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(counts, 0);
        const uint64_t spent = CLogWriter::kDayBytes - kBudget;
        ASSERT_EQ(pwrite(counts, &spent, sizeof spent, static_cast<off_t>(sizeof spent) * today.tm_mday), 8);
        close(counts);
    }
    const auto lobbyLog = [&](pid_t pid) {
        return lobbytest::Read(month + "lobby_" + std::to_string(pid) + "_" + day + ".log");
    };
    constexpr uint64_t kDiagnostics = 64 << 10;  // the network library's lines on the console
    const auto logFileBytes = [&] {
        uint64_t bytes = 0;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder + "log", error))
            if (entry.is_regular_file() && entry.path().extension() == ".log")
                bytes += entry.file_size();
        return bytes;
    };
    // The files as they grow: a lobby without a bound writes gigabytes, which are not read.
    const auto sizes = [&] {
        std::error_code error;
        const uintmax_t console = fs::file_size(m_folder + "stderr.txt", error);
        return logFileBytes() + (error ? 0 : console);
    };
    // What the writers charged: the log files and the log lines of the console (the diagnostics
    // there are not log lines).
    const auto written = [&] {
        uint64_t bytes = logFileBytes();
        std::istringstream console(lobbytest::Read(m_folder + "stderr.txt"));
        for (std::string line; std::getline(console, line);)
            if (!line.empty() && line[0] >= '0' && line[0] <= '9')
                bytes += line.size() + 1;
        return bytes;
    };

    hallsim::SimKeys keys;
    RAND_bytes(keys.key, sizeof keys.key);
    RAND_bytes(keys.iv, sizeof keys.iv);
    lobbytest::Write(m_folder + "deploy.ini", DeploymentFile(keys));
    hallsim::HallRole coin(hallsim::HallKind::Coin, keys);
    ASSERT_TRUE(coin.Start());
    lobbytest::Write(m_folder + "stringtable.dat",
                     "config = { areaid = 7, coinserver = { postserver = \"127.0.0.1:" + std::to_string(coin.Port()) +
                         "\", targetserver = \"10.1.2.4:7200\" } }\n");
    // The lobbies end first, then the floods, whose sends end with the lobbies' sockets; all
    // before the hall their links belong to.
    struct Lobbies {
        ~Lobbies()
        {
            stop = true;
            for (pid_t pid : pids) {
                if (pid <= 0)
                    continue;  // never a group or every process
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            for (std::thread& flood : floods)
                flood.join();
        }
        std::vector<pid_t> pids;  // those not reaped yet
        std::vector<std::thread> floods;
        std::atomic<bool> stop{false};
        std::atomic<int> sent[2] = {0, 0};
    } lobbies;
    ScopedRuntimeFolder secondRuntime;
    const std::string runtimes[2] = {m_runtime.Path(), secondRuntime.Path()};
    // Frames of an id the coin server does not know, each logged with its own header values
    // (h1), so that only the line of the unknown id folds.
    const auto startFlooding = [&](int index) {
        const pid_t pid = Spawn({}, runtimes[index], O_APPEND);
        ASSERT_GT(pid, 0);
        lobbies.pids.push_back(pid);
        hallsim::SimLink* link = coin.WaitLink(index, kEventDeadlineMs);
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->WaitFrame(28201, kEventDeadlineMs)) << "the coin link was made after the relay's answer";
        lobbies.floods.emplace_back([&lobbies, link, index] {
            const uint8_t body[4] = {};
            for (int32_t i = 0; !lobbies.stop && link->SendFrame(28999, body, sizeof body, i); ++i)
                ++lobbies.sent[index];
        });
    };
    bool over = false;
    // Waits for what is asked, or until the writers went past the bound.
    const auto floodUntil = [&](auto done) {
        return WaitUntil([&] { return (over = sizes() > kBound + kDiagnostics) || done(); }, kEventDeadlineMs, 100) &&
            !over;
    };

    startFlooding(0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(floodUntil([&] { return lobbyLog(lobbies.pids[0]).find(kMark) != std::string::npos; }))
        << sizes() << " bytes written, bound " << kBound;
    startFlooding(1);
    ASSERT_FALSE(HasFatalFailure());
    const int sentBefore[2] = {lobbies.sent[0], lobbies.sent[1]};
    const bool bothFlooded = floodUntil([&] {
        return lobbies.sent[0] > sentBefore[0] + 5000 && lobbies.sent[1] > sentBefore[1] + 5000 &&
            lobbyLog(lobbies.pids[1]).find(kMark) != std::string::npos;
    });
    ASSERT_TRUE(bothFlooded) << sizes() << " bytes written, bound " << kBound;
    const std::vector<pid_t> pids = lobbies.pids;
    ASSERT_EQ(pids.size(), 2u);
    for (pid_t pid : pids)
        kill(pid, SIGTERM);
    for (pid_t& pid : lobbies.pids) {
        int status = -1;
        const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kEventDeadlineMs);
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (ended)
            pid = 0;  // reaped: not to be killed again
    }
    const time_t finished = time(nullptr);
    tm endDay{};
    localtime_r(&finished, &endDay);
    if (endDay.tm_mday != today.tm_mday)
        GTEST_SKIP() << "the day changed: the allowances of two days were used";

    const std::string console = lobbytest::Read(m_folder + "stderr.txt");
    EXPECT_LE(written(), kBound);
    EXPECT_LE(console.size(), kBound + kDiagnostics) << "the console with the network library's diagnostics";
    // clang-format off
    const std::string kept[] = {
        "初始化本地配置文件...",
        "大厅启动中....",
        kMark,
        "the lobby is asked to end by an end signal",
        "the lobby ends: its main window closed",
    };
    // clang-format on
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index == 0 ? "the first lobby" : "the lobby started past the allowance");
        const std::string text = lobbyLog(pids[index]);
        for (const std::string& line : kept)
            EXPECT_NE(text.find(line), std::string::npos) << "no line " << line << " in\n" << text.substr(0, 4000);
    }
    EXPECT_EQ(lobbyLog(pids[1]).find("pid = 28999"), std::string::npos) << "past the allowance only kept lines";
    for (const char* line :
         {reinterpret_cast<const char*>(u8"大厅启动中...."), "the lobby ends: its main window closed"}) {
        size_t count = 0;
        for (size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, 2u) << "on the console: " << line;
    }
}

TEST_F(LobbyProgramTest, AFaultOnTheUiThreadWritesAReportAndEndsWithTheSignal)
{
    Start();
    ASSERT_TRUE(WaitForLog(lobbytest::kLotteryLine));
    ASSERT_TRUE(WaitUiThreadIdle());
    syscall(SYS_tgkill, m_pid, m_pid, SIGSEGV);  // the UI thread faults inside the main window's loop
    int status = Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(m_folder + "crash"))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    std::string trace = lobbytest::Read((reports[0] / "backtrace.txt").string());
    EXPECT_NE(trace.find("(faulted: SIGSEGV)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("9CLobbyApp12InitInstance"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"logthread\""), std::string::npos) << "every thread is traced";
    std::string report = lobbytest::Read((reports[0] / "report.txt").string());
    EXPECT_NE(report.find("version: 1.0.0"), std::string::npos) << report;
    EXPECT_NE(report.find("StringTable File: stringtable.dat\n"), std::string::npos);
    EXPECT_NE(report.find("Game List: 7.gl (missing)"), std::string::npos);
    EXPECT_NE(report.find("lottery loaded"), std::string::npos) << "the last log lines";
    EXPECT_TRUE(fs::exists(reports[0] / "stringtable.dat"));
}

}  // namespace
