// The browser control's address rule, the null backend and the system opener's guard.
#include "platform/browser/BrowserView.h"
#include "platform/browser/BrowserViewNull.h"
#include "platform/browser/WebAddress.h"

#include "tests/support/StandInPrograms.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"

#include "foundation/base/SystemUtil.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {
struct AddressCase {
    const char* address;
    bool web;
};

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    const AddressCase cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a/b?c=d#e", true},
        {"HTTP://127.0.0.1:8080/x", true},
        {"https://[::1]/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"data:text/html,<b>x</b>", false},
        {"about:blank", false},
        {"mailto:someone@example.com", false},
        {"http://", false},
        {"http:///path", false},
        {"example.com", false},
        {"/local/path", false},
        {"", false},
        {"http://exa mple.com/", false},
        {"http://example.com/\n", false},
        {" http://example.com/", false},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

class BrowserTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        LogInit("browsertest", 1, LOG_DEBUG, &m_lines);
        CBrowserViewNull::ClearVisited();
    }
    void TearDown() override
    {
        LogClose();
        SetWebAddressOpener(nullptr);
        SetWebAddressFallback(nullptr);
    }

    TempProgramFolder m_folder;
    LogLines m_lines;
};

TEST_F(BrowserTest, NullBackendRecordsAcceptedAddressesAndRefusesOthersWithALogLine)
{
    QWidget parent;
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&parent);
    auto* null = dynamic_cast<CBrowserViewNull*>(view.get());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(view->Widget()->parentWidget(), &parent);

    EXPECT_TRUE(view->Navigate("http://127.0.0.1/page.html"));
    EXPECT_FALSE(view->Navigate("javascript:alert(1)"));
    EXPECT_FALSE(view->Navigate("file:///etc/passwd"));
    EXPECT_TRUE(view->Navigate(""));
    EXPECT_EQ(null->Addresses(), (std::vector<std::string>{"http://127.0.0.1/page.html", ""}));
    EXPECT_EQ(CBrowserViewNull::Visited(), null->Addresses());
    EXPECT_EQ(view->Address(), "");
    EXPECT_TRUE(m_lines.Contains("browser: refused address javascript:alert(1)"));
    EXPECT_TRUE(m_lines.Contains("browser: refused address file:///etc/passwd"));
}

// A page of the program folder loads from its file: a relative path to a regular file inside the
// folder (letter case and "\\" as the programs' paths allow). Whatever leads out of the folder, by
// "..", an absolute path, a scheme or a link, or names no file, is refused.
TEST_F(BrowserTest, PagesOfTheProgramFolderLoadFromTheirFilesAndNothingOutsideIt)
{
    namespace fs = std::filesystem;
    const std::string page = m_folder.WriteFile("Sample/advert.html", "<p>ad</p>");
    const std::string pageAddress = "file://" + fs::canonical(page).string();
    TempProgramFolder elsewhere;  // the program folder is now this one's: keep ours
    const std::string outside = elsewhere.WriteFile("secret.html", "<p>secret</p>");
    SetModulePath(m_folder.Path());
    fs::create_symlink(outside, m_folder.Path() + "Sample/out.html");
    fs::create_directories(m_folder.Path() + "Sample/dir.html");
    const std::pair<const char*, std::string> cases[] = {
        {"Sample/advert.html", pageAddress},
        {"sample\\ADVERT.html", pageAddress},
        {"Sample/../Sample/advert.html", ""},
        {"Sample/out.html", ""},
        {"Sample/dir.html", ""},
        {"Sample/missing.html", ""},
        {"file:Sample/advert.html", ""},
        {page.c_str(), ""},
        {"", ""},
    };
    for (const auto& [path, address] : cases)
        EXPECT_EQ(ProgramPageAddress(path), address) << path;
    EXPECT_TRUE(IsProgramPageUrl(pageAddress));
    EXPECT_FALSE(IsProgramPageUrl("file://" + fs::canonical(outside).string()));
    EXPECT_FALSE(IsProgramPageUrl("file://" + m_folder.Path() + "Sample/out.html"));
    EXPECT_FALSE(IsProgramPageUrl("http://127.0.0.1/Sample/advert.html"));

    QWidget parent;
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&parent);
    EXPECT_TRUE(view->Navigate("Sample/advert.html"));
    EXPECT_FALSE(view->Navigate("Sample/out.html"));
    EXPECT_EQ(view->Address(), "Sample/advert.html");
    EXPECT_TRUE(m_lines.Contains("browser: refused address Sample/out.html"));
}

TEST_F(BrowserTest, AViewWhoseParentWentFirstIsDestroyedSafely)
{
    auto parent = std::make_unique<QWidget>();
    std::unique_ptr<IBrowserView> view = CreateBrowserView(parent.get());
    parent.reset();
    EXPECT_EQ(view->Widget(), nullptr);
    EXPECT_TRUE(view->Navigate("https://example.com/"));
    view.reset();
}

TEST_F(BrowserTest, AChosenFactoryMakesTheViewsUntilReset)
{
    int made = 0;
    SetBrowserViewFactory([&](QWidget* parent) -> std::unique_ptr<IBrowserView> {
        ++made;
        return std::make_unique<CBrowserViewNull>(parent);
    });
    CreateBrowserView(nullptr);
    SetBrowserViewFactory(nullptr);
    CreateBrowserView(nullptr);
    EXPECT_EQ(made, 1);
}

