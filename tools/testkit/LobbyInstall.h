// The Lobby program run from a private copy of the built install, pointed at a development hall.
#pragma once

#include "tools/testkit/DevSite.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LastLogged.h"
#include "tools/testkit/SanitizerSettings.h"
#include "tools/testkit/SessionBus.h"
#include "tools/devhall/DevHall.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Not thread-safe; one per test. The folder holds the program folder ("hall/"), the hall's data,
// the web site's state ("site/"), the lobby's home and its output ("lobby.txt"); it is removed
// with the object unless kept.
class LobbyInstall {
public:
    // builtDir: the build's program folder (its libraries stay there).
    explicit LobbyInstall(std::string builtDir) : m_built(std::move(builtDir) + "/"), m_libraryPath(m_built)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hall-lobby-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_root = pattern + "/";
    }
    ~LobbyInstall()
    {
        Stop();
        m_hall.Stop();
        m_site.reset();
        std::error_code ignored;
        if (!m_keep && !m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    LobbyInstall(const LobbyInstall&) = delete;
    LobbyInstall& operator=(const LobbyInstall&) = delete;

    // Starts the hall on ports the system picks and fills the program folder for it. With another
    // install given, its hall serves this one too (with the same deployment settings).
    //
    // The configuration names the development web site (tools/site.sh) when WithSite was called
    // first: a site of this install serves its pages, update files and public-address page.
    // Without it the configuration names no site, so no page is loaded (and no browser started),
    // the advert band shows its picture and no public address is looked up.
    bool Prepare(std::string* error, LobbyInstall* hallOf = nullptr)
    {
        namespace fs = std::filesystem;
        if (m_root.empty()) {
            *error = "no temporary folder";
            return false;
        }
        fs::create_directories(Folder());
        std::error_code failed;
        fs::copy_file(m_built + "Lobby", Folder() + "Lobby", failed);
        for (const char* file :
             {"liblexguard.so", "lexguard.txt", "baseconfig.dat", "gameliststyle.dat", "gameversioncombine.zip"})
            if (!failed)
                fs::copy_file(m_built + file, Folder() + file, failed);
        // The lobby's last fetched published version: gone from the built folder once a lobby run
        // there could not reach its update server, and the lobby starts without it.
        if (!failed && fs::exists(m_built + "lobbyversion.ini"))
            fs::copy_file(m_built + "lobbyversion.ini", Folder() + "lobbyversion.ini", failed);
        for (const char* folder : {"XAR", "config", "resource", "head"})
            if (!failed)
                fs::copy(m_built + folder, Folder() + folder, fs::copy_options::recursive, failed);
        // The game folder is the game client's program folder (its logs, its settings): a copy.
        if (!failed)
            fs::copy(m_built + "game", Folder() + "game", fs::copy_options::recursive, failed);
        if (failed) {
            *error = "cannot copy the built install: " + failed.message();
            return false;
        }
        if (hallOf) {
            m_hallInUse = &hallOf->Hall();
            fs::copy_file(hallOf->Folder() + "deploy.ini", Folder() + "deploy.ini", failed);
            if (failed) {
                *error = "cannot share the hall's settings: " + failed.message();
                return false;
            }
        } else if (!m_hall.Start(HallOptions(), error)) {
            return false;
        } else {
            m_hallStarted = true;
        }
        devhall::DevHall& hall = Hall();
        if (m_withSite) {
            m_site = std::make_unique<DevSite>(m_built + "..", m_root + "site/");
            if (!m_site->IsRunning()) {
                *error = "the development web site did not start";
                return false;
            }
        }
        std::string table = Read(m_built + "stringtable.dat");
        Replace(&table, ":17010", ":" + std::to_string(hall.LobbyPort()));
        Replace(&table, ":17011", ":" + std::to_string(hall.CoinPort()));
        Replace(&table, ":17012", ":" + std::to_string(hall.MatchPort()));
        if (m_site)
            Replace(&table, DevSite::DefaultUrl(), m_site->Url());
        else
            table = std::regex_replace(table, std::regex("\\b(mainsite|home|advert|server0|intro|page) = \"[^\"]*\""),
                                       "$1 = \"\"");
        if (!m_updateServer.empty())
            table = std::regex_replace(table, std::regex("\\bserver0 = \"[^\"]*\""),
                                       "server0 = \"" + m_updateServer + "\"");
        std::ofstream(Folder() + "stringtable.dat", std::ios::binary) << table;
        std::string gameList = Read(m_built + "1.gl");  // its rooms name the sample game's server
        Replace(&gameList, ":17013", ":" + std::to_string(hall.GamePort()));
        if (m_site)
            Replace(&gameList, DevSite::DefaultUrl(), m_site->Url());  // the groups' introduction pages
        else
            gameList = std::regex_replace(gameList, std::regex("\\bintro = \"[^\"]*\""), "intro = \"\"");
        std::ofstream(Folder() + "1.gl", std::ios::binary) << gameList;
        return true;
    }

    // Stops this install's hall, as if it were killed, and starts it again on the same ports with
    // what its folders hold.
    void StopHall() { m_hall.Stop(); }
    bool RestartHall(std::string* error)
    {
        devhall::DevHallOptions options = HallOptions();
        const int ports[4] = {m_hall.LobbyPort(), m_hall.CoinPort(), m_hall.MatchPort(), m_hall.GamePort()};
        std::copy(std::begin(ports), std::end(ports), options.ports);
        m_hall.Stop();
        return m_hall.Start(options, error);
    }

    // Copies every shared library of the built program folder beside the program, as an install
    // holds them: the program then runs without a library path of the build's.
    bool InstallLibraries(std::string* error)
    {
        namespace fs = std::filesystem;
        std::error_code failed;
        for (const auto& item : fs::directory_iterator(m_built, failed))
            if (item.is_regular_file() && item.path().filename().string().find(".so") != std::string::npos)
                fs::copy_file(item.path(), Folder() + item.path().filename().string(),
                              fs::copy_options::overwrite_existing, failed);
        if (failed) {
            *error = "cannot copy the libraries: " + failed.message();
            return false;
        }
        m_libraryPath.clear();
        return true;
    }

    // Spawns the program on the display of this process's environment.
    bool Start()
    {
        m_pid = Spawn("lobby.txt");
        return m_pid > 0;
    }

    // One more lobby of the same user from the same folder, its standard error in the file of
    // the name; its process id, or 0. The caller waits for it (WaitExitOf).
    pid_t StartAnother(const std::string& output) { return Spawn(output); }

    // True once that process has ended (its status in *status), waiting at most ms (an EventDeadline).
    static bool WaitExitOf(pid_t pid, int ms, int* status)
    {
        EventDeadline deadline(ms);
        while (waitpid(pid, status, WNOHANG) != pid) {
            if (deadline.Passed())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // True once the program has ended, waiting at most ms.
    bool WaitExit(int ms)
    {
        int status = 0;
        if (m_pid > 0 && !WaitExitOf(m_pid, ms, &status))
            return false;
        m_pid = 0;
        return true;
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

    std::string Folder() const { return m_root + m_folderName + "/"; }
    // Names the program folder (UTF-8, as the file system has it) before Prepare: "hall" unless set.
    void SetFolderName(std::string name) { m_folderName = std::move(name); }
    // The program's temporary folder.
    std::string TempFolder() const { return m_root + "tmp/"; }
    std::string Root() const { return m_root; }
    std::string Output() const { return Read(m_root + "lobby.txt"); }
    pid_t Pid() const { return m_pid; }
    devhall::DevHall& Hall() { return m_hallInUse ? *m_hallInUse : m_hall; }
    // Before Prepare: the configuration names a development web site of this install.
    void WithSite() { m_withSite = true; }
    // Before Prepare: the lobby checks for its update at this address ("http://host:port/"), as the
    // default install checks at the development site.
    void WithUpdateServer(std::string address) { m_updateServer = std::move(address); }
    // Before Start: an entry ("NAME=value") of the environment the program starts with, in place of
    // one of that name it would take from this process.
    void AddEnvironment(std::string entry) { m_environment.push_back(std::move(entry)); }
    // The site's access log so far (after Prepare, with the site).
    std::string SiteLog() const { return Read(m_root + "site/access.log"); }
    void Keep() { m_keep = true; }

    // What the programs of this install wrote last, for a failing test to print: the tail of each
    // lobby's standard error (the "*.txt" beside the program folder), of every log file of the
    // program folder (the lobby's, the updater's, the game clients'), of the web site's logs, and
    // the last frames each server of its own hall heard.
    std::string LastLogged()
    {
        namespace fs = std::filesystem;
        std::vector<std::string> outputs;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(m_root, error))
            if (item.is_regular_file() && item.path().extension() == ".txt")
                outputs.push_back(item.path().string());
        std::sort(outputs.begin(), outputs.end());
        std::string all;
        for (const std::string& output : outputs)
            all += lastlogged::FileTail(output, false);
        all += lastlogged::TailsUnder(Folder(), {".log"});
        all += lastlogged::TailsUnder(m_root + "site/", {".log"});
        return all + HallLastHeard();
    }

    // The ids of the last frames each server of this install's own hall received on each of its
    // links, oldest first; empty when this install has not started a hall of its own.
    std::string HallLastHeard(size_t frames = 16)
    {
        if (!m_hallStarted)
            return {};
        const std::pair<const char*, hallsim::HallRole*> servers[] = {{"lobby", &m_hall.Lobby().Role()},
                                                                      {"coin", &m_hall.Coin().Role()},
                                                                      {"match", &m_hall.Match()},
                                                                      {"game", &m_hall.Game()}};
        std::string heard = "--- the hall's servers: the last frames each link received\n";
        for (const auto& [name, role] : servers)
            for (int i = 0; i < role->LinkCount(); ++i) {
                hallsim::SimLink* link = role->WaitLink(i, 0);
                if (!link)
                    continue;
                const std::vector<hallsim::Frame> got = link->Frames();
                heard += std::string(name) + " server, link " + std::to_string(i) +
                    (link->IsClosed() ? " (closed)" : "") + ", " + std::to_string(got.size()) + " frames:";
                for (size_t f = got.size() > frames ? got.size() - frames : 0; f < got.size(); ++f)
                    heard += " " + std::to_string(got[f].id);
                heard += "\n";
            }
        return heard;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // The hall reads the game's table layout from the program folder.
    devhall::DevHallOptions HallOptions() const
    {
        devhall::DevHallOptions options;
        options.programFolder = m_root + "hall";
        options.dataFolder = m_root + "devhall";
        return options;
    }

    // Spawns the program with its standard error in the file of the name in the test's folder.
    pid_t Spawn(const std::string& output)
    {
        const std::string program = Folder() + "Lobby";
        std::vector<std::string> env = {"HOME=" + m_root + "home", "TMPDIR=" + TempFolder(),
                                        "XDG_DATA_HOME=" + m_root + "home/data", "QT_QPA_PLATFORM=xcb",
                                        "HALL_RUNTIME_DIR=" + m_root + "run", kNoSessionBus,
                                        // Window names in UTF-8 in every property (xdotool reads WM_NAME).
                                        "LANG=C.UTF-8"};
        if (!m_libraryPath.empty())
            env.push_back("LD_LIBRARY_PATH=" + m_libraryPath);
        env.insert(env.end(), m_environment.begin(), m_environment.end());
        std::filesystem::create_directories(m_root + "run");
        std::filesystem::create_directories(TempFolder());
        const auto added = [&](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            return std::any_of(m_environment.begin(), m_environment.end(),
                               [&](const std::string& own) { return own.rfind(name, 0) == 0; });
        };
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            for (const char* name : {"DISPLAY=", "XAUTHORITY=", "PATH="})
                if (entry.rfind(name, 0) == 0)
                    env.push_back(entry);
            if (IsSanitizerSetting(entry) && !added(entry))
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program;
        char* argv[] = {arg0.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string path = m_root + output;
        posix_spawn_file_actions_addopen(&actions, 2, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started ? pid : 0;
    }

    static void Replace(std::string* text, const std::string& from, const std::string& to)
    {
        for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
            text->replace(at, from.size(), to);
    }

    const std::string m_built;
    std::string m_libraryPath;  // the program's library path; empty once the libraries are installed
    std::string m_root;
    std::string m_folderName = "hall";
    devhall::DevHall m_hall;
    devhall::DevHall* m_hallInUse = nullptr;  // another install's hall, when this one shares it
    bool m_hallStarted = false;  // m_hall's servers exist (they stay when it stops)
    bool m_withSite = false;
    std::string m_updateServer;
    std::vector<std::string> m_environment;  // entries of the program's environment the test adds
    std::unique_ptr<DevSite> m_site;
    pid_t m_pid = 0;
    bool m_keep = false;
};
