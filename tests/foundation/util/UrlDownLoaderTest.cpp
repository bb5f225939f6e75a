// Tests of the URL downloader and the download thread against a loopback HTTP server.
#include "foundation/util/DownloadThread.h"
#include "foundation/util/UrlDownLoader.h"

#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/TempProgramFolder.h"

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <mutex>
#include <thread>

namespace {

// Runs downloads against HTTP servers on the loopback address and compares the status written by
// the call, the codes sent to the result poster and the files left on disk. The fixture installs a
// recording poster and initialises the downloader before each test, then undoes both afterwards.
// Fetch is the usual route for a single download; the tests for parallel transfers and retries
// call the downloader functions themselves. The poster collects codes for the whole test, so a
// compared list has to account for every download since setup, in order.
class RecordingPoster : public IDownloadResultPoster {
public:
    void PostDownloadResult(int32_t code) override
    {
        // One test downloads from several threads, so posts can arrive at the same time.
        std::lock_guard<std::mutex> lock(m_lock);
        m_codes.push_back(code);
    }
    // Returns a copy taken under the lock, so the caller can compare it without holding the lock.
    std::vector<int32_t> Codes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_codes;
    }

private:
    std::mutex m_lock;
    std::vector<int32_t> m_codes;
};

class UrlDownLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsListening());
        // The poster belongs to the class, not to m_downloader, so it would carry over into the
        // next test if TearDown did not reset it.
        CUrlDownLoader::SetResultPoster(m_poster);
        // Null means no base address, which is why an address without a scheme is refused in the
        // tests that keep this setup.
        ASSERT_TRUE(m_downloader.Init(nullptr));
    }
    void TearDown() override
    {
        m_downloader.Cleanup();
        CUrlDownLoader::SetResultPoster(nullptr);
    }
    // Downloads and returns the result: 0 or the status written.
    int32_t Fetch(const std::string& url, const std::string& path)
    {
        // Starting from 0 ties the two results together: a failure that wrote no status, or a
        // success that wrote one, breaks the check on the returned flag.
        int32_t status = 0;
        bool ok = m_downloader.Download(url.c_str(), path.c_str(), &status);
        EXPECT_EQ(ok, status == 0) << url;
        return status;
    }

    // Members are destroyed in reverse order, so the downloader goes before the poster, the folder
    // and the server it works with.
    HttpTestServer m_server;
    TempProgramFolder m_folder;
    std::shared_ptr<RecordingPoster> m_poster = std::make_shared<RecordingPoster>();
    CUrlDownLoader m_downloader;
};

TEST_F(UrlDownLoaderTest, ResultCodesArePostedOncePerDownload)
{
    m_server.AddFile("/files/game.zip", std::string(300000, 'z'));
    m_server.AddStatus("/missing.zip", 404, "no such file");
    m_server.AddStatus("/broken.zip", 500, "server error");
    m_server.AddRedirect("/moved.zip", "/files/game.zip");
    m_server.AddTruncated("/cut.zip", std::string(5000, 'c'), 100);
    struct Case {
        std::string url;
        std::string path;
        int32_t code;
    };
    const std::string out = m_folder.Path() + "out.bin";
    // Code 2 is an unusable address, 3 an address without an object part, 4 a local file that
    // cannot be created and 6 a 404. Code 7 covers the other failed transfers, including the
    // redirect, which fails although its target exists. Keep the cut body last, because the check
    // of LastResult below reads the outcome of the final transfer.
    const Case cases[] = {
        {m_server.Url("/files/game.zip"), out, 0},
        {"127.0.0.1/files/game.zip", out, 2},  // no scheme, and no base address
        {"http://", out, 2},
        {"", out, 2},
        {m_server.Url("/"), out, 6},  // "/" is an object part: the server has nothing there
        {m_server.Url(""), out, 3},
        {m_server.Url("/files/game.zip"), m_folder.Path() + "no/such/folder/x.bin", 4},
        {m_server.Url("/missing.zip"), out, 6},
        {m_server.Url("/broken.zip"), out, 7},
        {m_server.Url("/moved.zip"), out, 7},
        {m_server.Url("/cut.zip"), out, 7},
    };
    std::vector<int32_t> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, Fetch(c.url, c.path)) << c.url << " -> " << c.path;
        // One code is expected for each row, including those refused before a request could be
        // sent.
        expected.push_back(c.code);
    }
    EXPECT_EQ(expected, m_poster->Codes());
    EXPECT_EQ(18, CUrlDownLoader::LastResult());  // CURLE_PARTIAL_FILE of the cut body
}

