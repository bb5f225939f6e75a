// Installs the fetched files of an update task into its install folder.
#include "updater/TaskInstaller.h"

#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/Md5.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ZipReader.h"
#include "updater/FileHelpers.h"
#include "updater/Md5Digest.h"
#include "updater/UpdateTask.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kInstallFailed[] = "安装文件出错!(%s)";
const char kCancelled[] = "任务被终止!";
// An own zip that cannot be opened is tried this often, with a pause between attempts.
constexpr int kOwnZipAttempts = 20;
constexpr uint32_t kOwnZipRetryMs = 500;
// Only speed depends on the size of one copied block.
constexpr uint32_t kCopyBlock = 256 * 1024;

std::string Format(const char* format, const std::string& value)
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
    int32_t total = 0;
    for (const UpdateFileEntry& entry : list) {
        if (entry.wanted && !entry.isPackage)
            total += entry.zipSize;
    }
    int32_t done = 0;
    if (list.empty()) {
        m_task.WriteVersionCheckFile();
        DeleteTempFolder();
        return true;
    }
    for (const UpdateFileEntry& entry : list) {
        if (!entry.wanted || entry.isPackage)
            continue;
        std::string target = m_task.InstallFolder() + entry.folder + entry.name;
        std::string folder = GetFolderOfPath(target);
        if (!folder.empty() && !FolderExists(folder))
            CreateFolderPath(folder);
        bool installed = m_task.FindPackagesContaining(entry.md5).empty() ? InstallFromOwnZip(entry, target)
                                                                           : InstallFromPackages(entry, target);
        if (!installed)
            return false;
        done += entry.zipSize;
        m_task.Notify(TASK_INSTALLING, entry.name, 0, 0, 0, done, total);
        if (m_task.IsCancelled())
            return Cancelled();
    }
    m_task.WriteVersionCheckFile();
    DeleteTempFolder();
    return true;
}

bool CTaskInstaller::InstallFromPackages(const UpdateFileEntry& entry, const std::string& target)
{
    std::string name = entry.folder + entry.name;
    for (UpdatePackage* package : m_task.FindPackagesContaining(entry.md5)) {
        std::string zipPath = m_task.TempFolder() + package->name + ".zip";
        CZipReader* reader = OpenPackage(zipPath);
        switch (reader ? InstallFromZip(*reader, name, target, entry, package->verified) : Outcome::kNoArchive) {
        case Outcome::kInstalled:
            return true;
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
    m_task.Notify(TASK_FAILED, Format(kInstallFailed, target));
    return false;
}

bool CTaskInstaller::InstallFromOwnZip(const UpdateFileEntry& entry, const std::string& target)
{
    std::string zipPath = m_task.TempFolder() + entry.folder + entry.name + ".zip";
    Outcome outcome = Outcome::kNoArchive;
    // Only an archive that cannot be opened yet is waited for; wrong content fails at once.
    for (int attempt = 0; attempt < kOwnZipAttempts && outcome == Outcome::kNoArchive; ++attempt) {
        if (attempt > 0 && m_task.WaitForCancel(kOwnZipRetryMs))
            return Cancelled();
        CZipReader reader;
        outcome = reader.Open(zipPath) ? InstallFromZip(reader, entry.name, target, entry, false) : Outcome::kNoArchive;
    }
    if (outcome != Outcome::kInstalled || !FileExists(target)) {
        LogFormat(LOG_ERROR, "无法解压文件(%s)到目录(%s", zipPath.c_str(), GetFolderOfPath(target).c_str());
        m_task.Notify(TASK_FAILED, Format(kInstallFailed, zipPath));
        return false;
    }
    unlink(ExistingPath(zipPath).c_str());
    return true;
}

CZipReader* CTaskInstaller::OpenPackage(const std::string& zipPath)
{
    if (m_package.IsOpen() && zipPath == m_packagePath)
        return &m_package;
    m_packagePath.clear();
    if (!m_package.Open(zipPath))
        return nullptr;
    m_packagePath = zipPath;
    return &m_package;
}

CTaskInstaller::Outcome CTaskInstaller::InstallFromZip(CZipReader& reader, const std::string& entryName,
                                                       const std::string& target, const UpdateFileEntry& entry,
                                                       bool zipVerified)
{
    // Packages usually hold their files in list order: the entry after the last one taken is
    // looked at first, so a package is read once instead of once per file.
    ZipEntryInfo info;
    bool found = reader.GoToNextFile() && reader.GetCurrentFileInfo(&info) && SamePathNoCase(info.name, entryName);
    if (!found && (!reader.LocateFile(entryName, false) || !reader.GetCurrentFileInfo(&info)))
        return Outcome::kNoEntry;
    if (info.isFolder || S_ISLNK(StoredUnixMode(info)))
        return Outcome::kBadData;
    if (!reader.OpenCurrentFile())
        return Outcome::kCannotOpenEntry;

    std::string native = NativePath(target);
    std::string temporary = native + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Outcome::kCannotWriteTarget;
    Md5Context digest;
    int64_t size = 0;
    bool good = true;
    if (!m_block)
        m_block = std::make_unique<char[]>(kCopyBlock);
    for (;;) {
        int32_t n = reader.ReadCurrentFile(m_block.get(), kCopyBlock);
        if (n == 0)
            break;
        if (n < 0 || !WriteAll(fd, m_block.get(), static_cast<size_t>(n))) {
            good = false;
            break;
        }
        if (!zipVerified)
            digest.Append(m_block.get(), n);
        size += n;
    }
    good = reader.CloseCurrentFile() && good;
    uint8_t bytes[16];
    digest.Finish(bytes);
    // A zip that matches the list's MD5 holds exactly what the list names; its entries' checksums
    // and sizes then suffice. Any other zip must give each file the list's MD5.
    good = good && size == entry.size &&
           (zipVerified || entry.md5.empty() || SameDigest(Md5DigestToHex(bytes), entry.md5));
    bool written = fchmod(fd, ModeFor(native, info)) == 0;
    written = close(fd) == 0 && written;
    if (good && written && rename(temporary.c_str(), native.c_str()) == 0)
        return Outcome::kInstalled;
    unlink(temporary.c_str());
    return good ? Outcome::kCannotWriteTarget : Outcome::kBadData;
}

void CTaskInstaller::DeleteTempFolder()
{
    m_package.Close();
    m_packagePath.clear();
    std::string folder = m_task.TempFolder();
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    DeleteFolderTree(folder, nullptr, true, FullPath(m_task.InstallFolder().empty() ? "./" : m_task.InstallFolder()));
}

bool CTaskInstaller::Cancelled()
{
    m_task.Notify(TASK_CANCELLED, kCancelled);
    DeleteTempFolder();
    return false;
}
