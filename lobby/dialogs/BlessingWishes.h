// The blessing dialog's preset wishes: four group titles, each followed by its wishes.
#pragma once

// Constant data, safe from any thread. GBK texts; a title is exactly 8 bytes, a wish 38 to 140.

#include <cstddef>

extern const char* const kBlessingWishes[];
extern const size_t kBlessingWishCount;
