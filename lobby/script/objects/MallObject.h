// The "Quarn.Mall" script object: the mall and the bag, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class IMallSink;

// The mall behind "Quarn.Mall". It holds the main window's interface, null until the main window's
// initialisation hands it over. UI thread only.
class CMallApp {
public:
    static CMallApp* GetInstance();
    void SetSink(IMallSink* sink) { m_sink = sink; }
    IMallSink* GetSink() const { return m_sink; }

private:
    IMallSink* m_sink = nullptr;
};

class CMallObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int BuyProp(lua_State* state);
    static int GetMyItem(lua_State* state);
    static int UseProp(lua_State* state);
    static int UseCleanScore(lua_State* state);
    static int UseFindPlayer(lua_State* state);
    static int PresentProp(lua_State* state);
    static int GetMallItem(lua_State* state);
    static int PutOnAvatar(lua_State* state);
    static int GetPropInfo(lua_State* state);
    static int DoLottery(lua_State* state);
};

// Registers "Quarn.Mall" with its methods when env is not null.
void RegisterMallObject(XL_LRT_ENV_HANDLE env);
