// Program paths at the file-system boundary: GBK-aware separators, GBK to UTF-8, case-insensitive lookup.
#pragma once

#include <cstddef>
#include <string>

// Paths inside the programs are GBK texts that may use "\" or "/" (packages made for Windows).
// The file system takes UTF-8 paths with "/". Every function here keeps no state and is safe
// from any thread.

// True when byte c starts a two-byte GBK character (its second byte may be 0x5C, "\").
inline bool IsGbkLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// Position of the first or last separator byte in a GBK text, moving by whole characters, so the
// second byte of a two-byte character is never taken; npos when there is none.
size_t GbkFindFirst(const std::string& text, char separator, size_t from = 0);
size_t GbkFindLast(const std::string& text, char separator);
// Position of the first occurrence of needle that starts on a character of the GBK text (bytes
// straddling two characters are no occurrence); npos when there is none or needle is empty.
size_t GbkFindText(const std::string& text, const std::string& needle);

// Every "\" that is a character of its own becomes "/".
std::string ToSlashes(const std::string& path);

// The file-system form of a program path: "/" separators, UTF-8, and relative paths taken from
// the program folder (GetModulePath).
std::string NativePath(const std::string& path);

// NativePath, and when nothing exists there, the same path looked up one component at a time
// without regard to ASCII letter case. The exact form is returned when no match exists either.
std::string ExistingPath(const std::string& path);

// The same as ExistingPath for a path already in file-system form.
std::string FindPathNoCase(const std::string& nativePath);

// A GBK path made absolute (relative ones from the program folder) with "/" separators and
// without "." and ".." components or doubled separators.
std::string FullPath(const std::string& path);

// Compares two GBK texts ignoring ASCII letter case; "\" and "/" are equal.
bool SamePathNoCase(const std::string& a, const std::string& b);

// True for a name from outside that names one entry of a folder: not empty, not "." or "..", and
// no "/", "\" or control byte.
bool IsPlainName(const std::string& name);

// True for a path from outside that may only name something below its folder: not starting with
// "\" or "/", without a drive part and without a ".." step (GBK-aware: a trail byte 0x5C is no
// separator).
bool IsRelativeBelow(const std::string& path);

// True for a path from a script that names something inside the program folder: relative, or
// absolute below the folder, once its "." and ".." steps are resolved (as written; links are not
// followed).
bool IsInProgramFolder(const std::string& path);
