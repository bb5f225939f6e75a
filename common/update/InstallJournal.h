// The journal of an install that replaces a set of files as one: kept beside them while they are
// renamed, so that an install stopped at any moment leaves the set old or new as a whole.
#pragma once

#include <string>
#include <vector>

// A journal lies in "config/install.journal" of the install folder. The installer writes it once
// every new file is written beside its target and flushed, and every old file has a second name
// (a hard link, "<target>.new-" and six characters, as temporaries are named): then it renames the
// new files over their targets. Until it removes the journal, anyone who finds it (the lobby as it
// starts, after its updater was killed between two renames) completes the install, or undoes it
// when a file cannot be put in place, before the files are used.
//
// Paths in a journal are in file-system form and relative to the install folder; each field is
// escaped, so no name can end a line or a field early. Free functions, safe from any thread for
// different folders; the caller keeps other writers of the folder out (CInstallFolderLock).

struct InstallJournalFile {
    std::string target;
    std::string temporary;  // the new file beside the target
    std::string backup;  // the old file's second name; empty when the target is new
};

struct InstallJournal {
    bool undoing = false;  // a file could not be put in place: the old files go back
    // The version that config/versions.dat records for the key once the new files are all in
    // place; no key, nothing to record.
    std::string key;
    std::string version;
    std::string checksum;
    std::vector<InstallJournalFile> files;  // in the order they are put in place
};

// The folder is in file-system form and ends in "/".
std::string InstallJournalPath(const std::string& folder);
bool HasInstallJournal(const std::string& folder);
// Writes the journal whole and flushed to the disk; false with errno when it could not.
bool WriteInstallJournal(const std::string& folder, const InstallJournal& journal);
// False when there is none, or when it is not one this program wrote: a damaged line, or a path
// that is absolute, climbs out of the folder or names a temporary that is not its target's.
bool ReadInstallJournal(const std::string& folder, InstallJournal* journal);

// Puts the old files back in place of those the journal's install replaced (counted in *putBack),
// removes the new ones not yet in place, then the journal and the second names; false (the journal
// kept, marked as undoing) when a file cannot be put back, with *error saying which and why.
bool UndoInstall(const std::string& folder, InstallJournal& journal, std::string* error, int* putBack = nullptr);
// Once the new files are all in place and their version recorded: removes the journal, then the
// old files' second names.
bool EndInstall(const std::string& folder, const InstallJournal& journal);

// What became of an install a program found unfinished as it started.
enum class UnfinishedInstall { kNone, kCompleted, kUndone, kFailed };
struct InstallFinish {
    UnfinishedInstall outcome = UnfinishedInstall::kNone;
    int renamed = 0;  // files put in place, or back, now
    InstallJournal journal;  // what the journal said
    std::string error;  // why it was not completed (kUndone), or neither completed nor undone (kFailed)
};
// Completes the install the folder's journal describes (its new files put in place, its version
// recorded in config/versions.dat), or undoes it when a new file is missing or cannot be put in
// place. kNone without a journal.
InstallFinish FinishUnfinishedInstall(const std::string& folder);
