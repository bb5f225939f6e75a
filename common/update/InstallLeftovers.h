// Clearing a program folder of the files an install stopped by force left in it.
#pragma once

#include <string>

// A file being written is named after its target: "<name>.hall-new-" and six characters, a name
// nobody gives a file of their own. Installs once marked them ".new-" only, a shape the player's
// files may have too: that form goes only beside a file an install lists (TaskInstaller.h).
inline constexpr char kTemporaryMark[] = ".hall-new-";
inline constexpr char kOldTemporaryMark[] = ".new-";

// Whether a file name is one an install gives a file it writes beside its target: a name, the
// mark and six letters or digits.
bool IsInstallTemporary(const std::string& name);

// Removes every regular file named as an install's temporary from the folder (file-system form)
// and the folders below it, never following a link, unless an updater holds the folder
// (CInstallFolderLock): then its install may be writing them, and nothing is removed; nor when
// the folder holds an install that did not finish (InstallJournal.h). The number of files
// removed, or -1 when the folder was held, holds such an install or cannot be read.
int RemoveInstallLeftovers(const std::string& folder);

// A shared lock on a program folder, held by an updater while it runs so that no program that
// starts meanwhile takes its install's files for leftovers. One thread; released with the object.
class CInstallFolderLock {
public:
    CInstallFolderLock() = default;
    ~CInstallFolderLock() { Release(); }
    CInstallFolderLock(const CInstallFolderLock&) = delete;
    CInstallFolderLock& operator=(const CInstallFolderLock&) = delete;

    // Takes the lock on the folder (file-system form), waiting while a removal runs; false when
    // the folder cannot be opened.
    bool Hold(const std::string& folder);
    void Release();

private:
    int m_fd = -1;
};
