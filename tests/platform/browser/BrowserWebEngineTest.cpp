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
#include "tests/fixtures/WebEngineTests.h"
#include "tools/fixtures/WinTestApp.h"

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
#include <memory>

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

// Each test's set-up: the engine chosen, the application, a loopback server, and the view under
// test with a sink that records what it reports (a window of its own unless the test gives one).
class BrowserWebEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kWebEngineChosen);
        EnsureWinApp();
        m_window = std::make_unique<QWidget>();
    }
    void TearDown() override { m_view.reset(); }

    // The view at geometry inside parent.
    IBrowserView& ViewIn(QWidget* parent, QRect geometry)
    {
        m_view = CreateBrowserView(parent);
        m_view->SetSink(&m_sink);
        m_view->Widget()->setGeometry(geometry);
        return *m_view;
    }
    // The view at the top of the test's window, of the given size (not shown yet).
    IBrowserView& ViewInWindow(QSize window, int viewHeight)
    {
        m_window->resize(window);
        return ViewIn(m_window.get(), QRect(0, 0, window.width(), viewHeight));
    }

    HttpTestServer m_server;
    std::unique_ptr<QWidget> m_window;
    CRecordingSink m_sink;
    std::unique_ptr<IBrowserView> m_view;
};

TEST_F(BrowserWebEngineTest, StartsWithTheFirstPageLoadsItAndRefusesScriptAndFileAddresses)
{
    // The page is UTF-8 (narrow literals here are GBK).
    const char8_t* page = u8"<html><head><meta charset=\"utf-8\"><title>欢迎来到大厅</title></head>"
                          u8"<body>hello</body></html>";
    m_server.AddFile("/page.html", reinterpret_cast<const char*>(page), "text/html; charset=utf-8");
    IBrowserView& view = ViewInWindow({400, 300}, 300);
    m_window->show();
    // A shown view with an empty page, or a refused address, starts nothing.
    EXPECT_TRUE(view.Navigate(""));
    EXPECT_FALSE(view.Navigate("file:///etc/hostname"));
    PumpFor(100);
    EXPECT_FALSE(WebEngineStarted());
    EXPECT_FALSE(Loaded("libQt6WebEngineCore"));
    EXPECT_FALSE(Loaded("libhall_webengine"));

    const std::string address = m_server.Url("/page.html");
    ASSERT_TRUE(view.Navigate(address));
    // The engine starts once the window has been drawn, which a loaded machine may not have done yet.
    ASSERT_TRUE(PumpUntil([] { return WebEngineStarted(); }));
    EXPECT_TRUE(Loaded("libQt6WebEngineCore"));
    const std::string title = "欢迎来到大厅";  // GBK, as the sink reports it
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    EXPECT_TRUE(m_sink.lastOk);
    EXPECT_EQ(m_sink.loads.back(), address);
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.titles.empty() && m_sink.titles.back() == title; }));
    EXPECT_EQ(m_server.RequestCount("/page.html"), 1);

    EXPECT_FALSE(view.Navigate("javascript:document.title='x'"));
    EXPECT_FALSE(view.Navigate("file:///etc/hostname"));
    PumpFor(500);
    EXPECT_EQ(view.Address(), address);
    EXPECT_EQ(m_sink.titles.back(), title);
    EXPECT_EQ(m_sink.loads.size(), 1u);
}

// A page asked for while its window is being built (not shown yet) waits for the window: the
// browser starts only once the window has been drawn, and then loads that page.
TEST_F(BrowserWebEngineTest, APageAskedForBeforeItsWindowShowsStartsOnceTheWindowIsDrawn)
{
    m_server.AddFile("/page.html", "<html><head><title>later</title></head><body>hello</body></html>", "text/html");
    IBrowserView& view = ViewInWindow({400, 300}, 300);
    const std::string address = m_server.Url("/page.html");
    ASSERT_TRUE(view.Navigate(address));
    EXPECT_EQ(view.Address(), address);
    PumpFor(300);
    EXPECT_FALSE(WebEngineStarted());
    EXPECT_FALSE(Loaded("libQt6WebEngineCore"));

    m_window->show();
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    EXPECT_TRUE(WebEngineStarted());
    EXPECT_TRUE(m_sink.lastOk);
    EXPECT_EQ(m_sink.loads.back(), address);
    EXPECT_EQ(m_server.RequestCount("/page.html"), 1);
}

