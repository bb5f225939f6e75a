// Screenshots of the table window: the screen area captured, a logo laid over it half-transparent, written as JPEG.
#pragma once

// Names handed in are GBK texts relative to the current directory ("\" or "/" between folders);
// each is joined to it as "<current directory>/<name>". Two fixed temporary files are used
// there: "save3.bmp" (the capture with the logo drawn opaquely) and "save4.bmp" (the plain
// capture). Keeps no state; UI thread only (the capture reads the screen).

#include <ctime>
#include <string>

#include "platform/win/DC.h"
#include "platform/win/Rect.h"

class CScreenShot {
public:
    // Captures the rectangle of the screen, blends the logo (its top-left at (x, y) from the
    // rectangle's corner) at the alpha (0-255) and writes the JPEG. False when a file could not
    // be created or written: the shot ends there.
    bool Take(const CRect& rect, const std::string& logo, const std::string& output, int x, int y, int alpha);
    // The process's current directory, GBK, without a separator at the end.
    static std::string GetCurrentFolder();
    // The capture with the logo (magenta transparent) drawn at (x, y), written as BMP.
    bool CaptureWithLogo(const CRect& rect, const std::string& logo, const std::string& output, int x, int y);
    // The plain capture, written as BMP.
    bool Capture(const CRect& rect, const std::string& output);
    // Blends the logo's rectangle of the logo capture into the plain capture with a constant alpha
    // and writes the result as JPEG; without a logo the plain capture is written as it is.
    bool BlendLogo(const std::string& logo, const std::string& logoCapture, const std::string& plainCapture,
                   const std::string& output, int x, int y, int alpha);
    // Draws the bitmap file (a full GBK path) with magenta as the transparent colour.
    static void DrawBitmapFile(CDC* dc, int x, int y, const std::string& path);
    // Copies the width x height part of the source at (sx, sy) to (x, y), leaving out the pixels of
    // the transparent colour.
    static void DrawTransparent(CDC* target, int x, int y, int width, int height, CDC* source, int sx, int sy,
                                COLORREF transparent);
};

// The table window's screenshot names for a local time: the day folder "screen/Y-M-D" and the
// file "<folder>/h-m-s.jpg", without leading zeros.
std::string ScreenshotFolder(const std::tm& local);
std::string ScreenshotFile(const std::string& folder, const std::tm& local);
