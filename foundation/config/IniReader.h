// Reading and writing INI files (section lines in brackets, key=value lines), case-insensitively.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The keys, values and comment lines of one section, in file order.
struct IniSection {
    std::vector<std::string> keys;  // names as written (case kept)
    std::vector<std::string> values;  // same index as keys
    std::vector<std::string> comments;  // comment lines that followed the section's header
};

// One key's value to write, and the section it goes in.
struct IniValue {
    std::string section;
    std::string key;
    std::string value;
};

// One INI file in memory. Not shared between threads: the caller serialises all calls.
class CIniReader {
public:
    explicit CIniReader(const std::string& path);

    // Parses the file; true when at least one section (possibly the nameless one) is known.
    bool ReadFile();

    // The value of the key in the first section of that name; the default when either is missing.
    std::string GetValue(const std::string& section, const std::string& key, const std::string& defValue) const;
    // atoi of the value; the default when the key is missing.
    int32_t GetValueInt(const std::string& section, const std::string& key, int32_t defValue) const;

    // Sets the key in the file on disk and in memory. Every other line of the file stays as it
    // was; the key's line is replaced in place, or added at the end of its section, or the
    // section is added at the end of the file (the file is created when missing). The file is
    // replaced atomically (a temporary file beside it, then a rename) and keeps its mode.
    // False when a name or the value would break the line structure, or on a write failure
    // (the file is then unchanged).
    bool WriteValue(const std::string& section, const std::string& key, const std::string& value);
    // Sets every key as WriteValue does, in order, with one replacement of the file: all of them
    // or, when one is refused or the write fails, none.
    bool WriteValues(const std::vector<IniValue>& values);

    const std::vector<std::string>& HeaderComments() const { return m_headerComments; }
    const std::vector<std::string>& SectionNames() const { return m_sectionNames; }

private:
    int FindKey(const std::string& section) const;
    int FindValue(int sectionIndex, const std::string& key) const;
    int AddKeyName(const std::string& section);
    bool SetValue(const std::string& section, const std::string& key, const std::string& value, bool create);
    void HeaderComment(const std::string& comment);
    void KeyComment(const std::string& section, const std::string& comment);
    std::string CheckCase(std::string text) const;
    // Sets the key's line among the file's lines, as WriteValue describes.
    void PlaceValue(std::vector<std::string>& lines, const std::string& eol, const IniValue& entry) const;

    bool m_caseInsensitive = true;
    std::string m_path;
    std::vector<IniSection> m_sections;
    std::vector<std::string> m_sectionNames;
    std::vector<std::string> m_headerComments;
    // Lookups by folded name: the first section of a name, and in each section its first key of
    // a name, so that reading a file stays linear in its size.
    std::unordered_map<std::string, int> m_sectionIndex;
    std::vector<std::unordered_map<std::string, int>> m_keyIndex;
};
