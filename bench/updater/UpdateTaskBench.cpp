// One update task (download, check, install) of a 50 MB package of 500 files from loopback nginx,
// beside curl followed by unzip of the same package from the same server.
#include "foundation/base/SystemUtil.h"
#include "tests/support/ZipFixture.h"
#include "tests/updater/UpdateFixture.h"
#include "updater/UpdateTask.h"
#include "updater/UpdateTaskManager.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 500;
constexpr size_t kFileBytes = 100 * 1024;
constexpr const char* kNetPath = "Update/Games/Bench/";

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A free loopback port: bound, read and released (nginx binds it right after).
uint16_t FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool CanConnect(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

// The package, its list and a private nginx serving both; made once per run, removed at exit.
class Server {
public:
    Server()
    {
        std::string pattern = (fs::temp_directory_path() / "hall-bench-update-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern + "/";
        fs::create_directories(m_folder + "www/" + kNetPath);
        fs::create_directories(m_folder + "logs");
        if (!MakePackage() || !StartNginx())
            return;
        m_ok = true;
    }
    ~Server()
    {
        if (m_nginx > 0) {
            kill(m_nginx, SIGTERM);
            waitpid(m_nginx, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    bool Ok() const { return m_ok; }
    const std::string& Folder() const { return m_folder; }
    std::string Url(const std::string& path = std::string()) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

private:
    bool MakePackage()
    {
        std::mt19937 random(4242);
        std::vector<ZipFixtureEntry> entries;
        std::string files, md5s;
        for (int i = 0; i < kFiles; ++i) {
            // Three quarters random bytes, one quarter text: deflate has real work both ways.
            std::string data(kFileBytes, ' ');
            for (size_t j = 0; j < kFileBytes * 3 / 4; ++j)
                data[j] = static_cast<char>(random());
            for (size_t j = kFileBytes * 3 / 4; j < kFileBytes; ++j)
                data[j] = "player score table chat "[j % 24];
            std::string folder = "dir" + std::to_string(i % 10);
            std::string name = "file" + std::to_string(i) + ".dat";
            std::string md5 = BytesMd5(data);
            files += "<Directory Name=\"" + folder + "\"><File Name=\"" + name + "\" Size=\"" +
                     std::to_string(kFileBytes) + "\" ZipSize=\"1\" MD5=\"" + md5 + "\" ZipMD5=\"\"/></Directory>\n";
            md5s += "<File MD5=\"" + md5 + "\"/>";
            entries.push_back(ZipFixtureEntry::File(folder + "/" + name, std::move(data)));
        }
        std::string www = m_folder + "www/" + kNetPath;
        if (!WriteZipFixture(www + "pack.zip", entries))
            return false;
        std::string zip = Slurp(www + "pack.zip");
        std::string xml = "<?xml version=\"1.0\"?>\n<List Name=\"Bench\" AppKey=\"Bench\" Version=\"1\"><Directory>\n" +
                          files + "<ZipPackages><Package Name=\"pack\" Size=\"" + std::to_string(zip.size()) +
                          "\" MD5=\"" + BytesMd5(zip) + "\">" + md5s + "</Package></ZipPackages></Directory></List>\n";
        return WriteZipFixture(www + "Bench.xml.zip", {ZipFixtureEntry::File("Bench.xml", xml)});
    }

    bool StartNginx()
    {
        m_port = FreePort();
        std::ofstream(m_folder + "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << m_folder << "nginx.pid;\n"
            << "error_log " << m_folder << "logs/error.log;\nevents { worker_connections 64; }\n"
            << "http {\n access_log off;\n sendfile on;\n"
            << " client_body_temp_path " << m_folder << "logs/body;\n proxy_temp_path " << m_folder << "logs/proxy;\n"
            << " fastcgi_temp_path " << m_folder << "logs/fcgi;\n uwsgi_temp_path " << m_folder << "logs/uwsgi;\n"
            << " scgi_temp_path " << m_folder << "logs/scgi;\n"
            << " server { listen 127.0.0.1:" << m_port << "; root " << m_folder << "www; }\n}\n";
        m_nginx = fork();
        if (m_nginx == 0) {
            std::string prefix = m_folder, config = m_folder + "nginx.conf", errors = m_folder + "logs/error.log";
            execl("/usr/sbin/nginx", "nginx", "-p", prefix.c_str(), "-c", config.c_str(), "-e", errors.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int attempt = 0; attempt < 500 && m_nginx > 0; ++attempt) {
            if (CanConnect(m_port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string m_folder;
    uint16_t m_port = 0;
    pid_t m_nginx = -1;
    bool m_ok = false;
};

Server& TheServer()
{
    static Server server;
    return server;
}

void ClearOutput(const Server& server)
{
    std::error_code ignored;
    fs::remove_all(server.Folder() + "prog", ignored);
    fs::create_directories(server.Folder() + "prog");
}

void BM_UpdateTask(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.Ok()) {
        state.SkipWithError("cannot start nginx with the package");
        return;
    }
    SetModulePath(server.Folder() + "prog/");
    for (auto _ : state) {
        state.PauseTiming();
        ClearOutput(server);
        state.ResumeTiming();
        CUpdateTaskManager manager;
        manager.AddServer(UpdateServerEntry{"", server.Url(), 0, 0});
        int32_t id = manager.CreateTask("Bench", "Bench", 0, std::string(kNetPath) + "Bench.xml.zip", kNetPath,
                                        "game\\Bench\\", "Update\\Games\\Bench\\",
                                        CUpdateTask::kDownload | CUpdateTask::kInstall);
        if (manager.FindTask(id)->Run() != 1) {
            state.SkipWithError("the update task failed");
            break;
        }
    }
    SetModulePath("");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_UpdateTask)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The anchor: the same package fetched with curl and unpacked with unzip.
void BM_CurlThenUnzip(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.Ok()) {
        state.SkipWithError("cannot start nginx with the package");
        return;
    }
    std::string zip = server.Folder() + "prog/pack.zip";
    std::string command = "curl -s -f -o '" + zip + "' '" + server.Url(std::string(kNetPath) + "pack.zip") +
                          "' && unzip -q -o '" + zip + "' -d '" + server.Folder() + "prog/game'";
    for (auto _ : state) {
        state.PauseTiming();
        ClearOutput(server);
        state.ResumeTiming();
        int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl or unzip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_CurlThenUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
