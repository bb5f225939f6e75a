// Reading zip archives over minizip and writing their entries below a folder.
#include "ZipReader.h"

#include "PathUtil.h"
#include "TextConv.h"
#include "foundation/base/SystemUtil.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kUtf8NameFlag = 0x800;
constexpr int kHostUnix = 3;
constexpr int kHostMac = 19;
// The size of one chunk copied from an entry to its file; only speed depends on it.
constexpr size_t kCopyChunk = 64 * 1024;

unzFile Handle(void* archive)
{
    return static_cast<unzFile>(archive);
}

// The Unix mode of an entry made on a Unix-like system, 0 otherwise.
uint32_t UnixMode(const ZipEntryInfo& info)
{
    int host = static_cast<int>(info.versionMadeBy >> 8);
    return (host == kHostUnix || host == kHostMac) ? info.externalAttributes >> 16 : 0;
}

// An entry may be written only below the folder: no absolute or drive path, no ".." part, no link.
bool IsSafeEntry(const ZipEntryInfo& info)
{
    const std::string& name = info.name;
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = GbkFindFirst(name, '/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return !S_ISLNK(UnixMode(info));
}

// The file name and extension of an entry name, its folders left off.
std::string LastPart(const std::string& name)
{
    size_t slash = GbkFindLast(name, '/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name)
{
    std::string file = LastPart(name);
    size_t dot = GbkFindLast(file, '.');
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SetNativeFileTime(const std::string& nativePath, uint32_t dosDateTime)
{
    struct tm parts {};
    uint32_t date = dosDateTime >> 16;
    uint32_t time = dosDateTime & 0xFFFF;
    parts.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    parts.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    parts.tm_mday = static_cast<int>(date & 0x1F);
    parts.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    parts.tm_min = static_cast<int>((time >> 5) & 0x3F);
    parts.tm_sec = static_cast<int>(time & 0x1F) * 2;
    parts.tm_isdst = -1;
    time_t value = mktime(&parts);
    if (value == static_cast<time_t>(-1))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the last-access time is kept
    times[1].tv_sec = value;
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, nativePath.c_str(), times, 0) == 0;
}

bool IsFolder(const std::string& nativePath)
{
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// MakeFolderTree of an absolute path with "/" separators.
bool MakeTree(const std::string& path)
{
    std::string native = NativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) == 0)
        return true;
    size_t last = GbkFindLast(path, '/');
    if (last == std::string::npos)
        return true;
    if (last > 0 && !MakeTree(path.substr(0, last)))
        return false;
    if (last + 1 == path.size())
        return true;
    return mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsFolder(native));
}

}  // namespace

CZipReader::CZipReader(const std::string& archivePath)
{
    Open(archivePath);
}

CZipReader::~CZipReader()
{
    Close();
}

bool CZipReader::Open(const std::string& archivePath)
{
    Close();
    if (archivePath.empty())
        return false;
    std::string full = FullPath(archivePath);
    if (full.size() >= PATH_MAX)
        return false;
    m_archive = unzOpen64(ExistingPath(full).c_str());
    if (!m_archive)
        return false;
    size_t slash = GbkFindLast(full, '/');
    size_t dot = GbkFindLast(full, '.');
    m_outputFolder = (dot != std::string::npos && dot > slash) ? full.substr(0, dot) : full;
    return true;
}

bool CZipReader::Close()
{
    m_outputFolder.clear();
    if (!m_archive)
        return false;
    unzCloseCurrentFile(Handle(m_archive));
    int result = unzClose(Handle(m_archive));
    m_archive = nullptr;
    return result == UNZ_OK;
}

int32_t CZipReader::GetGlobalInfo()
{
    if (!m_archive)
        return 0;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(Handle(m_archive), &info) != UNZ_OK)
        return 0;
    return static_cast<int32_t>(info.number_entry);
}

bool CZipReader::GetCurrentFileInfo(ZipEntryInfo* info)
{
    *info = ZipEntryInfo();
    if (!m_archive)
        return false;
    unz_file_info64 raw;
    char name[4096];
    char comment[256];
    if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, name, sizeof(name), nullptr, 0, comment, sizeof(comment)) !=
        UNZ_OK)
        return false;
    std::string fullName;
    if (raw.size_filename < sizeof(name)) {
        fullName.assign(name, raw.size_filename);
    } else {
        std::vector<char> longName(raw.size_filename + 1);
        if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, longName.data(), longName.size(), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            return false;
        fullName.assign(longName.data(), raw.size_filename);
    }
    if (raw.flag & kUtf8NameFlag)
        fullName = Utf8ToAnsi(fullName);
    info->name = ToSlashes(fullName);
    info->comment.assign(comment, std::min<size_t>(raw.size_file_comment, sizeof(comment) - 1));
    info->versionMadeBy = static_cast<uint32_t>(raw.version);
    info->versionNeeded = static_cast<uint32_t>(raw.version_needed);
    info->flags = static_cast<uint32_t>(raw.flag);
    info->method = static_cast<uint32_t>(raw.compression_method);
    info->dosDateTime = static_cast<uint32_t>(raw.dosDate);
    info->crc = static_cast<uint32_t>(raw.crc);
    info->compressedSize = static_cast<uint32_t>(raw.compressed_size);
    info->uncompressedSize = static_cast<uint32_t>(raw.uncompressed_size);
    info->internalAttributes = static_cast<uint32_t>(raw.internal_fa);
    info->externalAttributes = static_cast<uint32_t>(raw.external_fa);
    // Archives mark a folder by the directory attribute; a name ending in "/" is one too.
    info->isFolder = (info->externalAttributes & kFolderAttribute) != 0 ||
                     (!info->name.empty() && info->name.back() == '/');
    return true;
}

