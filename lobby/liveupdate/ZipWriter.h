// Writing a zip archive of files and folder trees, with entry names relative to a root folder.
#pragma once

#include <memory>
#include <string>

class CReplacingFile;

// One archive open at a time; one thread uses an object (the lobby's UI thread). Paths are GBK
// program paths ("\" or "/"; a relative one lies under the root folder). Entries are deflated,
// named with "/", stamped with the local last-write time and carry the Unix mode, so an
// executable stays executable when unpacked. Names beginning with "." inside a packed folder
// are skipped, and nothing is packed from outside the root folder.
class CZipWriter {
public:
    CZipWriter();
    // Opens the archive when a path is given (see Open).
    CZipWriter(const std::string& archivePath, const std::string& rootFolder, bool append);
    virtual ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // Closes any open archive, then creates the archive anew (or, with append set and an existing
    // archive, adds to it). The root is the given folder, or the archive's own folder when none
    // is given. False for an empty path or when the archive cannot be created. The archive is
    // written beside itself and takes the place of the old one only when Close succeeds, so a
    // failure on the way (a full disk) leaves the archive that was there whole.
    bool Open(const std::string& archivePath, const std::string& rootFolder, bool append);
    // Adds one file. With flatten the entry is the file's own name; otherwise its path relative
    // to the root: false for a path that climbs out of the root or lies outside it.
    bool AddFile(const std::string& path, bool flatten);
    // Adds everything below a folder (and, as a sub-folder, an empty entry for the folder itself).
    // False only when there is no archive or the folder lies outside the root; single entries that
    // fail are skipped.
    bool AddFolder(const std::string& path, bool flatten, bool isSubFolder);
    // Writes the central directory, closes and puts the archive in place; true when that succeeded
    // (a failure is logged and keeps the old archive).
    bool Close();
    bool IsOpen() const { return m_zip != nullptr; }

    // A path that is absolute is taken as it is; any other is put under the root folder.
    std::string MakeAbsolute(const std::string& path) const;

private:
    // The entry name of an absolute path: the part after the root; false when it is outside.
    bool RelativeName(const std::string& fullPath, std::string* name) const;
    bool OpenEntry(const std::string& name, const std::string& nativePath, bool folder);

    void* m_zip = nullptr;  // minizip's zipFile
    std::unique_ptr<CReplacingFile> m_file;  // the archive being written, while m_zip is open
    std::string m_root;  // absolute, "/" separators, no trailing "/"
};
