// The main window on a real display: frame, tabs, buttons and its web pages from a loopback server.
#include "tools/fixtures/MainDlgFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "controls/PageCtrl.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "tests/fixtures/WebEngineTests.h"
#include "platform/win/WinApp.h"
#include "tools/testkit/HttpTestServer.h"
#include "tests/fixtures/XTestDisplay.h"

namespace {

// Web pages on Qt WebEngine.
const bool kWebEngineChosen = UseWebEngineInTests();

// The pages are UTF-8 (narrow literals here are GBK).
const char8_t* const kHomePage = u8"<html><head><meta charset=\"utf-8\"><title>首页</title></head>"
                                 u8"<body style=\"margin:0;background:#2a9d5c;color:white;font:24px sans-serif\">"
                                 u8"<p style=\"padding:24px\">欢迎来到大厅</p></body></html>";
const char8_t* const kAdvertPage =
    u8"<html><head><meta charset=\"utf-8\"></head>"
    u8"<body style=\"margin:0;background:#c0392b;color:white;font:16px sans-serif\">本周活动</body></html>";

using MainWindowShotTest = MainDlgTest;

TEST_F(MainWindowShotTest, TheMainWindowShowsItsFrameTabsButtonsAndLoopbackPages)
{
    ASSERT_TRUE(kWebEngineChosen);
    HttpTestServer server;
    server.AddFile("/home.html", reinterpret_cast<const char*>(kHomePage), "text/html; charset=utf-8");
    server.AddFile("/ad.html", reinterpret_cast<const char*>(kAdvertPage), "text/html; charset=utf-8");
    folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=0\n");
    folder.WriteFile("config/NoviceCard.ini", "[autoshow]\nshow=1\n");
    // The title "大厅" in UTF-8, as configuration files hold texts.
    WriteConfig("", "",
                ", mainsite = \"" + server.Url("/") +
                    "\", hall = { title = \"\xE5\xA4\xA7\xE5\x8E\x85\", home = \"home.html\", advert = \"ad.html\" }");
    auto main = std::make_unique<CMainDlg>();
    AfxSetMainWnd(main.get());
    ASSERT_TRUE(main->Create(CMainDlg::IDD, nullptr));
    main->MoveWindow(0, 0, 1024, 768);
    main->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(main->GetWidget()));
    ASSERT_TRUE(PumpUntil(
        [&] { return server.RequestCount("/home.html") >= 1 && server.RequestCount("/ad.html") >= 1; }, 45000));

    // The home page fills the room page right of the list; its colour shows there once drawn.
    const CRect content = main->GetContentRect();
    const QPoint inside(content.left + 366 + 200, content.top + 200);
    const QRgb green = qRgb(0x2a, 0x9d, 0x5c) & 0xFFFFFF;
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(inside.x(), inside.y()) == green; }, 30000));
    const QRgb red = qRgb(0xc0, 0x39, 0x2b) & 0xFFFFFF;
    EXPECT_TRUE(PumpUntil(
        [&] { return ScreenPixel(main->m_advertRect.left + 300, main->m_advertRect.top + 40) == red; }, 30000));
    EXPECT_EQ(main->GetPageCtrl()->GetPageCount(), 1);
    PumpFor(500);

    const std::string shots = (QCoreApplication::applicationDirPath() + "/../shots/lobby/").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(shots)));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1024, 768).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(shots + "main-window-pages.png")));

    AfxSetMainWnd(nullptr);
    main->DestroyWindow();
    main.reset();
}

}  // namespace