TEST_F(BrowserTest, TheSystemOpenerGetsOnlyWebAddresses)
{
    std::vector<std::string> opened;
    SetWebAddressOpener([&](const std::string& address) { opened.push_back(address); });
    EXPECT_TRUE(OpenWebAddress("https://example.com/help"));
    EXPECT_FALSE(OpenWebAddress("file:///bin/sh"));
    EXPECT_FALSE(OpenWebAddress("C:\\Windows\\notepad.exe"));
    EXPECT_FALSE(OpenWebAddress("javascript:void(0)"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/help"});
    EXPECT_EQ(m_lines.Count("browser: refused address"), 3);
}

// What the opener gets is exactly the address that was checked: printable ASCII as it came; an
// address of other characters, read as the program's text (GBK), in its encoded form; and nothing
// for bytes no reading makes one address of (a byte that begins no GBK character, a lone lead byte,
// the four-byte forms of U+2028 and U+0085, a line end). A refusal's log line keeps to its line.
TEST_F(BrowserTest, TheOpenerGetsExactlyTheAddressThatWasChecked)
{
    std::vector<std::string> opened;
    SetWebAddressOpener([&](const std::string& address) { opened.push_back(address); });
    // clang-format off
    const struct {
        const char* address;
        const char* handed;  // null: refused
    } cases[] = {
        {"https://example.com/a?b=1;c='x'", "https://example.com/a?b=1;c='x'"},
        {"HTTP://127.0.0.1:8080/x", "HTTP://127.0.0.1:8080/x"},
        {"http://example.com/\xB4\xF3\xCC\xFC", "http://example.com/%E5%A4%A7%E5%8E%85"},  // 大厅
        {"http://\xB4\xF3\xCC\xFC.test/", "http://xn--imrx4k.test/"},
        {"http://example.com/\xFF", nullptr},
        {"http://example.com/a\xB4", nullptr},
        {"http://example.com/\x81\x36\xA6\x35", nullptr},  // U+2028 in GB18030
        {"http://example.com/\x81\x30\x81\x35", nullptr},  // U+0085 in GB18030
        {"http://example.com/\nbrowser: opening http://evil.test/", nullptr},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        EXPECT_EQ(OpenWebAddress(c.address), c.handed != nullptr);
        EXPECT_EQ(EncodedWebAddress(c.address), c.handed ? c.handed : "");
        EXPECT_EQ(opened, c.handed ? std::vector<std::string>{c.handed} : std::vector<std::string>{});
    }
    EXPECT_TRUE(m_lines.Contains("browser: refused address http://example.com/%0Abrowser: opening"));
    for (const std::string& line : m_lines.Take())
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// The browser gets the address as one argument and 0-2 only: nothing else the program holds open
// (a socket, the log, a descriptor some library opened without close-on-exec) reaches it.
TEST_F(BrowserTest, TheSystemBrowserStartsWithTheStandardDescriptorsOnly)
{
    StandInPrograms path;
    path.Add("xdg-open",
             "/bin/ls -1 /proc/self/fd > '" + path.Folder() +
                 "fds.part'\n"  // ls's own listing is 3
                 "printf '%s|' \"$@\" > '" +
                 path.Folder() +
                 "args'\n"
                 "/bin/mv '" +
                 path.Folder() + "fds.part' '" + path.Folder() + "fds'\n");
    const int leaked = open("/dev/null", O_RDONLY);  // inheritable, as a careless library leaves one
    ASSERT_GE(leaked, 0);
    EXPECT_TRUE(OpenWebAddress("https://example.com/a?b=1;c=$(id)&d='x'"));
    close(leaked);
    ASSERT_TRUE(PumpUntil([&] { return path.Exists("fds"); }));
    EXPECT_EQ(path.Read("fds"), "0\n1\n2\n3\n");
    EXPECT_EQ(path.Read("args"), "https://example.com/a?b=1;c=$(id)&d='x'|");
    EXPECT_EQ(m_lines.Count("browser: opening https://example.com/a?b=1;c=$(id)&d='x'"), 1);
}

// Without a browser the page goes to the program's fallback, from the event loop, with a log line:
// when no opener is on PATH, and when the opener says it found no browser.
TEST_F(BrowserTest, AnAddressNoBrowserTakesGoesToTheFallback)
{
    const struct {
        const char* what;
        const char* opener;  // the stand-in's body; null: none on PATH
        bool started;
        const char* line;
    } cases[] = {
        {"no opener", nullptr, false, "browser: no system browser starts for http://site.test/vip.html"},
        {"opener finds no browser", "exit 3\n", true, "browser: no web browser for http://site.test/vip.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrograms path;
        if (c.opener)
            path.Add("xdg-open", c.opener);
        std::vector<std::string> shown;
        SetWebAddressFallback([&](const std::string& address) { shown.push_back(address); });
        EXPECT_EQ(OpenWebAddress("http://site.test/vip.html"), c.started);
        EXPECT_TRUE(shown.empty()) << "never inside the caller";
        ASSERT_TRUE(PumpUntil([&] { return !shown.empty(); }));
        EXPECT_EQ(shown, std::vector<std::string>{"http://site.test/vip.html"});
        EXPECT_EQ(m_lines.Count(c.line), 1);
    }
    // A refused address goes nowhere.
    StandInPrograms path;
    std::vector<std::string> shown;
    SetWebAddressFallback([&](const std::string& address) { shown.push_back(address); });
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.empty());
}
}  // namespace
