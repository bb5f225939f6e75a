// Installs the fetched files of an update task into its install folder.
#include "updater/TaskInstaller.h"

#include "foundation/base/Log.h"
#include "foundation/base/WholeTransfer.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/Md5.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "foundation/util/ZipReader.h"
#include "common/update/InstallLeftovers.h"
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
#include <random>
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

// A program of the install folder: executable, and not a shared library.
bool IsProgramFile(const std::string& path)
{
    struct stat st;
    const size_t slash = path.rfind('/');
    return stat(path.c_str(), &st) == 0 && (st.st_mode & 0111) != 0 &&
        path.find(".so", slash == std::string::npos ? 0 : slash) == std::string::npos;
}

// A second name for the file beside it, named as a temporary of the file; empty (errno set) when
// none can be made.
std::string MakeSecondName(const std::string& path)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + kTemporaryMark;
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof(kLetters) - 1)];
        if (link(path.c_str(), name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            return "";
    }
    errno = EEXIST;
    return "";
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
    if (m_wholeSet)
        return CommitWholeSet(files, staged, ready, total);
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

void CTaskInstaller::Discard(std::vector<Staged>& staged)
{
    for (Staged& file : staged)
        if (file.ready)
            unlink(file.temporary.c_str());
}

bool CTaskInstaller::CommitWholeSet(const std::vector<const UpdateFileEntry*>& files, std::vector<Staged>& staged,
                                    size_t ready, int32_t total)
{
    const size_t count = files.size();
    if (ready < count || m_task.IsCancelled()) {
        Discard(staged);
        if (ready < count && !staged[ready].ready && !staged[ready].failure.empty()) {
            m_task.Notify(TASK_FAILED, staged[ready].failure);
            return false;
        }
        return Cancelled();
    }
    // Each step below that fails before a file is renamed leaves every old file in place.
    const auto fail = [&](size_t i, int error) {
        const std::string target = m_task.InstallFolder() + files[i]->folder + files[i]->name;
        LogFormat(LOG_ERROR, "打开本地文件(%s)出错", target.c_str());
        m_task.Notify(TASK_FAILED, UpdateFailureText(error, FormatOne(kInstallFailed, target)));
        return false;
    };
    std::vector<int> flushErrors(count, 0);
    RunInParallel(count, kFlushThreads, [&](size_t i) {
        const int fd = open(staged[i].temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fdatasync(fd) != 0)
            flushErrors[i] = errno != 0 ? errno : EIO;
        if (fd >= 0)
            close(fd);
    });
    for (size_t i = 0; i < count; ++i)
        if (flushErrors[i] != 0) {
            Discard(staged);
            return fail(i, flushErrors[i]);
        }
    // The programs last: a set cut short keeps its old programs, which start with the libraries
    // that came new, and they complete it.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return !IsProgramFile(staged[i].temporary); });
    std::string folder = NativePath(m_task.InstallFolder().empty() ? "./" : m_task.InstallFolder());
    if (folder.back() != '/')
        folder += '/';
    auto journal = std::make_unique<InstallJournal>();
    journal->key = m_task.Key();
    journal->version = m_task.GetListVersion();
    journal->checksum = m_task.GetListChecksum();
    const auto giveUp = [&](size_t i, int error) {
        for (const InstallJournalFile& file : journal->files)
            if (!file.backup.empty())
                unlink((folder + file.backup).c_str());
        Discard(staged);
        return fail(i, error);
    };
    for (size_t i : order) {
        InstallJournalFile file;
        if (staged[i].target.compare(0, folder.size(), folder) != 0 ||
            staged[i].temporary.compare(0, folder.size(), folder) != 0)
            return giveUp(i, EXDEV);
        file.target = staged[i].target.substr(folder.size());
        file.temporary = staged[i].temporary.substr(folder.size());
        struct stat st;
        if (lstat(staged[i].target.c_str(), &st) == 0) {
            const std::string backup = MakeSecondName(staged[i].target);
            if (backup.empty())
                return giveUp(i, errno);
            file.backup = backup.substr(folder.size());
        }
        journal->files.push_back(std::move(file));
    }
    if (!WriteInstallJournal(folder, *journal))
        return giveUp(order.front(), errno);
    int32_t done = 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = order[k];
        if (rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0) {
            const int error = errno;
            std::string why;
            int putBack = 0;
            if (UndoInstall(folder, *journal, &why, &putBack)) {
                LogFormat(LOG_ERROR, "the install of %s was undone: the %d files put in place are the old ones again",
                          m_task.Key().c_str(), putBack);
                m_installed = 0;
            } else {
                // The journal stays, marked as undoing: the lobby undoes it as it starts.
                LogFormat(LOG_ERROR, "the install of %s cannot be undone: %s", m_task.Key().c_str(), why.c_str());
            }
            return fail(i, error);
        }
        if (!staged[i].ownZip.empty())
            unlink(ExistingPath(staged[i].ownZip).c_str());
        done = AddBytes(done, files[i]->zipSize);
        ++m_installed;
        m_task.Notify(TASK_INSTALLING, files[i]->name, 0, 0, 0, done, total);
    }
    m_journal = std::move(journal);
    m_journalFolder = folder;
    // A cancel now comes too late: every file is in place, and the run ends as installed.
    m_task.WriteVersionCheckFile();
    DeleteTempFolder();
    return true;
}

void CTaskInstaller::EndWholeSet()
{
    if (m_journal && !EndInstall(m_journalFolder, *m_journal))
        LogFormat(LOG_ERROR, "the install journal in %s cannot be removed: %s", m_journalFolder.c_str(),
                  strerror(errno));
    m_journal.reset();
}

void CTaskInstaller::RemoveLeftovers(const std::string& installFolder, const std::vector<UpdateFileEntry>& files)
{
    // The files of an install that did not finish are not leftovers: the lobby finishes it.
    std::string folder = NativePath(installFolder.empty() ? "./" : installFolder);
    if (folder.back() != '/')
        folder += '/';
    if (HasInstallJournal(folder))
        return;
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
