// The one crossing between the programs' GBK texts and Qt's strings.
#include "GbkText.h"

#include "foundation/util/TextConv.h"

QString FromGbk(const std::string& text)
{
    return QString::fromStdString(AnsiToUtf8(text));
}

QString FromGbk(const char* text)
{
    return text ? FromGbk(std::string(text)) : QString();
}

std::string ToGbk(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}
