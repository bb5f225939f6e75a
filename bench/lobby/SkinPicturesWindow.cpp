// The anchor of the sign-in and seat benchmarks: a bare Qt program showing skin pictures.
// Usage: skin_pictures_window [--after-click] [--page <address> <x> <y> <width> <height>] <width>
// <height> <picture>... The pictures are read before the window shows, as a program reads its
// skin, and drawn side by side, row after row, over a light background, in a window without the
// window manager's frame at the screen's top left corner. The window's title is "skin pictures".
// --after-click: the program first shows a small window titled "skin pictures login" and reads the
// pictures and shows their window only at a click released in it (the small one then hides), as a
// login window hands over to the main window: a benchmark can time that from the click, without
// the program's start. --page (the build skin_pictures_page_window only, which links the web
// engine): a web view of the address at that place in the window, drawn in software as the
// programs draw their pages; the window's title becomes "skin pictures loaded" once it has loaded.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#ifdef SKIN_PICTURES_PAGE
#include <QUrl>
#include <QWebEngineView>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const QColor kBackground(0xE8, 0xEE, 0xF4);

class CPicturesWindow : public QWidget {
public:
    explicit CPicturesWindow(std::vector<QImage> pictures) : m_pictures(std::move(pictures)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        int x = 0, y = 0, row = 0;
        for (const QImage& picture : m_pictures) {
            if (x > 0 && x + picture.width() > width()) {
                x = 0;
                y += row;
                row = 0;
            }
            painter.drawImage(x, y, picture);
            x += picture.width();
            row = std::max(row, picture.height());
        }
    }

private:
    std::vector<QImage> m_pictures;
};

// The small window of --after-click: a click released in it runs the action once.
class CClickWindow : public QWidget {
public:
    explicit CClickWindow(std::function<void()> action) : m_action(std::move(action)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        painter.fillRect(rect().adjusted(100, 100, -100, -100), QColor(0x40, 0x80, 0xC0));  // its button
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_action)
            std::exchange(m_action, nullptr)();
    }

private:
    std::function<void()> m_action;
};

struct Options {
    bool afterClick = false;
    const char* page = nullptr;
    QRect pagePlace;
    QSize size;
    std::vector<const char*> pictures;
};

bool ParseOptions(int argc, char** argv, Options* options)
{
    int at = 1;
    for (; at < argc && argv[at][0] == '-' && argv[at][1] == '-'; ++at) {
        if (std::strcmp(argv[at], "--after-click") == 0) {
            options->afterClick = true;
        } else if (std::strcmp(argv[at], "--page") == 0 && at + 5 < argc) {
            options->page = argv[at + 1];
            options->pagePlace = QRect(std::atoi(argv[at + 2]), std::atoi(argv[at + 3]), std::atoi(argv[at + 4]),
                                       std::atoi(argv[at + 5]));
            at += 5;
        } else {
            return false;
        }
    }
    if (at + 2 > argc)
        return false;
    options->size = QSize(std::atoi(argv[at]), std::atoi(argv[at + 1]));
    options->pictures.assign(argv + at + 2, argv + argc);
    return true;
}

// Reads the pictures and shows their window (with its page, if any).
std::unique_ptr<CPicturesWindow> ShowPictures(const Options& options)
{
    std::vector<QImage> pictures;
    for (const char* path : options.pictures) {
        QImage picture(QString::fromLocal8Bit(path));
        if (!picture.isNull())
            pictures.push_back(std::move(picture));
    }
    auto window = std::make_unique<CPicturesWindow>(std::move(pictures));
    window->setWindowTitle(QStringLiteral("skin pictures"));
#ifdef SKIN_PICTURES_PAGE
    if (options.page) {
        auto* view = new QWebEngineView(window.get());
        view->setGeometry(options.pagePlace);
        QWidget* shown = window.get();
        QObject::connect(view, &QWebEngineView::loadFinished, shown,
                         [shown](bool) { shown->setWindowTitle(QStringLiteral("skin pictures loaded")); });
        view->setUrl(QUrl::fromUserInput(QString::fromLocal8Bit(options.page)));
    }
#endif
    // Without the window manager's frame, as a skinned window is, from the screen's corner.
    window->setWindowFlag(Qt::FramelessWindowHint);
    window->setGeometry(QRect(QPoint(0, 0), options.size));
    window->show();
    return window;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return 2;
#ifdef SKIN_PICTURES_PAGE
    // Pages drawn in software and no GL for the display, as the programs draw theirs.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#else
    if (options.page)
        return 2;
#endif
    // No GL for the display, as the programs (which show pages) choose.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    std::unique_ptr<CPicturesWindow> pictures;
    std::unique_ptr<CClickWindow> login;
    if (options.afterClick) {
        login = std::make_unique<CClickWindow>([&] {
            pictures = ShowPictures(options);
            login->hide();
        });
        login->setWindowTitle(QStringLiteral("skin pictures login"));
        login->setGeometry(200, 200, 360, 236);
        login->show();
    } else {
        pictures = ShowPictures(options);
    }
    return app.exec();
}
