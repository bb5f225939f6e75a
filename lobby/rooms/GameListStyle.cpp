// The game list's appearance: colours by index and named node styles, read from "gameliststyle.dat".
#include "GameListStyle.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/config/LuaConfig.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The first count parts of text between its "," separators; an empty part still counts. Only
// the parts read are made: a text of nothing but commas would otherwise make one per comma.
std::vector<std::string> SplitFields(const std::string& text, size_t count)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < count) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

// Field number (0-based) of a split text as a decimal integer; not a number, or missing, is 0.
int32_t NumberField(const std::vector<std::string>& fields, size_t index)
{
    return index < fields.size() ? StrToLong32(fields[index].c_str()) : 0;
}

std::string Key(const char* format, int number)
{
    char key[32];
    std::snprintf(key, sizeof key, format, number);
    return key;
}

}  // namespace

COLORREF ParseColourText(const std::string& text)
{
    if (text.empty())
        return 0;
    const std::vector<std::string> parts = SplitFields(text, 3);
    const auto low8 = [&](size_t index) { return static_cast<COLORREF>(NumberField(parts, index)) & 0xFF; };
    return low8(0) | low8(1) << 8 | low8(2) << 16;
}

bool GameListStyle::Load(const std::string& path)
{
    CLuaConfig config;
    if (!config.LoadFile(path))
        return false;
    config.LoadTable("style");
    m_default.backColour = 2;
    m_default.textColour = 1;
    std::string text;
    for (int n = 1; n <= 8; ++n) {
        if (config.GetCachedString(Key("style.color.clr%02d", n), &text))
            m_colours[n] = ParseColourText(text);
    }
    for (int n = 1; n <= 8; ++n) {
        if (!config.GetCachedString(Key("style.style%02d", n), &text))
            continue;
        // name, expanded, collapsed, icon, (unused), background, text colour, (unused), bold
        const std::vector<std::string> fields = SplitFields(text, 9);
        NodeStyle style;
        style.name = fields[0];
        style.expandedImage = NumberField(fields, 1);
        style.collapsedImage = NumberField(fields, 2);
        style.iconImage = NumberField(fields, 3);
        style.backColour = NumberField(fields, 5);
        style.textColour = NumberField(fields, 6);
        style.bold = NumberField(fields, 8);
        m_styles[style.name] = style;
    }
    return true;
}

const NodeStyle* GameListStyle::FindStyle(const std::string& name) const
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : &it->second;
}

COLORREF GameListStyle::Colour(int32_t index) const
{
    auto it = m_colours.find(index);
    return it == m_colours.end() ? 0 : it->second;
}
