// Installs the fetched files of an update task into its install folder.
#include "updater/TaskInstaller.h"

#include "foundation/base/Log.h"
#include "foundation/base/WholeTransfer.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/Md5.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "foundation/util/ZipReader.h"
#include "common/update/UpdateFailure.h"
#include "updater/FileHelpers.h"
#include "updater/Md5Digest.h"
#include "updater/ParallelWork.h"
#include "updater/UpdateTask.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kInstallFailed[] = "安装文件出错!(%s)";
const char kInstallCancelled[] = "任务被终止!";
// An own zip that cannot be opened is tried this often, with a pause between attempts.
constexpr int kOwnZipAttempts = 20;
constexpr uint32_t kOwnZipRetryMs = 500;
// Only speed depends on the size of one copied block and on how many files are unpacked and
// flushed side by side.
constexpr uint32_t kCopyBlock = 256 * 1024;
constexpr size_t kUnpackThreads = 8;
constexpr size_t kFlushThreads = 8;

std::string FormatOne(const char* format, const std::string& value)
{
    char text[2048];
    snprintf(text, sizeof(text), format, value.c_str());
    return text;
}

// The Unix mode an entry was stored with; 0 when the archive was made elsewhere.
uint32_t StoredUnixMode(const ZipEntryInfo& info)
{
    uint32_t host = info.versionMadeBy >> 8;
    return (host == 3 || host == 19) ? info.externalAttributes >> 16 : 0;
}

