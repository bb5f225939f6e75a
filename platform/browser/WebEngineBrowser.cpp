// The programs' browser backend: Qt WebEngine, started when a page is first shown.
#include "WebEngineBrowser.h"

#include "BrowserView.h"
#include "WebAddress.h"

#include "foundation/base/Log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>

#include <cstring>
#endif
#include <string>
#include <unistd.h>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

constexpr const char* kModule = "libhall_webengine.so";  // beside this library, in the program folder

using CreateViewFunction = IBrowserView* (*)(QWidget* parent);

bool g_chosen = false;  // UseWebEngineBrowser was called
bool g_started = false;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's build only. Mesa's GL driver (swrast_dri.so under a virtual display),
// which the first GL context loads, is unloaded when the application closes its display, with
// blocks it keeps for the web engine's GL state; the leak check at exit would then report them from
// a module that is gone, under no name a suppression can give. Kept loaded to the end, their stack
// names the driver's file. Pages drawn in software (the default) create no GL context and load no
// driver, so the tests' leak suppressions need no entry for it.
int KeepLoadedIfGlDriver(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    const size_t length = name ? std::strlen(name) : 0;
    if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void KeepGlDriverLoaded()
{
    dl_iterate_phdr(&KeepLoadedIfGlDriver, nullptr);
}
#endif

void DeleteShareContext()
{
    QOpenGLContext* context = qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

// Whether pages are drawn without GL: Qt Quick's software scene graph, which UseWebEngineBrowser
// chooses unless the environment names another.
bool SoftwarePages()
{
    return qgetenv("QT_QUICK_BACKEND") == "software";
}

// What Qt WebEngine asks of the application before its first page, done at that page instead of
// at start: one GL context that the page's contexts share. Pages drawn in software use no GL, but
// the engine still reads the context's format as it starts: it gets one that is never created.
void ShareGlContexts()
{
    if (qt_gl_global_share_context())
        return;
    auto* context = new QOpenGLContext;
    if (!SoftwarePages())
        context->create();
#if defined(__SANITIZE_ADDRESS__)
    KeepGlDriverLoaded();
#endif
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(DeleteShareContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The module's full path, from this library's own. A bare name would be looked up along the
// library path of the code that calls dlopen, and a sanitizer's dlopen calls it from its own
// library, which names no folder of ours.
std::string ModulePath()
{
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&ModulePath), &self) == 0 || !self.dli_fname)
        return kModule;
    const std::string library = self.dli_fname;
    return library.substr(0, library.rfind('/') + 1) + kModule;
}

// The module's view maker, loaded on the first call; null when the module cannot be loaded.
CreateViewFunction WebEngineViewMaker()
{
    static const CreateViewFunction make = []() -> CreateViewFunction {
        ShareGlContexts();
        const std::string path = ModulePath();
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto found = module ? reinterpret_cast<CreateViewFunction>(dlsym(module, "CreateWebEngineView")) : nullptr;
        if (!found)
            LogFormat(LOG_ERROR, "browser: cannot load %s: %s", path.c_str(), dlerror());
        g_started = found != nullptr;
        return found;
    }();
    return make;
}

// A blank widget until the first web address; then the WebEngine page fills it and takes every
// call.
class CBrowserViewDeferred : public IBrowserView {
public:
    explicit CBrowserViewDeferred(QWidget* parent) : m_holder(new QWidget(parent))
    {
        auto* layout = new QHBoxLayout(m_holder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~CBrowserViewDeferred() override
    {
        if (m_watch)
            m_watch->m_owner = nullptr;
        m_page.reset();
        delete m_holder.data();
    }

    bool Navigate(const std::string& address) override
    {
        std::string page;
        if (!PageAddress(address, &page))
            return false;
        if (!m_page && !page.empty() && (m_watch || !WindowOnScreen())) {
            // A window being built, or shown but not on screen yet: it is drawn first, and the
            // browser, whose start holds the UI thread a while, comes after (see CWindowWatch).
            // A later page asked for meanwhile (the game client's link names its table's page
            // just after the window shows) only replaces the held address.
            WaitForWindow();
            m_address = address;
            return true;
        }
        if (!m_page && !page.empty() && !StartPage())
            return false;
        if (m_page && !m_page->Navigate(address))
            return false;
        m_address = address;
        return true;
    }
    std::string Address() const override { return m_address; }
    void SetSink(IBrowserSink* sink) override
    {
        m_sink = sink;
        if (m_page)
            m_page->SetSink(sink);
    }
    QWidget* Widget() override { return m_holder.data(); }

private:
    // Holds the first page until the window is on screen: its native window mapped and exposed,
    // and that exposure painted, in a turn of the event loop of its own. A window shown with the
    // focus asks the window manager for it only as its map reaches the program, on the UI thread
    // (Qt's xcb backend activates a window once it is mapped); a browser started between the show
    // and that map held the request back, and it then came late, taking the focus from the window
    // the person had turned to meanwhile. The exposure comes after the map, so the request has
    // gone out by then. A window its children cover all over is exposed as well.
    class CWindowWatch : public QObject {
    public:
        CWindowWatch(QWidget* window, CBrowserViewDeferred* owner) : QObject(window), m_owner(owner)
        {
            window->installEventFilter(this);
            WatchNativeWindow(window);
        }
        CBrowserViewDeferred* m_owner;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched->isWidgetType()) {
                // The native window is made as the window first shows, and made again by some
                // changes of the widget.
                if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
                    WatchNativeWindow(static_cast<QWidget*>(watched));
            } else if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
                StartSoon();
            }
            return false;
        }

    private:
        void WatchNativeWindow(QWidget* window)
        {
            QWindow* native = window->windowHandle();
            if (!native || native == m_native)
                return;
            if (m_native)
                m_native->removeEventFilter(this);
            m_native = native;
            native->installEventFilter(this);
        }

        void StartSoon()
        {
            if (m_started)
                return;
            m_started = true;
            // After this exposure's paint has reached the screen.
            QTimer::singleShot(0, this, [this] {
                if (m_owner)
                    m_owner->StartDeferredPage();
                deleteLater();
            });
        }

        QPointer<QWindow> m_native;
        bool m_started = false;
    };

    bool WindowOnScreen() const
    {
        if (!m_holder)
            return true;
        const QWindow* native = m_holder->window()->windowHandle();
        return m_holder->window()->isVisible() && native && native->isExposed();
    }

    void WaitForWindow()
    {
        if (!m_watch && m_holder)
            m_watch = new CWindowWatch(m_holder->window(), this);
    }

    void StartDeferredPage()
    {
        if (m_page || m_address.empty())
            return;
        std::string page;
        if (!PageAddress(m_address, &page) || page.empty())
            return;
        if (StartPage())
            m_page->Navigate(m_address);
    }

    bool StartPage()
    {
        const CreateViewFunction make = WebEngineViewMaker();
        if (!make || !m_holder)
            return false;
        m_page.reset(make(m_holder));
        m_page->SetSink(m_sink);
        QWidget* page = m_page->Widget();
        m_holder->layout()->addWidget(page);
        m_holder->setFocusProxy(page);
        page->show();
        return true;
    }

    QPointer<QWidget> m_holder;  // gone when its parent deleted it first
    QPointer<CWindowWatch> m_watch;  // while the first page waits for its window to be on screen
    std::unique_ptr<IBrowserView> m_page;
    std::string m_address;
    IBrowserSink* m_sink = nullptr;
};

}  // namespace

void UseWebEngineBrowser()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Pages drawn in software, by Chromium and by the view as a plain widget: with GL (llvmpipe
    // where there is no graphics card) every repaint of a window that holds a page, however small,
    // composited the whole window again, and the engine kept GL threads and buffers. Nothing else
    // of the programs draws with GL, so the display's GL is not loaded either (the engine looks it
    // up as it starts even when it does not use it).
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    SetBrowserViewFactory([](QWidget* parent) -> std::unique_ptr<IBrowserView> {
        return std::make_unique<CBrowserViewDeferred>(parent);
    });
    g_chosen = true;
}

bool WebEngineStarted()
{
    return g_started;
}

void PrepareWebEngine(int delayMs)
{
    if (!g_chosen)
        return;
    QTimer::singleShot(delayMs, [] {
        if (g_started)
            return;
        ShareGlContexts();
        QTimer::singleShot(0, [] {
            if (g_started || !WebEngineViewMaker())
                return;
            // A page made and let go: the engine it started stays for the views to come.
            QTimer::singleShot(0, [] { std::unique_ptr<IBrowserView>(WebEngineViewMaker()(nullptr)); });
        });
    });
}
