// The "Quarn.Downloader" script object: downloads started by scripts, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "lobby/script/ScriptDownloads.h"
#include "platform/kit/UiKit.h"

// The downloads behind "Quarn.Downloader": every task it started, kept until the process ends.
// UI thread only.
class CScriptDownloader {
public:
    static CScriptDownloader* GetInstance();
    CScriptDownloads& Downloads() { return m_downloads; }

private:
    CScriptDownloads m_downloads;
};

class CDownloaderObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int DownloadFile(lua_State* state);
};

// Registers "Quarn.Downloader" with its methods when env is not null.
void RegisterDownloaderObject(XL_LRT_ENV_HANDLE env);
