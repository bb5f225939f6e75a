// The WebEngine backend on a real display: nothing of it loads before the first page; a loopback
// page loads and reports its title; a page asked for before its window is on screen waits for it;
// a shown window keeps its handle when its first page comes; a page of the program folder loads
// from its file; pages are drawn in software, without GL.
#include "platform/browser/WebEngineBrowser.h"

#include "platform/browser/BrowserView.h"
#include "platform/browser/WebAddress.h"
#include "platform/win/Messaging.h"
#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/WebEngineTests.h"
#include "tools/testkit/WinTestApp.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {
const bool kWebEngineChosen = UseWebEngineInTests();

// Whether a library of that name is loaded into this process.
bool Loaded(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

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

TEST(BrowserWebEngineTest, StartsWithTheFirstPageLoadsItAndRefusesScriptAndFileAddresses)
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
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    window.show();
    // A shown view with an empty page, or a refused address, starts nothing.
    EXPECT_TRUE(view->Navigate(""));
    EXPECT_FALSE(view->Navigate("file:///etc/hostname"));
    PumpFor(100);
    EXPECT_FALSE(WebEngineStarted());
    EXPECT_FALSE(Loaded("libQt6WebEngineCore"));
    EXPECT_FALSE(Loaded("libhall_webengine"));

    const std::string address = server.Url("/page.html");
    ASSERT_TRUE(view->Navigate(address));
    // The engine starts once the window has been drawn, which a loaded machine may not have done yet.
    ASSERT_TRUE(PumpUntil([] { return WebEngineStarted(); }));
    EXPECT_TRUE(Loaded("libQt6WebEngineCore"));
    const std::string title = "欢迎来到大厅";  // GBK, as the sink reports it
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_TRUE(sink.lastOk);
    EXPECT_EQ(sink.loads.back(), address);
    ASSERT_TRUE(PumpUntil([&] { return !sink.titles.empty() && sink.titles.back() == title; }));
    EXPECT_EQ(server.RequestCount("/page.html"), 1);

    EXPECT_FALSE(view->Navigate("javascript:document.title='x'"));
    EXPECT_FALSE(view->Navigate("file:///etc/hostname"));
    PumpFor(500);
    EXPECT_EQ(view->Address(), address);
    EXPECT_EQ(sink.titles.back(), title);
    EXPECT_EQ(sink.loads.size(), 1u);
    view.reset();
}

// A page asked for while its window is being built (not shown yet) waits for the window: the
// browser starts only once the window has been drawn, and then loads that page.
TEST(BrowserWebEngineTest, APageAskedForBeforeItsWindowShowsStartsOnceTheWindowIsDrawn)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    server.AddFile("/page.html", "<html><head><title>later</title></head><body>hello</body></html>", "text/html");
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    const std::string address = server.Url("/page.html");
    ASSERT_TRUE(view->Navigate(address));
    EXPECT_EQ(view->Address(), address);
    PumpFor(300);
    EXPECT_FALSE(WebEngineStarted());
    EXPECT_FALSE(Loaded("libQt6WebEngineCore"));

    window.show();
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_TRUE(WebEngineStarted());
    EXPECT_TRUE(sink.lastOk);
    EXPECT_EQ(sink.loads.back(), address);
    EXPECT_EQ(server.RequestCount("/page.html"), 1);
    view.reset();
}