// The new file keeps the mode of the file it replaces; a new file takes the stored mode.
mode_t ModeFor(const std::string& nativeTarget, const ZipEntryInfo& info)
{
    struct stat st;
    if (stat(nativeTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    uint32_t stored = StoredUnixMode(info) & 0777;
    return stored ? static_cast<mode_t>(stored | 0600) : 0644;
}

}  // namespace

bool CTaskInstaller::Install()
{
    std::vector<UpdateFileEntry>& list = m_task.UpdateList();
    if (list.empty()) {
        m_task.WriteVersionCheckFile();
        DeleteTempFolder();
        return true;
    }
    std::vector<const UpdateFileEntry*> files;
    std::vector<std::string> targets;
    int32_t total = 0;
    for (const UpdateFileEntry& entry : list) {
        if (!entry.wanted || entry.isPackage)
            continue;
        files.push_back(&entry);
        targets.push_back(m_task.InstallFolder() + entry.folder + entry.name);
        total = AddBytes(total, entry.zipSize);
        std::string folder = GetFolderOfPath(targets.back());
        if (!folder.empty() && !FolderExists(folder))
            CreateFolderPath(folder);
    }
    // Each thread unpacks a run of consecutive files (a package is read front to back); after a
    // failure or a cancel nothing later in the list is unpacked.
    const size_t count = files.size();
    std::vector<Staged> staged(count);
    std::atomic<size_t> stopAt{count};
    auto stop = [&](size_t at) {
        size_t seen = stopAt.load();
        while (at < seen && !stopAt.compare_exchange_weak(seen, at)) {}
    };
    const size_t runs = std::min(kUnpackThreads, count);
    RunInParallel(runs, runs, [&](size_t run) {
        Reader reader;
        for (size_t i = run * count / runs; i < (run + 1) * count / runs && i < stopAt.load(); ++i) {
            const UpdateFileEntry& entry = *files[i];
            staged[i] = m_task.FindPackagesContaining(entry.md5).empty() ? StageFromOwnZip(entry, targets[i], reader)
                                                                         : StageFromPackages(entry, targets[i], reader);
            // A failure ends the install before its file, a cancel after the file being unpacked.
            if (!staged[i].ready || m_task.IsCancelled()) {
                stop(staged[i].ready ? i + 1 : i);
                break;
            }
        }
    });
    // The files before the first one that failed or was not reached go in place; none after it.
    size_t ready = 0;
    while (ready < stopAt.load() && staged[ready].ready)
        ++ready;
    for (size_t i = ready; i < count; ++i)
        if (staged[i].ready)
            unlink(staged[i].temporary.c_str());
    if (!Commit(files, staged, ready, total))
        return false;
    if (ready < count && !staged[ready].ready && !staged[ready].failure.empty()) {
        m_task.Notify(TASK_FAILED, staged[ready].failure);
        return false;
    }
    if (ready < count || m_task.IsCancelled())
        return Cancelled();
    m_task.WriteVersionCheckFile();
    DeleteTempFolder();
    return true;
}

CTaskInstaller::Staged CTaskInstaller::StageFromPackages(const UpdateFileEntry& entry, const std::string& target,
                                                         Reader& reader)
{
    Staged staged;
    std::string name = entry.folder + entry.name;
    for (UpdatePackage* package : m_task.FindPackagesContaining(entry.md5)) {
        std::string zipPath = m_task.TempFolder() + package->name + ".zip";
        CZipReader* zip = OpenPackage(reader, zipPath);
        switch (zip ? StageFromZip(*zip, name, target, entry, package, reader, &staged) : Outcome::kNoArchive) {
        case Outcome::kInstalled:
            return staged;
        case Outcome::kNoArchive:
        case Outcome::kNoEntry:
            LogFormat(LOG_ERROR, "没有找到(%s)文件在(%s)压缩包文件中.", name.c_str(), zipPath.c_str());
            break;
        case Outcome::kCannotOpenEntry:
            LogFormat(LOG_ERROR, "无法打开(%s在%s压缩包文件中.", name.c_str(), zipPath.c_str());
            break;
        case Outcome::kCannotWriteTarget:
            LogFormat(LOG_ERROR, "打开本地文件(%s)出错", target.c_str());
            break;
        case Outcome::kBadData:
            LogFormat(LOG_ERROR, "(%s)在(%s)压缩包文件中与列表不符.", name.c_str(), zipPath.c_str());
            break;
        }
    }
    staged.failure = UpdateFailureText(staged.error, FormatOne(kInstallFailed, target));
    return staged;
}

CTaskInstaller::Staged CTaskInstaller::StageFromOwnZip(const UpdateFileEntry& entry, const std::string& target,
                                                       Reader& reader)
{
    Staged staged;
    std::string zipPath = m_task.TempFolder() + entry.folder + entry.name + ".zip";
    Outcome outcome = Outcome::kNoArchive;
    // Only an archive that cannot be opened yet is waited for; wrong content fails at once.
    for (int attempt = 0; attempt < kOwnZipAttempts && outcome == Outcome::kNoArchive; ++attempt) {
        if (attempt > 0 && m_task.WaitForCancel(kOwnZipRetryMs))
            return staged;
        CZipReader zip;
        outcome = zip.Open(zipPath) ? StageFromZip(zip, entry.name, target, entry, nullptr, reader, &staged)
                                    : Outcome::kNoArchive;
    }
    if (outcome != Outcome::kInstalled) {
        LogFormat(LOG_ERROR, "无法解压文件(%s)到目录(%s", zipPath.c_str(), GetFolderOfPath(target).c_str());
        staged.failure = UpdateFailureText(staged.error, FormatOne(kInstallFailed, zipPath));
        return staged;
    }
    staged.ownZip = zipPath;
    return staged;
}

CZipReader* CTaskInstaller::OpenPackage(Reader& reader, const std::string& zipPath)
{
    if (reader.package.IsOpen() && zipPath == reader.packagePath)
        return &reader.package;
    reader.packagePath.clear();
    if (!reader.package.Open(zipPath))
        return nullptr;
    reader.packagePath = zipPath;
    return &reader.package;
}

CTaskInstaller::Outcome CTaskInstaller::StageFromZip(CZipReader& zip, const std::string& entryName,
                                                     const std::string& target, const UpdateFileEntry& entry,
                                                     UpdatePackage* package, Reader& reader, Staged* staged)
{
    const bool zipVerified = package && package->verified;
    // Packages usually hold their files in list order: the entry after the last one taken is
    // looked at first, so a package is read once instead of once per file.
    ZipEntryInfo info;
    bool found = zip.GoToNextFile() && zip.GetCurrentFileInfo(&info) && SamePathNoCase(info.name, entryName);
    if (!found && (!zip.LocateFile(entryName, false) || !zip.GetCurrentFileInfo(&info)))
        return Outcome::kNoEntry;
    if (info.isFolder || S_ISLNK(StoredUnixMode(info)))
        return Outcome::kBadData;
    // The installed file the comparison with the list found, whatever the letter case of its name,
    // is the one replaced; a new file takes the list's spelling.
    const std::string native = ExistingPath(target);
    if (zipVerified && TakeUnpacked(*package, native, info, entry, staged))
        return Outcome::kInstalled;
    if (!zip.OpenCurrentFile())
        return Outcome::kCannotOpenEntry;

    std::string temporary = native + kTemporaryMark + "XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        staged->error = errno;
        return Outcome::kCannotWriteTarget;
    }
    Md5Context digest;
    int64_t size = 0;
    bool good = true;  // what the zip gave is whole
    int error = 0;  // why the file could not be written (errno)
    if (!reader.block)
        reader.block = std::make_unique<char[]>(kCopyBlock);
    for (;;) {
        int32_t n = zip.ReadCurrentFile(reader.block.get(), kCopyBlock);
        if (n == 0)
            break;
        if (n < 0) {
            good = false;
            break;
        }
        if (!WriteAll(fd, reader.block.get(), static_cast<size_t>(n))) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        if (!zipVerified)
            digest.Append(reader.block.get(), n);
        size += n;
    }
    good = zip.CloseCurrentFile() && good;
    uint8_t bytes[16];
    digest.Finish(bytes);
    // A zip that matches the list's MD5 holds exactly what the list names; its entries' checksums
    // and sizes then suffice. Any other zip must give each file the list's MD5.
    good = good &&
        (error != 0 ||
         (size == entry.size && (zipVerified || entry.md5.empty() || SameDigest(Md5DigestToHex(bytes), entry.md5))));
    if (error == 0 && fchmod(fd, ModeFor(native, info)) != 0)
        error = errno;
    if (good && error == 0)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // the disk starts now; the commit waits for it
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (good && error == 0) {
        staged->ready = true;
        staged->temporary = std::move(temporary);
        staged->target = native;
        return Outcome::kInstalled;
    }
    unlink(temporary.c_str());
    if (!good)
        return Outcome::kBadData;
    staged->error = error;
    return Outcome::kCannotWriteTarget;
}

