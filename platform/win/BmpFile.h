// Reading BMP files into bitmaps, keeping the file's bit depth.
#pragma once

// Stands in for loading a DIB section from a file. Safe from any thread.

#include "GdiHandles.h"

#include <string>

// Reads an uncompressed (or bit-field) BMP of 1, 4, 8, 16, 24 or 32 bits a pixel from a path
// in file-system form. Null when the file is missing, damaged or of another kind, or outside the
// bounds of PictureFile.h (a regular file, its size, its pixels).
// The caller owns the bitmap.
HBITMAP ReadBmpFile(const std::string& nativePath);
// The same from the bytes of a file.
HBITMAP ReadBmpBytes(const std::string& bytes);
