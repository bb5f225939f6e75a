// The installed-version file "config/versions.dat": version and checksum per module key.
#include "VersionIni.h"

#include "UpdateKey.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"

#include <cerrno>

namespace {

const char kVersions[] = "VERSIONS";
const char kChecksum[] = "CHECKSUM";
const size_t kValueLimit = 259;  // values are read into buffers of 260 bytes

}  // namespace

CVersionIni::CVersionIni(const std::string& path) : m_path(path)
{
    std::string folder = GetFolderOfPath(path);
    if (!folder.empty() && !FolderExists(folder)) {
        CreateFolderPath(folder);
    }
}

std::string CVersionIni::KeyName(const std::string& key) const
{
    return m_ignoreCase != 0 ? LowerUpdateKey(key) : key;
}

bool CVersionIni::ReadModule(const std::string& key, std::string* version, std::string* checksum) const
{
    CIniReader ini(NativePath(m_path));
    ini.ReadFile();
    std::string name = KeyName(key);
    *checksum = ini.GetValue(kChecksum, name, "").substr(0, kValueLimit);
    *version = ini.GetValue(kVersions, name, "").substr(0, kValueLimit);
    return true;
}

bool CVersionIni::WriteModule(const std::string& key, const std::string& version, const std::string& checksum)
{
    CIniReader ini(NativePath(m_path));
    std::string name = KeyName(key);
    // One replacement of the file: a reader never sees the checksum without its version.
    errno = 0;
    if (ini.WriteValues({IniValue{kChecksum, name, checksum}, IniValue{kVersions, name, version}}))
        return true;
    if (errno == 0)
        errno = EIO;  // no cause given: a key or value the file cannot hold
    return false;
}
