// The development web site's pages as the lobby shows them, on a real display: the web-page
// dialogs' pages in the dialog's content area, the advert in its band, the home page in the page
// area; each one loads and is shot for the eye (build/shots/site).
#include "platform/browser/BrowserView.h"
#include "tests/fixtures/WebEngineTests.h"
#include "tools/testkit/DevSite.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const bool kWebEngineChosen = UseWebEngineInTests();

class CLoadSink : public IBrowserSink {
public:
    void OnTitleChanged(const std::string&) override {}
    void OnLoadFinished(const std::string&, bool ok) override
    {
        finished = true;
        loaded = ok;
    }
    bool finished = false;
    bool loaded = false;
};

TEST(DevSitePagesShotTest, EveryPageLoadsAtTheSizeTheLobbyShowsIt)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    TempProgramFolder folder;
    DevSite site(BUILD_DIR, folder.Path() + "site/");
    ASSERT_TRUE(site.IsRunning());
    const struct {
        const char* page;
        int width;
        int height;
    } pages[] = {
        {"index.html", 760, 560},  // the home page right of the game list
        {"ad.html", 320, 50},  // the advert band
        {"help.html", 494, 366},  // the web-page dialogs' content area
        {"service.html", 494, 366},
        {"coin.html", 494, 366},
        {"agreement.html", 494, 366},
        {"vip.html", 640, 480},  // the pages the system's browser opens
        {"privilege.html", 640, 480},
        {"pay.html", 640, 480},
        {"card.html", 640, 480},
        {"novice.html", 640, 480},
        {"match/index.html", 760, 560},  // the game list's introduction pages
        {"rules/sample.html", 760, 560},
    };
    const QString shots = QCoreApplication::applicationDirPath() + "/../shots/site/";
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const auto& page : pages) {
        QWidget window;
        window.resize(page.width, page.height);
        std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
        CLoadSink sink;
        view->SetSink(&sink);
        view->Widget()->setGeometry(0, 0, page.width, page.height);
        window.show();
        ASSERT_TRUE(view->Navigate(site.Url() + page.page));
        ASSERT_TRUE(PumpUntil([&] { return sink.finished; }, 45000)) << page.page;
        EXPECT_TRUE(sink.loaded) << page.page;
        PumpFor(300);  // painted
        QString name = QString::fromUtf8(page.page).replace('/', '-').replace(".html", ".png");
        EXPECT_TRUE(window.grab().toImage().save(shots + name)) << page.page;
    }
}

// Nothing moves on the advert band while nobody points at it: a band that moves on its own is drawn
// again many times a second for as long as the lobby is open.
TEST(DevSitePagesShotTest, TheAdvertStaysStillWhenLeftAlone)
{
    ASSERT_TRUE(kWebEngineChosen);
    EnsureWinApp();
    TempProgramFolder folder;
    DevSite site(BUILD_DIR, folder.Path() + "site/");
    ASSERT_TRUE(site.IsRunning());
    QWidget window;
    window.resize(320, 50);
    std::unique_ptr<IBrowserView> view = CreateBrowserView(&window);
    CLoadSink sink;
    view->SetSink(&sink);
    view->Widget()->setGeometry(0, 0, 320, 50);
    // The window manager centres the window, where the display's pointer starts: the band would be
    // pointed at, and its shine run whenever the page first hears of the pointer.
    QCursor::setPos(0, 0);
    window.show();
    ASSERT_TRUE(PumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    ASSERT_FALSE(window.frameGeometry().contains(QCursor::pos())) << "the pointer is over the band";
    ASSERT_TRUE(view->Navigate(site.Url() + "ad.html"));
    ASSERT_TRUE(PumpUntil([&] { return sink.finished && sink.loaded; }, 45000));
    // Drawn: the band's gradient at its left edge (a loaded machine draws well after the load ends).
    QImage first;
    ASSERT_TRUE(PumpUntil([&] {
        first = window.grab().toImage();
        const QRgb edge = first.pixel(2, 25);
        return qRed(edge) > 200 && qBlue(edge) < 120;
    })) << "the band was not drawn";
    // Longer than one round of any shine or slide a band would loop.
    for (int shot = 0; shot < 20; ++shot) {
        PumpFor(250);
        ASSERT_EQ(window.grab().toImage(), first) << "the band changed after " << (shot + 1) * 250 << " ms";
    }
}

}  // namespace
