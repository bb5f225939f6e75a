// The update list of a module: reading it and finding the installed files that must be fetched.
#include "updater/UpdateListFile.h"

#include "common/update/BoundedXml.h"
#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ZipReader.h"
#include "updater/FileHelpers.h"
#include "updater/ParallelWork.h"
#include "updater/TaskDownloader.h"
#include "updater/TaskInstaller.h"
#include "updater/UpdateTask.h"

#include <cstdlib>
#include <tinyxml.h>
#include <unistd.h>

namespace {

const char kUnreadable[] = "无法加载列表文件!";
const char kListCancelled[] = "当前任务被取消!";
// A list is a few megabytes at most; a larger XML file is refused before it is parsed (the parsed
// tree takes some thirty times the file's size), and so is a list of more files than a module has.
constexpr size_t kMaxListBytes = 4 * 1024 * 1024;
constexpr size_t kMaxListFiles = 65536;
// Only speed depends on how many installed files are compared side by side.
constexpr size_t kCompareThreads = 8;

std::string Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : std::string();
}

int32_t IntAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? atoi(value) : 0;
}

bool Named(const TiXmlElement* element, const char* name)
{
    return element->ValueStr() == name;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool CUpdateListFile::ExtractList(const std::string& zipPath)
{
    const std::string xmlPath = zipPath.substr(0, zipPath.size() - 4);
    // A list left by an earlier run must never stand in for this one.
    unlink(ExistingPath(xmlPath).c_str());
    const std::string folder = GetFolderOfPath(xmlPath);
    // Only the list itself is taken out: whatever else the archive holds is never written.
    CZipReader reader;
    ZipEntryInfo info;
    return reader.Open(zipPath) && reader.LocateFile(xmlPath.substr(folder.size()), false) &&
        reader.GetCurrentFileInfo(&info) && !info.isFolder && info.uncompressedSize <= kMaxListBytes &&
        reader.ExtractCurrentFile(folder.empty() ? "./" : folder, nullptr, false);
}

bool CUpdateListFile::Load(const std::string& path)
{
    std::string xmlPath = path;
    if (EndsWith(path, ".zip")) {
        xmlPath = path.substr(0, path.size() - 4);
        if (!ExtractList(path))
            return Unreadable();
    }
    m_checksum = m_md5.FileDigest(xmlPath);
    TiXmlDocument document;
    if (!LoadBoundedXml(document, xmlPath, kMaxListBytes))
        return Unreadable();
    return Parse(document.RootElement());
}

bool CUpdateListFile::Parse(TiXmlElement* root)
{
    if (!root)
        return Unreadable();
    m_name = Attribute(root, "Name");
    m_appKey = Attribute(root, "AppKey");
    m_version = Attribute(root, "Version");
    m_installPath = Attribute(root, "InstallPath");
    m_netPath = Attribute(root, "NetPath");
    m_tempPath = Attribute(root, "TempPath");

    TiXmlElement* top = root->FirstChildElement("Directory");
    if (!top) {
        Log(LOG_WARN, "没有找到XML_DIRECTORY节在列表文件中");
        return Unreadable();
    }
    TiXmlNode* first = top->FirstChild();
    if (!first) {
        Log(LOG_WARN, "TiXmlNode* pNode = dirsElem->FirstChild()出错");
        return Unreadable();
    }
    std::vector<UpdateFileEntry> files;
    // The top folder's own name is ignored: its content lies directly in the install folder.
    for (TiXmlElement* child = first->ToElement(); child; child = child->NextSiblingElement()) {
        if (!WalkDirectory(child, &files, std::string()))
            return false;
    }
    if (!ReadPackages(top))
        return false;
    // Files an install stopped by force left half-written beside the listed ones (and beside the
    // version check the install writes last) go first.
    std::vector<UpdateFileEntry> written = files;
    written.push_back(UpdateFileEntry{});
    written.back().name = CUpdateTask::kVersionCheckFile;
    CTaskInstaller::RemoveLeftovers(m_task.InstallFolder(), written);
    // The packages start coming in while the installed files are compared.
    if (m_task.Flags() & CUpdateTask::kDownload)
        m_task.Downloader()->StartPrefetch(files);

    int32_t total = 0;
    for (const UpdateFileEntry& file : files)
        total = AddBytes(total, file.zipSize);
    // The installed files are compared side by side; their states follow in list order.
    std::vector<char> outdated(files.size(), 0);
    RunInParallel(files.size(), kCompareThreads, [&](size_t i) {
        if (!m_task.IsCancelled())
            outdated[i] = DiffersFromInstalled(files[i]);
    });
    int32_t sum = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        UpdateFileEntry& file = files[i];
        file.wanted = outdated[i] != 0;
        if (file.wanted)
            m_task.UpdateList().push_back(file);
        sum = AddBytes(sum, file.zipSize);
        if (m_task.IsCancelled())
            return Cancelled();
        m_task.Notify(TASK_CHECKING, file.name, 0, 0, 0, sum, total);
    }
    if (m_task.UpdateList().empty()) {
        m_task.WriteVersionCheckFile();
        m_task.Notify(TASK_UP_TO_DATE, std::string());
        return false;
    }
    return true;
}

