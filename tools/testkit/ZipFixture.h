// Writes zip archives for tests and benchmarks with minizip's writer (link hall_util for minizip).
#pragma once

#include <cstdint>
#include <minizip/zip.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

// Builds small archives whose entries can be ordinary or deliberately odd. An entry starts with
// File or Folder, and the other methods return a changed copy, so calls chain without touching the
// entry they start from, as in File(name, data).Mode(0755).Stored(). WriteZipFixture then goes
// through the list in order and turns the settings of each entry into header fields, a compression
// method and, for a wrong CRC, minizip's raw mode. No state is kept between calls.
struct ZipFixtureEntry {
    std::string name;  // stored as given (GBK bytes, "/" or "\")
    std::string data;
    uint32_t dosDateTime = 0x4A6B6000;  // 2017-03-11 12:00:00
    uint32_t unixMode = 0;  // 0: made on a system without Unix modes
    bool folder = false;  // sets the directory attribute
    bool utf8Name = false;  // sets the UTF-8 name flag
    bool stored = false;  // no compression
    bool badCrc = false;  // stores the data with a wrong CRC
    int64_t declaredSize = -1;  // stores the data with this uncompressed size (and a wrong CRC)

    static ZipFixtureEntry File(std::string name, std::string data)
    {
        ZipFixtureEntry entry;
        entry.name = std::move(name);
        entry.data = std::move(data);
        return entry;
    }
    static ZipFixtureEntry Folder(std::string name)
    {
        ZipFixtureEntry entry;
        entry.name = std::move(name);
        entry.folder = true;
        return entry;
    }
    ZipFixtureEntry At(uint32_t value) const
    {
        ZipFixtureEntry e = *this;
        e.dosDateTime = value;
        return e;
    }
    ZipFixtureEntry Mode(uint32_t value) const
    {
        ZipFixtureEntry e = *this;
        e.unixMode = value;
        return e;
    }
    ZipFixtureEntry Utf8() const
    {
        ZipFixtureEntry e = *this;
        e.utf8Name = true;
        return e;
    }
    ZipFixtureEntry Stored() const
    {
        ZipFixtureEntry e = *this;
        e.stored = true;
        return e;
    }
    ZipFixtureEntry BadCrc() const
    {
        ZipFixtureEntry e = *this;
        e.badCrc = true;
        return e;
    }
    // Starts from BadCrc because WriteZipFixture looks at declaredSize in its raw branch only;
    // without badCrc the size would be ignored.
    ZipFixtureEntry DeclaredSize(int64_t size) const
    {
        ZipFixtureEntry e = BadCrc();
        e.declaredSize = size;
        return e;
    }
};

// DOS date and time from its parts.
inline uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // For 2017-03-11 this is 37 << 9 | 3 << 5 | 11 = 0x4A6B, and 12:00:00 below gives 0x6000,
    // together the default of dosDateTime.
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    // Seconds are kept in steps of two: 59 is stored as 29 and reads back as 58.
    uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
}

// Writes the archive; false when minizip fails.
inline bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipFixtureEntry& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDateTime;
        // The low byte holds DOS attributes, the upper half the Unix mode: 0755 becomes
        // 0x01ED0000.
        info.external_fa = (entry.folder ? 0x10u : 0u) | (entry.unixMode << 16);
        // The high byte names the system, 3 for Unix, which tells a reader that the upper half
        // above is a mode; 20 is zip version 2.0.
        const uLong madeBy = entry.unixMode ? (3u << 8) | 20u : 20u;
        const uLong flags = entry.utf8Name ? 0x800u : 0u;
        // Raw mode takes size and CRC from the caller at closing, where minizip would otherwise
        // work out the true ones. It does not compress either, hence method 0.
        const bool raw = entry.badCrc;
        const int method = (entry.stored || raw) ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 nullptr, 0, madeBy, flags) != ZIP_OK) {
            // Leaves the loop but not the function, so zipClose below still releases the archive.
            ok = false;
            break;
        }
        if (!entry.data.empty() &&
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) != ZIP_OK)
            ok = false;
        if (raw) {
            // Flipping every bit of the true CRC gives a value that can never match it.
            uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()),
                              static_cast<uInt>(entry.data.size()));
            const uLong size = entry.declaredSize >= 0 ? static_cast<uLong>(entry.declaredSize) : entry.data.size();
            // The close stands left of && so that it runs even after a failed write.
            ok = zipCloseFileInZipRaw(zip, size, crc ^ 0xFFFFFFFFu) == ZIP_OK && ok;
        } else {
            ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        }
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
