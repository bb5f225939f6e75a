// Installs the fetched files of an update task into its install folder.
#pragma once

#include "common/update/InstallJournal.h"
#include "foundation/util/ZipReader.h"
#include "updater/PackageStream.h"
#include "updater/UpdateFileEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CUpdateTask;
struct UpdatePackage;

// Owned by its task and used on the task thread only (EndWholeSet on the UI thread once the run
// has ended); it unpacks and flushes on short-lived threads of its own, joined before Install
// returns. The cancel event is its only input from another thread. Every file is written beside
// its target, checked against the list, flushed to disk and renamed over the target, so an install
// stopped at any moment leaves each file old or new, whole. Files are unpacked side by side and
// flushed together, then put in place in list order: a failure or a cancel keeps the files before
// it and nothing after it, unless the set goes whole (SetWholeSet).
class CTaskInstaller {
public:
    explicit CTaskInstaller(CUpdateTask& task) : m_task(task) {}
    virtual ~CTaskInstaller() = default;

    // True when every wanted file was installed; false after reporting state 8 or state 2.
    virtual bool Install();
    // Removes the task's temporary folder with everything in it (never the install folder).
    void DeleteTempFolder();

    // Removes what an install stopped by force left beside the listed files: files named as this
    // installer names a file being written (the listed name, kTemporaryMark and six characters),
    // or as earlier installers did (kOldTemporaryMark). Nothing goes while the folder holds an
    // install that did not finish (its journal).
    static void RemoveLeftovers(const std::string& installFolder, const std::vector<UpdateFileEntry>& files);
    // Files put in place by this run; read by the UI thread once the run has ended.
    int32_t InstalledCount() const { return m_installed; }

    // Before the run: the files go in place all or none (the lobby's own update, whose program is
    // started from what is there). They are put in place only once all of them are written beside
    // their targets; then, under a journal (common/update/InstallJournal.h) that records the
    // version, the old files keep a second name and the new ones are renamed over them, the
    // programs last. A rename that fails puts the old files back. The journal stays until
    // EndWholeSet: an install stopped before is completed by the lobby as it starts.
    void SetWholeSet(bool wholeSet) { m_wholeSet = wholeSet; }
    // Once the run has ended and its version is recorded: the journal and the old files go. UI
    // thread.
    void EndWholeSet();

private:
    // How taking one file out of one zip ended.
    enum class Outcome { kInstalled, kNoArchive, kNoEntry, kCannotOpenEntry, kCannotWriteTarget, kBadData };

    // What one unpacking thread reads with: the package zip it has open and its copy buffer.
    struct Reader {
        CZipReader package;
        std::string packagePath;
        std::unique_ptr<char[]> block;
    };
    // One file unpacked beside its target (file-system paths), or why not: the text of state 8,
    // empty when the task was cancelled.
    struct Staged {
        bool ready = false;
        std::string temporary;
        std::string target;
        std::string ownZip;  // the file's own zip, removed once the file is in place
        std::string failure;
        int error = 0;  // errno of the last attempt to write the file beside its target, 0 when none failed
    };

    Staged StageFromPackages(const UpdateFileEntry& entry, const std::string& target, Reader& reader);
    Staged StageFromOwnZip(const UpdateFileEntry& entry, const std::string& target, Reader& reader);
    // Writes the entry beside the target when it matches the list; the file's MD5 is taken only
    // when the zip itself was not verified against the list. From a verified package, a file
    // unpacked while it came in is taken instead when it matches the entry's CRC and size.
    Outcome StageFromZip(CZipReader& zip, const std::string& entryName, const std::string& target,
                         const UpdateFileEntry& entry, UpdatePackage* package, Reader& reader, Staged* staged);
    // The file unpacked ahead for the entry, when the archive's directory confirms it.
    bool TakeUnpacked(UpdatePackage& package, const std::string& nativeTarget, const ZipEntryInfo& info,
                      const UpdateFileEntry& entry, Staged* staged);
    // The package zip the reader has open, or the one asked for, opened now.
    CZipReader* OpenPackage(Reader& reader, const std::string& zipPath);
    // Flushes the first count files, renames each over its target in list order and reports it
    // with state 7; false after reporting state 8 for the first that could not be put in place.
    bool Commit(const std::vector<const UpdateFileEntry*>& files, std::vector<Staged>& staged, size_t count,
                int32_t total);
    bool Cancelled();
    // Puts the staged files in place as one set (SetWholeSet); false after reporting state 8 or 2.
    bool CommitWholeSet(const std::vector<const UpdateFileEntry*>& files, std::vector<Staged>& staged, size_t ready,
                        int32_t total);
    // Gives every staged file up: nothing of them goes in place.
    static void Discard(std::vector<Staged>& staged);

    CUpdateTask& m_task;
    int32_t m_installed = 0;
    bool m_wholeSet = false;
    // The journal of the set put in place, kept until EndWholeSet; its folder in file-system form.
    std::unique_ptr<InstallJournal> m_journal;
    std::string m_journalFolder;
};
