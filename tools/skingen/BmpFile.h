// Writes plain 24-bit BMP files, the format of the skin's frame pieces and strips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels are 0x00RRGGBB, row by row from the top; false when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
