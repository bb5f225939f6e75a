// Qt's own messages through the bounded diagnostics of standard error.
#include "foundation/base/Diagnostics.h"
#include "platform/win/QtMessages.h"
#include "tests/foundation/indir/StderrWatch.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <string>

// A warning Qt gives over and over (a page's console errors come as Qt's messages too) is one line
// and a count, the line formatted as Qt's own handler writes it.
TEST(QtMessages, AWarningRepeatedIsOneLineAndACount)
{
    TestClock clock;  // one second for all of them
    RouteQtMessages();
    const char* const kWarning = "QPainter::begin: Paint device returned engine == 0, type: 3";
    std::string text;
    {
        StderrWatch errors;
        for (int i = 0; i < 500; ++i)
            qWarning("%s", kWarning);
        TheDiagnostics().SayFoldCounts();
        text = errors.Text();
    }
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(text,
              std::string(kWarning) + "\nInfo: the line \"" + kWarning +
                  "\" came 499 more times in the second 2023-11-15 06:13:20\n");
}
