// The "Quarn.Bank" script object: the bank, as the UI packages' scripts call it.
#include "BankObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"DrawMoney", &CBankObject::DrawMoney, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CBankObject::GetObject(void*)
{
    static CBankObject object;
    return &object;
}

void RegisterBankObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CBankObject::GetObject, "Quarn.Bank", "Quarn.Bank.class", kMethods);
}

// Not wired to the bank yet: each method reads nothing and returns no result.
int CBankObject::DrawMoney(lua_State*)
{
    return 0;
}
