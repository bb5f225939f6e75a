// What the lobby's check for an update of itself relies on.
#include "LobbyUpdateCheck.h"

#include "foundation/config/IniReader.h"
#include "foundation/util/PathUtil.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const char kNoteFile[] = "config\\lobbyupdate.ini";
const char kSection[] = "failed";
const size_t kVersionLimit = 63;  // the lobby reads a published version into 64 bytes

std::string NotePath(const std::string& programFolder)
{
    std::string path = programFolder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '\\';
    return NativePath(path + kNoteFile);
}

// One line of the note: line breaks would end the value early.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

}  // namespace

bool IsPublishedVersion(const std::string& text)
{
    if (text.empty() || text.size() > kVersionLimit)
        return false;
    bool digitBefore = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else if (c == '.' && digitBefore) {
            digitBefore = false;
        } else {
            return false;
        }
    }
    return digitBefore;
}

bool RecordFailedLobbyUpdate(const std::string& programFolder, const FailedLobbyUpdate& failure)
{
    const std::string path = NotePath(programFolder);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    CIniReader note(path);
    return note.WriteValues({IniValue{kSection, "version", OneLine(failure.version)},
                             IniValue{kSection, "reason", OneLine(failure.reason)}});
}

bool TakeFailedLobbyUpdate(const std::string& programFolder, FailedLobbyUpdate* failure)
{
    const std::string path = NotePath(programFolder);
    CIniReader note(path);
    if (!note.ReadFile())
        return false;
    failure->version = note.GetValue(kSection, "version", "");
    failure->reason = note.GetValue(kSection, "reason", "");
    std::remove(path.c_str());
    return true;
}