// A window shown with the focus asks the window manager for it only as its map reaches the
// program: a browser started before that, as a page asked for again just after the show (the game
// client's link names its table's page then), held the request back, and it came late, taking the
// focus from the window the person had turned to meanwhile. The page waits until the window is on
// screen, whatever is asked for meanwhile, and loads the last address asked for.
TEST(BrowserWebEngineTest, APageAskedForAgainAsItsWindowShowsStartsOnlyOnceTheWindowIsOnScreen)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    server.AddFile("/first.html", "<html><body>first</body></html>", "text/html");
    server.AddFile("/table.html", "<html><body>table</body></html>", "text/html");
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    ASSERT_TRUE(view->Navigate(server.Url("/first.html")));

    // Whether the page was made inside the view when the window first came on screen.
    struct ExposeWatch : QObject {
        QWidget* view = nullptr;
        int exposed = 0;
        bool pageAtFirstExpose = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && exposed++ == 0)
                pageAtFirstExpose = !view->findChildren<QWidget*>().isEmpty();
            return false;
        }
    } watch;
    watch.view = view->Widget();
    window.show();
    window.activateWindow();
    ASSERT_NE(window.windowHandle(), nullptr);
    window.windowHandle()->installEventFilter(&watch);
    const std::string table = server.Url("/table.html");
    ASSERT_TRUE(view->Navigate(table));
    EXPECT_EQ(view->Address(), table);
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_GT(watch.exposed, 0);
    EXPECT_FALSE(watch.pageAtFirstExpose) << "the browser started before the window was on screen";
    EXPECT_EQ(sink.loads.back(), table);
    EXPECT_EQ(server.RequestCount("/first.html"), 0);
    EXPECT_EQ(server.RequestCount("/table.html"), 1);
    view.reset();
}

// A window its children cover all over gets no paint of its own: its page, asked for before it
// showed, still starts once it is shown.
TEST(BrowserWebEngineTest, APageOfAWindowItsChildrenCoverStartsOnceTheWindowShows)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    server.AddFile("/page.html", "<html><body>hello</body></html>", "text/html");
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 150);
    QWidget cover(&window);
    cover.setAttribute(Qt::WA_OpaquePaintEvent);
    cover.setGeometry(0, 150, 400, 150);
    auto* top = new QWidget(view->Widget());  // the view's own
    top->setAttribute(Qt::WA_OpaquePaintEvent);
    top->setGeometry(0, 0, 400, 150);
    const std::string address = server.Url("/page.html");
    ASSERT_TRUE(view->Navigate(address));
    PumpFor(200);
    EXPECT_FALSE(WebEngineStarted());

    window.show();
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_EQ(sink.loads.back(), address);
    view.reset();
}

// Prepared ahead, the browser starts with no page asked for, after its delay and not before; the
// first page then loads on the engine already running.
TEST(BrowserWebEngineTest, APreparedBrowserStartsAfterItsDelayWithoutAPage)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    PrepareWebEngine(300);
    PumpFor(100);
    EXPECT_FALSE(WebEngineStarted());
    EXPECT_FALSE(Loaded("libQt6WebEngineCore"));
    ASSERT_TRUE(PumpUntil([] { return WebEngineStarted() && Loaded("libQt6WebEngineCore"); }, 45000));
    PumpFor(500);  // its last step, the engine's own start

    HttpTestServer server;
    server.AddFile("/page.html", "<html><body>hello</body></html>", "text/html");
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    window.show();
    ASSERT_TRUE(view->Navigate(server.Url("/page.html")));
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_TRUE(sink.lastOk);
    view.reset();
}

// A person's click on the page: pressed and released on the widget that takes the page's input.
void ClickPage(IBrowserView& view, QPoint at)
{
    QWidget* target = view.Widget();
    while (target->focusProxy())
        target = target->focusProxy();
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// A page whose whole body is one button: each click runs the script given.
std::string ButtonPage(const std::string& onClick, const std::string& onLoad = "")
{
    return "<html><head><title>page</title></head><body style='margin:0'>"
           "<button style='width:400px;height:300px' onclick=\"" +
        onClick +
        "\">open</button>"
        "<script>" +
        onLoad + "</script></body></html>";
}

// A page's new window goes to the system's browser with its address as written: "%20" stays
// encoded (decoded, the space made the address refused). Only a person's click opens one, one a
// click: a page's scripts opening windows by themselves (an advert's 200 window.open calls) open
// none.
TEST(BrowserWebEngineTest, OnlyAClickOpensANewWindowInTheSystemBrowserOneAtATime)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    const std::string target = server.Url("/a%20b.html");
    const std::string open = "window.open('" + target + "');";
    server.AddFile("/opener.html",
                   ButtonPage(open + open + open,
                              "for (var i = 0; i < 200; ++i) window.open('" + target +
                                  "');"
                                  "setTimeout(function() { " +
                                  open + " document.title = 'tried'; }, 10);"),
                   "text/html");
    std::vector<std::string> opened;
    SetWebAddressOpener([&](const std::string& address) { opened.push_back(address); });
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    window.show();
    ASSERT_TRUE(view->Navigate(server.Url("/opener.html")));
    ASSERT_TRUE(PumpUntil([&] { return !sink.titles.empty() && sink.titles.back() == "tried"; }, 45000));
    PumpFor(1000);
    EXPECT_TRUE(opened.empty()) << opened.size() << " windows without a click";

    ClickPage(*view, QPoint(200, 150));
    EXPECT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    PumpFor(1000);
    SetWebAddressOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u) << "three window.open calls in one click";
    EXPECT_EQ(opened[0], target);
    view.reset();
}

