// One module of the update manifest with the modules it requires, and its needs-update decision.
#include "UpdateModule.h"

#include <tinyxml.h>

#include "BoundedXml.h"
#include "UpdateKey.h"
#include "VersionIni.h"
#include "foundation/util/PathUtil.h"

namespace {

// A module description is a few hundred bytes; its fetch stops at a megabyte.
constexpr size_t kMaxDescriptionSize = 1u << 20;

std::string Attribute(const TiXmlElement& element, const char* name)
{
    // TinyXML gives null for an absent attribute, which must not reach std::string; absent and
    // empty attributes therefore read alike.
    const char* value = element.Attribute(name);
    return value != nullptr ? value : "";
}

void ReadRecord(const TiXmlElement& element, UpdateModuleRecord& record)
{
    // Starts from a fresh record, so the update state of an earlier read does not survive and
    // whatever this element lacks keeps its default.
    record = UpdateModuleRecord{};
    record.key = Attribute(element, "key");
    record.name = Attribute(element, "name");
    record.type = Attribute(element, "type");
    record.desc = Attribute(element, "desc");
    record.localpath = Attribute(element, "localpath");
    record.netpath = Attribute(element, "netpath");
    record.temppath = Attribute(element, "temppath");
    const TiXmlElement* versions = element.FirstChildElement("versions");
    if (versions == nullptr) {
        return;
    }
    record.version = Attribute(*versions, "version");
    record.checksum = Attribute(*versions, "checksum");
    for (const TiXmlElement* compatible = versions->FirstChildElement("compatible"); compatible != nullptr;
         compatible = compatible->NextSiblingElement("compatible")) {
        record.compatible.emplace_back(Attribute(*compatible, "version"), Attribute(*compatible, "checksum"));
    }
}

// A relative path with no root, no drive and no ".." step ("\" and "/" both separate; the
// second byte of a GBK character is never taken for a separator).
bool IsInsidePath(const std::string& path)
{
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        return false;
    }
    if (path.find(':') != std::string::npos) {
        return false;
    }
    std::string step;
    // Runs one position past the end, where a made-up "/" closes the last step. Without it "a\.."
    // would pass, as its ".." is followed by no separator. Only a whole step is compared, so
    // "a..b" is accepted.
    for (size_t i = 0; i <= path.size(); ++i) {
        unsigned char c = i < path.size() ? static_cast<unsigned char>(path[i]) : '/';
        // The second byte of a GBK pair can be 0x5C, the code of "\", so both bytes are taken
        // together. A lead byte that ends the text has no partner and is handled as a single byte.
        if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
            step.append(path, i, 2);
            ++i;
        } else if (c == '\\' || c == '/') {
            if (step == "..") {
                return false;
            }
            step.clear();
        } else {
            step.push_back(static_cast<char>(c));
        }
    }
    return true;
}

// A key names one folder: no separator, no drive, not "." or "..".
bool IsSingleFolderName(const std::string& key)
{
    // Stricter than a path: ".." is refused anywhere in a key, so "a..b" is a valid path step but
    // no key.
    return IsInsidePath(key) && key != "." && key.find("..") == std::string::npos &&
        GbkFindFirst(key, '\\') == std::string::npos && GbkFindFirst(key, '/') == std::string::npos;
}

bool IsSafeRecord(const UpdateModuleRecord& record)
{
    return IsSingleFolderName(record.key) && IsInsidePath(record.localpath) && IsInsidePath(record.netpath) &&
        IsInsidePath(record.temppath);
}

