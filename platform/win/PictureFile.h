// Picture files from outside (skins, UI packages, icons) read within bounds of size and pixels.
#pragma once

// Safe from any thread.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

// The most pixels one picture may have (64 MB once decoded), and the largest picture file read.
constexpr int64_t kMaxPicturePixels = 4096LL * 4096;
constexpr size_t kMaxPictureFileBytes = 32u << 20;

// The picture (PNG, BMP, JPEG ...) of a regular file, in file-system form; null when the file is
// missing, not a regular file (a device, a pipe), larger than kMaxPictureFileBytes, damaged, of
// an unknown size or of more pixels than kMaxPicturePixels.
QImage ReadPictureFile(const std::string& nativePath);
