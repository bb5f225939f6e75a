// The preloaded avatar images, by avatar number.
#pragma once

// Filled by the avatar preloader thread while the UI thread may already look images up: safe
// from any thread (takes its lock). An image, once in the map, stays until FreeAll, so the
// pointers GetAvatarImage gives stay valid until the lobby exits.

#include "platform/win/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CAvatarMap {
public:
    static CAvatarMap& Instance();

    // Takes a loaded image; a number already present keeps its first image (false).
    bool Add(int32_t number, std::unique_ptr<CImage> image);
    CImage* Find(int32_t number) const;
    size_t Count() const;
    // Frees every image (at exit, when nothing draws any more).
    void FreeAll();

private:
    CAvatarMap() = default;

    mutable std::mutex m_lock;
    std::map<int32_t, std::unique_ptr<CImage>> m_images;
};

// The preloaded image of the avatar number, or null.
CImage* GetAvatarImage(int32_t number);