// Hexadecimal digests are compared without regard to letter case: a list written with upper-case
// digests would otherwise find every installed file outdated and fetch it again at every update.
bool SameChecksum(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to F are folded, the letters a hexadecimal digest can hold: "3AF" equals "3af",
        // but "G" and "g" differ.
        char x = a[i] >= 'A' && a[i] <= 'F' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'F' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CUpdateModule::ReadModule(const TiXmlElement& element)
{
    ReadRecord(element, m_main);
    // Cleared before the early return below, so a module read again without required modules does
    // not keep its former ones.
    m_required.clear();
    const TiXmlElement* required = element.FirstChildElement("reqmodules");
    if (required == nullptr) {
        return;
    }
    // Goes one level deep: ReadRecord does not look for modules that a required module requires in
    // turn.
    for (const TiXmlElement* child = required->FirstChildElement("module"); child != nullptr;
         child = child->NextSiblingElement("module")) {
        m_required.emplace_back();
        ReadRecord(*child, m_required.back());
    }
}

bool CUpdateModule::ReadDescription(const std::string& text)
{
    TiXmlDocument document;
    if (!ParseBoundedXml(document, text, kMaxDescriptionSize) || document.RootElement() == nullptr) {
        return false;
    }
    // The records are replaced before their paths are judged. After false the module may thus hold
    // the refused records, whereas a text that does not parse leaves the former ones in place.
    ReadModule(*document.RootElement());
    return HasSafePaths();
}

bool CUpdateModule::HasSafePaths() const
{
    if (!IsSafeRecord(m_main)) {
        return false;
    }
    // One bad required record refuses the whole module, not just that record.
    for (const UpdateModuleRecord& record : m_required) {
        if (!IsSafeRecord(record)) {
            return false;
        }
    }
    return true;
}

bool CUpdateModule::Covers(const std::string& key) const
{
    // Only records marked by DecideNeeds count, so the needs must be decided first. A record that
    // has finished still counts.
    if (m_main.needsUpdate != 0 && UpdateKeyEquals(m_main.key, key, m_ignoreCase)) {
        return true;
    }
    for (const UpdateModuleRecord& record : m_required) {
        if (record.needsUpdate != 0 && UpdateKeyEquals(record.key, key, m_ignoreCase)) {
            return true;
        }
    }
    return false;
}

int32_t CUpdateModule::PendingCount() const
{
    // Counts marked records still without a result. SetStatus and MarkInterrupted lower the number
    // by setting finished, and it is 0 once each marked record has its result.
    int32_t count = m_main.needsUpdate != 0 && m_main.finished == 0 ? 1 : 0;
    for (const UpdateModuleRecord& record : m_required) {
        if (record.needsUpdate != 0 && record.finished == 0) {
            ++count;
        }
    }
    return count;
}

void CUpdateModule::DecideNeeds(const CVersionIni& versions, bool force)
{
    auto decide = [&versions, force](UpdateModuleRecord& record) {
        if (force) {
            record.needsUpdate = 1;
            return;
        }
        // Declared anew for each record, so nothing read for one module can be compared with the
        // next.
        std::string version;
        std::string checksum;
        versions.ReadModule(record.key, &version, &checksum);
        // Any difference asks for an update, not just a higher listed version: with 1.0.3
        // installed and 1.0.2 listed, the record is marked. The same version with another checksum
        // is marked too.
        bool current = SameChecksum(checksum, record.checksum) && version == record.version;
        record.needsUpdate = current ? 0 : 1;
    };
    decide(m_main);
    for (UpdateModuleRecord& record : m_required) {
        decide(record);
    }
}

UpdateModuleRecord* CUpdateModule::FindRecord(const std::string& key)
{
    // Casting const away is sound here because this overload runs on a non-const module, whose
    // records are not const either.
    return const_cast<UpdateModuleRecord*>(static_cast<const CUpdateModule*>(this)->FindRecord(key));
}

const UpdateModuleRecord* CUpdateModule::FindRecord(const std::string& key) const
{
    // The main record is tried first and wins over a required one with the same key. The pointer
    // returned leads into this module and must not be kept across another ReadModule, which
    // rebuilds the required list.
    if (UpdateKeyEquals(m_main.key, key, m_ignoreCase)) {
        return &m_main;
    }
    for (const UpdateModuleRecord& record : m_required) {
        if (UpdateKeyEquals(record.key, key, m_ignoreCase)) {
            return &record;
        }
    }
    return nullptr;
}

void CUpdateModule::SetStatus(const std::string& key, int32_t status, const std::string& text)
{
    UpdateModuleRecord* record = FindRecord(key);
    // A result for a key this module does not hold is dropped without a sign to the caller.
    if (record == nullptr) {
        return;
    }
    // Set for a failure or a cancellation as well: it means that a result has arrived, not that it
    // was good. A later call for the same key replaces the earlier result.
    record->finished = 1;
    record->status = status;
    record->statusText = text;
}

void CUpdateModule::MarkInterrupted()
{
    auto mark = [](UpdateModuleRecord& record) {
        // Results already reported stay as they are, and records that needed no update are not
        // turned into interrupted ones.
        if (record.needsUpdate != 0 && record.finished == 0) {
            record.finished = 1;
            record.status = kUpdateInterrupted;
        }
    };
    mark(m_main);
    for (UpdateModuleRecord& record : m_required) {
        mark(record);
    }
}

bool CUpdateModule::WriteInstalledVersion(CVersionIni& versions, const std::string& key) const
{
    const UpdateModuleRecord* record = FindRecord(key);
    // A key without a record leaves nothing to write and counts as success. The record's own key
    // is written, not the caller's spelling, which may differ in case when case is ignored.
    return record == nullptr || versions.WriteModule(record->key, record->version, record->checksum);
}

void CUpdateModule::BuildResults(std::vector<ModuleUpdateResult>& list) const
{
    // Appends to the list without clearing it: the main module first, then the required ones in
    // their order. Records that needed no update are listed too, with the status they hold.
    list.push_back(ModuleUpdateResult{m_main.key, m_main.name, m_main.statusText, m_main.status});
    for (const UpdateModuleRecord& record : m_required) {
        list.push_back(ModuleUpdateResult{record.key, record.name, record.statusText, record.status});
    }
}