// A page of the program folder (a game's advert.html comes with game updates) makes no network
// request: no picture, script, XMLHttpRequest, fetch, frame or WebSocket reaches a local port,
// and its script does not lead the page to one.
TEST(BrowserWebEngineTest, AProgramPageMakesNoNetworkRequest)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    server.AddFile("/x", "x", "text/plain");
    const std::string base = server.Url("");
    const std::string socket = "ws://127.0.0.1:" + std::to_string(server.Port()) + "/ws?secret";
    TempProgramFolder folder;
    folder.WriteFile("Game/advert.html",
                     "<html><head><title>page</title></head><body>"
                     "<img src='" +
                         base + "/img?secret'><iframe src='" + base +
                         "/frame?secret'></iframe>"
                         "<script src='" +
                         base +
                         "/script?secret'></script><script>"
                         "try { new WebSocket('" +
                         socket +
                         "'); } catch (e) {}"
                         "try { fetch('" +
                         base +
                         "/fetch?secret'); } catch (e) {}"
                         "try { var x = new XMLHttpRequest(); x.open('GET', '" +
                         base +
                         "/xhr?secret'); x.send(); }"
                         "catch (e) {}"
                         "setTimeout(function() { document.title = 'tried'; location.href = '" +
                         base +
                         "/nav?secret'; }, 500);"
                         "</script>advert</body></html>");
    QWidget window;
    window.resize(200, 150);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 200, 150);
    window.show();
    ASSERT_TRUE(view->Navigate("Game/advert.html"));
    ASSERT_TRUE(PumpUntil([&] { return !sink.titles.empty() && sink.titles.back() == "tried"; }, 45000));
    PumpFor(2000);
    std::string asked;
    for (const HttpTestServer::Request& request : server.Requests())
        asked += request.target + " ";
    EXPECT_TRUE(asked.empty()) << asked;
    EXPECT_EQ(view->Address(), "Game/advert.html");
    // The program itself may still send the view to a web page.
    ASSERT_TRUE(view->Navigate(server.Url("/x")));
    EXPECT_TRUE(PumpUntil([&] { return server.RequestCount("/x") == 1; }));
    view.reset();
}

