// Reading and writing INI files (section lines in brackets, key=value lines), case-insensitively.
#include "IniReader.h"

#include "FileBytes.h"
#include "foundation/base/Diagnostics.h"
#include "foundation/util/ReplacingFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

// What one line of an INI file is, decided by the first of ";", "#", "[" and "=" in it.
struct IniLine {
    // Other covers a line with none of the four characters, and one whose "[" has no "]" after it.
    enum Kind { Other, Comment, Section, Key } kind = Other;
    std::string first;  // comment text, section name or key
    std::string second;  // value
};

std::string Trim(const std::string& text, const char* characters)
{
    // Text made up only of the given characters, or empty text, gives an empty string. Inner ones
    // stay: with " ", "  a b " becomes "a b".
    size_t begin = text.find_first_not_of(characters);
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(characters);
    return text.substr(begin, end - begin + 1);
}

IniLine ParseLine(const std::string& line)
{
    IniLine parsed;
    // The earliest marker wins: "name=a;b" is a key with the value "a;b", while "x;y=1" is a
    // comment with the text "y=1".
    size_t at = line.find_first_of(";#[=");
    if (at == std::string::npos)
        return parsed;
    switch (line[at]) {
    case ';':
    case '#':
        parsed.kind = IniLine::Comment;
        parsed.first = line.substr(at + 1);
        break;
    case '[': {
        // The last bracket closes the name, so "[a]b]" names the section "a]b". Anything after
        // that bracket is ignored.
        size_t close = line.rfind(']');
        if (close == std::string::npos || close < at)
            break;
        parsed.kind = IniLine::Section;
        parsed.first = line.substr(at + 1, close - at - 1);
        break;
    }
    default:
        // Only "=" is left here. "a = b = c" splits at the first one into "a" and "b = c"; tabs
        // are not trimmed.
        parsed.kind = IniLine::Key;
        parsed.first = Trim(line.substr(0, at), " ");
        parsed.second = Trim(line.substr(at + 1), " ");
        break;
    }
    return parsed;
}

// A control character (tab included) may not begin a line; bytes of 0x80 and above may (GBK text).
bool BeginsWithControl(const std::string& line)
{
    // Where char is signed, a byte such as 0xB4 would be negative and pass for a control character
    // without this cast. Callers rule out an empty line first.
    unsigned char c = static_cast<unsigned char>(line[0]);
    return c < 0x20 || c == 0x7F;
}

std::string StripCarriageReturn(const std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        return line.substr(0, line.size() - 1);
    return line;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

CIniReader::CIniReader(const std::string& path) : m_path(path) {}

bool CIniReader::ReadFile()
{
    // Everything from an earlier read is dropped first, so a file that cannot be opened leaves the
    // reader empty.
    m_sections.clear();
    m_sectionNames.clear();
    m_headerComments.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
    std::ifstream in(m_path, std::ios::binary);
    if (!in.is_open())
        return false;
    std::string current;
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = StripCarriageReturn(raw);
        if (line.empty())
            continue;
        // Parsing stops here with a false result, but what the earlier lines gave stays in memory.
        if (BeginsWithControl(line)) {
            char failing[32];
            std::snprintf(failing, sizeof failing, "Failing on char %d\n", static_cast<unsigned char>(line[0]));
            Diagnose(failing, Console::Output);
            return false;
        }
        IniLine parsed = ParseLine(line);
        switch (parsed.kind) {
        case IniLine::Comment:
            // Before any section line, current is empty and usually unknown, so the comment
            // belongs to the header. Once a key has created the nameless section, comments go
            // there instead.
            if (FindKey(current) >= 0)
                KeyComment(current, parsed.first);
            else
                HeaderComment(parsed.first);
            break;
        case IniLine::Section:
            current = parsed.first;
            // A repeated header adds its name to SectionNames again, yet the keys below it land in
            // the first section of that name, because SetValue looks sections up by name.
            AddKeyName(current);
            break;
        case IniLine::Key:
            // Creating on demand gives keys above the first header their nameless section. A
            // repeated key overwrites the earlier value.
            SetValue(current, parsed.first, parsed.second, true);
            break;
        case IniLine::Other:
            break;
        }
    }
    return !m_sectionNames.empty();
}

