// Writing a zip archive of files and folder trees, with entry names relative to a root folder.
#include "ZipWriter.h"

#include "foundation/base/WholeTransfer.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "foundation/util/TextConv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr size_t kBlock = 2048;
constexpr uLong kFolderAttribute = 0x10;  // the directory bit of the attributes byte
constexpr uLong kMadeByUnix = (3u << 8) | 20u;  // host Unix, zip 2.0: the high 16 bits hold the mode

zipFile Zip(void* handle)
{
    return static_cast<zipFile>(handle);
}

// Starts with "..\" or "../".
bool ClimbsOut(const std::string& path)
{
    return path.size() >= 3 && path[0] == '.' && path[1] == '.' && (path[2] == '\\' || path[2] == '/');
}

// Holds a ".." step anywhere.
bool HasParentStep(const std::string& slashed)
{
    // Four places for the step: the whole path, its start, its middle, its end. Dots inside a name
    // pass, as in "a..b/c".
    return slashed == ".." || slashed.rfind("../", 0) == 0 || slashed.find("/../") != std::string::npos ||
        (slashed.size() >= 3 && slashed.compare(slashed.size() - 3, 3, "/..") == 0);
}

// The name after the last separator.
std::string LastName(const std::string& slashed)
{
    std::string trimmed = slashed;
    // Without the trimming, "/a/b/" would give an empty name instead of "b". A lone "/" still
    // gives an empty one.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string NoTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// ASCII letters compared without case, for the root prefix.
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && SamePathNoCase(text.substr(0, prefix.size()), prefix);
}

// Copies the size bytes of the file at native into the new content; false, with the failure
// logged, when it cannot be read or written.
bool CopyInto(const std::string& native, off_t size, CReplacingFile& file)
{
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.Abandon("read", errno);
        return false;
    }
    char block[kBlock * 8];
    bool ok = true;
    for (off_t left = size; ok && left > 0;) {
        // Blocks of at most 16384 bytes: a size of 40000 is copied as 16384, 16384 and 7232.
        const size_t n = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(sizeof block)));
        // Cleared so that a failed read that sets no errno is logged as EIO, not as some older
        // error.
        errno = 0;
        if (!ReadAll(fd, block, n)) {
            file.Abandon("read", errno != 0 ? errno : EIO);
            ok = false;
        } else {
            ok = file.Write(block, n);
            left -= static_cast<off_t>(n);
        }
    }
    close(fd);
    return ok;
}

}  // namespace

CZipWriter::CZipWriter() = default;

// A failed open shows only in IsOpen, which has to be asked before adding.
CZipWriter::CZipWriter(const std::string& archivePath, const std::string& rootFolder, bool append)
{
    if (!archivePath.empty())
        Open(archivePath, rootFolder, append);
}

// Puts the archive in place even when the owner never called Close, but a failure is then lost;
// call Close to learn the result.
CZipWriter::~CZipWriter()
{
    Close();
}

bool CZipWriter::Open(const std::string& archivePath, const std::string& rootFolder, bool append)
{
    // An archive still open is finished first, even if the new one then cannot be opened.
    Close();
    if (archivePath.empty())
        return false;
    const std::string full = FullPath(archivePath);
    if (full.empty())
        return false;
    const std::string native = NativePath(full);
    struct stat st {};
    const bool existing = stat(native.c_str(), &st) == 0;
    // The library writes to this object's temporary path, and the archive's own path is replaced
    // only by the Commit in Close. An existing archive passes on its permission bits.
    auto file = std::make_unique<CReplacingFile>(native, existing ? st.st_mode & 07777 : 0644, "CZipWriter");
    if (!file->IsOpen())
        return false;
    // Added to: the new archive starts as a copy of the old one and goes after its bytes.
    const bool after = append && existing;
    if (after && !CopyInto(native, st.st_size, *file))
        return false;
    errno = 0;
    // CREATEAFTER starts a separate archive behind the copied bytes and does not take over the
    // entries of the old one, so the new directory lists only what is added from here on.
    m_zip = zipOpen64(file->TemporaryPath().c_str(), after ? APPEND_STATUS_CREATEAFTER : APPEND_STATUS_CREATE);
    if (!m_zip) {
        file->Abandon("open", errno != 0 ? errno : EIO);
        return false;
    }
    m_file = std::move(file);
    // Kept absolute and without a trailing slash, because RelativeName cuts off exactly the root's
    // length plus one separator.
    m_root = NoTrailingSlash(FullPath(rootFolder.empty() ? GetFolderOfPath(full) : rootFolder));
    return true;
}

bool CZipWriter::Close()
{
    if (!m_zip)
        return false;
    errno = 0;
    // Writes the archive's central directory, so it must come before Commit. The handle is gone
    // afterwards even on failure, hence m_zip is cleared either way and a second Close returns
    // false.
    const bool ok = zipClose(Zip(m_zip), nullptr) == ZIP_OK;
    const int error = errno;
    m_zip = nullptr;
    const std::unique_ptr<CReplacingFile> file = std::move(m_file);
    if (!ok) {
        file->Abandon("write", error != 0 ? error : EIO);
        return false;
    }
    return file->Commit();
}

std::string CZipWriter::MakeAbsolute(const std::string& path) const
{
    const std::string slashed = ToSlashes(path);
    if (!slashed.empty() && slashed[0] == '/')
        return NoTrailingSlash(FullPath(slashed));
    // With the root "/opt/x", "data\a.txt" becomes "/opt/x/data/a.txt".
    return NoTrailingSlash(FullPath(m_root + "/" + slashed));
}

