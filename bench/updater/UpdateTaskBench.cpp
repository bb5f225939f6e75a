// A game update as a player meets it, beside curl followed by unzip doing the same download and
// unpack. The clock of ours: from the lobby's request to its live-update controller (its pipe open
// already; the request starts the real Updater program, which connects and is sent the task) until
// the Updater's process has ended (a pidfd watched by the loop): it fetches the update list and a
// package of 100 KB files (12.5, 50 and 100 MB) from nginx on loopback, installs them over the old
// files, sends the result, and is closed on it as the lobby's main window closes it. The clock of
// the anchor: from the start of one curl run fetching the same list and package from the same nginx
// to the end of unzip of each into the same folders (no shell, each program waited for). Each side
// starts over the old files. The two run in turns in the same run, each going first in every other
// pair (A B B A); the counters give each one's median, and the median and spread of the ratio of
// each pair. A last benchmark fits each side's medians over the three sizes to a fixed cost and a
// cost per file.
//
// Run it on an X display (xvfb-run -a build/bench/bench_updater) or with QT_QPA_PLATFORM=offscreen.
// HALL_BENCH_UPDATER_FROM=<program folder> measures the updater of another build.
#include "foundation/base/SystemUtil.h"
#include "lobby/liveupdate/LiveUpdateImpl.h"
#include "lobby/liveupdate/LiveUpdateSink.h"
#include "lobby/startup/SessionBus.h"
#include "platform/win/WinApp.h"
#include "tools/testkit/NginxServer.h"
#include "tools/testkit/ZipFixture.h"
#include "tools/fixtures/UpdateFixture.h"
#include "tools/testkit/UpdaterFiles.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <random>
#include <fstream>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFileBytes = 100 * 1024;
constexpr int kWaitMs = 120000;
const std::string kNetPath = "Update/Games/Bench/";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The program folder whose updater is measured: $HALL_BENCH_UPDATER_FROM (to set another build
// beside this one), else this build's.
std::string UpdaterSource()
{
    const char* from = getenv("HALL_BENCH_UPDATER_FROM");
    return from && *from ? std::string(from) + "/" : std::string(HALL_DIR "/");
}

// The package of that many files and its list on nginx, and a program folder holding the updater
// and the game's old files (as large as the new ones, so each is compared by its digest).
class Setting {
public:
    explicit Setting(int files) : m_files(files)
    {
        std::string pattern = (fs::temp_directory_path() / "hall-bench-update-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern + "/";
        m_nginx = std::make_unique<NginxServer>(m_root + "nginx/");
        setenv("HALL_RUNTIME_DIR", (m_root + "run").c_str(), 1);
        fs::create_directories(m_root + "run");
        fs::create_directories(Folder());
        InstallUpdaterFiles(UpdaterSource(), Folder());
        m_ok = m_nginx->IsRunning() && MakePackage();
    }
    ~Setting()
    {
        m_nginx.reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    bool Ok() const { return m_ok; }
    std::string Folder() const { return m_root + "hall/"; }
    std::string GameFolder() const { return Folder() + "game/Bench/"; }
    std::string PackageUrl() const { return m_nginx->Url(kNetPath + "pack.zip"); }
    std::string ListUrl() const { return m_nginx->Url(kNetPath + "Bench.xml.zip"); }
    std::string ServerUrl() const { return m_nginx->Url(); }

    // The game folder back to the old files, the installed version back to 1, no download left.
    void PutOldFiles() const
    {
        std::error_code ignored;
        fs::remove_all(GameFolder(), ignored);
        fs::remove_all(Folder() + "Update", ignored);
        for (const auto& [path, data] : m_old) {
            fs::create_directories(fs::path(GameFolder() + path).parent_path());
            std::ofstream(GameFolder() + path, std::ios::binary) << data;
        }
        fs::create_directories(Folder() + "config");
        std::ofstream(Folder() + "config/versions.dat") << "[CHECKSUM]\nBench=1\n[VERSIONS]\nBench=1\n";
    }

private:
    bool MakePackage()
    {
        std::mt19937 random(4242);
        std::vector<ZipFixtureEntry> entries;
        std::string files, md5s;
        for (int i = 0; i < m_files; ++i) {
            // Three quarters random bytes, one quarter text: deflate has real work both ways.
            std::string data(kFileBytes, ' ');
            for (size_t j = 0; j < kFileBytes * 3 / 4; ++j)
                data[j] = static_cast<char>(random());
            for (size_t j = kFileBytes * 3 / 4; j < kFileBytes; ++j)
                data[j] = "player score table chat "[j % 24];
            const std::string folder = "dir" + std::to_string(i % 10);
            const std::string name = "file" + std::to_string(i) + ".dat";
            const std::string md5 = BytesMd5(data);
            files += "<Directory Name=\"" + folder + "\"><File Name=\"" + name + "\" Size=\"" +
                std::to_string(kFileBytes) + "\" ZipSize=\"1\" MD5=\"" + md5 + "\" ZipMD5=\"\"/></Directory>\n";
            md5s += "<File MD5=\"" + md5 + "\"/>";
            m_old.emplace_back(folder + "/" + name, std::string(kFileBytes, static_cast<char>('a' + i % 26)));
            entries.push_back(ZipFixtureEntry::File(folder + "/" + name, std::move(data)));
        }
        const std::string www = m_nginx->Root() + kNetPath;
        fs::create_directories(www);
        if (!WriteZipFixture(www + "pack.zip", entries))
            return false;
        const std::string zip = ReadWhole(www + "pack.zip");
        const std::string xml =
            "<?xml version=\"1.0\"?>\n<List Name=\"Bench\" AppKey=\"Bench\" Version=\"2\"><Directory>\n" + files +
            "<ZipPackages><Package Name=\"pack\" Size=\"" + std::to_string(zip.size()) + "\" MD5=\"" + BytesMd5(zip) +
            "\">" + md5s + "</Package></ZipPackages></Directory></List>\n";
        if (!WriteZipFixture(www + "Bench.xml.zip", {ZipFixtureEntry::File("Bench.xml", xml)}))
            return false;
        const std::string manifest = "<modules><module key=\"Bench\" name=\"Bench\" localpath=\"game\\\" "
                                     "netpath=\"Update/Games/\" temppath=\"Update\\Games\\\"><versions version=\"2\" "
                                     "checksum=\"" +
            BytesMd5(xml) + "\"/></module></modules>";
        return WriteZipFixture(Folder() + "gameversioncombine.zip",
                               {ZipFixtureEntry::File("versioncombine.xml", manifest)});
    }
    static std::string ReadWhole(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    int m_files = 0;
    std::string m_root;
    std::unique_ptr<NginxServer> m_nginx;
    std::vector<std::pair<std::string, std::string>> m_old;  // path in the game folder, old content
    bool m_ok = false;
};

// The updater program started by this process and still running: its process id, or 0.
pid_t RunningUpdater()
{
    const std::string parent = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    pid_t found = 0;
    while (dirent* item = proc && !found ? readdir(proc) : nullptr) {
        const pid_t pid = atoi(item->d_name);
        std::ifstream stat("/proc/" + std::string(item->d_name) + "/stat");
        std::string line;
        if (pid <= 0 || !std::getline(stat, line))
            continue;
        const size_t end = line.rfind(')');
        char state = 0;
        int ppid = 0;
        if (line.find("(Updater)") != std::string::npos && end != std::string::npos &&
            std::sscanf(line.c_str() + end + 1, " %c %d", &state, &ppid) == 2 && state != 'Z' &&
            std::to_string(ppid) == parent)
            found = pid;
    }
    if (proc)
        closedir(proc);
    return found;
}

// The lobby's side: the controller with its pipe open, told the server, the manifest loaded.
class Lobby : public ILiveUpdateSink {
public:
    explicit Lobby(const Setting& setting)
    {
        m_live = CreateLiveUpdate();
        m_open = m_live->OpenPipeServer();
        m_live->SetSink(this);
        m_live->LoadManifest(setting.Folder() + "gameversioncombine.zip");
        m_live->AddUpdateServer(setting.ServerUrl(), 0, 0);
    }
    ~Lobby()
    {
        m_live->CloseUpdater(0);
        m_live->ClosePipe();
        m_live->Release();
        if (m_updater >= 0)
            close(m_updater);
    }
    // Asks for the game's update and runs the UI thread until the updater, closed on the result,
    // has ended; true when the game was updated.
    bool Update()
    {
        m_status = -1;
        if (!m_open || m_live->UpdateModule("", "Bench", 0) != LIVEUPDATE_QUEUED)
            return false;
        // Started by the request: watched from now on, so its end is seen whoever collects it.
        if (const pid_t pid = RunningUpdater())
            m_updater = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (m_updater < 0)
            return false;
        // The close goes out only once the result is in, so the end comes after the result.
        QSocketNotifier ended(m_updater, QSocketNotifier::Read);
        bool gone = false;
        QObject::connect(&ended, &QSocketNotifier::activated, &m_loop, [&] {
            gone = true;
            m_loop.quit();
        });
        QTimer::singleShot(kWaitMs, &m_loop, [this] { m_loop.quit(); });
        m_loop.exec();
        return gone && m_status == 0;
    }

    void OnUpdateResult(const std::vector<ModuleUpdateResult>& results) override
    {
        m_live->CloseUpdater(0);  // as the lobby's main window does
        m_status = results.empty() ? 1 : results[0].status;
    }
    void OnLobbyUpdateError(int32_t, const std::string&) override {}
    void OnUpdaterReport(int32_t, int32_t, int32_t, int32_t) override {}
    void OnCloseLobby(int32_t) override {}

private:
    ILiveUpdate* m_live = nullptr;
    bool m_open = false;
    QEventLoop m_loop;
    int32_t m_status = -1;
    int m_updater = -1;  // a pidfd of the updater the request started
};

// Runs the program (found on PATH) with the arguments and waits for it; true when it exited 0.
bool Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each size's medians (the updater's, the anchor's: seconds) by its number of files.
std::map<int, std::pair<double, double>>& Medians()
{
    static std::map<int, std::pair<double, double>> medians;
    return medians;
}

// state.range(0): the package's files.
void BM_UpdaterProgramBesideCurlThenUnzip(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    Setting setting(files);
    if (!setting.Ok()) {
        state.SkipWithError("cannot start nginx with the package");
        return;
    }
    SetModulePath(setting.Folder());
    const std::string listZip = setting.Folder() + "Bench.xml.zip", packZip = setting.Folder() + "pack.zip";
    // Each side starts over the old files; a failed run gives no time.
    auto anchorRun = [&]() -> double {
        setting.PutOldFiles();
        const auto start = Clock::now();
        const bool done = Run({"curl", "-s", "-f", "-o", listZip, setting.ListUrl(), "-o", packZip,
                               setting.PackageUrl()}) &&
            Run({"unzip", "-q", "-o", listZip, "-d", setting.Folder() + "Update"}) &&
            Run({"unzip", "-q", "-o", packZip, "-d", setting.GameFolder()});
        const double seconds = SecondsSince(start);
        fs::remove(listZip);
        fs::remove(packZip);
        return done ? seconds : -1;
    };
    auto updaterRun = [&]() -> double {
        setting.PutOldFiles();
        Lobby lobby(setting);
        const auto start = Clock::now();
        const bool updated = lobby.Update();
        const double seconds = SecondsSince(start);
        return updated ? seconds : -1;
    };
    std::vector<double> anchors, updates, ratios;
    bool anchorFirst = true;  // the two take turns going first, so a change of load falls on both
    for (auto _ : state) {
        double anchor = 0, update = 0;
        if (anchorFirst) {
            anchor = anchorRun();
            update = anchor < 0 ? 0 : updaterRun();
        } else {
            update = updaterRun();
            anchor = update < 0 ? 0 : anchorRun();
        }
        anchorFirst = !anchorFirst;
        if (anchor < 0 || update < 0) {
            state.SkipWithError(anchor < 0 ? "curl or unzip failed" : "the update failed");
            break;
        }
        state.SetIterationTime(update);
        anchors.push_back(anchor);
        updates.push_back(update);
        ratios.push_back(update / anchor);
    }
    SetModulePath("");
    std::sort(ratios.begin(), ratios.end());
    Medians()[files] = {Median(updates), Median(anchors)};
    state.counters["anchor_ms"] = Median(anchors) * 1000;
    state.counters["updater_ms"] = Median(updates) * 1000;
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0 : ratios.front();
    state.counters["ratio_max"] = ratios.empty() ? 0 : ratios.back();
}
BENCHMARK(BM_UpdaterProgramBesideCurlThenUnzip)
    ->Arg(125)
    ->Arg(500)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The least-squares line through each side's medians over the sizes measured above: its fixed cost
// (seconds at no file) and its cost per 100 KB file (ms).
void BM_FixedAndPerFileCosts(benchmark::State& state)
{
    for (auto _ : state) {}
    if (Medians().size() < 2) {
        state.SkipWithError("needs the update benchmarks of two sizes or more first");
        return;
    }
    for (const bool updater : {true, false}) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [files, times] : Medians()) {
            const double y = updater ? times.first : times.second;
            n += 1;
            sx += files;
            sy += y;
            sxx += static_cast<double>(files) * files;
            sxy += files * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const std::string side = updater ? "updater" : "anchor";
        state.counters[side + "_fixed_s"] = (sy - slope * sx) / n;
        state.counters[side + "_per_file_ms"] = slope * 1000;
    }
}
BENCHMARK(BM_FixedAndPerFileCosts)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // The environment the lobby's main gives the programs it starts (LobbyMain.cpp): no session
    // bus launched where there is none, windows flushed through the X connection, no GL.
    DeclineSessionBusLaunch();
    FlushWindowsThroughTheConnection();
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    if (qgetenv("DISPLAY").isEmpty() && qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    WinLayerInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
