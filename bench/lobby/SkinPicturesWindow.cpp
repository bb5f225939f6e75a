// The anchor of the sign-in benchmark: a bare Qt program showing skin pictures.
// Usage: skin_pictures_window <width> <height> <picture>... The pictures are read before the
// window shows, as a program reads its skin, and drawn side by side, row after row, over a light
// background, in a window without the window manager's frame at the screen's top left corner.
// The window's title is "skin pictures".
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

class CPicturesWindow : public QWidget {
public:
    explicit CPicturesWindow(std::vector<QImage> pictures) : m_pictures(std::move(pictures)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xE8, 0xEE, 0xF4));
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

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    std::vector<QImage> pictures;
    for (int i = 3; i < argc; ++i) {
        QImage picture(QString::fromLocal8Bit(argv[i]));
        if (!picture.isNull())
            pictures.push_back(std::move(picture));
    }
    CPicturesWindow window(std::move(pictures));
    window.setWindowTitle(QStringLiteral("skin pictures"));
    // Without the window manager's frame, as a skinned window is, from the screen's corner.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return app.exec();
}
