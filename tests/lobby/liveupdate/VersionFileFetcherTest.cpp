// Tests of the version-file fetch against a loopback HTTP server, and of addresses refused early.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lobby/liveupdate/VersionFileFetcher.h"
#include "FtpTestServer.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/HttpTestServer.h"

namespace {

const char kDescription[] = "<module key=\"Vava\"><versions version=\"1.0.3\" checksum=\"abc\"/></module>\n";
const char kCheckPath[] = "/Update/Games/Vava/quarnversion.check";

class VersionFileFetcherTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.IsListening()); }

    // gtest builds a new fixture object for each TEST_F, so paths, answers and request counts set
    // up in one test are not there in the next. The ASSERT in SetUp keeps the test body from
    // running when the server did not start.
    HttpTestServer m_server;
};

TEST_F(VersionFileFetcherTest, FetchesTheWholeFile)
{
    std::string longLine(5000, 'x');  // longer than any one read
    m_server.AddFile(kCheckPath, kDescription + longLine);
    CVersionFileFetcher fetcher;
    ASSERT_TRUE(fetcher.FetchVersionFile(m_server.Url(kCheckPath)));
    // The content ends in the long line without a closing newline, so a reader that joins pieces
    // line by line must neither drop that last piece nor add a newline to it.
    EXPECT_EQ(fetcher.GetContent(), kDescription + longLine);
    EXPECT_EQ(fetcher.GetStatusCode(), 200u);
}

TEST_F(VersionFileFetcherTest, ErrorStatusesFailWithTheirCodeAndText)
{
    const std::pair<int, const char*> cases[] = {{404, "Not Found"}, {500, "Internal Server Error"}};
    for (const auto& [status, text] : cases) {
        // Both rounds use the same path, so the answer registered last has to win: the second
        // round expects 500, not the 404 of the first.
        m_server.AddStatus(kCheckPath, status, "<html>error page</html>");
        CVersionFileFetcher fetcher;
        EXPECT_FALSE(fetcher.FetchVersionFile(m_server.Url(kCheckPath))) << status;
        EXPECT_EQ(fetcher.GetStatusCode(), static_cast<uint32_t>(status));
        EXPECT_EQ(fetcher.GetStatusText(), text);
        EXPECT_EQ(fetcher.GetContent(), "");  // an error page is not content
    }
}

TEST_F(VersionFileFetcherTest, OtherSuccessStatusesDoNotCount)
{
    // The 203 answer carries a complete description, so the status alone makes the fetch fail. The
    // code stays readable after the failure.
    m_server.AddStatus(kCheckPath, 203, kDescription);
    CVersionFileFetcher fetcher;
    EXPECT_FALSE(fetcher.FetchVersionFile(m_server.Url(kCheckPath)));
    EXPECT_EQ(fetcher.GetStatusCode(), 203u);
}

TEST_F(VersionFileFetcherTest, FollowsRedirectsToHttpOnly)
{
    m_server.AddFile("/real.check", kDescription);
    m_server.AddRedirect("/moved.check", m_server.Url("/real.check"));
    CVersionFileFetcher fetcher;
    ASSERT_TRUE(fetcher.FetchVersionFile(m_server.Url("/moved.check")));
    EXPECT_EQ(fetcher.GetContent(), kDescription);

    // Each target leaves http through a redirect that the server itself sends. The file target
    // normally exists on a Linux machine, so following it would show up as content, which is why
    // the content is checked beside the result.
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1:1/x.check", "gopher://127.0.0.1:1/x"}) {
        m_server.AddRedirect("/away.check", target);
        CVersionFileFetcher refused;
        EXPECT_FALSE(refused.FetchVersionFile(m_server.Url("/away.check"))) << target;
        EXPECT_EQ(refused.GetContent(), "") << target;
    }
}

TEST_F(VersionFileFetcherTest, EveryFetchGoesToTheServer)
{
    m_server.AddFile(kCheckPath, kDescription);
    // Two separate fetchers ask for the same address. An answer taken from a cache would leave the
    // server's count at 1.
    for (int i = 0; i < 2; ++i) {
        CVersionFileFetcher fetcher;
        ASSERT_TRUE(fetcher.FetchVersionFile(m_server.Url(kCheckPath)));
    }
    EXPECT_EQ(m_server.RequestCount(kCheckPath), 2);
    std::vector<HttpTestServer::Request> requests = m_server.Requests();
    // Calling back() on an empty vector is undefined, so the test has to stop here if no request
    // was recorded.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_NE(requests.back().headers.find("Cache-Control: no-cache"), std::string::npos);
    EXPECT_NE(requests.back().headers.find("User-Agent: KW_VERSION_SESSION"), std::string::npos);
}

TEST_F(VersionFileFetcherTest, CredentialsAreNotSentOverHttp)
{
    m_server.AddFile(kCheckPath, kDescription);
    std::string url = m_server.Url(kCheckPath);
    url.insert(url.find("//") + 2, "user:secret@");
    CVersionFileFetcher fetcher;
    ASSERT_TRUE(fetcher.FetchVersionFile(url));
    EXPECT_EQ(m_server.Requests().back().headers.find("Authorization"), std::string::npos);
}

TEST_F(VersionFileFetcherTest, EmptyOrCutFilesFail)
{
    m_server.AddFile("/empty.check", "");
    m_server.AddTruncated("/cut.check", std::string(4000, 'y'), 1000);
    // One fetcher serves both fetches, so a second call has to work on an object whose first call
    // failed. An empty body fails although its status is 200, which shows that the status alone
    // does not decide success.
    CVersionFileFetcher fetcher;
    EXPECT_FALSE(fetcher.FetchVersionFile(m_server.Url("/empty.check")));
    EXPECT_EQ(fetcher.GetStatusCode(), 200u);
    EXPECT_FALSE(fetcher.FetchVersionFile(m_server.Url("/cut.check")));
}

