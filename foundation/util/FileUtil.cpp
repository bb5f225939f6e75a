// File and folder helpers of the programs, the clean-up of old log files and the text of an IPv4 value.
#include "FileUtil.h"

#include "PathUtil.h"
#include "TextConv.h"
#include "foundation/base/Clock.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/base/WholeTransfer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers questions about files and folders, builds paths, reads whole files and deletes dated
// logs. Most public functions pass their path through ExistingPath or NativePath before a system
// call, while the helpers in the unnamed namespace work on paths already converted. DeleteOldLogs
// walks a folder tree and DeleteFileIfOld takes one file; both end in DeleteNativeIfOld, which
// judges age by the date in the name and not by the file's own times. The only state kept between
// calls is the per-thread folder text in GetModuleFolder.
constexpr int64_t kSecondsPerDay = 86400;
// Whole days a log may be old and still stay: one dated the 1st is kept through the 7th and can go
// from midnight of the 8th.
constexpr int64_t kKeptDays = 6;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void TrimRight(std::string* text)
{
    while (!text->empty() && IsBlank(text->back()))
        text->pop_back();
}

std::string FolderOfFile(const std::string& nativeFile)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the result is empty.
    return nativeFile.substr(0, nativeFile.rfind('/') + 1);
}

// Reads "YYYY-MM-DD" at name[at]; false unless it is a real calendar date.
bool ReadLogDate(const std::string& name, size_t at, struct tm* date)
{
    static const char kForm[] = "dddd-dd-dd";
    for (size_t i = 0; i < sizeof(kForm) - 1; ++i) {
        // The caller guarantees ten characters from at onwards; there is no length check here.
        char c = name[at + i];
        bool ok = kForm[i] == 'd' ? (c >= '0' && c <= '9') : c == kForm[i];
        if (!ok)
            return false;
    }
    *date = {};
    date->tm_year = std::atoi(name.substr(at, 4).c_str()) - 1900;
    date->tm_mon = std::atoi(name.substr(at + 5, 2).c_str()) - 1;
    date->tm_mday = std::atoi(name.substr(at + 8, 2).c_str());
    // timegm rewrites its argument into a real date, so an impossible one comes back changed:
    // 2023-02-30 turns into March 2, the month differs and the name is refused.
    struct tm checked = *date;
    time_t value = timegm(&checked);
    return value != static_cast<time_t>(-1) && checked.tm_mon == date->tm_mon && checked.tm_mday == date->tm_mday;
}

