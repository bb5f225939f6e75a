// The page of the programs' browser: a Qt WebEngine view, in the module libhall_webengine.so.
#include "BrowserViewWebEngine.h"

#include "WebAddress.h"

#include "foundation/base/Log.h"
#include "foundation/util/TextConv.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// How long a window a click opened may wait for its address before it is given up: until then
// no other window opens.
constexpr int kNewWindowWaitMs = 10000;
bool IsEmptyPage(const QUrl& url)
{
    return url.toString() == QLatin1String("about:blank");
}
std::string ToGbkText(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}

// A page asked for a new window: the first address it is sent to goes to the system's browser.
class CNewWindowPage : public QWebEnginePage {
public:
    explicit CNewWindowPage(QObject* parent) : QWebEnginePage(parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        OpenWebAddress(url.toString(QUrl::FullyEncoded).toStdString());  // as the address was written
        deleteLater();
        return false;
    }
};
}  // namespace

// Follows links only to web addresses and the empty page. A new window opens only for a person's
// click, one at a time, and its address goes to the system's browser; a script's own windows are
// refused. A page of the program folder (a file address) makes no request of the network: what it
// or its frames ask for that is not a file (a picture, a script, a form, a WebSocket to a local
// port) is blocked, and it leads nowhere on the web by itself, so what the page knows never leaves
// it. The program may still send the view to a web address.
class CBrowserViewWebEngine::CPage : public QWebEnginePage {
public:
    explicit CPage(QObject* parent) : QWebEnginePage(parent)
    {
        setUrlRequestInterceptor(new CFilePageGuard(this));
        connect(this, &QWebEnginePage::newWindowRequested, this, &CPage::OnNewWindow);
    }

    bool IsFilePage() const { return m_filePage; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        const bool web = IsWebAddress(address);
        if (!IsEmptyPage(url) && !web && !IsProgramPageUrl(address)) {
            LogRefusedAddress("browser", address);
            return false;
        }
        if (web && m_filePage && type != NavigationTypeTyped) {
            LogRefusedAddress("browser", address);
            return false;
        }
        if (isMainFrame)
            m_filePage = url.isLocalFile();
        return true;
    }
    // Only reached for a window OnNewWindow did not take: none opens.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    // Called on the UI thread for each request of the page's frames.
    class CFilePageGuard : public QWebEngineUrlRequestInterceptor {
    public:
        explicit CFilePageGuard(CPage* page) : QWebEngineUrlRequestInterceptor(page), m_page(page) {}

        void interceptRequest(QWebEngineUrlRequestInfo& info) override
        {
            const QUrl& url = info.requestUrl();
            if (!m_page->IsFilePage() || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                url.isLocalFile() || url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("blob"))
                return;
            LogRefusedAddress("browser", url.toString(QUrl::FullyEncoded).toStdString());
            info.block(true);
        }

    private:
        CPage* m_page;
    };

    void OnNewWindow(QWebEngineNewWindowRequest& request)
    {
        const std::string address = request.requestedUrl().toString(QUrl::FullyEncoded).toStdString();
        if (!request.isUserInitiated() || m_window) {
            LogFormat(LOG_WARN, "browser: refused a new window %.200s (%s)", address.c_str(),
                      m_window ? "another is opening" : "not a click");
            return;
        }
        auto* window = new CNewWindowPage(this);
        m_window = window;
        QTimer::singleShot(kNewWindowWaitMs, window, &QObject::deleteLater);
        request.openIn(window);
    }

    bool m_filePage = false;  // the main frame shows a page of the program folder
    QPointer<QWebEnginePage> m_window;  // the window a click opened, until its address has gone
};

// The module's one entry point; the caller owns the view.
extern "C" IBrowserView* CreateWebEngineView(QWidget* parent)
{
    return new CBrowserViewWebEngine(parent);
}

CBrowserViewWebEngine::CBrowserViewWebEngine(QWidget* parent) : m_view(new QWebEngineView(parent))
{
    m_view->setPage(new CPage(m_view));
    // A page of the program folder shows itself; its scripts read no other file.
    m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // Scripts open no window without a person's click.
    m_view->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(m_view, &QWebEngineView::titleChanged, m_view, [this](const QString& title) {
        if (m_sink)
            m_sink->OnTitleChanged(ToGbkText(title));
    });
    QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
        if (m_sink)
            m_sink->OnLoadFinished(m_view->url().toString().toStdString(), ok);
    });
}

CBrowserViewWebEngine::~CBrowserViewWebEngine()
{
    delete m_view.data();
}

bool CBrowserViewWebEngine::Navigate(const std::string& address)
{
    std::string page;
    if (!PageAddress(address, &page))
        return false;
    m_address = address;
    if (m_view)
        m_view->setUrl(page.empty() ? QUrl(QStringLiteral("about:blank"))
                                    : QUrl(QString::fromStdString(page), QUrl::StrictMode));
    return true;
}

QWidget* CBrowserViewWebEngine::Widget()
{
    return m_view.data();
}
