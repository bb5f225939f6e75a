// The development crash-report receiver: forms read whole or refused, reports stored inside their
// folder whatever names they carry, and requests it does not take answered with their status.
#include "tools/crashrecv/CrashReceiver.h"
#include "tools/crashrecv/MultipartForm.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by Part, Form and Post: the header Post sends must name the boundary that the body was
// built with.
const std::string kBoundary = "xyzBOUNDARYxyz";

// The disposition goes in unchanged, so a test can give any name or file name. The line end after
// the data belongs to the next delimiter and is not part of the data.
std::string Part(const std::string& disposition, const std::string& data)
{
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; " + disposition +
        "\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
}

// Each part brings its own opening delimiter and final line end, so only the closing delimiter,
// with two more dashes, is added here.
std::string Form(const std::vector<std::string>& parts)
{
    std::string body;
    for (const std::string& part : parts)
        body += part;
    return body + "--" + kBoundary + "--\r\n";
}

TEST(MultipartFormTest, BoundariesAndBodiesAreReadWholeOrRefused)
{
    EXPECT_EQ(crashrecv::FormBoundary("multipart/form-data; boundary=abc"), "abc");
    // The boundary is found behind another parameter, and its quotes are dropped while the space
    // inside them stays.
    EXPECT_EQ(crashrecv::FormBoundary("multipart/form-data; charset=x; boundary=\"a b\""), "a b");
    EXPECT_EQ(crashrecv::FormBoundary("text/plain; boundary=abc"), "");
    EXPECT_EQ(crashrecv::FormBoundary("multipart/form-data"), "");

    // The second part's data holds the same blank line that ends a part's head, so only the first
    // blank line of a part may split it.
    const std::string good = Form(
        {Part("name=\"report\"", "r1"), Part("name=\"file\"; filename=\"a.txt\"", "A\r\n\r\nB")});
    struct Case {
        const char* name;
        std::string body;
        bool read;
    };
    // The closing delimiter begins with the same text as the others and comes last, so rfind cuts
    // off just that one and leaves both parts whole in an unfinished form.
    const Case cases[] = {
        {"whole", good, true},
        {"with a preamble", "preamble\r\n" + good, true},
        {"without the closing delimiter", good.substr(0, good.rfind("--" + kBoundary)), false},
        {"a part without its blank line",
         "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"x\"\r\n--" + kBoundary + "--\r\n", false},
        {"a part that is not form data", Form({"--" + kBoundary + "\r\nContent-Disposition: attachment\r\n\r\nx\r\n"}),
         false},
        {"no delimiter at all", "just bytes", false},
    };
    for (const Case& c : cases) {
        std::vector<crashrecv::FormPart> parts;
        EXPECT_EQ(crashrecv::ParseMultipartForm(kBoundary, c.body, &parts), c.read) << c.name;
    }
    std::vector<crashrecv::FormPart> parts;
    ASSERT_TRUE(crashrecv::ParseMultipartForm(kBoundary, good, &parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "report");
    EXPECT_FALSE(parts[0].hasFilename);
    EXPECT_EQ(parts[1].filename, "a.txt");
    EXPECT_EQ(parts[1].data, "A\r\n\r\nB") << "the data as sent, blank lines included";

    // 65 parts are one more than the limit, and each is well formed, so only their number can be
    // the reason for the refusal.
    std::vector<std::string> many(65, Part("name=\"file\"; filename=\"f\"", "x"));
    parts.clear();
    EXPECT_FALSE(crashrecv::ParseMultipartForm(kBoundary, Form(many), &parts)) << "at most 64 parts";
}

// Gives each test its own running receiver over a fresh temporary folder. Requests go through a
// plain socket as raw bytes, so a test can also send what an HTTP client library would not.
class CrashReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hall-crashrecv-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so the pattern has to be a
        // writable string and holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::string error;
        // The receiver gets a folder below m_root, not m_root itself, so that a file climbing out
        // of it can still land where the test looks.
        ASSERT_TRUE(m_receiver.Start({(m_root / "data").string(), 0, {}}, &error)) << error;
    }
    void TearDown() override
    {
        // Stopped first, so that the receiver is not at work in the folder while it is removed.
        m_receiver.Stop();
        fs::remove_all(m_root);
    }

    // Sends the request and returns the status line of the answer.
    std::string Request(const std::string& bytes)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is asked of the running receiver, so SetUp must have started it.
        address.sin_port = htons(static_cast<uint16_t>(m_receiver.Port()));
        std::string answer;
        // MSG_NOSIGNAL turns a write to a connection the receiver has closed into an error;
        // without it SIGPIPE would end the test program. A failed connect or a short send leaves
        // the answer empty, which matches no expected status.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
            char buffer[1024];
            // Reads until the receiver closes the connection or an error comes, so the receiver
            // has to close it after its answer for the test to go on.
            for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
        // Without a line end find gives npos, and substr then returns all that was read.
        return answer.substr(0, answer.find("\r\n"));
    }
    std::string Post(const std::string& body, const std::string& target = "/crashrpt.php")
    {
        return Request("POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" +
                       kBoundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    fs::path m_root;
    crashrecv::CrashReceiver m_receiver;
};

TEST_F(CrashReceiverTest, AReportIsStoredInsideItsFolderWhateverNamesItCarries)
{
    // Five files are sent and three stored: the paths with slashes or backslashes keep only their
    // last component, ".." leaves no usable name, and the second report.txt is dropped. The report
    // field is cut down the same way to name the folder.
    const std::string body = Form({Part("name=\"report\"", "../../20260301-101010-77"),
                                   Part("name=\"file\"; filename=\"report.txt\"", "signal: 11"),
                                   Part("name=\"file\"; filename=\"../../escape.txt\"", "out"),
                                   Part("name=\"file\"; filename=\"..\\\\win.log\"", "log"),
                                   Part("name=\"file\"; filename=\"..\"", "none"),
                                   Part("name=\"file\"; filename=\"report.txt\"", "again")});
    EXPECT_EQ(Post(body), "HTTP/1.1 200 OK");
    ASSERT_EQ(m_receiver.Reports().size(), 1u);
    const fs::path folder = m_receiver.Reports()[0];
    EXPECT_EQ(folder, m_root / "data" / "20260301-101010-77");
    std::vector<std::string> names;
    // The walk starts at m_root, above the data folder: "../../escape.txt" followed from
    // data/20260301-101010-77 would end up in m_root and show in this list.
    for (const auto& entry : fs::recursive_directory_iterator(m_root))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), m_root).string());
    // A directory iterator gives its entries in no set order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"data/20260301-101010-77/escape.txt", "data/20260301-101010-77/report.txt",
                                        "data/20260301-101010-77/win.log"}));
    std::stringstream first;
    first << std::ifstream(folder / "report.txt").rdbuf();
    EXPECT_EQ(first.str(), "signal: 11") << "the first of two files of one name";

    // The same report again finds its folder name taken and gets the suffix -2, and is still
    // accepted.
    EXPECT_EQ(Post(body), "HTTP/1.1 200 OK");
    ASSERT_EQ(m_receiver.Reports().size(), 2u);
    EXPECT_EQ(fs::path(m_receiver.Reports()[1]).filename(), "20260301-101010-77-2") << "a report never overwrites one";
}

