// The update manifest: every module the lobby knows, by key, read from "versioncombine.xml".
#include "UpdateManifest.h"

#include <tinyxml.h>

#include "UpdateKey.h"
#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/ZipReader.h"

namespace {

const char kManifestEntry[] = "versioncombine.xml";
const uint32_t kReadBlock = 2048;

} // namespace

// Load stores modules under this form and Find looks them up by it, so m_ignoreCase must not
// change between the two: a key folded at load would be missed by an unfolded lookup.
std::string CUpdateManifest::MapKey(const std::string& key) const
{
    return m_ignoreCase != 0 ? LowerUpdateKey(key) : key;
}

bool CUpdateManifest::Load(const char* text, size_t length)
{
    // Emptied before the text is checked, so a failed load does not bring the former modules back,
    // and pointers handed out by Find end here.
    m_modules.clear();
    if (text == nullptr) {
        return false;
    }
    TiXmlDocument document;
    // The string copy supplies the terminating zero that Parse needs and that text need not have
    // at length.
    document.Parse(std::string(text, length).c_str());
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || root == nullptr) {
        return false;
    }
    const TiXmlNode* node = root->FirstChildElement("module");
    // Only the first element is chosen by name; the siblings after it are read as modules whatever
    // they are called.
    for (; node != nullptr; node = node->NextSibling()) {
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr) {
            return false; // a comment or text among the modules ends the load
        }
        auto module = std::make_unique<CUpdateModule>();
        module->m_ignoreCase = m_ignoreCase;
        module->ReadModule(*element);
        if (!module->HasSafePaths()) {
            LogFormat(LOG_WARN, "update manifest: module \"%s\" names a path outside its folder, skipped",
                      module->m_main.key.c_str());
            continue;
        }
        m_modules.emplace(MapKey(module->m_main.key), std::move(module)); // the first of a key stays
    }
    return true;
}

bool CUpdateManifest::LoadZip(const std::string& zipPath)
{
    if (zipPath.empty() || !FileExists(zipPath)) {
        return false;
    }
    CZipReader zip;
    if (!zip.Open(zipPath) || !zip.LocateFile(kManifestEntry, false) || !zip.OpenCurrentFile()) {
        return false;
    }
    std::string text;
    char block[kReadBlock];
    int32_t read;
    while ((read = zip.ReadCurrentFile(block, kReadBlock)) > 0) {
        text.append(block, static_cast<size_t>(read));
    }
    // The close stands first in the condition so that it runs after a failed read too; read is 0
    // at the end of the entry and negative on an error.
    bool intact = zip.CloseCurrentFile() && read == 0; // a read error or a CRC mismatch fails
    zip.Close();
    if (!intact || text.empty()) {
        return false;
    }
    return Load(text.data(), text.size());
}

// The module stays owned by the manifest: the pointer holds until the next Load.
const CUpdateModule* CUpdateManifest::Find(const std::string& key) const
{
    if (key.empty()) {
        return nullptr; // an empty key equals nothing
    }
    auto found = m_modules.find(MapKey(key));
    return found != m_modules.end() ? found->second.get() : nullptr;
}