TEST_F(VersionFileFetcherTest, AddressesWithoutFileNameAreRefusedBeforeAnyTransfer)
{
    // The root path gets real content, so a request for it could be answered. The refusal must
    // therefore come from the address, which the request count of 0 confirms.
    m_server.AddFile("/", "index");
    CVersionFileFetcher fetcher;
    EXPECT_FALSE(fetcher.FetchVersionFile(m_server.Url("/")));
    EXPECT_FALSE(fetcher.FetchVersionFile(m_server.Url("/Update/Games/")));
    EXPECT_EQ(m_server.Requests().size(), 0u);
}

TEST(VersionFileFetcherFtpTest, HostOnlyAddressIsRefusedWithoutConnecting)
{
    // A bare listening socket is enough, as no FTP reply should ever be needed. It is non-blocking
    // so that the accept at the end returns at once instead of waiting for a client that never
    // comes.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero here, which lets the kernel pick a free one. getsockname then writes
    // the chosen port back into the address, and ntohs turns it into host order for the URL.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string base = "ftp://user:pw@127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // A bare host, a lone slash and a path ending in a slash all lack a file name. A connection
    // made by any of them would wait in the listen queue until the accept below.
    for (const std::string& url : {base, base + "/", base + "/Update/Games/"}) {
        CVersionFileFetcher fetcher;
        EXPECT_FALSE(fetcher.FetchVersionFile(url)) << url;
    }
    EXPECT_LT(accept(listener, nullptr, nullptr), 0);  // nobody connected
    // errno must be read before another call can change it. It tells an empty queue apart from an
    // accept that failed for some other reason.
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    close(listener);
}

TEST(VersionFileFetcherFtpTest, UnusableAddressesFail)
{
    for (const char* url : {"", "not an address", "file:///etc/hostname", "gopher://127.0.0.1:1/x.check"}) {
        CVersionFileFetcher fetcher;
        EXPECT_FALSE(fetcher.FetchVersionFile(url)) << url;
        EXPECT_EQ(fetcher.GetContent(), "") << url;
    }
}

TEST(VersionFileFetcherFtpTest, FetchesOverFtpWithTheAddressLogin)
{
    FtpTestServer server;
    ASSERT_TRUE(server.IsListening());
    std::string longLine(3000, 'z');  // longer than one read of 1023 bytes
    server.AddFile("/Update/Games/Vava/quarnversion.check", longLine + "\n" + kDescription);
    CVersionFileFetcher fetcher;
    ASSERT_TRUE(fetcher.FetchVersionFile(server.Url("/Update/Games/Vava/quarnversion.check")));
    EXPECT_EQ(fetcher.GetContent(), longLine + "\n" + kDescription);
    std::vector<std::string> commands = server.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "USER tester"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "CWD /Update/Games/Vava"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "TYPE I"), commands.end());
}

// The folder of the address is absolute: an account whose login folder is not "/" fetches the
// same file.
TEST(VersionFileFetcherFtpTest, FolderIsAbsoluteWhateverTheLoginFolder)
{
    FtpTestServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetHome("/home/tester");
    server.AddFile("/Update/Games/Vava/quarnversion.check", kDescription);
    // This decoy lies where a relative "Update/Games/Vava" would lead from the login folder.
    // Without it a wrong folder change would merely fail; with it the content shows which file was
    // fetched.
    server.AddFile("/home/tester/Update/Games/Vava/quarnversion.check", "the wrong file");
    CVersionFileFetcher fetcher;
    ASSERT_TRUE(fetcher.FetchVersionFile(server.Url("/Update/Games/Vava/quarnversion.check")));
    EXPECT_EQ(fetcher.GetContent(), kDescription);
}

// A server that sends a trickle (a byte now and then, never slow enough for the stall limit)
// is cut off at the limit on the whole transfer.
TEST(VersionFileFetcherFtpTest, TrickleOverHttpOrFtpEndsAtTheTransferLimit)
{
    HttpTestServer http;
    http.AddSlow(kCheckPath, std::string(200, 'x'), 2, 500);
    FtpTestServer ftp;
    ftp.AddFile(kCheckPath, std::string(200, 'x'));
    ftp.SetSlow(2, 500);
    for (const std::string& address : {http.Url(kCheckPath), ftp.Url(kCheckPath)}) {
        CVersionFileFetcher fetcher;
        fetcher.SetTransferLimit(1500);
        // A false result alone would not prove the limit, since a fetch can also fail late. The
        // deadline begins just before the fetch and is checked right after it.
        EventDeadline bound(30000);
        EXPECT_FALSE(fetcher.FetchVersionFile(address)) << address;
        EXPECT_FALSE(bound.Passed()) << address;
    }
    http.Stop();
}

TEST(VersionFileFetcherFtpTest, MissingFolderFileOrEmptyFileFails)
{
    FtpTestServer server;
    ASSERT_TRUE(server.IsListening());
    // This file also makes the folder "/a" exist, so the three paths fail at different points: no
    // such folder, no such file in a folder that exists, and a file without bytes.
    server.AddFile("/a/empty.check", "");
    for (const char* path : {"/b/x.check", "/a/missing.check", "/a/empty.check"}) {
        CVersionFileFetcher fetcher;
        EXPECT_FALSE(fetcher.FetchVersionFile(server.Url(path))) << path;
    }
}

}  // namespace
