// Decoded pictures kept for the windows that show them again.
#include "PictureCache.h"

#include <sys/stat.h>

// Keeps decoded pictures by form and path, and hands one out again while its file's stamp of size,
// time, device and inode is unchanged. Get stamps the file, looks under the lock, and on a miss
// decodes without the lock. The map, the use list and the byte total change together under
// m_mutex. The list runs from latest to longest unused, and room is made from its back.
CPictureCache& CPictureCache::Instance()
{
    static CPictureCache cache(kDefaultBytes);
    return cache;
}

bool CPictureCache::StampOf(const std::string& path, Stamp* stamp)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    stamp->size = status.st_size;
    stamp->modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp->device = status.st_dev;
    stamp->inode = status.st_ino;
    return true;
}

bool CPictureCache::Get(const std::string& path, Form form, const std::function<bool(CachedPicture*)>& read,
                        CachedPicture* picture)
{
    const std::string key = std::to_string(static_cast<int>(form)) + path;
    Stamp stamp;
    // Taken before the file is read: a file changed while it is read is read again next time.
    const bool stamped = StampOf(path, &stamp);
    if (stamped) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_entries.find(key);
        if (found != m_entries.end() && found->second.stamp == stamp) {
            // Moves the entry to the front; splice keeps the stored iterator valid.
            m_uses.splice(m_uses.begin(), m_uses, found->second.use);
            *picture = found->second.picture;
            return true;
        }
    }
    CachedPicture made;
    if (!read(&made))
        return false;
    *picture = made;
    const size_t bytes = static_cast<size_t>(made.image.sizeInBytes());
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(key);
    // Drops a stale entry, or one another thread added during the read.
    if (found != m_entries.end())
        RemoveLocked(found);
    // Pictures over an eighth of the limit are returned but not kept, so one cannot push out many.
    if (!stamped || bytes > m_maxBytes / 8)
        return true;
    while (m_bytes + bytes > m_maxBytes && !m_uses.empty())
        RemoveLocked(m_entries.find(m_uses.back()));
    m_uses.push_front(key);
    m_entries.emplace(key, Entry{stamp, std::move(made), bytes, m_uses.begin()});
    m_bytes += bytes;
    return true;
}

void CPictureCache::RemoveLocked(std::unordered_map<std::string, Entry>::iterator found)
{
    m_bytes -= found->second.bytes;
    // The list node goes first, because erasing the map entry destroys the iterator to it.
    m_uses.erase(found->second.use);
    m_entries.erase(found);
}

size_t CPictureCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

size_t CPictureCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}