// A window shown with the focus asks the window manager for it only as its map reaches the
// program: a browser started before that, as a page asked for again just after the show (the game
// client's link names its table's page then), held the request back, and it came late, taking the
// focus from the window the person had turned to meanwhile. The page waits until the window is on
// screen, whatever is asked for meanwhile, and loads the last address asked for.
TEST_F(BrowserWebEngineTest, APageAskedForAgainAsItsWindowShowsStartsOnlyOnceTheWindowIsOnScreen)
{
    m_server.AddFile("/first.html", "<html><body>first</body></html>", "text/html");
    m_server.AddFile("/table.html", "<html><body>table</body></html>", "text/html");
    IBrowserView& view = ViewInWindow({400, 300}, 300);
    ASSERT_TRUE(view.Navigate(m_server.Url("/first.html")));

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
    watch.view = view.Widget();
    m_window->show();
    m_window->activateWindow();
    ASSERT_NE(m_window->windowHandle(), nullptr);
    m_window->windowHandle()->installEventFilter(&watch);
    const std::string table = m_server.Url("/table.html");
    ASSERT_TRUE(view.Navigate(table));
    EXPECT_EQ(view.Address(), table);
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    EXPECT_GT(watch.exposed, 0);
    EXPECT_FALSE(watch.pageAtFirstExpose) << "the browser started before the window was on screen";
    EXPECT_EQ(m_sink.loads.back(), table);
    EXPECT_EQ(m_server.RequestCount("/first.html"), 0);
    EXPECT_EQ(m_server.RequestCount("/table.html"), 1);
}

// A window its children cover all over gets no paint of its own: its page, asked for before it
// showed, still starts once it is shown.
TEST_F(BrowserWebEngineTest, APageOfAWindowItsChildrenCoverStartsOnceTheWindowShows)
{
    m_server.AddFile("/page.html", "<html><body>hello</body></html>", "text/html");
    IBrowserView& view = ViewInWindow({400, 300}, 150);
    QWidget cover(m_window.get());
    cover.setAttribute(Qt::WA_OpaquePaintEvent);
    cover.setGeometry(0, 150, 400, 150);
    auto* top = new QWidget(view.Widget());  // the view's own
    top->setAttribute(Qt::WA_OpaquePaintEvent);
    top->setGeometry(0, 0, 400, 150);
    const std::string address = m_server.Url("/page.html");
    ASSERT_TRUE(view.Navigate(address));
    PumpFor(200);
    EXPECT_FALSE(WebEngineStarted());

    m_window->show();
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    EXPECT_EQ(m_sink.loads.back(), address);
}

// Prepared ahead, the browser starts with no page asked for, after its delay and not before; the
// first page then loads on the engine already running.
TEST_F(BrowserWebEngineTest, APreparedBrowserStartsAfterItsDelayWithoutAPage)
{
    PrepareWebEngine(300);
    PumpFor(100);
    EXPECT_FALSE(WebEngineStarted());
    EXPECT_FALSE(Loaded("libQt6WebEngineCore"));
    ASSERT_TRUE(PumpUntil([] { return WebEngineStarted() && Loaded("libQt6WebEngineCore"); }, 45000));
    PumpFor(500);  // its last step, the engine's own start

    m_server.AddFile("/page.html", "<html><body>hello</body></html>", "text/html");
    IBrowserView& view = ViewInWindow({400, 300}, 300);
    m_window->show();
    ASSERT_TRUE(view.Navigate(m_server.Url("/page.html")));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    EXPECT_TRUE(m_sink.lastOk);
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
TEST_F(BrowserWebEngineTest, OnlyAClickOpensANewWindowInTheSystemBrowserOneAtATime)
{
    const std::string target = m_server.Url("/a%20b.html");
    const std::string open = "window.open('" + target + "');";
    m_server.AddFile("/opener.html",
                     ButtonPage(open + open + open,
                                "for (var i = 0; i < 200; ++i) window.open('" + target +
                                    "');"
                                    "setTimeout(function() { " +
                                    open + " document.title = 'tried'; }, 10);"),
                     "text/html");
    std::vector<std::string> opened;
    SetWebAddressOpener([&](const std::string& address) { opened.push_back(address); });
    IBrowserView& view = ViewInWindow({400, 300}, 300);
    m_window->show();
    ASSERT_TRUE(view.Navigate(m_server.Url("/opener.html")));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.titles.empty() && m_sink.titles.back() == "tried"; }, 45000));
    PumpFor(1000);
    EXPECT_TRUE(opened.empty()) << opened.size() << " windows without a click";

    ClickPage(view, QPoint(200, 150));
    EXPECT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    PumpFor(1000);
    SetWebAddressOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u) << "three window.open calls in one click";
    EXPECT_EQ(opened[0], target);
}

