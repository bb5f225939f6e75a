// The crash sender: after its program crashed, starts it again when asked and posts its report.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The sender is a program of its own (CrashSender in the program folder), started by
// CrashInstall while its program is still sound; it runs on one thread and does its work after
// the crash, outside the crashed process.
//
//   CrashSender --report-fd N --program-pid P --report-root DIR [--upload ADDRESS]
//               [--restart -- PROGRAM ARGS...]
//
// Descriptor N is the reporter's socket: a message (ReportMessage.h) says the program crashed; the
// end of the socket without one says it ended in order, and the sender ends at once. After a
// crash it waits for the program's end (at most kProgramEndSeconds): the socket closed and its
// parent, process P, gone. Then:
// - with --restart, starts PROGRAM with ARGS again, unless the crashed one was itself started
//   again after a crash less than kQuietSeconds before (the environment variable
//   kRestartVariable carries that time), so a program that keeps crashing only reports;
// - with --upload, posts the files the message names from the report folder it names (CrashUpload.h);
// - writes what it did into the folder's "delivery.txt" (the parts not whole, restart and upload,
//   a line each), whole or not at all (ReplacingFile.h); a failure is logged.
// The report folder is taken only as a folder of this user directly inside DIR, named as the
// reporter names one, and a file only as a regular file of this user in it, never through a
// link: a message that names anything else has nothing posted or written, and the log says why.
struct CrashSenderOptions {
    int reportFd = -1;
    pid_t programPid = 0;  // the program this sender watches, its parent
    std::string reportRoot;  // where the reporter makes its report folders
    std::string uploadAddress;
    bool restart = false;
    std::vector<std::string> command;  // the program and its arguments, with restart
};

constexpr const char* kRestartVariable = "HALL_CRASH_RESTART";
constexpr long kQuietSeconds = 300;
constexpr int kProgramEndSeconds = 60;

// The options of a command line; false when it is not one.
bool ParseCrashSenderArgs(int argc, char** argv, CrashSenderOptions* options);

// Waits for the report line and does the work; the program's exit code (0).
int RunCrashSender(const CrashSenderOptions& options);