bool CUpdateListFile::WalkDirectory(TiXmlElement* element, std::vector<UpdateFileEntry>* files,
                                    const std::string& folder)
{
    if (m_task.IsCancelled())
        return Cancelled();
    if (Named(element, "Directory")) {
        std::string name = Attribute(element, "Name");
        if (!IsRelativeBelow(name))
            return Unreadable();
        std::string inner = folder + name;
        if (!inner.empty())
            inner += "\\";
        TiXmlNode* first = element->FirstChild();
        if (!first)
            return true;
        for (TiXmlElement* child = first->ToElement(); child; child = child->NextSiblingElement()) {
            if (!WalkDirectory(child, files, inner))
                return false;
        }
    } else if (Named(element, "File")) {
        if (files->size() >= kMaxListFiles)
            return Unreadable();
        UpdateFileEntry entry;
        entry.folder = folder;
        entry.name = Attribute(element, "Name");
        if (!IsRelativeBelow(entry.name))
            return Unreadable();
        entry.size = IntAttribute(element, "Size");
        entry.zipSize = IntAttribute(element, "ZipSize");
        entry.md5 = Attribute(element, "MD5");
        entry.zipMd5 = Attribute(element, "ZipMD5");
        files->push_back(std::move(entry));
    }
    return true;
}

bool CUpdateListFile::ReadPackages(TiXmlElement* topDirectory)
{
    TiXmlElement* packages = topDirectory->FirstChildElement("ZipPackages");
    if (!packages)
        return true;
    for (TiXmlElement* item = packages->FirstChildElement("Package"); item; item = item->NextSiblingElement()) {
        auto package = std::make_unique<UpdatePackage>();
        package->name = Attribute(item, "Name");
        if (!IsRelativeBelow(package->name))
            return Unreadable();
        package->size = IntAttribute(item, "Size");
        package->md5 = Attribute(item, "MD5");
        for (TiXmlElement* file = item->FirstChildElement("File"); file; file = file->NextSiblingElement())
            package->files.insert(Attribute(file, "MD5"));
        m_task.Packages().push_back(std::move(package));
    }
    return true;
}

bool CUpdateListFile::IsInstalledFileOutdated(const UpdateFileEntry& entry)
{
    if (m_task.IsCancelled())
        return Cancelled();
    return DiffersFromInstalled(entry);
}

bool CUpdateListFile::DiffersFromInstalled(const UpdateFileEntry& entry) const
{
    std::string path = m_task.InstallFolder() + entry.folder + entry.name;
    if (FileExists(path) && GetFileSize64(path) == static_cast<double>(entry.size))
        return m_md5.FileDigest(path) != entry.md5;
    return true;
}

bool CUpdateListFile::Unreadable()
{
    m_task.Notify(TASK_FAILED, kUnreadable);
    return false;
}

bool CUpdateListFile::Cancelled()
{
    m_task.Notify(TASK_CANCELLED, kListCancelled);
    return false;
}
