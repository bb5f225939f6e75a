// A private runtime folder for local pipes, made fresh for one test and removed after it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Points HALL_RUNTIME_DIR at a new folder under the temporary folder, so tests that run at
// the same time never meet on a pipe name. Child processes inherit the setting.
class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hallrt-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        setenv("HALL_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~ScopedRuntimeFolder()
    {
        unsetenv("HALL_RUNTIME_DIR");
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    // The folder, without a trailing "/".
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