// A page of the program folder (a game's advert.html comes with game updates) makes no network
// request: no picture, script, XMLHttpRequest, fetch, frame or WebSocket reaches a local port,
// and its script does not lead the page to one.
TEST_F(BrowserWebEngineTest, AProgramPageMakesNoNetworkRequest)
{
    m_server.AddFile("/x", "x", "text/plain");
    const std::string base = m_server.Url("");
    const std::string socket = "ws://127.0.0.1:" + std::to_string(m_server.Port()) + "/ws?secret";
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
    IBrowserView& view = ViewInWindow({200, 150}, 150);
    m_window->show();
    ASSERT_TRUE(view.Navigate("Game/advert.html"));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.titles.empty() && m_sink.titles.back() == "tried"; }, 45000));
    PumpFor(2000);
    std::string asked;
    for (const HttpTestServer::Request& request : m_server.Requests())
        asked += request.target + " ";
    EXPECT_TRUE(asked.empty()) << asked;
    EXPECT_EQ(view.Address(), "Game/advert.html");
    // The program itself may still send the view to a web page.
    ASSERT_TRUE(view.Navigate(m_server.Url("/x")));
    EXPECT_TRUE(PumpUntil([&] { return m_server.RequestCount("/x") == 1; }));
}

// Qt gives a shown top-level a new native window when its first web view appears (for the view's
// GL surface). Handles are the window layer's own ids, never the native one: the window keeps its
// handle, its messages and its place on screen.
TEST_F(BrowserWebEngineTest, AShownWindowKeepsItsHandleAndMessagesWhenItsFirstPageArrives)
{
    m_server.AddFile("/page.html", "<html><body>hello</body></html>", "text/html");
    CRecorderWnd top;
    ASSERT_TRUE(top.CreateTop(CRect(40, 40, 440, 340)));
    top.ShowWindow(SW_SHOW);
    QWidget* window = top.GetWidget()->window();
    ASSERT_TRUE(PumpUntil([&] { return window->isVisible(); }));
    const HWND handle = top.m_hWnd;
    const WId nativeBefore = window->winId();
    IBrowserView& view = ViewIn(top.GetWidget(), QRect(0, 0, 400, 300));
    ASSERT_TRUE(view.Navigate(m_server.Url("/page.html")));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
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
    m_view.reset();  // before its window
    top.DestroyWindow();
}

// A page of the program folder loads from its file; its script cannot read another file.
TEST_F(BrowserWebEngineTest, AProgramPageLoadsFromItsFileAndItsScriptsReadNoOtherFile)
{
    TempProgramFolder folder;
    folder.WriteFile("secret.txt", "secret");
    folder.WriteFile("Game/advert.html",
                     "<html><head><title>page</title><script>"
                     "var x = new XMLHttpRequest();"
                     "try { x.open('GET', '../secret.txt', false); x.send();"
                     "      document.title = x.responseText ? 'read' : 'refused'; }"
                     "catch (e) { document.title = 'refused'; }"
                     "</script></head><body>advert</body></html>");
    IBrowserView& view = ViewInWindow({200, 150}, 150);
    m_window->show();
    ASSERT_TRUE(view.Navigate("Game/advert.html"));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    EXPECT_TRUE(m_sink.lastOk);
    EXPECT_EQ(m_sink.loads.back(), ProgramPageAddress("Game/advert.html"));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.titles.empty() && m_sink.titles.back() != "page"; }));
    EXPECT_EQ(m_sink.titles.back(), "refused");
}

// Pages are drawn in software: with GL (llvmpipe where there is no graphics card) every repaint of
// a window holding a page, however small, composited the whole window again. The page still shows
// on screen, and a small widget beside it repaints; no GL driver is loaded into the program.
TEST_F(BrowserWebEngineTest, APageIsDrawnInSoftwareAndShowsOnScreen)
{
    m_server.AddFile("/red.html", "<html><body style='margin:0;background:#e02020'></body></html>", "text/html");
    IBrowserView& view = ViewInWindow({300, 200}, 160);
    QWidget clock(m_window.get());
    clock.setGeometry(0, 170, 100, 20);
    clock.setAutoFillBackground(true);
    m_window->show();
    ASSERT_TRUE(view.Navigate(m_server.Url("/red.html")));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.loads.empty(); }, 45000));
    const auto shown = [&](QColor colour, QPoint at) {
        const QImage screen = m_window->screen()->grabWindow(m_window->winId()).toImage();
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
}
}  // namespace
