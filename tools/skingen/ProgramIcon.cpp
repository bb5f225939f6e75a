// programicon: writes the hall's logo as a program's icon picture (built into the program).
#include "platform/art/HallIcons.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

// programicon <file.png> <size>
int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[2]) : 0;
    if (size <= 0 || size > 256) {
        std::fprintf(stderr, "usage: programicon <file.png> <size>\n");
        return 2;
    }
    // The logo's character needs fonts, which need an application (no display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!LogoPicture(size).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "programicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
