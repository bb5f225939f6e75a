// The ten script objects the lobby hands to its UI packages, registered in their fixed order.
#include "ScriptObjects.h"

#include "objects/BankObject.h"
#include "objects/DownloaderObject.h"
#include "objects/LogObject.h"
#include "objects/LoginObject.h"
#include "objects/LotteryObject.h"
#include "objects/LuaListenerObject.h"
#include "objects/MallObject.h"
#include "objects/MeObject.h"
#include "objects/SpeakerObject.h"
#include "objects/UserRecordObject.h"

// Takes one script environment from the kit, passes it to each object's register function in turn
// and gives it back at the end. The result is true even without an environment, so it does not
// show that anything was registered.
bool RegisterScriptObjects()
{
    XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
    RegisterLuaListenerObject(env);
    RegisterUserRecordObject(env);
    RegisterLoginObject(env);
    RegisterLogObject(env);
    RegisterMeObject(env);
    RegisterDownloaderObject(env);
    RegisterSpeakerObject(env);
    RegisterBankObject(env);
    RegisterMallObject(env);
    RegisterLotteryObject(env);
    // Only an environment that was obtained is given back.
    if (env)
        XLLRT_ReleaseEnv(env);
    return true;
}
