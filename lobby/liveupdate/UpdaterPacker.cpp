// Copies the updater's own files into a fresh private folder, so it can replace the lobby's.
#include "UpdaterPacker.h"

#include "ZipWriter.h"

#include "common/update/BoundedXml.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "foundation/util/ZipReader.h"
#include "common/update/UpdaterCopy.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

namespace {

const char kArchiveName[] = "Update.zip";
const char kListName[] = "Update.xml";
const char kUpdaterName[] = "Updater";  // the updater program
// The updater's own file list names a few dozen files.
constexpr size_t kMaxListBytes = 1u << 20;

std::string PackerProgramFolder()
{
    return Utf8ToAnsi(GetModulePath());
}

// A new folder of mode 0700 under the temporary folder, in file-system form ending in "/";
// empty when none can be made.
std::string MakePrivateFolder()
{
    std::string pattern = NativePath(GetTempFolder()) + kUpdaterCopyPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        return "";
    return pattern + "/";
}

}  // namespace

bool CUpdaterPacker::Pack(const std::string& archivePath)
{
    const std::string folder = PackerProgramFolder();
    CZipWriter zip(archivePath, folder, false);
    if (!zip.IsOpen())
        return false;
    TiXmlDocument list;
    if (LoadBoundedXml(list, folder + kListName, kMaxListBytes) && list.RootElement()) {
        for (const TiXmlElement* item = list.RootElement()->FirstChildElement(); item;
             item = item->NextSiblingElement()) {
            const char* value = item->Attribute("Name");
            const std::string name = value ? value : "";
            if (item->ValueStr() == "Directory")
                zip.AddFolder(folder + name, false, true);
            else if (item->ValueStr() == "File")
                zip.AddFile(folder + name, false);
        }
    }
    return zip.Close();
}

std::string CUpdaterPacker::PackAndUnpack()
{
    const std::string archive = PackerProgramFolder() + kArchiveName;
    Pack(archive);
    const std::string target = MakePrivateFolder();
    if (target.empty()) {
        Log(LOG_ERROR, "no private folder for the updater can be made");
        return "";
    }
    const bool unpacked = UnzipToFolder(archive, Utf8ToAnsi(target), false);
    unlink(NativePath(archive).c_str());  // only the way from the program folder to the copy
    if (!unpacked) {
        LogFormat(LOG_ERROR, "the updater cannot be unpacked into %s", target.c_str());
        return "";
    }
    const std::string program = target + kUpdaterName;
    struct stat st {};
    if (stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Log(LOG_ERROR, "the updater's files hold no updater program");
        return "";
    }
    return program;
}
