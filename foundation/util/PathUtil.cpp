// Program paths at the file-system boundary: GBK-aware separators, GBK to UTF-8, case-insensitive lookup.
#include "PathUtil.h"

#include "TextConv.h"
#include "foundation/base/SystemUtil.h"

#include <cctype>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Turns GBK program paths into names the file system can use and checks names and paths by their
// text. The GBK functions walk from the start and step over two-byte characters whole, because a
// second byte can have the value of "\" or of a letter. NativePath changes the separators,
// converts to UTF-8 and puts the program folder in front; ExistingPath then looks the result up
// without regard to case. FullPath and the checks built on it work on the text alone and do not
// ask the disk about the path.
bool IsAscii(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& nativePath)
{
    struct stat st;
    return lstat(nativePath.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to ASCII case; empty when none.
std::string MatchInFolder(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    // When several entries differ only in case, the first one readdir returns wins.
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

size_t GbkFindFirst(const std::string& text, char separator, size_t from)
{
    // The walk starts at 0 even when from is larger, since only a walk from the start shows
    // whether a byte begins a character or ends one.
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (i >= from && text[i] == separator)
            return i;
    }
    return std::string::npos;
}

size_t GbkFindText(const std::string& text, const std::string& needle)
{
    if (needle.empty())
        return std::string::npos;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        // Compared before the skip, so a match may begin with a two-byte character but not at its
        // second byte.
        if (text.compare(i, needle.size(), needle) == 0)
            return i;
        if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
    }
    return std::string::npos;
}

// Goes forward and remembers the last hit; a backward search could not tell a separator from the
// second byte of a character.
size_t GbkFindLast(const std::string& text, char separator)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (text[i] == separator)
            last = i;
    }
    return last;
}

std::string ToSlashes(const std::string& path)
{
    std::string out = path;
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size())
            ++i;
        else if (out[i] == '\\')
            out[i] = '/';
    }
    return out;
}

std::string NativePath(const std::string& path)
{
    // Separators are changed while the text is still GBK, as the lead-byte rule does not hold for
    // UTF-8.
    std::string slashed = ToSlashes(path);
    std::string native = IsAscii(slashed) ? slashed : AnsiToUtf8(slashed);
    // An empty path stays empty and does not turn into the program folder.
    if (!native.empty() && native[0] != '/')
        native = GetModulePath() + native;
    return native;
}

std::string ExistingPath(const std::string& path)
{
    return FindPathNoCase(NativePath(path));
}

// Rebuilds the path part by part, preferring the exact spelling and searching the folder only when
// that is missing. "/Data/a.txt" becomes "/data/A.txt" if those are the names on disk. If one part
// has no match, the path comes back as given, so a file yet to be created keeps the requested
// spelling.
std::string FindPathNoCase(const std::string& nativePath)
{
    if (nativePath.empty() || Exists(nativePath))
        return nativePath;
    std::vector<std::string> parts;
    SplitString(nativePath, '/', &parts);
    std::string built = nativePath[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty())
            continue;
        std::string exact = built + part;
        if (!Exists(exact)) {
            std::string match = MatchInFolder(built, part);
            if (match.empty())
                return nativePath;
            exact = built + match;
        }
        built = exact;
        if (i + 1 < parts.size())
            built += '/';
    }
    return built;
}

std::string FullPath(const std::string& path)
{
    std::string slashed = ToSlashes(path);
    if (slashed.empty() || slashed[0] != '/')
        slashed = Utf8ToAnsi(GetModulePath()) + slashed;
    std::vector<std::string> parts;
    SplitString(slashed, '/', &parts);
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        if (part.empty() || part == ".")
            continue;
        // Resolved by text only, without following links; ".." at the root is dropped.
        // "/a/./b/../c" gives "/a/c".
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string full;
    for (const std::string& part : kept)
        full += "/" + part;
    // A closing "/" survives the clean-up, and a path with no parts left becomes "/".
    if (full.empty() || slashed.back() == '/')
        full += '/';
    return full;
}

bool IsInProgramFolder(const std::string& path)
{
    // A NUL ends the name the file system is given: "..\0" would pass as a name and open "..".
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    std::string folder = FullPath(Utf8ToAnsi(GetModulePath()));
    // Without the closing "/", a folder "/app" would also match "/app2/x".
    if (folder.back() != '/')
        folder += '/';
    const std::string full = FullPath(path);
    // The strict size test means that the program folder itself does not count as inside.
    return full.size() > folder.size() && full.compare(0, folder.size(), folder) == 0;
}

bool SamePathNoCase(const std::string& a, const std::string& b)
{
    std::string left = ToSlashes(a);
    std::string right = ToSlashes(b);
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(left[i])) && i + 1 < left.size()) {
            // Two-byte characters must match exactly: a second byte may lie in the range of A to
            // Z, and folding it would make different characters equal.
            if (left[i] != right[i] || left[i + 1] != right[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(left[i]) != FoldAscii(right[i]))
            return false;
    }
    return true;
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The unsigned type matters: as negative chars, bytes from 0x80 up would count as below 0x20
    // and be refused.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool IsRelativeBelow(const std::string& name)
{
    if (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        return false;
    if (name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && isalpha(static_cast<unsigned char>(name[0])))
        return false;
    size_t start = 0;
    // Runs one step past the end so that the last part is tested too. Whole parts are compared:
    // "a/../b" is refused, "a..b" and "..." pass, and so does an empty name.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && IsGbkLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (name.compare(start, i - start, "..") == 0)
                return false;
            start = i + 1;
        }
    }
    return true;
}
