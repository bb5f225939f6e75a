// Posting a crash report folder to the crash-report server over HTTP.
#include "platform/crash/CrashUpload.h"

#include "platform/crash/ReportMessage.h"

#include "foundation/util/PathUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long kConnectSeconds = 20;
constexpr long kTransferSeconds = 120;

// The overloads let one deleter type serve both the transfer handle and the form, so every return
// path of PostCrashReport frees them.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* form) const { curl_mime_free(form); }
};

// One file of the report, open, read by the form as it goes out.
struct ReportFile {
    std::string name;
    int fd = -1;
    // Taken from fstat once, at opening; it is both the length announced for the part and the
    // limit ReadPart reads up to.
    off_t size = 0;
    off_t at = 0;
    ~ReportFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Gives libcurl the next piece of a file and moves `at` past it. The cap at the remaining size
// keeps a file that has grown since opening within its announced length. With a size of 100000 and
// a buffer of 65536 the calls return 65536, then 34464, then 0, which ends the part.
size_t ReadPart(char* buffer, size_t size, size_t count, void* arg)
{
    auto* file = static_cast<ReportFile*>(arg);
    const size_t want = std::min(size * count, static_cast<size_t>(file->size - file->at));
    ssize_t n;
    do {
        n = pread(file->fd, buffer, want, file->at);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return CURL_READFUNC_ABORT;
    file->at += n;
    return static_cast<size_t>(n);
}

// Lets libcurl rewind a part when it has to send the form again. Moving `at` is enough, because
// ReadPart passes its own offset to pread; an offset equal to the size is accepted and the next
// read returns 0.
int SeekPart(void* arg, curl_off_t offset, int origin)
{
    auto* file = static_cast<ReportFile*>(arg);
    if (origin != SEEK_SET || offset < 0 || offset > file->size)
        return CURL_SEEKFUNC_CANTSEEK;
    file->at = static_cast<off_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// The named files that are the report's own, as many as fit the bound; those left out are added
// to *damaged.
std::vector<std::unique_ptr<ReportFile>> OpenReportFiles(int folderFd, const std::vector<std::string>& names,
                                                         std::string* damaged)
{
    std::vector<std::unique_ptr<ReportFile>> files;
    long long total = 0;
    for (const std::string& name : names) {
        auto file = std::make_unique<ReportFile>();
        file->name = name;
        // A refused name leaves fd at -1 and so falls into the "missing" branch below. O_NONBLOCK
        // keeps the open from hanging on a FIFO without a writer; the S_ISREG test then drops it.
        if (IsPlainName(name))
            file->fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (file->fd < 0 || fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            *damaged += EscapeReportField(name) + ": missing (not a file of the report)\n";
            continue;
        }
        // Only files taken count towards the total, so a later, smaller one can still fit: of 20,
        // 15 and 10 MB, the second is left out and the third taken, 30 MB in all.
        if (total + st.st_size > kMaxUploadBytes) {
            *damaged += EscapeReportField(name) + ": missing (over the size a report may have)\n";
            continue;
        }
        total += st.st_size;
        file->size = st.st_size;
        files.push_back(std::move(file));
    }
    return files;
}

// Claims the whole answer as handled, since a smaller count would make libcurl fail the transfer;
// without a callback the body would go to standard output.
size_t DropBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

}  // namespace

bool PostCrashReport(const std::string& address, int folderFd, const std::string& folderName,
                     const std::vector<std::string>& names, const std::string& damaged, std::string* outcome)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        *outcome = "failed: no HTTP client";
        return false;
    }
    std::string damage = damaged;
    // Declared before the form, so it is destroyed after it: the parts hold plain pointers to
    // these objects.
    const std::vector<std::unique_ptr<ReportFile>> files = OpenReportFiles(folderFd, names, &damage);
    std::unique_ptr<curl_mime, CurlDeleter> form(curl_mime_init(curl.get()));
    curl_mimepart* name = curl_mime_addpart(form.get());
    curl_mime_name(name, "report");
    curl_mime_data(name, folderName.c_str(), CURL_ZERO_TERMINATED);
    for (const std::unique_ptr<ReportFile>& file : files) {
        curl_mimepart* part = curl_mime_addpart(form.get());
        curl_mime_name(part, "file");
        curl_mime_filename(part, file->name.c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_data_cb(part, file->size, ReadPart, SeekPart, nullptr, file.get());
    }
    // Tested only after OpenReportFiles, which may have added lines of its own.
    if (!damage.empty()) {
        curl_mimepart* part = curl_mime_addpart(form.get());
        curl_mime_name(part, "file");
        curl_mime_filename(part, "damaged.txt");
        curl_mime_type(part, "text/plain");
        curl_mime_data(part, damage.data(), damage.size());
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTransferSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, DropBody);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(curl.get());
    // Covers transfer failures only. An HTTP error such as 404 still counts as CURLE_OK here, so
    // the outcome reads "sent, the server answered 404" and the result is false.
    if (result != CURLE_OK) {
        *outcome = "failed: " + std::string(error[0] ? error : curl_easy_strerror(result));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    *outcome = "sent, the server answered " + std::to_string(status);
    return status >= 200 && status < 300;
}
