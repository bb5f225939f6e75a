// The game list's appearance: colours by index and named node styles, read from "gameliststyle.dat".
#pragma once

#include "platform/win/WinDefs.h"

#include <map>
#include <string>

// One named appearance of a game-list node.
struct NodeStyle {
    std::string name;
    int32_t collapsedImage = 0;  // column 1 of a collapsed node
    int32_t expandedImage = 0;  // column 1 of an expanded node
    int32_t iconImage = 0;  // the icon of a group heading (type 0)
    int32_t backColour = 0;  // colour index of the row's background
    int32_t textColour = 0;  // colour index of the name column's text
    int32_t bold = 0;  // non-zero: bold name without counts
};

// "r,g,b" in decimal as a COLORREF, each part cut to its low 8 bits; a missing part reads as 0.
COLORREF ParseColourText(const std::string& text);

// Owned by the game list; used on the UI thread.
class GameListStyle {
public:
    // Reads the style file; false when it is missing or fails to run (the tables stay as they were).
    bool Load(const std::string& path);
    // The style of that exact name, or nullptr.
    const NodeStyle* FindStyle(const std::string& name) const;
    // Colour 1 to 8; black for an index no colour key defined.
    COLORREF Colour(int32_t index) const;
    // Used for a node whose style cannot be found.
    const NodeStyle& DefaultStyle() const { return m_default; }

private:
    std::map<int32_t, COLORREF> m_colours;
    std::map<std::string, NodeStyle> m_styles;
    NodeStyle m_default;
};
