// One module of the update manifest with the modules it requires, and its needs-update decision.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ModuleUpdateResult.h"
#include "UpdateModuleRecord.h"

class TiXmlElement;
class CVersionIni;

// A value owned by the manifest or copied by the controller; used on the lobby's UI thread.
class CUpdateModule {
public:
    UpdateModuleRecord m_main;
    std::vector<UpdateModuleRecord> m_required;  // from "reqmodules", in document order
    int32_t m_ignoreCase = 0;

    // Fills the main record from a module element and appends one required record per "module"
    // child of its "reqmodules".
    void ReadModule(const TiXmlElement& element);
    // Reads a module description fetched from an update server: an XML document whose root
    // element is one module element. False when it does not parse, has no root element, or
    // fails HasSafePaths.
    bool ReadDescription(const std::string& text);
    // True when every record's paths are relative and stay inside their folder and every key
    // names a single folder; a module failing this is treated as absent.
    bool HasSafePaths() const;

    // True when a record with the needs-update flag set has this key.
    bool Covers(const std::string& key) const;
    // Records whose needs-update flag is set and whose finished flag is not.
    int32_t PendingCount() const;
    bool NeedsAnything() const { return PendingCount() > 0; }

    // Decides the needs-update flag of every record from the installed versions.
    void DecideNeeds(const CVersionIni& versions, bool force);
    // For the first record with the key: finished, with the status and its text.
    void SetStatus(const std::string& key, int32_t status, const std::string& text);
    // Every record still waiting for its status is finished as interrupted (kUpdateInterrupted).
    void MarkInterrupted();
    // For the first record with the key: writes its version and checksum under its key. False when
    // the write failed (errno says why); true also when no record has the key.
    bool WriteInstalledVersion(CVersionIni& versions, const std::string& key) const;
    // One result per record, main record first.
    void BuildResults(std::vector<ModuleUpdateResult>& list) const;

private:
    UpdateModuleRecord* FindRecord(const std::string& key);
    const UpdateModuleRecord* FindRecord(const std::string& key) const;
};
