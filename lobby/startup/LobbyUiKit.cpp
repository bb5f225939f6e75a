// The interface kit as the lobby starts and stops it, and where its UI packages are.
#include "foundation/util/FileUtil.h"
#include "lobby/startup/LobbyUiKit.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/util/TextConv.h"
#include "common/script/LuaListener.h"
#include "common/script/ScriptErrorBox.h"
#include "platform/kit/UiKit.h"
#include "platform/win/MessageBox.h"

#include <cstring>
#include <string>

namespace {

// Starts the kit, loads its packages and stops it again. LoadUiPackages goes through the loader
// that InitUiKit starts, and UninitUiKit clears the script listeners while the Lua host is still
// up and closes the file system, the first thing started, last. GetXarFolder returns this buffer
// itself, so each call overwrites what an earlier pointer shows.
char g_xarFolder[260];

std::u16string Wide(const std::string& ansi)
{
    std::u16string wide;
    AnsiToWide(ansi.data(), ansi.size(), &wide);
    return wide;
}

}  // namespace

bool InitUiKit()
{
    XLFS_Init();
    XLGraphicParam param;
    // Zero means failure here, the reverse of XLUE_LoadXAR below, where zero is success.
    if (XL_PrepareGraphicParam(&param) == 0)
        return false;
    param.first = 1;
    XL_InitGraphicLib(&param);
    XL_SetFreeTypeEnabled(1);
    XLUE_InitLoader(nullptr);
    XLLRT_ErrorHandle(OnScriptError);
    return true;
}

bool LoadUiPackages()
{
    XLUE_AddXARSearchPath(Wide(MakeModulePath("XAR")).c_str());
    int result = XLUE_LoadXAR(u"NewLobby");
    if (result == 0)
        result = XLUE_LoadXAR(u"Lottery");
    if (result != 0) {
        MessageBox(nullptr, "Load XAR failed!", "", MB_OK);
        return false;
    }
    return true;
}

const char* GetXarFolder()
{
    std::string folder = MakeModulePath("XAR/");
    std::strncpy(g_xarFolder, folder.c_str(), sizeof(g_xarFolder) - 1);
    // strncpy writes no terminator when the path fills its limit of 259 bytes; a longer path is
    // cut there.
    g_xarFolder[sizeof(g_xarFolder) - 1] = '\0';
    return g_xarFolder;
}

void UninitUiKit()
{
    CLuaListener::GetInstance()->Clear();
    XLUE_Uninit(nullptr);
    XLUE_UninitLuaHost(nullptr);
    XL_UnInitGraphicLib();
    XLUE_UninitHandleMap(nullptr);
    XLFS_Uninit();
}
