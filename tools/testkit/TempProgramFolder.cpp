// A temporary program folder that GetModulePath points at for the life of a test.
#include "tools/testkit/TempProgramFolder.h"

#include "foundation/base/SystemUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Makes a uniquely named folder on disk and sets it as the module path until the destructor resets
// that, so two objects alive at once would disturb each other.
TempProgramFolder::TempProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "hall-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary program folder");
    m_path = pattern + "/";
    SetModulePath(m_path);
}

TempProgramFolder::~TempProgramFolder()
{
    SetModulePath("");
    std::error_code ignored;
    // With the error code, a failed removal does not throw out of the destructor.
    fs::remove_all(m_path, ignored);
}

std::string TempProgramFolder::WriteFile(const std::string& relative, const std::string& content) const
{
    fs::path full = fs::path(m_path) / relative;
    fs::create_directories(full.parent_path());
    // Replaces an existing file; the temporary stream closes here, before the path is returned.
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

std::string TempProgramFolder::ReadFile(const std::string& relative) const
{
    std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempProgramFolder::Exists(const std::string& relative) const
{
    return fs::exists(fs::path(m_path) / relative);
}