// Qt gives a shown top-level a new native window when its first web view appears (for the view's
// GL surface). Handles are the window layer's own ids, never the native one: the window keeps its
// handle, its messages and its place on screen.
TEST(BrowserWebEngineTest, AShownWindowKeepsItsHandleAndMessagesWhenItsFirstPageArrives)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    server.AddFile("/page.html", "<html><body>hello</body></html>", "text/html");
    CRecorderWnd top;
    ASSERT_TRUE(top.CreateTop(CRect(40, 40, 440, 340)));
    top.ShowWindow(SW_SHOW);
    QWidget* window = top.GetWidget()->window();
    ASSERT_TRUE(PumpUntil([&] { return window->isVisible(); }));
    const HWND handle = top.m_hWnd;
    const WId nativeBefore = window->winId();
    std::unique_ptr<IBrowserView> view = CreateBrowserView(top.GetWidget());
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 400, 300);
    ASSERT_TRUE(view->Navigate(server.Url("/page.html")));
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    PumpFor(200);
    RecordProperty("native_window_remade", window->winId() != nativeBefore ? "yes" : "no");

    EXPECT_EQ(top.m_hWnd, handle);
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), &top);
    EXPECT_TRUE(top.IsWindowVisible());
    const size_t before = top.Count(WM_USER + 7);
    ::SendMessage(handle, WM_USER + 7, 1, 2);
    EXPECT_EQ(top.Count(WM_USER + 7), before + 1);
    ASSERT_TRUE(::PostMessage(handle, WM_USER + 7, 3, 4));
    EXPECT_TRUE(PumpUntil([&] { return top.Count(WM_USER + 7) == before + 2; }));
    CRect place;
    top.GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 400);
    EXPECT_EQ(place.Height(), 300);
    view.reset();
    top.DestroyWindow();
}

// A page of the program folder loads from its file; its script cannot read another file.
TEST(BrowserWebEngineTest, AProgramPageLoadsFromItsFileAndItsScriptsReadNoOtherFile)
{
    EnsureWinApp();
    TempProgramFolder folder;
    folder.WriteFile("secret.txt", "secret");
    folder.WriteFile("Game/advert.html",
                     "<html><head><title>page</title><script>"
                     "var x = new XMLHttpRequest();"
                     "try { x.open('GET', '../secret.txt', false); x.send();"
                     "      document.title = x.responseText ? 'read' : 'refused'; }"
                     "catch (e) { document.title = 'refused'; }"
                     "</script></head><body>advert</body></html>");
    QWidget window;
    window.resize(200, 150);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 200, 150);
    window.show();
    ASSERT_TRUE(view->Navigate("Game/advert.html"));
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    EXPECT_TRUE(sink.lastOk);
    EXPECT_EQ(sink.loads.back(), ProgramPageAddress("Game/advert.html"));
    ASSERT_TRUE(PumpUntil([&] { return !sink.titles.empty() && sink.titles.back() != "page"; }));
    EXPECT_EQ(sink.titles.back(), "refused");
    view.reset();
}
// Pages are drawn in software: with GL (llvmpipe where there is no graphics card) every repaint of
// a window holding a page, however small, composited the whole window again. The page still shows
// on screen, and a small widget beside it repaints; no GL driver is loaded into the program.
TEST(BrowserWebEngineTest, APageIsDrawnInSoftwareAndShowsOnScreen)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    HttpTestServer server;
    server.AddFile("/red.html", "<html><body style='margin:0;background:#e02020'></body></html>", "text/html");
    QWidget window;
    window.resize(300, 200);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CRecordingSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 300, 160);
    QWidget clock(&window);
    clock.setGeometry(0, 170, 100, 20);
    clock.setAutoFillBackground(true);
    window.show();
    ASSERT_TRUE(view->Navigate(server.Url("/red.html")));
    ASSERT_TRUE(PumpUntil([&] { return !sink.loads.empty(); }, 45000));
    const auto shown = [&](QColor colour, QPoint at) {
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        const QColor pixel = screen.pixelColor(at);
        return std::abs(pixel.red() - colour.red()) < 8 && std::abs(pixel.green() - colour.green()) < 8 &&
            std::abs(pixel.blue() - colour.blue()) < 8;
    };
    EXPECT_TRUE(PumpUntil([&] { return shown(QColor(0xe0, 0x20, 0x20), QPoint(150, 80)); }));
    QPalette palette = clock.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0xe0));
    clock.setPalette(palette);
    clock.update();
    EXPECT_TRUE(PumpUntil([&] { return shown(QColor(0x20, 0x40, 0xe0), QPoint(50, 180)); }));
    EXPECT_TRUE(shown(QColor(0xe0, 0x20, 0x20), QPoint(150, 80)));
    EXPECT_FALSE(Loaded("_dri.so")) << "a GL driver was loaded";
    view.reset();
}
}  // namespace
