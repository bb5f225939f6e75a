// For test programs that show pages on the web engine.
#pragma once

#include "platform/browser/WebEngineBrowser.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Chooses the web engine for the program's browser views and ends the application after the
// program's last test. The engine's threads run until the application object goes (it then shuts
// the engine down and joins them); left running into exit(), they would still use what the
// exit-time destructors free.
inline bool UseWebEngineInTests()
{
    struct EndApplication : ::testing::Environment {
        void TearDown() override { delete QCoreApplication::instance(); }
    };
    UseWebEngineBrowser();
    ::testing::AddGlobalTestEnvironment(new EndApplication);
    return true;
}
