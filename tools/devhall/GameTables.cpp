// The tables of the development hall's rooms: as many seats as the game's table layout draws.
#include "GameTables.h"

#include "DevRecords.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <memory>

namespace devhall {

bool ReadGameTables(const std::string& path, hallsim::RoomTables* tables, std::string* error)
{
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
    lua_State* lua = state.get();
    if (!lua || luaL_loadfile(lua, path.c_str()) != 0 || lua_pcall(lua, 0, 0, 0) != 0) {
        *error = "cannot read the game's table layout " + path;
        return false;
    }
    lua_getglobal(lua, "room");
    if (lua_istable(lua, -1))
        lua_getfield(lua, -1, "playernum");
    const lua_Number seats = lua_isnumber(lua, -1) ? lua_tonumber(lua, -1) : 0;
    if (seats < 1 || seats > 16) {
        *error = "the game's table layout " + path + " names no seats (room.playernum)";
        return false;
    }
    tables->count = kTablesPerRoom;
    tables->seats = static_cast<int32_t>(seats);
    // The player list: the status and membership icons, nickname, beans, score and level title,
    // all within the room's right column (275 pixels less the list's frame), each wide enough for
    // its heading.
    tables->columns = Gbk(
        reinterpret_cast<const char*>(u8"状态:36:40,会员:38:40,昵称:2:59,欢乐豆:13:52,积分:15:40,称号:37:40"));
    tables->titles = Gbk(reinterpret_cast<const char*>(u8"0:新手,100:棋童,500:棋士,2000:棋圣"));
    tables->notice = Gbk(reinterpret_cast<const char*>(u8"开发大厅公告：请文明聊天，大喇叭的话全场可见。"));
    return true;
}

}  // namespace devhall
