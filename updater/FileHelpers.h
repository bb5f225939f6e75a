// File size, path texts, the message pump and the deletion of a folder tree for the update tasks.
#pragma once

#include <string>

class CManualEvent;

// Paths are GBK program paths (foundation/util/PathUtil.h). Nothing here keeps state: every
// function may run on any thread, and the task threads use them at once.

// The file's size in bytes; 0 when it cannot be opened.
double GetFileSize64(const std::string& path);
// Every "\" that is a character of its own becomes "/", and the other way round.
std::string ToForwardSlashes(const std::string& path);
std::string ToBackslashes(const std::string& path);
// The part after the last "\", else after the last "/", else the whole path.
std::string GetFileNameOfPath(const std::string& path);
// Serves the messages waiting for the calling thread; only the UI thread has any.
void PumpMessages();

// Deletes the folder with everything in it; true when it is gone or never was a folder. Links
// are removed, never followed. Stops, returning false, at the first entry that cannot be deleted
// or once the cancel event (may be null) is set; names beginning with "." are left, so their
// folder stays. When keep is given, a folder that is keep or holds it is refused (false).
bool DeleteFolderTree(const std::string& folder, CManualEvent* cancel, bool pump,
                      const std::string& keep = std::string());
