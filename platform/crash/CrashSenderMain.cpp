// The CrashSender program: the crash reporter's sender (CrashSender.h), started by CrashInstall.
#include "platform/crash/CrashSender.h"

#include <cstdio>

int main(int argc, char** argv)
{
    CrashSenderOptions options;
    if (!ParseCrashSenderArgs(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: CrashSender --report-fd N --program-pid P --report-root DIR [--upload ADDRESS]"
                     " [--restart -- PROGRAM ARGS...]\n");
        return 2;
    }
    return RunCrashSender(options);
}
