// Files the programs keep, written whole or not at all: a temporary beside the file, flushed, renamed over it.
#pragma once

#include <cstddef>
#include <string>
#include <functional>
#include <sys/types.h>

// The mark of a save's temporary: "<name>.hall-save-" and six letters or digits, a name nobody
// gives a file of their own, so that only what a save left is ever taken for a leftover.
inline constexpr char kSaveMark[] = ".hall-save-";

// One new content for the file at fsPath (file-system form). The content goes into a temporary
// "<fsPath><mark>XXXXXX" (the mark kSaveMark unless the caller names its temporaries otherwise) made
// close-on-exec with the file's mode before any byte is written; Commit flushes it to the disk
// (fsync), renames it over the file and flushes the folder, so the file is always either its old
// content or the new one, also after a crash or a full disk. A failure at any step removes the
// temporary, leaves the old file as it was and is logged once, naming who wrote and why. One
// thread uses an object at a time.
class CReplacingFile {
public:
    CReplacingFile(const std::string& fsPath, mode_t mode, const char* who, const char* mark = kSaveMark);
    // Without a successful Commit the temporary goes and the file stays as it was.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // The temporary is made and nothing has failed so far.
    bool IsOpen() const { return m_fd >= 0; }
    // The temporary's path, for a writer that must open it by name (its bytes count as written
    // here, Commit flushes them); empty once it is gone.
    const std::string& TemporaryPath() const { return m_temporary; }
    // Gives the content up after a failure of the caller's own (step and errno say which): the
    // temporary goes, the file stays as it was and the failure is logged as any other.
    void Abandon(const char* step, int error);
    // Appends the bytes; false, from the first failure on.
    bool Write(const void* data, size_t size);
    // Puts the content in place of the file; false when anything failed.
    bool Commit();
    // As Commit, for a file that must not exist yet: false, with the file that is there kept, when
    // it does (that case is not logged: the caller decides what an existing file means).
    bool CommitNew();
    // The errno value of the failure that gave the content up; 0 while none did.
    int Error() const { return m_error; }

private:
    bool Finish(bool replace);
    void Fail(const char* step, int error);
    void Discard();

    std::string m_path;
    std::string m_temporary;  // empty unless the temporary exists
    const char* m_who;
    int m_fd = -1;
    int m_error = 0;
};

// Writes the bytes as the whole new content of the file (CReplacingFile); true when they are in
// place, else false with errno saying why.
bool ReplaceFileBytes(const std::string& fsPath, const std::string& bytes, mode_t mode, const char* who,
                      const char* mark = kSaveMark);

// Why a save failed, for the player (GBK): a full disk, a missing right, or any other error.
std::string SaveFailureReason(int error);

// Removes from the folder (file-system form, not below it) the temporaries that a save killed
// between making one and its rename left: "<name>.hall-save-XXXXXX", a regular file of this user
// unchanged for a minute (a program running now may be writing a younger one). Saves once named
// them "<name>.XXXXXX", a shape the player's own files have too ("NoviceCard.ini.backup"): such a
// file goes only when oldFormIsOurs takes its <name> (a file of a folder only the programs keep).
// Never follows a link; each removal is logged. The number removed.
int RemoveStaleTemporaries(const std::string& folder,
                           const std::function<bool(const std::string& name)>& oldFormIsOurs = {});

// Whether the file name is "<name><mark>" and six letters or digits, <name> not empty.
bool IsMarkedTemporary(const std::string& name, const char* mark);
