// Installs the fetched files of an update task into its install folder.
#pragma once

#include "foundation/util/ZipReader.h"
#include "updater/UpdateFileEntry.h"

#include <memory>
#include <string>

class CUpdateTask;

// Owned by its task and used on the task thread only; the cancel event is its only input from
// another thread. Every file is written beside its target, checked against the list and renamed
// over the target, so an install stopped at any moment leaves each file old or new, whole.
class CTaskInstaller {
public:
    explicit CTaskInstaller(CUpdateTask& task) : m_task(task) {}
    virtual ~CTaskInstaller() = default;

    // True when every wanted file was installed; false after reporting state 8 or state 2.
    virtual bool Install();
    // Removes the task's temporary folder with everything in it (never the install folder).
    void DeleteTempFolder();

private:
    // How taking one file out of one zip ended.
    enum class Outcome { kInstalled, kNoArchive, kNoEntry, kCannotOpenEntry, kCannotWriteTarget, kBadData };

    bool InstallFromPackages(const UpdateFileEntry& entry, const std::string& target);
    bool InstallFromOwnZip(const UpdateFileEntry& entry, const std::string& target);
    // Writes the entry over the target when it matches the list; the file's MD5 is taken only
    // when the zip itself was not verified against the list.
    Outcome InstallFromZip(CZipReader& reader, const std::string& entryName, const std::string& target,
                           const UpdateFileEntry& entry, bool zipVerified);
    // The package zip left open by the last file taken from a package, opened when another is asked for.
    CZipReader* OpenPackage(const std::string& zipPath);
    bool Cancelled();

    CUpdateTask& m_task;
    CZipReader m_package;
    std::string m_packagePath;
    std::unique_ptr<char[]> m_block;  // the copy buffer, made once
};