TEST_F(CrashReceiverTest, RequestsItDoesNotTakeGetTheirStatusAndLeaveNothing)
{
    const std::string form = Form({Part("name=\"file\"; filename=\"a.txt\"", "a")});
    struct Case {
        const char* name;
        std::string request;
        std::string status;
    };
    // Each request is refused for a different reason. "too long" only declares its length and
    // sends no body, so the head alone must decide. The form without files is well formed, but a
    // report field is not enough. The client never closes its sending side before the answer, so
    // the endless head has no end of input to mark it.
    const Case cases[] = {
        {"another page", "POST /other.php HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"a GET", "GET /crashrpt.php HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"no length", "POST /crashrpt.php HTTP/1.1\r\n\r\n", "HTTP/1.1 411 Length Required"},
        {"too long", "POST /crashrpt.php HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"not a form", "POST /crashrpt.php HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nabc",
         "HTTP/1.1 400 Bad Request"},
        {"a form without files",
         "POST /crashrpt.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
             "\r\nContent-Length: " + std::to_string(Form({Part("name=\"report\"", "r")}).size()) + "\r\n\r\n" +
             Form({Part("name=\"report\"", "r")}),
         "HTTP/1.1 400 Bad Request"},
        {"a head that never ends", "POST /crashrpt.php HTTP/1.1\r\n" + std::string(17000, 'x'),
         "HTTP/1.1 400 Bad Request"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Request(c.request), c.status) << c.name;
    EXPECT_TRUE(m_receiver.Reports().empty());
    // is_empty throws for a path that does not exist, so this also needs the receiver to have made
    // the folder without any report stored.
    EXPECT_TRUE(fs::is_empty(m_root / "data"));
    // The same receiver has answered all the refusals above, so this shows that none of them
    // stopped it.
    EXPECT_EQ(Post(form), "HTTP/1.1 200 OK") << "it still takes a report";
}

}  // namespace
