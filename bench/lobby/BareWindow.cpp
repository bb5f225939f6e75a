// The anchor of the lobby's start benchmark: a bare Qt Widgets program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(360, 236);
    window.show();
    return app.exec();
}
