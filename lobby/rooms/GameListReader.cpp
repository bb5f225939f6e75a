// Reads the area's game-list file ("<area>.gl") into match items, depth first, node by node.
#include "GameListReader.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/config/LuaConfig.h"
#include "foundation/util/PathUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTable = "gamelist01";
constexpr int kChildren = 8;  // entries a level holds at most

// The number at entry key + suffix; 0 when it is missing.
int32_t ReadInt(const CLuaConfig& config, const std::string& key, const char* suffix)
{
    int32_t value = 0;
    config.GetCachedInt(key + suffix, &value);
    return value;
}

// Copies a text into a terminated field of size bytes, cut to size - 1 bytes.
template <size_t size> void CopyText(const std::string& text, char (&field)[size])
{
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Reads a text into a field; empty when missing.
template <size_t size>
void ReadText(const CLuaConfig& config, const std::string& key, const char* suffix, char (&field)[size])
{
    std::string text;
    config.GetCachedString(key + suffix, &text);
    CopyText(text, field);
}

std::string ChildKey(const std::string& key, int number)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".match%02d", number);
    return key + suffix;
}

}  // namespace

std::string CGameListReader::GameListPath(int32_t areaId)
{
    char name[32];
    std::snprintf(name, sizeof name, "%d.gl", areaId);
    return GetModulePath() + name;
}

bool CGameListReader::Read(const std::string& path)
{
    CLuaConfig config;
    if (!config.LoadFile(path))
        return false;
    config.LoadTable(kTable);
    for (int n = 1; n <= kChildren; ++n)
        ReadEntry(config, ChildKey(kTable, n), TVI_ROOT);
    return true;
}

bool CGameListReader::ReadEntry(CLuaConfig& config, const std::string& key, HTREEITEM parent)
{
    const int32_t id = ReadInt(config, key, ".id");
    if (id == 0)
        return false;
    auto item = std::make_shared<MatchItem>();
    MatchInfo& info = item->info;
    info.itemid = item->liveStatus.itemid = id;
    info.type = ReadInt(config, key, ".type");
    if (info.type == 4 || info.type == 5 || info.type == 10)
        info.matchid = item->liveStatus.matchid = id;
    ReadText(config, key, ".style", info.style);
    info.gameid = ReadInt(config, key, ".gameid");
    info.iconid = ReadInt(config, key, ".iconid");
    ReadText(config, key, ".name", info.name);
    ReadText(config, key, ".name", info.displayName);
    ReadText(config, key, ".shortname", info.shortname);
    ReadIcon(*item);
    ReadText(config, key, ".tips", info.tips);
    item->isrobot = ReadInt(config, key, ".isrobot");
    config.GetCachedString(key + ".defaulttext", &item->defaulttext);
    info.standuptime = ReadInt(config, key, ".standuptime");
    ReadText(config, key, ".serverip.postserver", info.postserver);
    ReadText(config, key, ".serverip.targetserver", info.targetserver);
    ReadText(config, key, ".signupoktips", info.signupoktips);
    ReadText(config, key, ".shelltitle", info.shelltitle);
    ReadText(config, key, ".shellmode", info.shellmode);
    ReadText(config, key, ".shellad", info.shellad);
    ReadText(config, key, ".championaward", info.championaward);
    info.limitnum = ReadInt(config, key, ".limitnum");
    ReadText(config, key, ".startcondition", info.startcondition);
    ReadText(config, key, ".starttime", info.starttime);
    item->maxplayers = ReadInt(config, key, ".maxplayers");
    if (item->maxplayers <= 0)
        item->maxplayers = 200;
    bool lottery = false;
    config.GetBool(key + ".lottery", &lottery);
    info.lottery = lottery;
    item->liveStatus.status = 0;
    // Only a text that does not start with a non-zero number is an address; a numeric one names
    // a page of the site's introduction that no address is made from.
    std::string intro;
    config.GetCachedString(key + ".intro", &intro);
    if (!intro.empty() && std::strtol(intro.c_str(), nullptr, 10) == 0)
        CopyText(intro, info.intro);

    const HTREEITEM node = m_nodes.InsertMatchItem(item, parent);
    for (int m = 1; m <= kChildren; ++m) {
        if (!ReadEntry(config, ChildKey(key, m), node))
            break;
    }
    m_nodes.ExpandNode(node);
    m_entries.push_back(item);
    return true;
}

// A game's own icon is its folder's "<short>.bmp"; a short name that would leave the game folder
// names no icon.
void CGameListReader::ReadIcon(MatchItem& item)
{
    const std::string shortname = item.info.shortname;
    if (shortname.empty() || !IsPlainName(shortname))
        return;
    const int index = m_nodes.AddGameIcon("game/" + shortname + "/" + shortname + ".bmp");
    if (index >= 0)
        item.info.iconid = index;
}
