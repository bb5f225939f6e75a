// Posting a crash report folder to the crash-report server over HTTP.
#pragma once

#include <string>

// Posts the regular files of the folder (not below it, at most kMaxUploadBytes in all) as one
// multipart form: the field "report" holds the folder's name, each file is a part named "file"
// with its own file name. Only http and https, no redirects, bounded in time. A report whose parts
// did not all come out whole carries one more file part, "damaged.txt", holding `damaged` (a line
// per part: "<part>: cut ..." or "<part>: missing ..."), and the files left out for the bound. True when the server
// answered 2xx; *outcome says what happened, as a line of the delivery note. Any thread; the caller has set libcurl up
// (curl_global_init).
bool PostCrashReport(const std::string& address, const std::string& folder, const std::string& damaged,
                     std::string* outcome);

constexpr long long kMaxUploadBytes = 32LL << 20;