TEST_F(UrlDownLoaderTest, AFetchedFileHoldsWhatTheServerSent)
{
    std::string body;
    // Multiplying by 7, which is odd, runs through all 256 byte values before repeating, so the
    // body contains zeros, line ends and high bytes that text handling would damage.
    for (int i = 0; i < 70000; ++i)
        body += static_cast<char>(i * 7);
    m_server.AddFile("/data.bin", body);
    // The query string does not keep the request from reaching the same file.
    EXPECT_EQ(0, Fetch(m_server.Url("/data.bin?v=1"), m_folder.Path() + "data.bin"));
    EXPECT_EQ(body, m_folder.ReadFile("data.bin"));
    EXPECT_EQ(0, Fetch(m_server.Url("/data.bin"), "relative.bin"));  // from the program folder
    EXPECT_EQ(body, m_folder.ReadFile("relative.bin"));
}

// A body is taken whole or not at all: a failed transfer leaves no file of its own, and the file
// it would have replaced (an earlier download, an avatar) as it was.
TEST_F(UrlDownLoaderTest, AFailedTransferLeavesNoPartOfItsBodyAndKeepsTheFileBefore)
{
    m_server.AddStatus("/gone.bin", 404, "the 404 page");
    m_server.AddStatus("/broken.bin", 500, "server error");
    m_server.AddTruncated("/cut.bin", std::string(5000, 'c'), 100);
    m_folder.WriteFile("old.bin", "an earlier download");
    // Each failing address is tried twice: once with a target that does not exist yet, and once
    // over the earlier file.
    for (const char* name : {"gone.bin", "broken.bin", "cut.bin"}) {
        EXPECT_NE(0, Fetch(m_server.Url(std::string("/") + name), m_folder.Path() + name)) << name;
        EXPECT_FALSE(m_folder.Exists(name)) << name;
        EXPECT_NE(0, Fetch(m_server.Url(std::string("/") + name), m_folder.Path() + "old.bin")) << name;
        EXPECT_EQ(m_folder.ReadFile("old.bin"), "an earlier download") << name;
    }
    // Listing the whole folder finds a leftover whatever its name is.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"old.bin"}) << "no temporary is left";
}

TEST_F(UrlDownLoaderTest, NotSetUpGivesOneAndTouchesNothing)
{
    // Undoes the Init of SetUp. The refused download must still post its code, which is the
    // leading 1 in the list at the end.
    m_downloader.Cleanup();
    m_server.AddFile("/a.txt", "a");
    EXPECT_EQ(1, Fetch(m_server.Url("/a.txt"), m_folder.Path() + "a.txt"));
    EXPECT_FALSE(m_folder.Exists("a.txt"));
    EXPECT_EQ(0, m_server.RequestCount("/a.txt"));

    // Init twice in a row, and a local file that cannot be made does not take the downloader down.
    ASSERT_TRUE(m_downloader.Init(nullptr));
    // An empty base address is accepted just as null is, and a repeated Init needs no Cleanup
    // between.
    ASSERT_TRUE(m_downloader.Init(""));
    EXPECT_EQ(4, Fetch(m_server.Url("/a.txt"), m_folder.Path() + "none/a.txt"));
    EXPECT_EQ(0, Fetch(m_server.Url("/a.txt"), m_folder.Path() + "a.txt"));
    EXPECT_EQ((std::vector<int32_t>{1, 4, 0}), m_poster->Codes());
}

TEST_F(UrlDownLoaderTest, RelativeUrlsResolveAgainstTheBase)
{
    m_server.AddFile("/base/dir/file.txt", "resolved");
    // This Init replaces the one from SetUp. The last part of the base is dropped before joining:
    // /base/index.html with dir/file.txt gives /base/dir/file.txt.
    ASSERT_TRUE(m_downloader.Init(m_server.Url("/base/index.html").c_str()));
    EXPECT_EQ(0, Fetch("dir/file.txt", m_folder.Path() + "f.txt"));
    EXPECT_EQ("resolved", m_folder.ReadFile("f.txt"));
}

