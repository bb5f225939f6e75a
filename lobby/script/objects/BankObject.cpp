// The "Quarn.Bank" script object: the bank, as the UI packages' scripts call it.
#include "BankObject.h"

#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/BankSink.h"
#include "common/protocol/LobbyRecords.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

#include <cstring>

namespace {

const XLLRTObjectMethod kBankMethods[] = {
    {"DrawMoney", &CBankObject::DrawMoney, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

CBankApp* CBankApp::GetInstance()
{
    static CBankApp app;
    return &app;
}

void* CBankObject::GetObject(void*)
{
    static CBankObject object;
    return &object;
}

void RegisterBankObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CBankObject::GetObject, "Quarn.Bank", "Quarn.Bank.class", kBankMethods);
}

// The withdrawal request 25090: the player, the login digest, 1 and 3, the bank password's
// digest and the amount.
int CBankObject::DrawMoney(lua_State* state)
{
    const int32_t amount = ScriptArgInt(state, 2);
    const std::string password = ScriptArgAnsi(state, 3);
    const RoomPlayer self = g_localPlayer.GetSelf();
    LobbyRequest25090 request;
    std::memset(&request, 0, sizeof request);
    request.numberid = self.numberid;
    request.areaid = self.areaid;
    std::memcpy(request.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
    request.direction = 1;
    request.coinkind = 3;
    std::strncpy(request.bankdigest, PasswordDigestString(password).c_str(), 32);
    request.amount = amount;
    if (IBankSink* sink = CBankApp::GetInstance()->GetSink())
        sink->Send25090(&request);
    return 0;
}
