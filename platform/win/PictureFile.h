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

// Makes the picture readers' process-wide state (Qt's list of image plug-ins) now. Qt frees it in
// an exit handler registered when it is made, and exit handlers run last registered first: a
// program whose exit hook stops threads that read pictures calls this before registering the
// hook, so that a thread still reading as the process exits meets that state whole.
void PrepareImageReading();