std::string CIniReader::GetValue(const std::string& section, const std::string& key, const std::string& defValue) const
{
    int sectionIndex = FindKey(section);
    if (sectionIndex < 0)
        return defValue;
    int valueIndex = FindValue(sectionIndex, key);
    if (valueIndex < 0)
        return defValue;
    return m_sections[sectionIndex].values[valueIndex];
}

int32_t CIniReader::GetValueInt(const std::string& section, const std::string& key, int32_t defValue) const
{
    char text[16];
    // The default travels as text through the same path as a value. The longest, "-2147483648",
    // takes 12 bytes with its terminator. A value that is present but not numeric gives 0, not the
    // default.
    std::snprintf(text, sizeof text, "%d", defValue);
    return std::atoi(GetValue(section, key, text).c_str());
}

bool CIniReader::WriteValue(const std::string& section, const std::string& key, const std::string& value)
{
    return WriteValues({IniValue{section, key, value}});
}

bool CIniReader::WriteValues(const std::vector<IniValue>& values)
{
    // A name or value that would read back differently, or would add lines, is refused.
    for (const IniValue& entry : values) {
        // All entries are checked before the file is touched, which keeps the call all or nothing.
        // A key such as "a;b" would read back as a comment, and one with outer spaces would come
        // back trimmed.
        const std::string& key = entry.key;
        if (HasLineBreak(entry.section) || HasLineBreak(entry.value) || key.empty() || HasLineBreak(key) ||
            key.find_first_of(";#[=") != std::string::npos || Trim(key, " ") != key || BeginsWithControl(key))
            return false;
    }

    // A missing file reads as empty and is created.
    std::string content;
    bool missing = false;
    // Only a file that does not exist may count as empty. Going on after another read failure
    // would replace the file with partial content.
    if (!ReadFileBytes(m_path, &content, &missing) && !missing)
        return false;
    const bool exists = !missing;
    struct stat info {};
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    mode_t mode = (exists && stat(m_path.c_str(), &info) == 0) ? (info.st_mode & 07777) : 0644;

    // The file as lines, each with its own line end.
    std::vector<std::string> lines;
    // "a=1\r\nb=2" becomes "a=1\r\n" and "b=2". No piece is ever empty, which PlaceValue relies on
    // when it calls back(), and joining the pieces gives the content again.
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end + 1;
        lines.push_back(content.substr(start, end - start));
        start = end;
    }
    // One CRLF anywhere makes every added line end in CRLF.
    const std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // Each entry sees the lines left by the one before, so two keys for a new section share one
    // header.
    for (const IniValue& entry : values)
        PlaceValue(lines, eol, entry);

    std::string updated;
    for (const std::string& line : lines)
        updated += line;
    // A file that holds these bytes already is left as it is: its replacement waits for the disk
    // (a program saving the same setting at each start, such as the player's picture at the login).
    if ((!exists || updated != content) && !ReplaceFileBytes(m_path, updated, mode, "CIniReader::WriteValue"))
        return false;
    // Memory follows only once the disk holds the values, so a failed write leaves both as they
    // were.
    for (const IniValue& entry : values)
        SetValue(entry.section, entry.key, entry.value, true);
    return true;
}