bool CTaskInstaller::TakeUnpacked(UpdatePackage& package, const std::string& nativeTarget, const ZipEntryInfo& info,
                                  const UpdateFileEntry& entry, Staged* staged)
{
    UnpackedFile* file = package.unpacked.Find(nativeTarget);
    if (!file || file->crc != info.crc || file->size != info.uncompressedSize ||
        static_cast<int64_t>(file->size) != entry.size)
        return false;
    // A list may name one file twice, and the two entries may be staged on two threads at once:
    // one takes the file unpacked ahead, the other stages its own from the package.
    if (std::atomic_ref<bool>(file->taken).exchange(true))
        return false;
    if (chmod(file->temporary.c_str(), ModeFor(nativeTarget, info)) != 0) {
        unlink(file->temporary.c_str());
        return false;
    }
    staged->ready = true;
    staged->temporary = file->temporary;
    staged->target = nativeTarget;
    return true;
}

bool CTaskInstaller::Commit(const std::vector<const UpdateFileEntry*>& files, std::vector<Staged>& staged, size_t count,
                            int32_t total)
{
    // Flushes run side by side, so the file system writes them in few journal commits.
    std::vector<int> flushErrors(count, 0);  // errno of a file that could not be flushed
    RunInParallel(count, kFlushThreads, [&](size_t i) {
        const int fd = open(staged[i].temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fdatasync(fd) != 0)
            flushErrors[i] = errno != 0 ? errno : EIO;
        if (fd >= 0)
            close(fd);
    });
    int32_t done = 0;
    bool good = true;
    for (size_t i = 0; i < count; ++i) {
        int error = flushErrors[i];
        if (good && error == 0 && rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0)
            error = errno;
        if (good && error == 0) {
            if (!staged[i].ownZip.empty())
                unlink(ExistingPath(staged[i].ownZip).c_str());
            done = AddBytes(done, files[i]->zipSize);
            ++m_installed;
            m_task.Notify(TASK_INSTALLING, files[i]->name, 0, 0, 0, done, total);
            continue;
        }
        unlink(staged[i].temporary.c_str());
        if (good) {
            const std::string target = m_task.InstallFolder() + files[i]->folder + files[i]->name;
            LogFormat(LOG_ERROR, "打开本地文件(%s)出错", target.c_str());
            m_task.Notify(TASK_FAILED, UpdateFailureText(error, FormatOne(kInstallFailed, target)));
            good = false;
        }
    }
    return good;
}

void CTaskInstaller::RemoveLeftovers(const std::string& installFolder, const std::vector<UpdateFileEntry>& files)
{
    std::map<std::string, std::set<std::string>> names;  // folder -> listed names, file-system form
    for (const UpdateFileEntry& entry : files) {
        const std::string native = ExistingPath(installFolder + entry.folder + entry.name);
        const size_t slash = native.rfind('/');
        names[native.substr(0, slash + 1)].insert(native.substr(slash + 1));
    }
    // The target a temporary of either mark stands for, when it has that shape; empty otherwise.
    const auto targetOf = [](const std::string& name) {
        for (const char* mark : {kTemporaryMark, kOldTemporaryMark})
            if (IsMarkedTemporary(name, mark))
                return name.substr(0, name.size() - strlen(mark) - 6);
        return std::string();
    };
    for (const auto& [folder, listed] : names) {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            continue;
        while (dirent* item = readdir(dir)) {
            const std::string target = targetOf(item->d_name);
            if (target.empty() || !listed.count(target))
                continue;
            struct stat st;
            if (fstatat(dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                unlinkat(dirfd(dir), item->d_name, 0);
        }
        closedir(dir);
    }
}

void CTaskInstaller::DeleteTempFolder()
{
    std::string folder = m_task.TempFolder();
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    DeleteFolderTree(folder, nullptr, true, FullPath(m_task.InstallFolder().empty() ? "./" : m_task.InstallFolder()));
}

bool CTaskInstaller::Cancelled()
{
    m_task.Notify(TASK_CANCELLED, kInstallCancelled);
    DeleteTempFolder();
    return false;
}
