// Posting a crash report folder to the crash-report server over HTTP.
#include "platform/crash/CrashUpload.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr long kConnectSeconds = 20;
constexpr long kTransferSeconds = 120;

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* form) const { curl_mime_free(form); }
};

// The folder's regular files in name order, as many as fit the bound; those left out are added to
// *damaged.
std::vector<std::filesystem::path> ReportFiles(const std::string& folder, std::string* damaged)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (!entry.is_symlink(error) && entry.is_regular_file(error))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    long long total = 0;
    std::vector<fs::path> taken;
    for (const fs::path& file : files) {
        const auto size = fs::file_size(file, error);
        if (error || total + static_cast<long long>(size) > kMaxUploadBytes) {
            *damaged += file.filename().string() + ": missing (over the size a report may have)\n";
            continue;
        }
        total += static_cast<long long>(size);
        taken.push_back(file);
    }
    return taken;
}

size_t DropBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

}  // namespace

bool PostCrashReport(const std::string& address, const std::string& folder, const std::string& damaged,
                     std::string* outcome)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        *outcome = "failed: no HTTP client";
        return false;
    }
    std::unique_ptr<curl_mime, CurlDeleter> form(curl_mime_init(curl.get()));
    curl_mimepart* name = curl_mime_addpart(form.get());
    curl_mime_name(name, "report");
    curl_mime_data(name, std::filesystem::path(folder).filename().c_str(), CURL_ZERO_TERMINATED);
    std::string damage = damaged;
    for (const std::filesystem::path& file : ReportFiles(folder, &damage)) {
        curl_mimepart* part = curl_mime_addpart(form.get());
        curl_mime_name(part, "file");
        curl_mime_type(part, "application/octet-stream");
        if (curl_mime_filedata(part, file.c_str()) != CURLE_OK) {
            *outcome = "failed: cannot read " + file.filename().string();
            return false;
        }
    }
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
    if (result != CURLE_OK) {
        *outcome = "failed: " + std::string(error[0] ? error : curl_easy_strerror(result));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    *outcome = "sent, the server answered " + std::to_string(status);
    return status >= 200 && status < 300;
}