TEST_F(UrlDownLoaderTest, ThreeDownloadsRunAtOnce)
{
    // Each body takes about a second, so the three transfers overlap.
    const std::string body(4000, 'q');
    // 4000 bytes in chunks of 400 are ten chunks, and at 100 ms each they take about one second.
    m_server.AddSlow("/slow.bin", body, 400, 100);
    std::vector<std::thread> threads;
    // Each thread writes its own element, and the array is read after the joins.
    bool results[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the loop changes it while the threads run; the
        // captures by reference stay valid because the threads are joined in this function.
        threads.emplace_back([&, i] {
            int32_t status = 0;
            std::string path = m_folder.Path() + "slow" + std::to_string(i) + ".bin";
            // All three threads share one downloader, so Download must keep the state of each
            // transfer apart.
            results[i] = m_downloader.Download(m_server.Url("/slow.bin").c_str(), path.c_str(), &status);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(results[i]) << i;
        EXPECT_EQ(body, m_folder.ReadFile("slow" + std::to_string(i) + ".bin"));
    }
    // The order in which the transfers finish does not matter, as the three codes are equal.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), m_poster->Codes());
}

TEST_F(UrlDownLoaderTest, TransferLongerThanTenSecondsFails)
{
    // 25 chunks, half a second apart: about 12 seconds in all.
    m_server.AddSlow("/stall.bin", std::string(25, 's'), 1, 500);
    // Data keeps arriving every half second, so this shows a limit on the whole transfer and not
    // just on silence.
    EXPECT_EQ(7, Fetch(m_server.Url("/stall.bin"), m_folder.Path() + "stall.bin"));
    EXPECT_EQ((std::vector<int32_t>{7}), m_poster->Codes());
    EXPECT_EQ(28, CUrlDownLoader::LastResult());  // CURLE_OPERATION_TIMEDOUT
}

// Answers one request with a body of no stated length that runs until the client goes (or
// 256 MiB were sent).
class EndlessBodyServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back for Url.
    // Listening starts before the thread does, so a client that connects early waits in the queue.
    EndlessBodyServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(m_listener, 1) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The shutdown wakes a thread still blocked in accept when no client came. The join comes
    // before the close so that the descriptor is not closed, and its number perhaps reused, while
    // Serve may still use it.
    ~EndlessBodyServer()
    {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/endless.bin"; }

private:
    void Serve()
    {
        int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char request[4096];
        // The request is read but not examined; every path gets the same answer.
        recv(client, request, sizeof request, 0);
        // Without a Content-Length the body ends when the connection closes, so the client cannot
        // refuse it from the header and has to count what arrives.
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        // Without MSG_NOSIGNAL, sending to a client that has hung up would raise SIGPIPE and end
        // the test process.
        bool open = send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
        const std::string chunk(64 * 1024, 'e');
        // A failed send ends the loop, which is the expected way out. The total of 4096 chunks has
        // to stay above kMaxBodyBytes, or the body would end before it is refused.
        for (int i = 0; open && i < 4096; ++i)
            open = send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
        close(client);
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// A body past the limit is refused and nothing of it is left on disk, with or without a
// stated length.
TEST_F(UrlDownLoaderTest, BodyLargerThanTheLimitIsRefusedAndRemoved)
{
    // One byte over the limit is the smallest body that must be refused.
    m_server.AddFile("/huge.bin", std::string(CUrlDownLoader::kMaxBodyBytes + 1, 'h'));
    EXPECT_EQ(7, Fetch(m_server.Url("/huge.bin"), m_folder.Path() + "huge.bin"));
    EXPECT_FALSE(m_folder.Exists("huge.bin"));
    EndlessBodyServer endless;
    EXPECT_EQ(7, Fetch(endless.Url(), m_folder.Path() + "endless.bin"));
    EXPECT_FALSE(m_folder.Exists("endless.bin"));
    EXPECT_EQ((std::vector<int32_t>{7, 7}), m_poster->Codes());
}

TEST_F(UrlDownLoaderTest, RetriesUntilOneAttemptSucceeds)
{
    m_server.AddFile("/ok.txt", "ok");
    m_server.AddStatus("/never.txt", 404, "");
    std::string path = m_folder.Path() + "r.txt";
    // The retry function takes no downloader, yet its results reach the recording poster because
    // that is set for the whole class.
    EXPECT_EQ(0, DownloadWithRetries(m_server.Url("/ok.txt").c_str(), path.c_str(), 3));
    EXPECT_EQ(1, m_server.RequestCount("/ok.txt"));
    // Each of the three attempts makes its own request and posts its own 6; the return value is
    // that same code.
    EXPECT_EQ(6, DownloadWithRetries(m_server.Url("/never.txt").c_str(), path.c_str(), 3));
    EXPECT_EQ(3, m_server.RequestCount("/never.txt"));
    // No attempts, or an empty address, counts as success: the call returns 0 without a request or
    // a post, so the request count stays at 1 and the list below gains nothing.
    EXPECT_EQ(0, DownloadWithRetries(m_server.Url("/ok.txt").c_str(), path.c_str(), 0));
    EXPECT_EQ(0, DownloadWithRetries("", path.c_str(), 3));
    EXPECT_EQ(1, m_server.RequestCount("/ok.txt"));
    EXPECT_EQ((std::vector<int32_t>{0, 6, 6, 6}), m_poster->Codes());

    DownloadTask task{};
    std::snprintf(task.url, sizeof(task.url), "%s", m_server.Url("/ok.txt").c_str());
    std::snprintf(task.path, sizeof(task.path), "%s", (m_folder.Path() + "task.txt").c_str());
    task.attempts = 2;
    // Starts at a value the thread is not expected to return, so the 0 below must have come from
    // DownloadThreadProc.
    uint32_t exitCode = 99;
    std::thread worker([&] { exitCode = DownloadThreadProc(&task); });
    // The task and the exit code live on this stack frame, so the thread must end before they are
    // read or go away.
    worker.join();
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ("ok", m_folder.ReadFile("task.txt"));
}

}  // namespace
