// What the lobby's check for an update of itself relies on.
#include "LobbyUpdateCheck.h"

#include "foundation/config/IniReader.h"
#include "foundation/util/PathUtil.h"

#include <filesystem>
#include <system_error>

namespace {

// Judges whether a text is a version number, and keeps a small ini note of one hand-over to the
// updater. Writing and reading build the path with the same helper and use the same section, so
// both sides agree on where the note lies. The comparison works on a record already read and
// touches no file itself.
const char kNoteFile[] = "config\\lobbyupdate.ini";
const char kSection[] = "handover";
const size_t kVersionLimit = 63;  // the lobby reads a published version into 64 bytes

std::string NotePath(const std::string& programFolder)
{
    // Either separator may already end the folder. An empty folder gets none, so the path stays
    // relative instead of starting at the root.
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
    // True only right after a digit, so a dot is accepted just there and the text must end in a
    // digit: "1.0.2" passes, while ".1", "1..2" and "1." fail.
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

bool RecordLobbyHandOver(const std::string& programFolder, const LobbyHandOver& handOver)
{
    const std::string path = NotePath(programFolder);
    std::error_code ignored;
    // An error here is dropped, because the write below gives the result.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    CIniReader note(path);
    note.ReadFile();
    return note.WriteValues({IniValue{kSection, "asked", OneLine(handOver.asked)},
                             IniValue{kSection, "version", OneLine(handOver.version)},
                             IniValue{kSection, "checksum", OneLine(handOver.checksum)},
                             IniValue{kSection, "outcome", OneLine(handOver.outcome)}});
}

bool ReadLobbyHandOver(const std::string& programFolder, LobbyHandOver* handOver)
{
    CIniReader note(NotePath(programFolder));
    if (!note.ReadFile())
        return false;
    handOver->asked = note.GetValue(kSection, "asked", "");
    handOver->version = note.GetValue(kSection, "version", "");
    handOver->checksum = note.GetValue(kSection, "checksum", "");
    handOver->outcome = note.GetValue(kSection, "outcome", "");
    // A note without an asked version counts as no record, though the fields have been overwritten
    // by then.
    return !handOver->asked.empty();
}

bool WasHandedOverFor(const LobbyHandOver& handOver, const std::string& published, const std::string& version,
                      const std::string& checksum)
{
    // The outcome is not compared, so a hand-over that failed counts just like one that succeeded.
    return !handOver.asked.empty() && handOver.asked == published && handOver.version == version &&
        handOver.checksum == checksum;
}