bool CZipReader::GoToFirstFile()
{
    return m_archive && unzGoToFirstFile(Handle(m_archive)) == UNZ_OK;
}

bool CZipReader::LocateFile(const std::string& name, bool ignoreFolders)
{
    if (!m_archive || name.empty())
        return false;
    unz64_file_pos before;
    bool hadPosition = unzGetFilePos64(Handle(m_archive), &before) == UNZ_OK;
    for (int pass = 0; pass < (ignoreFolders ? 2 : 1); ++pass) {
        for (bool more = GoToFirstFile(); more; more = unzGoToNextFile(Handle(m_archive)) == UNZ_OK) {
            ZipEntryInfo info;
            if (!GetCurrentFileInfo(&info))
                break;
            if (SamePathNoCase(pass == 0 ? info.name : LastPart(info.name), name))
                return true;
        }
    }
    if (hadPosition)
        unzGoToFilePos64(Handle(m_archive), &before);
    return false;
}

bool CZipReader::GoToNextFile(const char* extension)
{
    if (!m_archive)
        return false;
    while (unzGoToNextFile(Handle(m_archive)) == UNZ_OK) {
        if (!extension || !*extension)
            return true;
        ZipEntryInfo info;
        if (GetCurrentFileInfo(&info) && SamePathNoCase(ExtensionOf(info.name), extension))
            return true;
    }
    return false;
}

bool CZipReader::OpenCurrentFile()
{
    return m_archive && unzOpenCurrentFile(Handle(m_archive)) == UNZ_OK;
}

int32_t CZipReader::ReadCurrentFile(void* buffer, uint32_t length)
{
    if (!m_archive)
        return 0;
    return unzReadCurrentFile(Handle(m_archive), buffer, length);
}

bool CZipReader::CloseCurrentFile()
{
    return !m_archive || unzCloseCurrentFile(Handle(m_archive)) != UNZ_CRCERROR;
}

bool CZipReader::ExtractCurrentFile(const std::string& folder, std::string* pathOut, bool ignoreFolders)
{
    if (!m_archive)
        return false;
    const std::string& base = folder.empty() ? m_outputFolder : folder;
    if (!MakeFolderTree(base))
        return false;
    ZipEntryInfo info;
    if (!GetCurrentFileInfo(&info) || !IsSafeEntry(info))
        return false;
    if (info.isFolder)
        return MakeFolderTree(JoinFolder(m_outputFolder, info.name));
    std::string name = ignoreFolders ? LastPart(info.name) : info.name;
    std::string target = JoinFolder(base, name);
    if (target.size() >= PATH_MAX)
        return false;
    if (pathOut)
        *pathOut = target;
    if (!MakeParentFolder(target))
        return false;
    return WriteEntryTo(target, info);
}

bool CZipReader::WriteEntryTo(const std::string& target, const ZipEntryInfo& info)
{
    std::string native = NativePath(target);
    struct stat existing;
    bool wasExecutable = stat(native.c_str(), &existing) == 0 && (existing.st_mode & S_IXUSR);
    mode_t mode = ((UnixMode(info) & 0111) || wasExecutable) ? 0755 : 0644;

    std::string temporary = native + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = false;
    if (unzOpenCurrentFile(Handle(m_archive)) == UNZ_OK) {
        std::vector<char> chunk(kCopyChunk);
        written = true;
        for (;;) {
            int n = unzReadCurrentFile(Handle(m_archive), chunk.data(), static_cast<unsigned>(chunk.size()));
            if (n == 0)
                break;
            if (n < 0 || !WriteAll(fd, chunk.data(), static_cast<size_t>(n))) {
                written = false;
                break;
            }
        }
        // A CRC mismatch is reported here, once the whole entry was read.
        if (unzCloseCurrentFile(Handle(m_archive)) != UNZ_OK)
            written = false;
    }
    if (fchmod(fd, mode) != 0)
        written = false;
    if (close(fd) != 0)
        written = false;
    if (written && SetNativeFileTime(temporary, info.dosDateTime) && rename(temporary.c_str(), native.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

bool CZipReader::ExtractAll(const std::string& folder, bool ignoreFolders)
{
    if (!m_archive || folder.empty() || !MakeFolderTree(folder) || GetGlobalInfo() == 0 || !GoToFirstFile())
        return false;
    do {
        if (!ExtractCurrentFile(folder, nullptr, ignoreFolders))
            return false;
    } while (unzGoToNextFile(Handle(m_archive)) == UNZ_OK);
    return true;
}

bool UnzipToFolder(const std::string& archivePath, const std::string& folder, bool ignoreFolders)
{
    CZipReader reader(archivePath);
    if (!reader.IsOpen())
        return false;
    std::string native = NativePath(folder);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        reader.SetOutputFolder(folder);
        MakeFolderTree(folder);
    }
    return reader.ExtractAll(folder, ignoreFolders);
}

bool MakeFolderTree(const std::string& path)
{
    if (path.empty())
        return false;
    std::string slashed = ToSlashes(path);
    if (slashed[0] != '/')
        slashed = Utf8ToAnsi(GetModulePath()) + slashed;
    return MakeTree(slashed);
}

bool MakeParentFolder(const std::string& filePath)
{
    std::string slashed = ToSlashes(filePath);
    size_t last = GbkFindLast(slashed, '/');
    if (last == std::string::npos)
        return false;
    return last == 0 || MakeFolderTree(slashed.substr(0, last));
}

bool SetFileTimeFromDos(const std::string& path, uint32_t dosDateTime)
{
    std::string native = ExistingPath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return SetNativeFileTime(native, dosDateTime);
}
