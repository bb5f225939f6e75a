// A temporary program folder that GetModulePath points at for the life of a test.
#pragma once

#include <string>

// Made empty in a fresh temporary folder; removed with everything in it at the end.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    // The folder, ending in "/".
    const std::string& Path() const { return m_path; }
    // Writes a file below the folder (folders made as needed) and returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& content) const;
    // The whole content of a file below the folder; empty when it cannot be read.
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string m_path;
};
