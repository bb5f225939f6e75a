// The page of the programs' browser: a Qt WebEngine view, in the module libhall_webengine.so.
#include "BrowserViewWebEngine.h"

#include "WebAddress.h"

#include "foundation/util/TextConv.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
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

// Follows links only to web addresses and the empty page; new windows go to the system's browser.
class CBrowserViewWebEngine::CPage : public QWebEnginePage {
public:
    explicit CPage(QObject* parent) : QWebEnginePage(parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        if (IsEmptyPage(url) || IsWebAddress(address) || IsProgramPageUrl(address))
            return true;
        LogRefusedAddress("browser", address);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return new CNewWindowPage(this); }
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