bool CZipWriter::RelativeName(const std::string& fullPath, std::string* name) const
{
    // As "" the root "/" gives the prefix "/" below rather than "//", which would match nothing.
    const std::string root = m_root == "/" ? "" : m_root;
    if (fullPath.size() == root.size() || (root.empty() && fullPath == "/")) {
        if (!StartsWithNoCase(fullPath, root))
            return false;
        name->clear();
        return true;
    }
    // The separator is part of the comparison: under the root "/opt/x", "/opt/x/data/a" gives
    // "data/a" while "/opt/xy/a" is refused.
    if (!StartsWithNoCase(fullPath, root + "/"))
        return false;
    *name = fullPath.substr(root.size() + 1);
    return true;
}

bool CZipWriter::OpenEntry(const std::string& name, const std::string& nativePath, bool folder)
{
    struct stat st {};
    if (stat(nativePath.c_str(), &st) != 0)
        return false;
    zip_fileinfo info{};
    struct tm local {};
    const time_t modified = st.st_mtime;
    if (localtime_r(&modified, &local)) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // tm_year counts from 1900, so 120 is stored as 2020; tm_mon stays 0 to 11, as the library
        // expects.
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    info.internal_fa = 0;
    // A plain file of mode 0644 gives 0x81A40000, a folder of mode 0755 gives 0x41ED0010. The high
    // half counts as a Unix mode only because of kMadeByUnix.
    info.external_fa = (static_cast<uLong>(st.st_mode & 0xFFFF) << 16) | (folder ? kFolderAttribute : 0);
    // Negative window bits select raw deflate without a zlib header, the form zip entries hold.
    return zipOpenNewFileInZip4(Zip(m_zip), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeByUnix, 0) == ZIP_OK;
}

bool CZipWriter::AddFile(const std::string& path, bool flatten)
{
    if (!m_zip)
        return false;
    const std::string slashed = ToSlashes(path);
    // A flattened entry keeps only its last name, so a parent step cannot reach the archive and is
    // let through.
    if (!flatten && (ClimbsOut(path) || HasParentStep(slashed)))
        return false;
    const std::string full = MakeAbsolute(path);
    std::string name;
    if (flatten) {
        name = LastName(full);
    } else if (!slashed.empty() && slashed[0] == '/') {
        if (!RelativeName(full, &name))
            return false;
    } else {
        // A relative path becomes the entry name as given, apart from its slashes and one leading
        // "./"; only absolute paths are measured against the root.
        name = slashed.rfind("./", 0) == 0 ? slashed.substr(2) : slashed;
    }
    if (name.empty())
        return false;
    const std::string native = NativePath(full);
    struct stat st {};
    // Tested before the open, since opening a pipe could block. stat follows links, so a link to a
    // plain file is stored as that file's content.
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    FILE* file = std::fopen(native.c_str(), "rbe");
    if (!file)
        return false;
    bool ok = OpenEntry(name, native, false);
    if (ok) {
        char block[kBlock];
        size_t read;
        while (ok && (read = std::fread(block, 1, kBlock, file)) > 0)
            ok = zipWriteInFileInZip(Zip(m_zip), block, static_cast<unsigned>(read)) == ZIP_OK;
        // fread returns 0 at the end and on an error alike; only ferror tells them apart.
        ok = !std::ferror(file) && ok;
        // The close comes first so that it runs after a failed write too; the entry must be ended
        // before another can start.
        ok = zipCloseFileInZip(Zip(m_zip)) == ZIP_OK && ok;
    }
    std::fclose(file);
    return ok;
}

// Stores the folder's own entry, then its content depth first. The result says only that an
// archive is open and the folder lies under the root: an unreadable folder or a refused child does
// not turn it false.
bool CZipWriter::AddFolder(const std::string& path, bool flatten, bool isSubFolder)
{
    if (!m_zip)
        return false;
    const std::string full = MakeAbsolute(path);
    std::string name;
    // Asked even when flattening, so a folder outside the root is refused in both modes.
    if (!RelativeName(full, &name))
        return false;
    if (flatten)
        name = LastName(full);
    const std::string native = NativePath(full);
    // The root has an empty name and gets no entry. A folder entry has no data and is closed at
    // once.
    if (isSubFolder && !name.empty() && OpenEntry(name, native, true))
        zipCloseFileInZip(Zip(m_zip));
    DIR* folder = opendir(native.c_str());
    if (!folder)
        return true;
    while (dirent* entry = readdir(folder)) {
        const std::string child = entry->d_name;
        // Besides "." and "..", which would recurse without end, this leaves out every hidden file
        // and folder.
        if (child.empty() || child[0] == '.')
            continue;
        const std::string childNative = native + "/" + child;
        struct stat link {};
        struct stat target {};
        // A link whose target is gone fails in stat and is passed over.
        if (lstat(childNative.c_str(), &link) != 0 || stat(childNative.c_str(), &target) != 0)
            continue;
        // Converted back because both calls below take a path in that encoding and apply
        // NativePath themselves.
        const std::string childPath = full + "/" + Utf8ToAnsi(child);
        if (S_ISDIR(target.st_mode)) {
            if (!S_ISLNK(link.st_mode))  // a linked folder could lead back up the tree
                AddFolder(childPath, flatten, true);
        } else {
            // Links to files arrive here too; AddFile refuses whatever is not a regular file.
            AddFile(childPath, flatten);
        }
    }
    closedir(folder);
    return true;
}
