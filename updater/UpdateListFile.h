// The update list of a module: reading it and finding the installed files that must be fetched.
#pragma once

#include "updater/Md5Digest.h"
#include "updater/UpdateFileEntry.h"

#include <string>
#include <vector>

class CUpdateTask;
class TiXmlElement;

// Owned by its task and used on the task thread only (it compares installed files on short-lived
// threads of its own, joined before Load returns); the getters are read by the UI thread once
// the run has ended.
class CUpdateListFile {
public:
    explicit CUpdateListFile(CUpdateTask& task) : m_task(task) {}
    virtual ~CUpdateListFile() = default;

    // Reads the downloaded list (key + ".xml.zip", or the XML itself) and fills the task's update
    // list with every listed file that differs from the installed one. False after reporting
    // state 8, state 2, or state 3 when nothing is to be updated.
    virtual bool Load(const std::string& path);
    // Takes key + ".xml" (the archive's name without ".zip") out of the list archive into the
    // archive's folder, and nothing else; false when the archive holds no such document of at
    // most the size a list may have, or it cannot be written whole.
    bool ExtractList(const std::string& zipPath);
    // True when the installed copy of the entry is missing or differs; false when cancelled.
    bool IsInstalledFileOutdated(const UpdateFileEntry& entry);

    const std::string& Name() const { return m_name; }
    const std::string& AppKey() const { return m_appKey; }
    const std::string& Version() const { return m_version; }
    const std::string& InstallPath() const { return m_installPath; }
    const std::string& TempPath() const { return m_tempPath; }
    const std::string& NetPath() const { return m_netPath; }
    // MD5 of the list's XML file, empty when it could not be read.
    const std::string& Checksum() const { return m_checksum; }

private:
    bool Parse(TiXmlElement* root);
    bool WalkDirectory(TiXmlElement* element, std::vector<UpdateFileEntry>* files, const std::string& folder);
    bool ReadPackages(TiXmlElement* topDirectory);
    // Whether the installed copy is missing or differs; safe from several threads at once.
    bool DiffersFromInstalled(const UpdateFileEntry& entry) const;
    bool Unreadable();
    bool Cancelled();

    CUpdateTask& m_task;
    std::string m_name;
    std::string m_appKey;
    std::string m_version;
    std::string m_installPath;
    std::string m_tempPath;
    std::string m_netPath;
    std::string m_checksum;
    CMd5Digest m_md5;
};
