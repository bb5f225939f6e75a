// The installed-version file "config/versions.dat": version and checksum per module key.
#pragma once

#include <cstdint>
#include <string>

// A short-lived object of the thread that uses it; the file itself is replaced atomically on
// every write, so separate objects (and programs) never see it half written.
class CVersionIni {
public:
    // Creates the folder of the path, with every missing parent, when it does not exist.
    explicit CVersionIni(const std::string& path);

    // Keys are written and looked up lower-cased when set.
    void SetIgnoreCase(int32_t ignoreCase) { m_ignoreCase = ignoreCase; }
    int32_t GetIgnoreCase() const { return m_ignoreCase; }

    // Reads "CHECKSUM" then "VERSIONS" for the key; a missing value reads as an empty text, a
    // longer one is cut to 259 bytes. Always true.
    bool ReadModule(const std::string& key, std::string* version, std::string* checksum) const;
    // Writes "CHECKSUM" then "VERSIONS" for the key in one replacement of the file. False when the
    // file could not be written (errno says why; the file keeps its old content).
    bool WriteModule(const std::string& key, const std::string& version, const std::string& checksum);

private:
    std::string KeyName(const std::string& key) const;

    std::string m_path;  // a program path (GBK, "\" or "/")
    int32_t m_ignoreCase = 0;
};
