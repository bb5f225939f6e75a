// The value formats of the game's configuration texts: sizes, rectangles, colours, alignments.
#include "ConfigValues.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "GameHelpers.h"
#include "platform/draw/DrawingHelpers.h"

// A piece that is not a number counts as 0, by atoi, and the call still succeeds; ParseRect and
// ParseColour do the same.
bool ParseSize(const std::string& text, CSize* size)
{
    std::vector<std::string> pieces;
    if (SplitByChar(text, ',', &pieces) != 2)
        return false;
    *size = CSize(std::atoi(pieces[0].c_str()), std::atoi(pieces[1].c_str()));
    return true;
}

// "10,20,100,50" gives the corners (10, 20) and (110, 70).
bool ParseRect(const std::string& text, CRect* rect)
{
    std::vector<std::string> pieces;
    if (SplitByChar(text, ',', &pieces) != 4)
        return false;
    const int x = std::atoi(pieces[0].c_str()), y = std::atoi(pieces[1].c_str());
    *rect = CRect(x, y, x + std::atoi(pieces[2].c_str()), y + std::atoi(pieces[3].c_str()));
    return true;
}

bool ParseColour(const std::string& text, COLORREF* colour)
{
    std::vector<std::string> pieces;
    if (SplitByChar(text, ',', &pieces) != 3)
        return false;
    *colour = RGB(std::atoi(pieces[0].c_str()), std::atoi(pieces[1].c_str()), std::atoi(pieces[2].c_str()));
    return true;
}

// The match is exact and case-sensitive: "right" gets the default.
UINT ParseAlignment(const std::string& text)
{
    if (text == "RIGHT")
        return DT_WORDBREAK | DT_RIGHT;
    if (text == "CENTER")
        return DT_WORDBREAK | DT_CENTER;
    return DT_WORDBREAK;
}

// The two texts are joined as they stand, so the separator must already be in one of them.
HBITMAP LoadSkinBitmap(const std::string& folder, const std::string& name)
{
    std::error_code error;
    // The error_code form keeps is_directory from throwing; a path it cannot examine counts as no
    // folder and goes on to LoadBitmapFile.
    if (name.empty() || std::filesystem::is_directory(folder + name, error))
        return nullptr;
    return LoadBitmapFile((folder + name).c_str());
}
