// The WebEngine backend on a real display: a loopback page loads and reports its title.
#include "platform/browser/BrowserViewWebEngine.h"

#include "tests/support/HttpTestServer.h"
#include "tests/support/WinTestApp.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
// WebEngine is chosen before the test program's application object exists.
const bool kWebEngineChosen = (UseWebEngineBrowser(), true);

class CRecordingSink : public IBrowserSink {
public:
    void OnTitleChanged(const std::string& title) override { titles.push_back(title); }
    void OnLoadFinished(const std::string& address, bool ok) override
    {
        loads.push_back(address);
        lastOk = ok;
    }
    std::vector<std::string> titles;
    std::vector<std::string> loads;
    bool lastOk = false;
};

TEST(BrowserWebEngineTest, LoadsALoopbackPageAndRefusesScriptAndFileAddresses)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    // The page is UTF-8 (narrow literals here are GBK).
    const char8_t* page = u8"<html><head><meta charset=\"utf-8\"><title>欢迎来到大厅</title></head>"
                          u8"<body>hello</body></html>";
    server.AddFile("/page.html", reinterpret_cast<const char*>(page), "text/html; charset=utf-8");
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    ASSERT_NE(dynamic_cast<CBrowserViewWebEngine*>(view.get()), nullptr);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    window.show();

    const std::string address = server.Url("/page.html");
    ASSERT_TRUE(view->Navigate(address));
    const std::string title = "欢迎来到大厅";  // GBK, as the sink reports it
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_TRUE(sink.lastOk);
    EXPECT_EQ(sink.loads.back(), address);
    ASSERT_TRUE(PumpUntil([&] { return !sink.titles.empty() && sink.titles.back() == title; }, 10000));
    EXPECT_EQ(server.RequestCount("/page.html"), 1);

    EXPECT_FALSE(view->Navigate("javascript:document.title='x'"));
    EXPECT_FALSE(view->Navigate("file:///etc/hostname"));
    PumpFor(500);
    EXPECT_EQ(view->Address(), address);
    EXPECT_EQ(sink.titles.back(), title);
    EXPECT_EQ(sink.loads.size(), 1u);
    view.reset();
}
}  // namespace