void CIniReader::PlaceValue(std::vector<std::string>& lines, const std::string& eol, const IniValue& entry) const
{
    const std::string& section = entry.section;
    const std::string& key = entry.key;
    const std::string& value = entry.value;
    // Keys before any section line belong to the nameless section, which starts at the top.
    // The last line of the key counts (a later line replaces an earlier one when read).
    const std::string wanted = CheckCase(section);
    std::string current;
    // The nameless section needs no header: its block is open from the first line, and insertAt 0
    // puts a new key at the top.
    bool inFirstBlock = wanted.empty();
    bool firstBlockSeen = wanted.empty();
    size_t insertAt = 0;
    int keyLine = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line ends are removed as in ReadFile, so both classify a line alike.
        std::string line = StripCarriageReturn(lines[i].back() == '\n' ? lines[i].substr(0, lines[i].size() - 1)
                                                                       : lines[i]);
        if (line.empty())
            continue;
        IniLine parsed = ParseLine(line);
        if (parsed.kind == IniLine::Section) {
            current = CheckCase(parsed.first);
            // Only the first block of the name can move insertAt. Later blocks are still searched
            // for the key, since reading merges them into the first.
            inFirstBlock = current == wanted && !firstBlockSeen;
            if (inFirstBlock) {
                firstBlockSeen = true;
                insertAt = i + 1;
            }
        } else if (parsed.kind == IniLine::Key && current == wanted) {
            // The scan does not stop at a match, so keyLine ends on the last one.
            if (CheckCase(parsed.first) == CheckCase(key))
                keyLine = static_cast<int>(i);
            else if (inFirstBlock)
                insertAt = i + 1;
        }
    }

    // Without this, an added line would be glued to a last line that has no line end.
    if (!lines.empty() && lines.back().back() != '\n')
        lines.back() += eol;
    if (keyLine >= 0) {
        std::string line = lines[keyLine];
        std::string ending = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0 ? "\r\n" : "\n";
        // The key keeps its spelling in the file, but spaces around "=" go: setting "Name = 1" to
        // 2 writes "Name=2". The line also keeps its own line end.
        std::string written = Trim(line.substr(0, line.find('=')), " ");
        lines[keyLine] = written + "=" + value + ending;
    } else if (firstBlockSeen) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value + eol);
    } else {
        lines.push_back("[" + section + "]" + eol);
        lines.push_back(key + "=" + value + eol);
    }
}

int CIniReader::FindKey(const std::string& section) const
{
    auto found = m_sectionIndex.find(CheckCase(section));
    return found == m_sectionIndex.end() ? -1 : found->second;
}

int CIniReader::FindValue(int sectionIndex, const std::string& key) const
{
    const std::unordered_map<std::string, int>& keys = m_keyIndex[static_cast<size_t>(sectionIndex)];
    auto found = keys.find(CheckCase(key));
    return found == keys.end() ? -1 : found->second;
}

int CIniReader::AddKeyName(const std::string& section)
{
    // The index is the shared position in m_sectionNames, m_sections and m_keyIndex, so the three
    // must always grow together.
    const int index = static_cast<int>(m_sectionNames.size());
    m_sectionNames.push_back(section);
    m_sections.emplace_back();
    m_keyIndex.emplace_back();
    m_sectionIndex.emplace(CheckCase(section), index);  // a later section of the name is never found
    return index;
}

bool CIniReader::SetValue(const std::string& section, const std::string& key, const std::string& value, bool create)
{
    int sectionIndex = FindKey(section);
    if (sectionIndex < 0) {
        if (!create)
            return false;
        sectionIndex = AddKeyName(section);
    }
    int valueIndex = FindValue(sectionIndex, key);
    // This reference is taken only after AddKeyName, which may reallocate m_sections and would
    // leave an earlier one dangling.
    IniSection& target = m_sections[sectionIndex];
    if (valueIndex >= 0) {
        target.values[valueIndex] = value;
        return true;
    }
    if (!create)
        return false;
    // The size is read before the push, so it is the position the new key is about to take. Keys
    // and values must be pushed as a pair to stay aligned.
    m_keyIndex[static_cast<size_t>(sectionIndex)].emplace(CheckCase(key), static_cast<int>(target.keys.size()));
    target.keys.push_back(key);
    target.values.push_back(value);
    return true;
}

void CIniReader::HeaderComment(const std::string& comment)
{
    m_headerComments.push_back(comment);
}

void CIniReader::KeyComment(const std::string& section, const std::string& comment)
{
    int sectionIndex = FindKey(section);
    if (sectionIndex >= 0)
        m_sections[sectionIndex].comments.push_back(comment);
}

// Only ASCII letters are folded, independent of the locale. The result serves for comparing and
// indexing; stored names keep their spelling.
std::string CIniReader::CheckCase(std::string text) const
{
    if (m_caseInsensitive)
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    return text;
}
