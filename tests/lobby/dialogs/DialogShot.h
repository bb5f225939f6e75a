// A dialog's window shot on the test display into the build's shots folder (SHOTS_DIR).
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <filesystem>
#include <string>

#include "platform/win/Wnd.h"
#include "tools/testkit/WinTestApp.h"

inline void Shot(CWnd* window, const std::string& name)
{
    PumpFor(300);  // painted
    std::filesystem::create_directories(SHOTS_DIR);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window->GetWidget()->window()->winId()).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
}
