// The preloaded avatar images, by avatar number.
#include "AvatarMap.h"

// Keeps one process-wide map from number to image behind a lock; Add fills it, and GetAvatarImage
// goes through Find to hand out pointers the map still owns.
CAvatarMap& CAvatarMap::Instance()
{
    static auto* map = new CAvatarMap;  // outlives every thread that may still ask it
    return *map;
}

bool CAvatarMap::Add(int32_t number, std::unique_ptr<CImage> image)
{
    if (!image || image->IsNull())
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // The first image stays on a duplicate, so pointers already handed out remain valid.
    return m_images.emplace(number, std::move(image)).second;
}

CImage* CAvatarMap::Find(int32_t number) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_images.find(number);
    return it == m_images.end() ? nullptr : it->second.get();
}

size_t CAvatarMap::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_images.size();
}

void CAvatarMap::FreeAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_images.clear();
}

CImage* GetAvatarImage(int32_t number)
{
    return CAvatarMap::Instance().Find(number);
}
