// File and folder helpers of the programs, the clean-up of old log files and the text of an IPv4 value.
#pragma once

#include "SystemTime.h"

#include <cstdint>
#include <string>

// Paths are GBK program paths (see PathUtil.h): "\" and "/" both separate, relative paths start
// at the program folder, and a missing file is looked up without regard to letter case. The
// functions keep no state and may be called on any thread.

// The file's last-write time, in local time when local is set (UTC otherwise). The out value is
// zeroed first; false when the path does not exist.
bool GetFileModifyTime(const std::string& path, SYSTEMTIME* out, bool local);
bool FileExists(const std::string& path);
// The text up to and including its last "\", or else its last "/"; empty when it has neither.
std::string GetFolderOfPath(const std::string& path);
std::string JoinText(const std::string& first, const std::string& second);
// Trailing white space goes, then "/" is appended unless the text ends in "/" or is empty.
void EnsureTrailingSlash(std::string* path);
// Trailing white space goes, then one final separator ("\" or "/") goes; a lone "/" stays.
void RemoveTrailingBackslash(std::string* path);
bool FolderExists(const std::string& path);
// Creates every missing folder along the path; true when all of them exist at the end.
bool CreateFolderPath(const std::string& path);
// The folder, ending in "/", of the program or shared library holding the address; the running
// program's folder for null.
std::string GetModuleFolder(const void* addressInModule);
// The program folder followed by a relative path.
std::string MakeModulePath(const std::string& relative);
// The system's temporary folder ($TMPDIR or /tmp), ending in "/".
std::string GetTempFolder();
// Reads a whole regular file (never a device, pipe or socket) of at most maxBytes, given in
// file-system form; false, with bytes empty, for anything else.
bool ReadRegularFile(const std::string& fsPath, size_t maxBytes, std::string* bytes);

// Deletes, below folder and its sub-folders, every regular file named like a log file
// ("<name>_YYYY-MM-DD.log") whose date lies more than six days before today (local time of the
// process clock). Links are never followed and nothing else is touched.
void DeleteOldLogs(const std::string& folder);
// Deletes that one file when it is such a log file and old; true when it was deleted.
bool DeleteFileIfOld(const std::string& path);

// "a.b.c.d" of the bytes from the most significant to the least.
std::string FormatIpAddress(uint32_t address);
