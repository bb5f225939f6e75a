// Reading zip archives over minizip and writing their entries below a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What CZipReader::GetCurrentFileInfo tells of the current entry.
struct ZipEntryInfo {
    std::string name;  // the entry's path in the archive, GBK, every "\" turned into "/"
    std::string comment;  // at most 255 characters
    uint32_t versionMadeBy = 0;
    uint32_t versionNeeded = 0;
    uint32_t flags = 0;
    uint32_t method = 0;
    uint32_t dosDateTime = 0;  // date in the high 16 bits, time in the low 16 bits
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    bool isFolder = false;
};

// One archive open at a time. An object is used by one thread at a time; separate objects may
// work on separate threads. Paths are GBK program paths (see PathUtil.h). Extraction refuses
// entries that are absolute, climb out with "..", or are symbolic links, and never follows a link
// it finds below the target folder. Each file is written to a temporary file beside its target
// and renamed over it only when its data matches the declared size and CRC; ExtractAll replaces
// no target until every entry was written and checked. Reading an entry to its end and closing
// it fails in the same way for a size or CRC mismatch.
class CZipReader {
public:
    CZipReader() = default;
    explicit CZipReader(const std::string& archivePath);
    virtual ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    bool Open(const std::string& archivePath);
    bool Close();
    bool IsOpen() const { return m_archive != nullptr; }
    const std::string& OutputFolder() const { return m_outputFolder; }
    void SetOutputFolder(const std::string& folder) { m_outputFolder = folder; }

    int32_t GetGlobalInfo();
    bool GetCurrentFileInfo(ZipEntryInfo* info);
    bool GoToFirstFile();
    bool LocateFile(const std::string& name, bool ignoreFolders);
    bool GoToNextFile(const char* extension = nullptr);

    bool OpenCurrentFile();
    int32_t ReadCurrentFile(void* buffer, uint32_t length);
    bool CloseCurrentFile();

    // Writes the current entry below folder (the output folder when empty); the target path goes
    // to pathOut when given.
    bool ExtractCurrentFile(const std::string& folder, std::string* pathOut, bool ignoreFolders);
    bool ExtractAll(const std::string& folder, bool ignoreFolders);

private:
    struct StagedFile;
    // What was read of the open entry, to compare with what it declares.
    struct EntryRead {
        uint64_t size = 0;
        uint32_t crc = 0;
        uint64_t declaredSize = 0;
        uint32_t declaredCrc = 0;
        bool ended = false;  // a read found the end of the data
    };

    bool StageCurrentFile(const std::string& folder, std::string* pathOut, bool ignoreFolders,
                          std::vector<std::string>* createdFolders, std::vector<StagedFile>* staged);
    bool WriteEntryTo(int folder, const std::string& leaf, const ZipEntryInfo& info, std::string* temporary);
    static bool InstallStaged(const std::vector<StagedFile>& staged);
    static void DiscardStaged(const std::vector<StagedFile>& staged, const std::vector<std::string>& createdFolders);

    void* m_archive = nullptr;  // minizip's unzFile
    std::string m_outputFolder;
    EntryRead m_reading;
};

// Extracts a whole archive below folder (created when missing).
bool UnzipToFolder(const std::string& archivePath, const std::string& folder, bool ignoreFolders);

// Creates a folder and every missing folder above it; true when the path exists at the end.
bool MakeFolderTree(const std::string& path);

// MakeFolderTree of the folder part of a file path; false when the path has no folder part.
bool MakeParentFolder(const std::string& filePath);

// Gives an existing file the last-write time of a DOS date and time taken as local time.
bool SetFileTimeFromDos(const std::string& path, uint32_t dosDateTime);
