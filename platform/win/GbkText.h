// The one crossing between the programs' GBK texts and Qt's strings.
#pragma once

#include <QString>
#include <string>

// Safe from any thread.
QString FromGbk(const std::string& text);
QString FromGbk(const char* text);  // null gives an empty string
std::string ToGbk(const QString& text);
