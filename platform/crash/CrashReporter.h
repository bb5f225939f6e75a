// The crash reporter: a fatal signal writes a report folder, then the program ends with that signal.
#pragma once

#include <string>

// What the reports of this process carry, and what becomes of them.
struct CrashInstallInfo {
    std::string appName;  // GBK, as the program names itself
    std::string appVersion;
    std::string subject;  // the report's subject line
    std::string reportFolder;  // each report is a new folder below it, made when needed
    std::string uploadAddress;  // each report is posted there over HTTP; empty: it stays local
    bool restart = false;  // the program is started again after a crash (see CrashSender.h)
    std::string senderPath;  // the sender program, which uploads and restarts
};

// Install, AddFile and Uninstall run on the UI thread, before and after the threads that may
// crash; the handlers run on whichever thread faults and allocate nothing.
//
// A report folder "<reportFolder>/<UTC date>-<time>-<pid>/" holds "report.txt" (time, program,
// version, subject, signal, faulting address, the attached files and the last lines of every
// attached ".log" file), "backtrace.txt" (every thread of the process, the faulting one first) and
// a copy of each attached file. Only attached files are copied: no memory, environment or
// setting goes into a report, so none holds a password or key. A fault inside the reporter, or a
// report that takes longer than ten seconds, ends the program at once.
//
// Uploading and restarting are no work for a crashed process: with an upload address or the
// restart asked for, CrashInstall starts the sender program with the report folder and keeps one
// end of a socket pair to it. The handler only sends it the report's message (ReportMessage.h:
// the report's folder, the files made in it and the parts not whole; also after a timeout); the
// sender then waits for the process to end, starts the program again when asked, posts the
// report and ends. An orderly end (or CrashUninstall) closes the socket and the sender ends too.

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. 0 when installed;
// -1 when already installed or the folder is empty, longer than 1023 bytes or cannot be made. A sender that cannot be
// started leaves the reports local (CrashSenderRunning says so); the result is still 0.
int CrashInstall(const CrashInstallInfo& info);

// Whether the installed reporter has its sender (for the program's log).
bool CrashSenderRunning();

// Attaches a file (copied into each report under its own name, as it is at the time of the
// crash; a missing file is listed as missing). At most 16 files. 0 when attached.
int CrashAddFile(const char* path, const char* description);

// Restores the handlers that were there before CrashInstall and lets the sender go. 0 when it
// was installed.
int CrashUninstall();