// The date of a log file name "<name>_YYYY-MM-DD.log" as seconds of that day's midnight counted
// like UTC; false for any other name.
bool LogFileDate(const std::string& name, int64_t* midnight)
{
    static const char kSuffix[] = ".log";
    const size_t dateLength = 10;
    const size_t suffixLength = sizeof(kSuffix) - 1;
    // The extra 1 leaves room for the underscore, so name[at - 1] below stays inside the name. The
    // shortest name accepted has 15 characters.
    if (name.size() < dateLength + suffixLength + 1 ||
        name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
        return false;
    size_t at = name.size() - suffixLength - dateLength;
    struct tm date;
    if (name[at - 1] != '_' || !ReadLogDate(name, at, &date))
        return false;
    *midnight = static_cast<int64_t>(timegm(&date));
    return true;
}

// Today's local wall-clock time of the process clock, counted like UTC.
int64_t LocalNow()
{
    time_t now = static_cast<time_t>(GetUnixSeconds());
    struct tm parts;
    localtime_r(&now, &parts);
    // Local fields are read as if they were UTC, just as LogFileDate does with the name's date.
    // The difference of the two then counts local calendar days, with no shift from time zone or
    // daylight saving.
    return static_cast<int64_t>(timegm(&parts));
}

bool DeleteNativeIfOld(const std::string& nativePath)
{
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link is not a regular file here and stays.
    if (lstat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int64_t midnight;
    if (!LogFileDate(nativePath.substr(nativePath.rfind('/') + 1), &midnight))
        return false;
    int64_t age = LocalNow() - midnight;
    // A date in the future gives a negative age and is kept. The division drops the part day: 6
    // days and 23 hours count as 6.
    if (age < 0 || age / kSecondsPerDay <= kKeptDays)
        return false;
    return unlink(nativePath.c_str()) == 0;
}

void DeleteOldLogsIn(const std::string& nativeFolder)
{
    DIR* dir = opendir(nativeFolder.c_str());
    if (!dir)
        return;
    std::string prefix = nativeFolder.back() == '/' ? nativeFolder : nativeFolder + "/";
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = prefix + name;
        struct stat st;
        // With lstat a link to a folder is not seen as a folder, so the walk cannot leave the tree
        // or run in a circle through links.
        if (lstat(full.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            DeleteOldLogsIn(full);
        else if (S_ISREG(st.st_mode))
            DeleteNativeIfOld(full);
    }
    closedir(dir);
}

}  // namespace

bool GetFileModifyTime(const std::string& path, SYSTEMTIME* out, bool local)
{
    *out = SYSTEMTIME{};
    struct stat st;
    if (path.empty() || stat(ExistingPath(path).c_str(), &st) != 0)
        return false;
    struct tm parts;
    time_t seconds = st.st_mtim.tv_sec;
    if (local)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    // struct tm counts years from 1900 and months from 0, hence the two additions.
    out->wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    out->wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    out->wDay = static_cast<uint16_t>(parts.tm_mday);
    out->wHour = static_cast<uint16_t>(parts.tm_hour);
    out->wMinute = static_cast<uint16_t>(parts.tm_min);
    out->wSecond = static_cast<uint16_t>(parts.tm_sec);
    out->wMilliseconds = static_cast<uint16_t>(st.st_mtim.tv_nsec / 1000000);
    return true;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(ExistingPath(path).c_str(), &st) == 0;
}

std::string GetFolderOfPath(const std::string& path)
{
    // A plain byte search could hit the second byte of a GBK character, which may equal a
    // backslash. The forward slash is tried only when no backslash is found.
    size_t at = GbkFindLast(path, '\\');
    if (at == std::string::npos)
        at = GbkFindLast(path, '/');
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string JoinText(const std::string& first, const std::string& second)
{
    return first + second;
}

void EnsureTrailingSlash(std::string* path)
{
    TrimRight(path);
    // An empty path stays empty; adding a slash would turn it into the root folder.
    if (!path->empty() && path->back() != '/')
        *path += '/';
}

void RemoveTrailingBackslash(std::string* path)
{
    TrimRight(path);
    // A single character is left alone, so "/" remains the root.
    if (path->size() <= 1)
        return;
    size_t last = path->size() - 1;
    // The backslash goes only if it is a character of its own, not the tail of a GBK pair. A
    // forward slash is never such a tail, so looking at the last byte is enough.
    if (GbkFindLast(*path, '\\') == last || path->back() == '/')
        path->pop_back();
}

bool FolderExists(const std::string& path)
{
    std::string copy = path;
    RemoveTrailingBackslash(&copy);
    struct stat st;
    return !copy.empty() && stat(ExistingPath(copy).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolderPath(const std::string& path)
{
    std::string copy = ToSlashes(path);
    RemoveTrailingBackslash(&copy);
    // A network share ("\\server\share") has no meaning here: its server part cannot be made.
    if (copy.empty() || copy.compare(0, 2, "//") == 0)
        return false;
    std::string native = NativePath(copy);
    bool ok = true;
    // mkdir makes one level at a time, so parents come first: "/a/b" gives "/a", then the whole
    // path. The search starts at 1 to pass over the root slash.
    for (size_t at = native.find('/', 1); ok; at = native.find('/', at + 1)) {
        std::string part = at == std::string::npos ? native : native.substr(0, at);
        struct stat st;
        // EEXIST counts as success because another thread or process may make the folder between
        // stat and mkdir.
        if (stat(part.c_str(), &st) != 0)
            ok = mkdir(part.c_str(), 0755) == 0 || errno == EEXIST;
        if (at == std::string::npos)
            break;
    }
    return ok;
}

std::string GetModuleFolder(const void* addressInModule)
{
    if (!addressInModule) {
        // Callers make paths from the program folder over and over; it changes only when tests
        // point it elsewhere, so its GBK form is made once for each folder.
        thread_local uint32_t version = ModulePathVersion() - 1;
        thread_local std::string gbkFolder;
        const uint32_t now = ModulePathVersion();
        // Also true on a thread's first call, as its stored version starts one below the current
        // one. Each thread has its own copy, so no lock is needed.
        if (now != version) {
            gbkFolder = Utf8ToAnsi(GetModulePath());
            version = now;
        }
        return gbkFolder;
    }
    Dl_info info;
    if (dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return std::string();
    char resolved[PATH_MAX];
    // Links are resolved so that the folder is the one the module really lies in; if that fails,
    // the loader's name for it is used.
    const char* file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    std::string folder = FolderOfFile(file);
    return Utf8ToAnsi(folder);
}

std::string MakeModulePath(const std::string& relative)
{
    return GetModuleFolder(nullptr) + relative;
}

std::string GetTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string text = (folder && *folder) ? folder : "/tmp";
    if (text.back() != '/')
        text += '/';
    return Utf8ToAnsi(text);
}

void DeleteOldLogs(const std::string& folder)
{
    if (folder.empty())
        return;
    std::string native = NativePath(folder);
    struct stat st;
    // The folder itself must be a real folder: a link in its place is not followed either.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    // The trailing slashes had to go first: lstat on "link/" would follow the link and report its
    // target.
    if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        DeleteOldLogsIn(native);
}

bool DeleteFileIfOld(const std::string& path)
{
    return !path.empty() && DeleteNativeIfOld(NativePath(path));
}

std::string FormatIpAddress(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>(address >> 24),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

// Gives the whole file or nothing: on failure bytes is empty. An empty file also leaves it empty
// but returns true, so callers must look at the result.
bool ReadRegularFile(const std::string& fsPath, size_t maxBytes, std::string* bytes)
{
    bytes->clear();
    // Non-blocking, so that opening a pipe cannot wait for a writer.
    const int fd = open(fsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // The check is made on the open descriptor, so it holds for the very file that is read even if
    // the path is replaced. The size limit is tested before any memory is taken for the content.
    bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxBytes;
    if (whole) {
        bytes->resize(static_cast<size_t>(st.st_size));
        char extra;
        // neither shrunk nor grown meanwhile
        whole = ReadAll(fd, bytes->data(), bytes->size()) && read(fd, &extra, 1) == 0;
    }
    close(fd);
    if (!whole)
        bytes->clear();
    return whole;
}
