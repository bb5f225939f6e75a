// The anchor of the lobby's memory and idle benchmarks: a bare Qt program showing web views.
// Usage: bare_web_view <address> [width height]: one view filling a window of that size; or
// bare_web_view --window <width> <height> <address> <x> <y> <width> <height> [<address> <x> <y>
// <width> <height> ...] [--clock <x> <y> <width> <height>] [--window ...]: a window of that size
// for each --window, holding a view of each address at its place, as a program's window holds its
// pages, and with --clock a label there that counts the seconds shown, repainted once a second as
// the lobby's online-time clock is. The first window's title is "bare web view" and becomes
// "bare web view loaded" once every page has loaded. The pages are drawn the way the programs
// draw theirs: in software, without GL.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int Number(const char* text)
{
    return std::atoi(text);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    // Pages drawn in software and no GL for the display, as the programs draw theirs.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWidget* window = nullptr;  // the first window: its title tells when every page has loaded
    QWidget* current = nullptr;  // the window the next views go into
    std::vector<QWidget*> windows;
    int loading = 0;
    // A view of the address at its place in the current window, or the first window itself when
    // there is none.
    const auto addView = [&](const char* address, const QRect& place) {
        auto* view = new QWebEngineView(current);
        if (current) {
            view->setGeometry(place);
        } else {
            window = view;
            windows.push_back(view);
            window->setWindowTitle(QStringLiteral("bare web view"));
            window->resize(place.size());
        }
        ++loading;
        QObject::connect(view, &QWebEngineView::loadFinished, window, [&window, &loading](bool) {
            if (--loading == 0)
                window->setWindowTitle(QStringLiteral("bare web view loaded"));
        });
        view->setUrl(QUrl::fromUserInput(QString::fromLocal8Bit(address)));
    };
    // The seconds since it was made, as the lobby's clock counts them.
    const auto addClock = [&](const QRect& place) {
        auto* clock = new QLabel(current);
        clock->setGeometry(place);
        auto* timer = new QTimer(clock);
        QObject::connect(timer, &QTimer::timeout, clock, [clock, seconds = 0]() mutable {
            ++seconds;
            clock->setText(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
        });
        timer->start(1000);
    };
    if (std::strcmp(argv[1], "--window") == 0) {
        for (int at = 1; at < argc;) {
            if (std::strcmp(argv[at], "--window") == 0 && at + 2 < argc) {
                current = new QWidget;
                windows.push_back(current);
                if (!window) {
                    window = current;
                    window->setWindowTitle(QStringLiteral("bare web view"));
                }
                current->resize(Number(argv[at + 1]), Number(argv[at + 2]));
                at += 3;
            } else if (std::strcmp(argv[at], "--clock") == 0 && at + 4 < argc) {
                addClock(QRect(Number(argv[at + 1]), Number(argv[at + 2]), Number(argv[at + 3]), Number(argv[at + 4])));
                at += 5;
            } else if (at + 4 < argc && argv[at][0] != '-') {
                addView(argv[at],
                        QRect(Number(argv[at + 1]), Number(argv[at + 2]), Number(argv[at + 3]), Number(argv[at + 4])));
                at += 5;
            } else {
                return 2;
            }
        }
        if (loading == 0)
            return 2;
    } else {
        addView(argv[1], QRect(0, 0, argc > 3 ? Number(argv[2]) : 760, argc > 3 ? Number(argv[3]) : 560));
    }
    for (QWidget* shown : windows)
        shown->show();
    const int result = app.exec();
    for (QWidget* shown : windows)
        delete shown;
    return result;
}
