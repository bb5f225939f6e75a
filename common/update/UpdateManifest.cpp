// The update manifest: every module the lobby knows, by key, read from "versioncombine.xml".
#include "UpdateManifest.h"

#include <tinyxml.h>

#include <algorithm>

#include "BoundedXml.h"
#include "UpdateKey.h"
#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/ZipReader.h"

namespace {

const char kManifestEntry[] = "versioncombine.xml";
const uint32_t kReadBlock = 2048;
// Far above any real manifest (a few hundred kilobytes for every module of a hall).
const uint32_t kMaxManifestSize = 16u << 20;

}  // namespace

std::string CUpdateManifest::MapKey(const std::string& key) const
{
    return m_ignoreCase != 0 ? LowerUpdateKey(key) : key;
}

bool CUpdateManifest::Load(const char* text, size_t length)
{
    if (text == nullptr) {
        m_modules.clear();
        return false;
    }
    return LoadText(std::string(text, length));
}

bool CUpdateManifest::LoadText(const std::string& text)
{
    m_modules.clear();
    TiXmlDocument document;
    const bool parsed = ParseBoundedXml(document, text, kMaxManifestSize);
    const TiXmlElement* root = document.RootElement();
    if (!parsed || root == nullptr) {
        return false;
    }
    const TiXmlNode* node = root->FirstChildElement("module");
    for (; node != nullptr; node = node->NextSibling()) {
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr) {
            return false;  // a comment or text among the modules ends the load
        }
        auto module = std::make_unique<CUpdateModule>();
        module->m_ignoreCase = m_ignoreCase;
        module->ReadModule(*element);
        if (!module->HasSafePaths()) {
            LogFormat(LOG_WARN, "update manifest: module \"%s\" names a path outside its folder, skipped",
                      module->m_main.key.c_str());
            continue;
        }
        m_modules.emplace(MapKey(module->m_main.key), std::move(module));  // the first of a key stays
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
    ZipEntryInfo info;
    if (!zip.GetCurrentFileInfo(&info) || info.uncompressedSize > kMaxManifestSize) {
        LogFormat(LOG_WARN, "update manifest: entry of %u bytes refused", info.uncompressedSize);
        return false;
    }
    // Read in place into a text of the declared size: the library never delivers more, and a
    // shorter entry fails its check when closed.
    std::string text(info.uncompressedSize, '\0');
    size_t filled = 0;
    int32_t read = 0;
    while (filled < text.size()) {
        const uint32_t want = static_cast<uint32_t>(std::min<size_t>(kReadBlock, text.size() - filled));
        read = zip.ReadCurrentFile(text.data() + filled, want);
        if (read <= 0) {
            break;
        }
        filled += static_cast<size_t>(read);
    }
    if (read >= 0 && filled == text.size()) {
        char probe;
        read = zip.ReadCurrentFile(&probe, 1);  // reaches the end, so the size and CRC are judged
    }
    bool intact = zip.CloseCurrentFile() && read == 0;  // a read error, short data or a CRC mismatch fails
    zip.Close();
    if (!intact || text.empty()) {
        return false;
    }
    return LoadText(text);
}

const CUpdateModule* CUpdateManifest::Find(const std::string& key) const
{
    if (key.empty()) {
        return nullptr;  // an empty key equals nothing
    }
    auto found = m_modules.find(MapKey(key));
    return found != m_modules.end() ? found->second.get() : nullptr;
}
