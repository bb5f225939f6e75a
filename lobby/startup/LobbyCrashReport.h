// The lobby's crash reporter: installed with its three attached files, removed at the end.
#pragma once

#include <string>

// Installs the reporter (reports go to "<program folder>/crash/") for the application name,
// version "1.0.0", and attaches the string table, the game list of the configured area and
// today's lobby log. After a crash the program folder's CrashSender starts the lobby again (once
// in a short while) and posts the report to the address of "config.crashreport.upload" (none:
// the report stays local). True when installed; start-up goes on either way. UI thread only.
bool InstallLobbyCrashReporter(const std::string& appName);
// Removes the reporter; only after a successful install.
void RemoveLobbyCrashReporter();
