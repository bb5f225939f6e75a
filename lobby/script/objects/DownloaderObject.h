// The "Quarn.Downloader" script object: downloads started by scripts, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class CDownloaderObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int DownloadFile(lua_State* state);
};

// Registers "Quarn.Downloader" with its methods when env is not null.
void RegisterDownloaderObject(XL_LRT_ENV_HANDLE env);
