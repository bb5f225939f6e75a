// The anchor of the lobby's memory and idle benchmarks: a bare Qt program showing one web view.
// Usage: bare_web_view <address> [width height]. The window's title is "bare web view" and
// becomes "bare web view loaded" once the page has loaded. The page is drawn the way the
// programs draw theirs: in software, without GL.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdlib>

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
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("bare web view"));
    view.resize(argc > 3 ? std::atoi(argv[2]) : 760, argc > 3 ? std::atoi(argv[3]) : 560);
    QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                     [&view](bool) { view.setWindowTitle(QStringLiteral("bare web view loaded")); });
    view.setUrl(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
