// Posting a crash report folder to the crash-report server over HTTP.
#pragma once

#include <string>

// Posts the regular files of the folder (not below it, at most kMaxUploadBytes in all) as one
// multipart form: the field "report" holds the folder's name, each file is a part named "file"
// with its own file name. Only http and https, no redirects, bounded in time. True when the
// server answered 2xx; *outcome says what happened, as a line of the delivery note. Any thread;
// the caller has set libcurl up (curl_global_init).
bool PostCrashReport(const std::string& address, const std::string& folder, std::string* outcome);

constexpr long long kMaxUploadBytes = 32LL << 20;
