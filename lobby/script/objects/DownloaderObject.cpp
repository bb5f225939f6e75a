// The "Quarn.Downloader" script object: downloads started by scripts, as the UI packages' scripts call it.
#include "DownloaderObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"DownloadFile", &CDownloaderObject::DownloadFile, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CDownloaderObject::GetObject(void*)
{
    static CDownloaderObject object;
    return &object;
}

void RegisterDownloaderObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CDownloaderObject::GetObject, "Quarn.Downloader", "Quarn.Downloader.class", kMethods);
}

// Not wired to downloads started by scripts yet: each method reads nothing and returns no result.
int CDownloaderObject::DownloadFile(lua_State*)
{
    return 0;
}
