// For test programs that show pages on the web engine.
#pragma once

#include "platform/browser/WebEngineBrowser.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Chooses the web engine for the program's browser views and ends the application after the
// program's last test. The engine's threads run until the application object goes (it then shuts
// the engine down and joins them); left running into exit(), they would still use what the
// exit-time destructors free.
inline bool UseWebEngineInTests()
{
    struct EndApplication : ::testing::Environment {
        void TearDown() override
        {
#if defined(__SANITIZE_ADDRESS__)
            KeepSoftwareGlLoaded();
#endif
            delete QCoreApplication::instance();
        }
        // Mesa's software GL driver is unloaded when the application closes its display; the few
        // blocks it keeps for the web engine's GL context would then be reported at exit from an
        // unknown module. Kept loaded, lsan-webengine.supp names them by the driver's file.
        static void KeepSoftwareGlLoaded()
        {
            dl_iterate_phdr(
                [](dl_phdr_info* info, size_t, void*) {
                    const char* name = info->dlpi_name;
                    if (name && std::strstr(name, "/swrast_dri.so"))
                        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    return 0;
                },
                nullptr);
        }
    };
    UseWebEngineBrowser();
    ::testing::AddGlobalTestEnvironment(new EndApplication);
    return true;
}
