// The anchor of the lobby's memory and idle benchmarks: a bare Qt program showing web views.
// Usage: bare_web_view <address> [width height]: one view filling a window of that size; or
// bare_web_view --window <width> <height> <address> <x> <y> <width> <height> [<address> <x> <y>
// <width> <height> ...]: a window of that size holding a view of each address at its place, as a
// program's window holds its pages. The window's title is "bare web view" and becomes
// "bare web view loaded" once every page has loaded. The pages are drawn the way the programs
// draw theirs: in software, without GL.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <cstdlib>
#include <cstring>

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
    QWidget* window = nullptr;
    int loading = 0;
    // A view of the address at its place in the window, or the window itself when there is none.
    const auto addView = [&](const char* address, const QRect& place) {
        auto* view = new QWebEngineView(window);
        if (window) {
            view->setGeometry(place);
        } else {
            window = view;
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
    if (std::strcmp(argv[1], "--window") == 0) {
        if (argc < 9 || (argc - 4) % 5 != 0)
            return 2;
        window = new QWidget;
        window->setWindowTitle(QStringLiteral("bare web view"));
        window->resize(Number(argv[2]), Number(argv[3]));
        for (int at = 4; at + 4 < argc; at += 5)
            addView(argv[at],
                    QRect(Number(argv[at + 1]), Number(argv[at + 2]), Number(argv[at + 3]), Number(argv[at + 4])));
    } else {
        addView(argv[1], QRect(0, 0, argc > 3 ? Number(argv[2]) : 760, argc > 3 ? Number(argv[3]) : 560));
    }
    window->show();
    const int result = app.exec();
    delete window;
    return result;
}
