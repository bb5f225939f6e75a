// Decoded pictures kept for the windows that show them again.
#pragma once

// A room opened a second time finds its skin's and its game's pictures decoded: an image made from
// the cache shares its pixels with it until one of them is drawn into (the image then copies them
// first, as every QImage does). A picture is known by its file's path and the form it was made in;
// it is read again when its file has changed since (size, modification time or file number), so
// that an updated skin or game shows its new pictures. The cache holds at most a bounded number of
// bytes of pixels, the pictures used longest ago leaving first, and no picture larger than an
// eighth of the bound: a window's large backgrounds stay with the window that shows them, so
// that what the cache holds after its windows have closed stays small.
//
// Safe from any thread: takes m_mutex (a picture is read outside it).

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

// A picture as a loader made it: its pixels, the bit depth of its file, whether it has alpha.
struct CachedPicture {
    QImage image;
    int bitsPerPixel = 32;
    bool hasAlpha = false;
};

class CPictureCache {
public:
    // The form a loader made the picture in from its file.
    enum class Form { kBitmap, kImage, kPremultipliedImage };
    // The process's cache holds at most this many bytes of pixels.
    static constexpr size_t kDefaultBytes = 4u << 20;

    explicit CPictureCache(size_t maxBytes) : m_maxBytes(maxBytes) {}
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    static CPictureCache& Instance();

    // The picture of the file (a path in file-system form) in the form given: the cached one while
    // the file is as it was when that was read, otherwise what read makes of it (kept when it fits).
    // False, with nothing kept, when read fails. Read runs outside the cache's lock.
    bool Get(const std::string& path, Form form, const std::function<bool(CachedPicture*)>& read,
             CachedPicture* picture);

    size_t Bytes() const;
    size_t Count() const;

private:
    // What tells a file's versions apart.
    struct Stamp {
        int64_t size = -1;
        int64_t modified = 0;  // nanoseconds
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        CachedPicture picture;
        size_t bytes = 0;
        std::list<std::string>::iterator use;  // its place in m_uses
    };
    static bool StampOf(const std::string& path, Stamp* stamp);
    void RemoveLocked(std::unordered_map<std::string, Entry>::iterator found);

    const size_t m_maxBytes;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // by form and path
    std::list<std::string> m_uses;  // keys, the most recently used first
    size_t m_bytes = 0;
};
