// Reading zip archives over minizip and writing their entries below a folder.
#include "ZipReader.h"

#include "FileUtil.h"
#include "PathUtil.h"
#include "TextConv.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/base/WholeTransfer.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>
#include <vector>
#include <zlib.h>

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
    // The high byte of versionMadeBy names the host system; such hosts keep the mode in the upper
    // half of the external attributes. For example, 0x031E gives host 3, and attributes 0x81ED0000
    // give 0x81ED, octal 100755: a regular file with execute bits.
    int host = static_cast<int>(info.versionMadeBy >> 8);
    return (host == kHostUnix || host == kHostMac) ? info.externalAttributes >> 16 : 0;
}

// An entry may be written only below the folder: no absolute or drive path, no ".." part, no link,
// and no NUL, which would end the name the file system is given ("..\0" opens "..").
bool IsSafeEntry(const ZipEntryInfo& info)
{
    const std::string& name = info.name;
    // This relies on GetCurrentFileInfo having turned the separators into "/" already.
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return false;
    if (name.find('\0') != std::string::npos)
        return false;
    // Running while start <= size also tests a last part that ends without a slash: "a/.." is
    // refused at its second part.
    for (size_t start = 0; start <= name.size();) {
        size_t end = GbkFindFirst(name, '/', start);
        if (end == std::string::npos)
            end = name.size();
        // The whole part is compared, so names such as "a..b" or "..." pass.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    // UnixMode is 0 for entries of other hosts, so those never count as links here.
    return !S_ISLNK(UnixMode(info));
}

// The file name and extension of an entry name, its folders left off.
std::string LastPart(const std::string& name)
{
    // "a/b.txt" gives "b.txt"; a name ending in "/" gives an empty string.
    size_t slash = GbkFindLast(name, '/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name)
{
    // Folders are cut off first, so a dot in a folder name is not taken for an extension:
    // "v1.2/readme" has none. The result carries no dot, and GoToNextFile expects its extension in
    // the same form.
    std::string file = LastPart(name);
    size_t dot = GbkFindLast(file, '.');
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    // An empty folder adds no slash, since that would turn a relative name into an absolute path.
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

// The access time (kept) and last-write time (a DOS date and time taken as local time) for
// utimensat or futimens.
bool DosTimes(uint32_t dosDateTime, struct timespec times[2])
{
    // The upper 16 bits hold the date and the lower 16 the time. A year field of 44 counts from
    // 1980 and becomes tm_year 124; a month field of 6 becomes tm_mon 5; a seconds field of 29
    // counts two-second steps and becomes 58. Fields out of range, such as a zero month, are
    // normalised by mktime, not refused.
    struct tm parts {};
    uint32_t date = dosDateTime >> 16;
    uint32_t time = dosDateTime & 0xFFFF;
    parts.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    parts.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    parts.tm_mday = static_cast<int>(date & 0x1F);
    parts.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    parts.tm_min = static_cast<int>((time >> 5) & 0x3F);
    parts.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // -1 lets mktime work out whether daylight saving time applied at that moment.
    parts.tm_isdst = -1;
    time_t value = mktime(&parts);
    if (value == static_cast<time_t>(-1))
        return false;
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the last-access time is kept
    times[1].tv_sec = value;
    times[1].tv_nsec = 0;
    return true;
}

bool SetNativeFileTime(const std::string& nativePath, uint32_t dosDateTime)
{
    struct timespec times[2];
    return DosTimes(dosDateTime, times) && utimensat(AT_FDCWD, nativePath.c_str(), times, 0) == 0;
}

bool IsFolder(const std::string& nativePath)
{
    // stat follows links, so a link to a folder counts as a folder.
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// MakeFolderTree of an absolute path with "/" separators.
bool MakeTree(const std::string& path)
{
    // The recursion climbs until it meets a path that exists, then creates the missing folders on
    // the way back down. The path stays in its own encoding and is turned into a native one at
    // each level.
    std::string native = NativePath(path);
    struct stat st;
    // Anything already at the path ends the climb with success, whether or not it is a folder.
    // During extraction the O_DIRECTORY open in OpenFolderBelow refuses what is not one.
    if (stat(native.c_str(), &st) == 0)
        return true;
    size_t last = GbkFindLast(path, '/');
    if (last == std::string::npos)
        return true;
    // For "/x" the slash is at 0 and the parent is the root, which needs no creating.
    if (last > 0 && !MakeTree(path.substr(0, last)))
        return false;
    // With "/x/y/" the recursion was given "/x/y" and has already made the folder, so nothing is
    // left to do.
    if (last + 1 == path.size())
        return true;
    // Another thread or process may create the folder between the stat and the mkdir; that is
    // accepted as long as a folder is what appeared.
    return mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsFolder(native));
}

// A folder descriptor closed with its owner.
class CFolderHandle {
public:
    explicit CFolderHandle(int fd = -1) : m_fd(fd) {}
    ~CFolderHandle() { Reset(-1); }
    // The handle owns its descriptor, so a copy would close the same number twice.
    CFolderHandle(const CFolderHandle&) = delete;
    CFolderHandle& operator=(const CFolderHandle&) = delete;
    void Reset(int fd)
    {
        // The new descriptor must be opened before the call, because a lookup relative to the old
        // one needs it still open; OpenFolderBelow works in that order.
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The non-empty parts of a "/" path, "." parts dropped.
std::vector<std::string> PathParts(const std::string& path)
{
    // "a//b/./c/" gives a, b and c. A ".." part is kept, so entry names must pass IsSafeEntry
    // before they come here. The callers pass UTF-8, where a "/" byte is never part of a longer
    // character.
    std::vector<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start && path.compare(start, end - start, ".") != 0)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Opens the folder reached from baseNative through the parts (native names), creating missing
// ones when asked, without following any link below the base: a part that is a link, or
// anything but a folder, fails. Folders created are added to created (native full paths).
bool OpenFolderBelow(const std::string& baseNative, const std::vector<std::string>& parts, bool create,
                     std::vector<std::string>* created, CFolderHandle* folder)
{
    // The base itself may be reached through links; only the parts below it may not.
    folder->Reset(open(baseNative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder->Get() < 0)
        return false;
    std::string path = baseNative;
    for (const std::string& part : parts) {
        // The joined path serves only to record created folders; the opens below go by descriptor.
        path += (path.empty() || path.back() == '/') ? part : "/" + part;
        // Each part is looked up in the folder already held open, so renaming a folder higher up
        // during the walk does not redirect it.
        int next = openat(folder->Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (mkdirat(folder->Get(), part.c_str(), 0755) == 0) {
                // Only folders made by this call are recorded. One that appeared meanwhile
                // (EEXIST) belongs to someone else, and DiscardStaged must not remove it.
                if (created)
                    created->push_back(path);
            } else if (errno != EEXIST) {
                return false;
            }
            // The second open uses the same flags, so a link that appeared in the meantime still
            // fails.
            next = openat(folder->Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return false;
        folder->Reset(next);
    }
    return true;
}

// A name for a temporary file beside leaf that nothing else uses yet.
std::string TemporaryName(const std::string& leaf)
{
    // One generator per thread needs no lock. The name is random but not checked against the
    // folder: WriteEntryTo finds a clash through O_EXCL and asks for another.
    static thread_local std::mt19937 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = leaf + ".";
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % (sizeof(kLetters) - 1)];
    return name;
}

}  // namespace

// A file written to its temporary name and waiting to be renamed over its target.
struct CZipReader::StagedFile {
    // The folder is kept as a path and parts, not as an open descriptor, so a large archive does
    // not use up one descriptor per file; InstallStaged and DiscardStaged walk to it again. The
    // temporary lies in the same folder as leaf, which keeps the rename within one file system.
    std::string baseNative;
    std::vector<std::string> folderParts;
    std::string leaf;
    std::string temporary;
};

CZipReader::CZipReader(const std::string& archivePath)
{
    // A constructor cannot return the result, so callers ask IsOpen afterwards.
    Open(archivePath);
}

CZipReader::~CZipReader()
{
    Close();
}

bool CZipReader::Open(const std::string& archivePath)
{
    // The previous archive goes first, so after a failed Open the reader holds neither archive nor
    // output folder.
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
    // The default output folder is the archive path without its extension: "/d/pack.zip" gives
    // "/d/pack". The dot must come after the last slash, so "/d.1/pack" stays whole.
    m_outputFolder = (dot != std::string::npos && dot > slash) ? full.substr(0, dot) : full;
    return true;
}

bool CZipReader::Close()
{
    m_outputFolder.clear();
    if (!m_archive)
        return false;
    // An entry may still be open after an interrupted read; its result does not matter here.
    unzCloseCurrentFile(Handle(m_archive));
    int result = unzClose(Handle(m_archive));
    // Clearing the pointer makes a second Close, such as the destructor's, do nothing and return
    // false.
    m_archive = nullptr;
    return result == UNZ_OK;
}

int32_t CZipReader::GetGlobalInfo()
{
    // No archive and an unreadable header both give 0, which ExtractAll treats as nothing to
    // extract.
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
    // The record was reset above, so a failure here leaves the caller with defaults, not with the
    // previous entry.
    if (!m_archive)
        return false;
    unz_file_info64 raw;
    char name[4096];
    char comment[256];
    if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, name, sizeof(name), nullptr, 0, comment, sizeof(comment)) !=
        UNZ_OK)
        return false;
    std::string fullName;
    // The name is taken by its stated length, not up to a terminator, so an embedded NUL survives
    // for IsSafeEntry to find.
    if (raw.size_filename < sizeof(name)) {
        fullName.assign(name, raw.size_filename);
    } else {
        // A name of 4096 bytes or more did not fit and is read again into a buffer of its exact
        // size plus a terminator.
        std::vector<char> longName(raw.size_filename + 1);
        if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, longName.data(), longName.size(), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            return false;
        fullName.assign(longName.data(), raw.size_filename);
    }
    // Inside the reader, names are GBK. Those flagged as UTF-8 are converted; the rest are taken
    // as GBK already.
    if (raw.flag & kUtf8NameFlag)
        fullName = Utf8ToAnsi(fullName);
    info->name = ToSlashes(fullName);
    // At most 255 bytes of the comment are kept, and the explicit length makes a terminator
    // unnecessary.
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
    // The position is saved because the search moves the current entry. After a miss it is put
    // back; after a hit the found entry stays current.
    unz64_file_pos before;
    bool hadPosition = unzGetFilePos64(Handle(m_archive), &before) == UNZ_OK;
    // Whole names are tried over the entire archive before last parts. Looking for "a.txt" among
    // "x/a.txt" and "a.txt" thus finds the second, even with ignoreFolders.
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
    // The step comes before the test, so the entry that is current at the call is never returned.
    while (unzGoToNextFile(Handle(m_archive)) == UNZ_OK) {
        if (!extension || !*extension)
            return true;
        ZipEntryInfo info;
        // An entry whose information cannot be read is passed over, and the search goes on.
        if (GetCurrentFileInfo(&info) && SamePathNoCase(ExtensionOf(info.name), extension))
            return true;
    }
    return false;
}

bool CZipReader::OpenCurrentFile()
{
    // The tallies of an earlier entry are dropped first, since they would spoil the check in
    // CloseCurrentFile.
    m_reading = EntryRead();
    if (!m_archive || unzOpenCurrentFile(Handle(m_archive)) != UNZ_OK)
        return false;
    unz_file_info64 raw;
    if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
        // The size comes from the library in full 64 bits; the one in ZipEntryInfo is cut to 32.
        m_reading.declaredSize = raw.uncompressed_size;
        m_reading.declaredCrc = static_cast<uint32_t>(raw.crc);
    }
    return true;
}

int32_t CZipReader::ReadCurrentFile(void* buffer, uint32_t length)
{
    if (!m_archive)
        return 0;
    int n = unzReadCurrentFile(Handle(m_archive), buffer, length);
    if (n > 0) {
        m_reading.size += static_cast<uint64_t>(n);
        // crc32 carries on from the previous value, so chunks read in order add up to the CRC of
        // the whole entry.
        m_reading.crc = crc32(m_reading.crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(n));
    } else if (n == 0 && length > 0) {
        // A zero for a non-empty buffer means the end of the data; a zero-length request also
        // gives 0 but proves nothing. Negative library codes go to the caller untouched.
        m_reading.ended = true;
    }
    return n;
}

bool CZipReader::CloseCurrentFile()
{
    if (!m_archive)
        return true;
    // The library checks the CRC only when the declared size was read; an entry whose data ends
    // before its declared size is damaged as well.
    const bool damaged = m_reading.ended &&
        (m_reading.size != m_reading.declaredSize || m_reading.crc != m_reading.declaredCrc);
    // The verdict above is taken before the tallies are reset. An entry closed before its end was
    // seen is not judged by them, so a caller wanting the check must read until 0.
    m_reading = EntryRead();
    return unzCloseCurrentFile(Handle(m_archive)) != UNZ_CRCERROR && !damaged;
}

bool CZipReader::StageCurrentFile(const std::string& folder, std::string* pathOut, bool ignoreFolders,
                                  std::vector<std::string>* createdFolders, std::vector<StagedFile>* staged)
{
    if (!m_archive)
        return false;
    // An empty folder means the output folder set by Open or SetOutputFolder.
    const std::string& base = folder.empty() ? m_outputFolder : folder;
    if (!MakeFolderTree(base))
        return false;
    ZipEntryInfo info;
    if (!GetCurrentFileInfo(&info) || !IsSafeEntry(info))
        return false;
    if (info.isFolder) {
        if (!MakeFolderTree(m_outputFolder))
            return false;
        // A folder entry is created at once and adds nothing to staged; createdFolders is what
        // allows it to be undone.
        CFolderHandle handle;
        return OpenFolderBelow(NativePath(m_outputFolder), PathParts(AnsiToUtf8(info.name)), true, createdFolders,
                               &handle);
    }
    std::string name = ignoreFolders ? LastPart(info.name) : info.name;
    std::string target = JoinFolder(base, name);
    if (target.size() >= PATH_MAX)
        return false;
    // The path is given out before anything is written, so it is set even when the extraction then
    // fails.
    if (pathOut)
        *pathOut = target;
    StagedFile file;
    file.baseNative = NativePath(base);
    file.folderParts = PathParts(AnsiToUtf8(name));
    // A name such as "." leaves no part to serve as a file name.
    if (file.folderParts.empty())
        return false;
    // "x/y/z.txt" splits into the leaf "z.txt" and the folder parts x and y.
    file.leaf = file.folderParts.back();
    file.folderParts.pop_back();
    CFolderHandle handle;
    // On failure WriteEntryTo has removed its own temporary, so the file is not staged; folders
    // made on the way stay in createdFolders for the caller to discard.
    if (!OpenFolderBelow(file.baseNative, file.folderParts, true, createdFolders, &handle) ||
        !WriteEntryTo(handle.Get(), file.leaf, info, &file.temporary))
        return false;
    staged->push_back(std::move(file));
    return true;
}

bool CZipReader::WriteEntryTo(int folder, const std::string& leaf, const ZipEntryInfo& info, std::string* temporary)
{
    struct stat existing;
    // The file about to be replaced is looked at without following a link. If its owner could
    // execute it, the new one stays executable, which matters for archives from hosts that record
    // no Unix mode.
    bool wasExecutable = fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode) && (existing.st_mode & S_IXUSR);
    mode_t mode = ((UnixMode(info) & 0111) || wasExecutable) ? 0755 : 0644;

    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        *temporary = TemporaryName(leaf);
        // O_EXCL makes the open fail when the name is taken, and only that failure leads to
        // another try, up to 100. Mode 0600 keeps the unfinished file to its owner until fchmod.
        fd = openat(folder, temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;
    // It starts false so that an entry that cannot be opened still passes through the clean-up
    // below.
    bool written = false;
    if (OpenCurrentFile()) {
        std::vector<char> chunk(kCopyChunk);
        written = true;
        for (;;) {
            int n = ReadCurrentFile(chunk.data(), static_cast<uint32_t>(chunk.size()));
            if (n == 0)
                break;
            // A read or write error leaves the loop without returning, because the entry and the
            // descriptor must still be closed.
            if (n < 0 || !WriteAll(fd, chunk.data(), static_cast<size_t>(n))) {
                written = false;
                break;
            }
        }
        // A CRC or size mismatch is reported here, once the whole entry was read.
        if (!CloseCurrentFile())
            written = false;
    }
    if (fchmod(fd, mode) != 0)
        written = false;
    if (written) {
        // The times are set after the last write, which would otherwise move the modification time
        // again. The rename later keeps them.
        struct timespec times[2];
        written = DosTimes(info.dosDateTime, times) && futimens(fd, times) == 0;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (close(fd) != 0)
        written = false;
    if (!written)
        unlinkat(folder, temporary->c_str(), 0);
    return written;
}

bool CZipReader::InstallStaged(const std::vector<StagedFile>& staged)
{
    bool ok = true;
    for (const StagedFile& file : staged) {
        CFolderHandle handle;
        // Nothing is created here: the folders existed at staging time, and one that has gone
        // since is a failure.
        const bool opened = OpenFolderBelow(file.baseNative, file.folderParts, false, nullptr, &handle);
        // The rename replaces an existing target in one step. When two entries have the same
        // target, as "a/x.txt" and "b/x.txt" do with ignoreFolders, the later one wins. Targets
        // replaced before a failure stay replaced.
        if (ok && opened && renameat(handle.Get(), file.temporary.c_str(), handle.Get(), file.leaf.c_str()) == 0)
            continue;
        // From the first failure on, every temporary file left goes.
        ok = false;
        if (opened)
            unlinkat(handle.Get(), file.temporary.c_str(), 0);
    }
    return ok;
}

void CZipReader::DiscardStaged(const std::vector<StagedFile>& staged, const std::vector<std::string>& createdFolders)
{
    // The temporaries go before the folders, which rmdir removes only when empty.
    for (const StagedFile& file : staged) {
        CFolderHandle handle;
        if (OpenFolderBelow(file.baseNative, file.folderParts, false, nullptr, &handle))
            unlinkat(handle.Get(), file.temporary.c_str(), 0);
    }
    // Parents were recorded before their children, so the list is walked backwards. A folder that
    // holds something else by now is left standing, as is the base folder, which is not in the
    // list.
    for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder)
        rmdir(folder->c_str());
}

bool CZipReader::ExtractCurrentFile(const std::string& folder, std::string* pathOut, bool ignoreFolders)
{
    std::vector<std::string> createdFolders;
    std::vector<StagedFile> staged;
    if (!StageCurrentFile(folder, pathOut, ignoreFolders, &createdFolders, &staged)) {
        DiscardStaged(staged, createdFolders);
        return false;
    }
    // For a folder entry the list is empty and this returns true.
    return InstallStaged(staged);
}

bool CZipReader::ExtractAll(const std::string& folder, bool ignoreFolders)
{
    // An empty folder is refused here, although StageCurrentFile alone would fall back to the
    // output folder.
    if (!m_archive || folder.empty() || !MakeFolderTree(folder) || GetGlobalInfo() == 0 || !GoToFirstFile())
        return false;
    // Every entry is written and checked before any target is replaced: a damaged archive
    // changes nothing.
    std::vector<std::string> createdFolders;
    std::vector<StagedFile> staged;
    do {
        if (!StageCurrentFile(folder, nullptr, ignoreFolders, &createdFolders, &staged)) {
            // One entry that fails, be it damaged or with a refused name, discards the files
            // staged so far and the folders made for them.
            DiscardStaged(staged, createdFolders);
            return false;
        }
    } while (unzGoToNextFile(Handle(m_archive)) == UNZ_OK);
    return InstallStaged(staged);
}

bool UnzipToFolder(const std::string& archivePath, const std::string& folder, bool ignoreFolders)
{
    CZipReader reader(archivePath);
    if (!reader.IsOpen())
        return false;
    std::string native = NativePath(folder);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        // StageCurrentFile puts folder entries below the output folder and files below the folder
        // argument; setting both to the same place keeps the tree together.
        reader.SetOutputFolder(folder);
        // The result can be ignored because ExtractAll makes the same tree again and checks it.
        MakeFolderTree(folder);
    }
    return reader.ExtractAll(folder, ignoreFolders);
}

bool MakeFolderTree(const std::string& path)
{
    if (path.empty())
        return false;
    std::string slashed = ToSlashes(path);
    // A relative path is taken from the module path, not from the working directory. The module
    // path is converted to GBK first because the rest of the path is GBK.
    if (slashed[0] != '/')
        slashed = Utf8ToAnsi(GetModulePath()) + slashed;
    return MakeTree(slashed);
}

bool MakeParentFolder(const std::string& filePath)
{
    std::string slashed = ToSlashes(filePath);
    size_t last = GbkFindLast(slashed, '/');
    // A bare file name has no parent to make and gives false. For "/a.txt" the slash is at 0 and
    // the parent is the root, so the answer is true at once.
    if (last == std::string::npos)
        return false;
    return last == 0 || MakeFolderTree(slashed.substr(0, last));
}

bool SetFileTimeFromDos(const std::string& path, uint32_t dosDateTime)
{
    std::string native = ExistingPath(path);
    struct stat st;
    // Only regular files get a new time; a folder or a missing path gives false.
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return SetNativeFileTime(native, dosDateTime);
}
