// A second reading beside the lobby's start benchmark: a bare Qt Widgets program showing only the
// widgets and texts of the lobby's login window (its title, labels, editable account box, password
// box, check box and four buttons), without the lobby. What it takes beyond the bare window is what
// any program showing that window pays: fontconfig's set-up, Qt's font database and the first text.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // Literals here are GBK (the build's narrow character set): the texts are built from UTF-16.
    window.setWindowTitle(QString::fromUtf16(u"用户登录"));
    window.resize(360, 236);
    auto place = [](QWidget* widget, int x, int y, int width, int height) { widget->setGeometry(x, y, width, height); };
    place(new QLabel(QString::fromUtf16(u"欢迎来到游戏大厅"), &window), 24, 14, 300, 22);
    place(new QLabel(QString::fromUtf16(u"账  号："), &window), 24, 52, 60, 22);
    auto* account = new QComboBox(&window);
    account->setEditable(true);
    place(account, 90, 50, 240, 24);
    place(new QLabel(QString::fromUtf16(u"密  码："), &window), 24, 88, 60, 22);
    auto* password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    password->setMaxLength(32);
    place(password, 90, 86, 240, 24);
    place(new QCheckBox(QString::fromUtf16(u"记住密码"), &window), 90, 118, 120, 22);
    place(new QLabel(QString(), &window), 24, 146, 312, 36);
    const char16_t* buttons[] = {u"登录", u"注册", u"找回密码", u"取消"};
    for (int i = 0; i < 4; ++i)
        place(new QPushButton(QString::fromUtf16(buttons[i]), &window), 24 + 80 * i, 194, 72, 28);
    window.show();
    return app.exec();
}
