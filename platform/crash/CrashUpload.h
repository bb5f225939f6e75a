// Posting a crash report folder to the crash-report server over HTTP.
#pragma once

#include <string>
#include <vector>

// Posts the named files of the report folder open as folderFd (at most kMaxUploadBytes in all) as
// one multipart form: the field "report" holds the folder's name, each file is a part named
// "file" with its own file name. A name is taken only for a regular file of this user directly in
// the folder, opened without following a link. Only http and https, no redirects, bounded in
// time. A report whose parts did not all come out whole carries one more file part,
// "damaged.txt", holding `damaged` (a line per part: "<part>: cut ..." or "<part>: missing ..."),
// and the files left out. True when the server answered 2xx; *outcome says what happened, as a
// line of the delivery note. Any thread; the caller has set libcurl up (curl_global_init).
bool PostCrashReport(const std::string& address, int folderFd, const std::string& folderName,
                     const std::vector<std::string>& files, const std::string& damaged, std::string* outcome);

constexpr long long kMaxUploadBytes = 32LL << 20;
