// The update manifest: every module the lobby knows, by key, read from "versioncombine.xml".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "UpdateModule.h"

// Owned by the live-update controller and used on the lobby's UI thread only.
class CUpdateManifest {
public:
    // Discards every module, then parses the text and reads its modules. False when the text
    // does not parse, has no root element, or a node that is not an element follows the first
    // module (the modules read before it stay).
    bool Load(const char* text, size_t length);
    // Reads the entry "versioncombine.xml" of a zip archive and loads it. False for an empty or
    // missing path, an archive that cannot be read, a missing, damaged (size or CRC) or empty
    // entry, or one larger than 16 MiB; the manifest then keeps what it held.
    bool LoadZip(const std::string& zipPath);

    // The module of the key (lower-cased first when ignoreCase is on), or null.
    const CUpdateModule* Find(const std::string& key) const;
    size_t GetCount() const { return m_modules.size(); }

    void SetIgnoreCase(int32_t ignoreCase) { m_ignoreCase = ignoreCase; }
    int32_t GetIgnoreCase() const { return m_ignoreCase; }

private:
    bool LoadText(const std::string& text);
    std::string MapKey(const std::string& key) const;

    std::map<std::string, std::unique_ptr<CUpdateModule>> m_modules;
    int32_t m_ignoreCase = 0;
};
