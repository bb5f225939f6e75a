// A folder of stand-in programs that is the whole of PATH while the object lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

// Made empty in a fresh temporary folder (no program at all is found then); removed at the end.
class StandInPrograms {
public:
    StandInPrograms()
    {
        char name[] = "/tmp/standin-XXXXXX";
        m_folder = std::string(mkdtemp(name)) + "/";
        std::filesystem::create_directory(m_folder + "bin");
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", (m_folder + "bin").c_str(), 1);
    }
    ~StandInPrograms()
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    StandInPrograms(const StandInPrograms&) = delete;
    StandInPrograms& operator=(const StandInPrograms&) = delete;

    // A shell script of that name on PATH; it finds no other program by name.
    void Add(const std::string& name, const std::string& body) const
    {
        const std::string file = m_folder + "bin/" + name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        chmod(file.c_str(), 0755);
    }
    // The folder (ending in "/") where the scripts may leave files.
    const std::string& Folder() const { return m_folder; }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_folder + relative); }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(m_folder + relative);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_folder;
    std::string m_oldPath;
};
