// The ten script objects the lobby hands to its UI packages, registered in their fixed order.
#include "ScriptObjects.h"

#include "BankObject.h"
#include "DownloaderObject.h"
#include "LogObject.h"
#include "LoginObject.h"
#include "LotteryObject.h"
#include "LuaListenerObject.h"
#include "MallObject.h"
#include "MeObject.h"
#include "SpeakerObject.h"
#include "UserRecordObject.h"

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
    if (env)
        XLLRT_ReleaseEnv(env);
    return true;
}
